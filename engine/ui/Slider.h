#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// A left-to-right value bar: the fill rect's right anchor and the handle's anchors follow the
/// normalised value. Dragging over it sets the value when interactable.
class Slider : public Component, public IPointerDownHandler, public IDragHandler {
public:
    float Value() const { return _value; }
    /// Clamped to [min, max] (rounded when whole numbers); raises `OnValueChanged` if it changed.
    void SetValue(float value);
    float MinValue() const { return _minValue; }
    float MaxValue() const { return _maxValue; }
    /// (value - min) / (max - min); 0 when the range is empty.
    float NormalizedValue() const;
    /// The rect stretched from the left to the value, and the handle placed at it (either may be null).
    void SetParts(RectTransform* fill, RectTransform* handle);
    /// [Limit: min < max]; the value is clamped into the new range.
    void SetRange(float minValue, float maxValue, bool wholeNumbers = false);
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool interactable) { _interactable = interactable; }
    Event<float> OnValueChanged;

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void Awake() override;

    static void Reflect(TypeBuilder<Slider>& type);

private:
    void UpdateVisuals();
    void SetFromPointer(const PointerEventData& eventData);

    Ref<RectTransform> _fillRect;
    Ref<RectTransform> _handleRect;
    float _minValue = 0;
    float _maxValue = 1;
    float _value = 0;
    bool _wholeNumbers = false;
    bool _interactable = true;
};

}  // namespace engine
