#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

class VariableJoystick;

/// The per-frame input state of a first-generation character. For the player it reads the
/// on-screen VariableJoystick (sideways steering, always heading forward), double taps and the
/// "Jump" button; for a computer-driven character it steers at random within a corridor of
/// half-width `_maxXOffset` around x = 0.
class StickInput : public engine::Component {
public:
    struct State {
        engine::Vector3 move;     ///< world direction, length 0..1
        engine::Vector3 lookPos;  ///< a world point to look at; never written here
        bool crouch = false;
        bool jump = false;
        int actionIndex = 0;  ///< never written here
    };

    void Start() override;
    void Update() override;

    const State& GetState() const { return state; }
    /// The player's move direction for a joystick `horizontal` deflection (-1..1), before the walk
    /// speed factor: always heading forward, the stick steering sideways, seen from the camera.
    engine::Vector3 PlayerDirection(float horizontal) const;
    /// Longest gap between the taps of a double tap, seconds.
    float DoubleTapDelay() const { return _doubleTapDelay; }

    static void Reflect(engine::TypeBuilder<StickInput>& type);

    State state;

protected:
    engine::Ref<engine::Transform> cam;

private:
    void UpdatePlayer();
    void UpdateRandom();
    void CountTaps(float now);
    /// `direction` made perpendicular to this object's up and normalised; zero stays zero.
    engine::Vector3 Flatten(engine::Vector3 direction) const;

    engine::Ref<VariableJoystick> _variableJoystick;
    bool _isPlayer = false;
    float _maxXOffset = 6;

public:
    bool walkByDefault = false;
    bool canCrouch = false;
    bool canJump = true;

private:
    float _doubleTapDelay = 0.5f;
    bool _jump = false;
    float _time = 0;
    bool _isToched = false;
};
