/*
 * Places the background under the finger before the base measures the press from its centre, and
 * hides it on release.
 */
#include "game/player/FloatingJoystick.h"

void FloatingJoystick::Start() {
    Joystick::Start();
    ShowBackground(false);
}

void FloatingJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    ShowBackgroundAt(eventData.position);
    Joystick::OnPointerDown(eventData);
}

void FloatingJoystick::OnPointerUp(engine::PointerEventData& eventData) {
    ShowBackground(false);
    Joystick::OnPointerUp(eventData);
}
