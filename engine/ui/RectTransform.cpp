/*
 * Works out where a UI rectangle lies and converts between layout units, drawn units and screen
 * pixels. Place does the core work, walking up the parents and returning both the unscaled layout
 * and the map that local scales apply to it. Layout queries read the first, while drawing and hit
 * tests use the map and then the canvas's scale factor. Nothing is cached, so a change to an
 * anchor or scale shows in the next query, and each query costs a walk up the hierarchy.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderService.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {

UiRect ScreenArea() {
    const auto& render = Engine::Current().GetService<RenderService>();
    return {0, 0, static_cast<float>(render.ScreenWidth()), static_cast<float>(render.ScreenHeight())};
}

}  // namespace

// With a centred pivot, a 200 by 100 rect gives {-100, -50, 200, 100}.
UiRect RectTransform::Rect() const {
    const UiRect r = CanvasRect();
    return {-_pivot.x * r.width, -_pivot.y * r.height, r.width, r.height};
}

// Recurses to the top, then composes downwards: each layout rect sits in its parent's, and each
// local scale about its pivot is appended to the parent's map. Objects without a RectTransform
// span their parent's rect; outside any canvas the top rect is the screen in pixels.
RectTransform::Placement RectTransform::Place(const GameObject& object) {
    const auto* canvas = object.GetComponent<Canvas>();
    const RectTransform* rect = object.GetComponent<RectTransform>();
    Placement placed;
    // A root canvas ends the recursion, so objects above it have no effect. Clearing rect makes it
    // scale about its centre even if it carries a RectTransform; a nested canvas is laid out like
    // any other object.
    if (canvas != nullptr && canvas->IsRoot()) {
        const Vector2 size = canvas->Size();
        placed.layout = {0, 0, size.x, size.y};
        rect = nullptr;
    } else {
        if (const GameObject* parent = object.Parent()) {
            // Takes over the parent's scale and offset as well as its layout; the steps below
            // build on them.
            placed = Place(*parent);
        } else {
            placed.layout = ScreenArea();
        }
        if (rect != nullptr) {
            placed.layout = rect->LayoutIn(placed.layout);
        }
    }
    const UiRect& r = placed.layout;
    placed.pivot = rect != nullptr ? r.Min() + Vector2::Scale(rect->_pivot, r.Size()) : r.Center();
    const Vector3 local = object.GetTransform().LocalScale();
    const Vector2 own{local.x, local.y};
    // The offset must be computed before the scale changes, because Apply still has to use the
    // parent's map. Under an unscaled parent, pivot 100 and own scale 2 give offset -100: 100
    // stays at 100 and 150 is drawn at 200.
    placed.offset = placed.Apply(placed.pivot - Vector2::Scale(own, placed.pivot));
    placed.scale = Vector2::Scale(placed.scale, own);
    return placed;
}

// For a parent 800 wide starting at 0, anchors 0 and 1, size delta -20 and a centred pivot, the
// width is 780, the reference point 400 and the left edge 10.
UiRect RectTransform::LayoutIn(const UiRect& parent) const {
    const Vector2 anchorMin = parent.Min() + Vector2::Scale(_anchorMin, parent.Size());
    const Vector2 anchorMax = parent.Min() + Vector2::Scale(_anchorMax, parent.Size());
    const Vector2 size = anchorMax - anchorMin + _sizeDelta;
    const Vector2 reference{anchorMin.x + (anchorMax.x - anchorMin.x) * _pivot.x,
                            anchorMin.y + (anchorMax.y - anchorMin.y) * _pivot.y};
    const Vector2 min = reference + _anchoredPosition - Vector2::Scale(_pivot, size);
    return {min.x, min.y, size.x, size.y};
}

// Solves LayoutIn's size formula for the delta: 780 wide in an 800-wide parent with anchors 0 and
// 1 gives -20.
void RectTransform::SetSizeWithCurrentAnchors(Vector2 size) {
    const UiRect parent = ParentCanvasRect();
    _sizeDelta = {size.x - parent.width * (_anchorMax.x - _anchorMin.x),
                  size.y - parent.height * (_anchorMax.y - _anchorMin.y)};
}

UiRect RectTransform::ParentCanvasRect() const {
    const GameObject* parent = GetGameObject().Parent();
    return parent != nullptr ? Place(*parent).layout : ScreenArea();
}

UiRect RectTransform::CanvasRect() const {
    return Place(GetGameObject()).layout;
}

UiRect RectTransform::ScaledCanvasRect() const {
    const Placement placed = Place(GetGameObject());
    const Vector2 a = placed.Apply(placed.layout.Min());
    const Vector2 b = placed.Apply(placed.layout.Max());
    // A negative scale swaps the mapped corners, so they are sorted again to keep the size
    // non-negative.
    const Vector2 min = Vector2::Min(a, b);
    const Vector2 max = Vector2::Max(a, b);
    return {min.x, min.y, max.x - min.x, max.y - min.y};
}

Vector2 RectTransform::UiScale() const {
    return Place(GetGameObject()).scale;
}

Canvas* RectTransform::GetCanvas() const {
    return GetGameObject().GetComponentInParent<Canvas>();
}

float RectTransform::PixelsPerUnit() const {
    const Canvas* canvas = GetCanvas();
    // Without a canvas the layout starts from the screen in pixels, so one unit is already one
    // pixel.
    return canvas != nullptr ? canvas->ScaleFactor() : 1.0f;
}

PixelRect RectTransform::ScreenRect() const {
    const float scale = PixelsPerUnit();
    const UiRect r = ScaledCanvasRect();
    return {r.x * scale, r.y * scale, r.width * scale, r.height * scale};
}

Vector2 RectTransform::ScreenPivot() const {
    const Placement placed = Place(GetGameObject());
    // An object's own scale leaves its pivot in place; only its ancestors' scales move this point.
    return placed.Apply(placed.pivot) * PixelsPerUnit();
}

bool RectTransform::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                       const Camera*, Vector2& localPoint) {
    const Canvas* canvas = rect.GetCanvas();
    if (canvas == nullptr) {
        return false;
    }
    const Placement placed = Place(rect.GetGameObject());
    if (placed.scale.x == 0 || placed.scale.y == 0) {
        return false;  // a collapsed rect has no inverse
    }
    // Undoes the drawing steps in reverse: canvas factor, offset, scale, then pivot. With factor
    // 2, offset -100, scale 2 and pivot 100, screen 400 becomes 200, 300, 150 and finally 50. A
    // true result does not mean the point is inside the rect.
    const Vector2 drawn = screenPoint / canvas->ScaleFactor() - placed.offset;
    localPoint = Vector2{drawn.x / placed.scale.x, drawn.y / placed.scale.y} - placed.pivot;
    return true;
}

bool RectTransform::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint) {
    const PixelRect r = rect.ScreenRect();
    return r.width > 0 && r.height > 0 && r.Contains(screenPoint);
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& type) {
    type.Field("_anchorMin", &RectTransform::_anchorMin)
        .Field("_anchorMax", &RectTransform::_anchorMax)
        .Field("_pivot", &RectTransform::_pivot)
        .Field("_anchoredPosition", &RectTransform::_anchoredPosition)
        .Field("_sizeDelta", &RectTransform::_sizeDelta);
}

}  // namespace engine
