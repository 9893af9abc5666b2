/*
 * Slides a content rect sideways inside a viewport, by pointer, by code or by leftover speed. The
 * normalised setter, dragging and the glide all end in ScrollTo, which limits the distance to
 * 0..Travel(), so its callers need not guard the ends. The position is not stored as such:
 * Scrolled() measures it anew from the two rects. LateUpdate turns its change per frame into a
 * speed, which is why OnPointerDown resets the remembered distance and speed before a drag.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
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
float ScrollRect::Scrolled() const {
    const RectTransform* content = _content.Get();
    return content != nullptr ? Viewport()->CanvasRect().x - content->CanvasRect().x : 0;
}

void ScrollRect::ScrollTo(float scrolled) {
    RectTransform* content = _content.Get();
    if (content == nullptr) {
        return;
    }
    const float target = Mathf::Clamp(scrolled, 0.0f, Travel());
    const Vector2 p = content->AnchoredPosition();
    // Shifts by the difference instead of setting an absolute place, so the content's resting
    // offset does not matter: going from 30 to 50 at p.x = -30 gives -50.
    content->SetAnchoredPosition({p.x + Scrolled() - target, p.y});
}

float ScrollRect::HorizontalNormalizedPosition() const {
    const float travel = Travel();
    if (_content.Get() == nullptr || travel <= 0) {
        return 0;
    }
    return Mathf::Clamp(Scrolled() / travel, 0.0f, 1.0f);
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) {
    ScrollTo(Mathf::Clamp(position, 0.0f, 1.0f) * Travel());
}

void ScrollRect::OnPointerDown(PointerEventData&) {
    _dragging = true;
    _velocity = 0;
    _lastScrolled = Scrolled();
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
    const RectTransform* content = _content.Get();
    const Canvas* canvas = content != nullptr ? content->GetCanvas() : nullptr;
    if (canvas == nullptr || Travel() <= 0) {
        return;
    }
    // Moving the pointer right lowers the scrolled distance; a delta of -20 at scale factor 2
    // scrolls 10 canvas units on.
    ScrollTo(Scrolled() - eventData.delta.x / canvas->ScaleFactor());
}

void ScrollRect::OnPointerUp(PointerEventData&) {
    _dragging = false;
}

// While dragged, the glide speed follows the content's recent movement; released, the content
// glides on at that speed, slowing down, until it stops or reaches an end.
void ScrollRect::LateUpdate() {
    const float dt = Time::UnscaledDeltaTime();
    if (dt <= 0 || _content.Get() == nullptr) {
        return;
    }
    if (_dragging) {
        const float speed = (Scrolled() - _lastScrolled) / dt;
        _velocity = Mathf::Lerp(_velocity, speed, std::min(1.0f, dt * 10));
    } else if (std::abs(_velocity) > 1) {
        ScrollTo(Scrolled() + _velocity * dt);
        const bool atEnd = Scrolled() <= 0 || Scrolled() >= Travel();
        // The power of dt makes the slowdown independent of frame rate: at a rate of 0.135, a
        // speed of 1000 is 135 after one second however many frames that took.
        _velocity = atEnd ? 0 : _velocity * std::pow(_decelerationRate, dt);
    } else {
        _velocity = 0;
    }
    _lastScrolled = Scrolled();
}

void ScrollRect::Reflect(TypeBuilder<ScrollRect>& type) {
    type.Field("_content", &ScrollRect::_content)
        .Field("_viewport", &ScrollRect::_viewport)
        .Field("_decelerationRate", &ScrollRect::_decelerationRate);
}

}  // namespace engine
