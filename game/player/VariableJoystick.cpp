/*
 * Adds a switchable mode on top of the base joystick by deciding when the background is shown,
 * hidden or moved. Start records the placed position and applies the configured mode. After that
 * each pointer or input handler does its background work first and then hands the same event to
 * the base class.
 */
#include "game/player/VariableJoystick.h"

#include <cmath>

void VariableJoystick::SetMoveThreshold(float value) {
    moveThreshold = std::abs(value);
}

void VariableJoystick::SetMode(JoystickType type) {
    joystickType = type;
    if (type == JoystickType::Fixed) {
        if (background) {
            background->SetAnchoredPosition(fixedPosition);
        }
        ShowBackground(true);
    } else {
        ShowBackground(false);
    }
}

void VariableJoystick::Start() {
    Joystick::Start();
    // Must come before SetMode, which in fixed mode writes this position back to the background.
    fixedPosition = background ? background->AnchoredPosition() : engine::Vector2::Zero();
    SetMode(joystickType);
}

void VariableJoystick::OnPointerDown(engine::PointerEventData& eventData) {
    if (joystickType != JoystickType::Fixed) {
        ShowBackgroundAt(eventData.position);
    }
    Joystick::OnPointerDown(eventData);
}

void VariableJoystick::OnPointerUp(engine::PointerEventData& eventData) {
    if (joystickType != JoystickType::Fixed) {
        ShowBackground(false);
    }
    Joystick::OnPointerUp(eventData);
}

void VariableJoystick::HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 radius,
                                   const engine::Camera* camera) {
    if (joystickType == JoystickType::Dynamic) {
        // The floating and dynamic modes treat press and release alike; following the pointer is
        // what sets them apart.
        FollowBeyond(moveThreshold, magnitude, normalised, radius);
    }
    Joystick::HandleInput(magnitude, normalised, radius, camera);
}

void VariableJoystick::Reflect(engine::TypeBuilder<VariableJoystick>& type) {
    type.Base<Joystick>()
        .Field("moveThreshold", &VariableJoystick::moveThreshold)
        .Field("joystickType", &VariableJoystick::joystickType)
        .Field("fixedPosition", &VariableJoystick::fixedPosition);
}
