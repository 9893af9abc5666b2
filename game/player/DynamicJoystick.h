#pragma once

#include "game/player/Joystick.h"

/// A floating joystick whose background follows the finger when it is dragged beyond
/// `moveThreshold` radii from the centre.
class DynamicJoystick : public Joystick {
public:
    /// Radii; stored as its absolute value.
    float MoveThreshold() const { return moveThreshold; }
    void SetMoveThreshold(float value);

    void Start() override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;

    static void Reflect(engine::TypeBuilder<DynamicJoystick>& type);

protected:
    void HandleInput(float magnitude, engine::Vector2 normalised, engine::Vector2 radius,
                     const engine::Camera* camera) override;

private:
    float moveThreshold = 1;
};
