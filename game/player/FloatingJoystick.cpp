#include "game/player/FloatingJoystick.h"

void FloatingJoystick::Start() {
    Joystick::Start();
    ShowBackground(false);
}

void FloatingJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    if (background) {
        background->SetAnchoredPosition(ScreenPointToAnchoredPosition(eventData.position));
    }
    ShowBackground(true);
    Joystick::OnPointerDown(eventData);
}

void FloatingJoystick::OnPointerUp(engine::PointerEventData& eventData) {
    ShowBackground(false);
    Joystick::OnPointerUp(eventData);
}
