#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderService.h"
#include "engine/ui/Canvas.h"

namespace engine {

UiRect RectTransform::Rect() const {
    const UiRect r = CanvasRect();
    return {-_pivot.x * r.width, -_pivot.y * r.height, r.width, r.height};
}

UiRect RectTransform::ParentCanvasRect() const {
    for (const GameObject* p = GetGameObject().Parent(); p != nullptr; p = p->Parent()) {
        if (const auto* rect = p->GetComponent<RectTransform>()) {
            return rect->CanvasRect();
        }
        if (const auto* canvas = p->GetComponent<Canvas>(); canvas != nullptr && canvas->IsRoot()) {
            const Vector2 size = canvas->Size();
            return {0, 0, size.x, size.y};
        }
    }
    // Outside any canvas: the screen in pixels.
    const auto& render = Engine::Current().GetService<RenderService>();
    return {0, 0, static_cast<float>(render.ScreenWidth()), static_cast<float>(render.ScreenHeight())};
}

UiRect RectTransform::CanvasRect() const {
    if (const auto* canvas = GetComponent<Canvas>(); canvas != nullptr && canvas->IsRoot()) {
        const Vector2 size = canvas->Size();
        return {0, 0, size.x, size.y};
    }
    const UiRect parent = ParentCanvasRect();
    const Vector2 anchorMin = parent.Min() + Vector2::Scale(_anchorMin, parent.Size());
    const Vector2 anchorMax = parent.Min() + Vector2::Scale(_anchorMax, parent.Size());
    const Vector2 size = anchorMax - anchorMin + _sizeDelta;
    const Vector2 reference{anchorMin.x + (anchorMax.x - anchorMin.x) * _pivot.x,
                            anchorMin.y + (anchorMax.y - anchorMin.y) * _pivot.y};
    const Vector2 min = reference + _anchoredPosition - Vector2::Scale(_pivot, size);
    return {min.x, min.y, size.x, size.y};
}

Canvas* RectTransform::GetCanvas() const {
    return GetGameObject().GetComponentInParent<Canvas>();
}

PixelRect RectTransform::ScreenRect() const {
    const Canvas* canvas = GetCanvas();
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    const UiRect r = CanvasRect();
    return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

Vector2 RectTransform::ScreenPivot() const {
    const Canvas* canvas = GetCanvas();
    const float scale = canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
    const UiRect r = CanvasRect();
    return (r.Min() + Vector2::Scale(_pivot, r.Size())) * scale;
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                       const Camera*, Vector2& localPoint) {
    const Canvas* canvas = rect.GetCanvas();
    if (canvas == nullptr) {
        return false;
    }
    const float scale = canvas->ScaleFactor();
    const UiRect r = rect.CanvasRect();
    const Vector2 pivot = r.Min() + Vector2::Scale(rect._pivot, r.Size());
    localPoint = screenPoint / scale - pivot;
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
    return rect.ScreenRect().Contains(screenPoint);
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& type) {
    type.Field("_anchorMin", &RectTransform::_anchorMin)
        .Field("_anchorMax", &RectTransform::_anchorMax)
        .Field("_pivot", &RectTransform::_pivot)
        .Field("_anchoredPosition", &RectTransform::_anchoredPosition)
        .Field("_sizeDelta", &RectTransform::_sizeDelta);
}

}  // namespace engine
