#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// A horizontal scroll view: dragging moves the content sideways inside the viewport (which
/// carries a Mask), clamped so the content never leaves a gap at either end. Released while
/// moving, the content glides on and slows down (a flick); a press stops it.
class ScrollRect : public Component,
                   public IPointerDownHandler,
                   public IDragHandler,
                   public IPointerUpHandler {
public:
    /// 0 shows the content's left end, 1 its right end.
    float HorizontalNormalizedPosition() const;
    void SetHorizontalNormalizedPosition(float position);
    RectTransform* Content() const { return _content.Get(); }
    /// The scrolled content (anchored at its left edge) and the masked viewport (null: own rect).
    void SetParts(RectTransform* content, RectTransform* viewport) {
        _content = content;
        _viewport = viewport;
    }

    /// Speed of the content's glide, canvas units per second (positive: towards its right end).
    float Velocity() const { return _velocity; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void LateUpdate() override;

    static void Reflect(TypeBuilder<ScrollRect>& type);

private:
    /// Content travel in canvas units (content width beyond the viewport's), at least 0.
    float Travel() const;
    RectTransform* Viewport() const;
    /// How far the content is scrolled from its left end, canvas units.
    float Scrolled() const;
    void ScrollTo(float scrolled);

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    /// Fraction of the glide speed left after one second. [Limit: 0..1]
    float _decelerationRate = 0.135f;
    float _velocity = 0;
    float _lastScrolled = 0;
    bool _dragging = false;
};

}  // namespace engine
