/*
 * Keeps a number within a range and mirrors it in the anchors of two optional rects. Pointer
 * presses and drags, range changes and Awake go through SetValue, the one place that limits,
 * rounds, redraws and notifies. Only the normalised value reaches the rects, so they need no
 * knowledge of the range.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine {

float Slider::NormalizedValue() const {
    const float range = _maxValue - _minValue;
    return range > 0 ? (_value - _minValue) / range : 0.0f;
}

void Slider::SetValue(float value) {
    float clamped = Mathf::Clamp(value, std::min(_minValue, _maxValue), std::max(_minValue, _maxValue));
    if (_wholeNumbers) {
        clamped = std::round(clamped);
    }
    const bool changed = clamped != _value;
    // Stored and shown before the event is raised, so a handler that reads the slider sees the new
    // value, and one that calls SetValue with that same value raises nothing further.
    _value = clamped;
    UpdateVisuals();
    if (changed) {
        OnValueChanged(_value);
    }
}

void Slider::SetParts(RectTransform* fill, RectTransform* handle) {
    _fillRect = fill;
    _handleRect = handle;
    UpdateVisuals();
}

void Slider::SetRange(float minValue, float maxValue, bool wholeNumbers) {
    _minValue = minValue;
    _maxValue = maxValue;
    _wholeNumbers = wholeNumbers;
    SetValue(_value);
}

void Slider::Awake() {
    // Runs the initial value through the same limits; listeners already attached hear of it only
    // if that alters it.
    SetValue(_value);
}

void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    if (RectTransform* fill = _fillRect.Get()) {
        fill->SetAnchorMin({0, fill->AnchorMin().y});
        fill->SetAnchorMax({n, fill->AnchorMax().y});
    }
    if (RectTransform* handle = _handleRect.Get()) {
        handle->SetAnchorMin({n, handle->AnchorMin().y});
        handle->SetAnchorMax({n, handle->AnchorMax().y});
    }
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
    const RectTransform* rect = GetComponent<RectTransform>();
    Vector2 local;
    if (!_interactable || rect == nullptr ||
        !RectTransform::ScreenPointToLocalPointInRectangle(*rect, eventData.position,
                                                           eventData.pressEventCamera, local)) {
        return;
    }
    const UiRect r = rect->Rect();
    if (r.width <= 0) {
        return;
    }
    // With r.x = -50 and a width of 200, a local x of 0 gives t = 0.25, which is 2.5 in a range of
    // 0 to 10.
    const float t = Mathf::Clamp((local.x - r.x) / r.width, 0.0f, 1.0f);
    SetValue(_minValue + (_maxValue - _minValue) * t);
}

void Slider::OnPointerDown(PointerEventData& eventData) {
    SetFromPointer(eventData);
}

void Slider::OnDrag(PointerEventData& eventData) {
    SetFromPointer(eventData);
}

void Slider::Reflect(TypeBuilder<Slider>& type) {
    type.Field("_fillRect", &Slider::_fillRect)
        .Field("_handleRect", &Slider::_handleRect)
        .Field("_minValue", &Slider::_minValue)
        .Field("_maxValue", &Slider::_maxValue)
        .Field("_value", &Slider::_value)
        .Field("_wholeNumbers", &Slider::_wholeNumbers)
        .Field("_interactable", &Slider::_interactable);
}

}  // namespace engine
