#pragma once

#include "game/player/Joystick.h"

enum class JoystickType { Fixed = 0, Floating = 1, Dynamic = 2 };

/// A joystick that behaves as fixed, floating or dynamic as `joystickType` says; `SetMode`
/// switches at run time.
class VariableJoystick : public Joystick {
public:
    /// Radii; stored as its absolute value.
    float MoveThreshold() const { return moveThreshold; }
    void SetMoveThreshold(float value);
    JoystickType GetJoystickType() const { return joystickType; }
    /// Fixed: the background goes back to where it was placed and shows; otherwise it hides.
    void SetMode(JoystickType type);

    void Start() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    static void Reflect(engine::TypeBuilder<VariableJoystick>& type);

protected:
    void HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 radius,
                     const engine::Camera* camera) override;

private:
    float moveThreshold = 1;
    JoystickType joystickType = JoystickType::Fixed;
    engine::Vector2 fixedPosition;
};
