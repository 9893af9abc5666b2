/*
 * Turns pointer events into a pressed state, a tint and click calls. Press is the one path to a
 * click, from the pointer or from code, and changes of state end in UpdateTint so that the graphic
 * follows.
 */
#include "engine/ui/Button.h"

#include "engine/ui/EventSystem.h"

namespace engine {

void Button::SetInteractable(bool interactable) {
    _interactable = interactable;
    // Otherwise a button disabled while held could still look pressed when enabled again.
    if (!interactable) {
        _pressed = false;
    }
    UpdateTint();
}

void Button::Press() {
    if (!_interactable || !IsActiveAndEnabled()) {
        return;
    }
    for (const UiCall& call : _onClickCalls) {
        call.Invoke();
    }
    _onClick.Raise();
    EventSystem::Get().ButtonPressed.Raise();
}

void Button::OnPointerDown(PointerEventData&) {
    _pressed = _interactable;
    UpdateTint();
}

void Button::OnPointerUp(PointerEventData&) {
    _pressed = false;
    UpdateTint();
}

void Button::OnPointerClick(PointerEventData&) {
    Press();
}

void Button::Start() {
    UpdateTint();
}

void Button::UpdateTint() {
    Graphic* target = _targetGraphic ? _targetGraphic.Get() : GetComponent<Graphic>();
    if (target != nullptr) {
        target->SetTint(!_interactable ? _disabledColor : _pressed ? _pressedColor : Color::White());
    }
}

void Button::Reflect(TypeBuilder<Button>& type) {
    // The reflected name _onClick stands for the bound calls; listeners added in code are not
    // reflected.
    type.Field("_interactable", &Button::_interactable)
        .Field("_targetGraphic", &Button::_targetGraphic)
        .Field("_onClick", &Button::_onClickCalls)
        .Field("_pressedColor", &Button::_pressedColor)
        .Field("_disabledColor", &Button::_disabledColor);
}

}  // namespace engine
