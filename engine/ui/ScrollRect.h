#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// A horizontal scroll view: dragging moves the content sideways inside the viewport (which
/// carries a Mask), clamped so the content never leaves a gap at either end.
class ScrollRect : public Component, public IPointerDownHandler, public IDragHandler {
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

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;

    static void Reflect(TypeBuilder<ScrollRect>& type);

private:
    /// Content travel in canvas units (content width beyond the viewport's), at least 0.
    float Travel() const;
    RectTransform* Viewport() const;

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
};

}  // namespace engine
