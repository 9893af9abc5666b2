/*
 * Extends the base joystick with a background that appears at the press, hides on release and is
 * pulled along by a far drag.
 */
#include "game/player/DynamicJoystick.h"

#include <cmath>

void DynamicJoystick::SetMoveThreshold(float value) {
    moveThreshold = std::abs(value);
}

void DynamicJoystick::Start() {
    SetMoveThreshold(moveThreshold);
    Joystick::Start();
    ShowBackground(false);
}

void DynamicJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    // Comes before the base call, which measures the finger from the background's centre.
    ShowBackgroundAt(eventData.position);
    Joystick::OnPointerDown(eventData);
}

void DynamicJoystick::OnPointerUp(engine::PointerEventData& eventData) {
    ShowBackground(false);
    Joystick::OnPointerUp(eventData);
}

void DynamicJoystick::HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 radius,
                                  const engine::Camera* camera) {
    // `magnitude` is still unclamped here: at 1.5 with a threshold of 1 the background moves by
    // half a radius.
    FollowBeyond(moveThreshold, magnitude, normalised, radius);
    Joystick::HandleInput(magnitude, normalised, radius, camera);
}

void DynamicJoystick::Reflect(engine::TypeBuilder<DynamicJoystick>& type) {
    type.Base<Joystick>().Field("moveThreshold", &DynamicJoystick::moveThreshold);
}
