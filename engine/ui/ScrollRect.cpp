#include "engine/ui/ScrollRect.h"

#include "engine/math/Mathf.h"
#include "engine/ui/Canvas.h"

namespace engine {

RectTransform* ScrollRect::Viewport() const {
    return _viewport ? _viewport.Get() : GetComponent<RectTransform>();
}

float ScrollRect::Travel() const {
    const RectTransform* content = _content.Get();
    const RectTransform* viewport = Viewport();
    if (content == nullptr || viewport == nullptr) {
        return 0;
    }
    return std::max(0.0f, content->CanvasRect().width - viewport->CanvasRect().width);
}

// The content's left edge sits at the viewport's left edge minus the scrolled distance.
float ScrollRect::HorizontalNormalizedPosition() const {
    const RectTransform* content = _content.Get();
    const float travel = Travel();
    if (content == nullptr || travel <= 0) {
        return 0;
    }
    const float scrolled = Viewport()->CanvasRect().x - content->CanvasRect().x;
    return Mathf::Clamp(scrolled / travel, 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
    RectTransform* content = _content.Get();
    if (content == nullptr) {
        return;
    }
    const float target = Mathf::Clamp(position, 0.0f, 1.0f) * Travel();
    const float scrolled = Viewport()->CanvasRect().x - content->CanvasRect().x;
    const Vector2 p = content->AnchoredPosition();
    content->SetAnchoredPosition({p.x + scrolled - target, p.y});
}

void ScrollRect::OnPointerDown(PointerEventData&) {}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    RectTransform* content = _content.Get();
    const Canvas* canvas = content != nullptr ? content->GetCanvas() : nullptr;
    const float travel = Travel();
    if (canvas == nullptr || travel <= 0) {
        return;
    }
    const float scrolled = Viewport()->CanvasRect().x - content->CanvasRect().x;
    const float next = Mathf::Clamp(scrolled - eventData.delta.x / canvas->ScaleFactor(), 0.0f, travel);
    SetHorizontalNormalizedPosition(next / travel);
}

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& type) {
    type.Field("_content", &ScrollRect::_content).Field("_viewport", &ScrollRect::_viewport);
}

}  // namespace engine
