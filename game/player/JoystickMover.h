#pragma once

#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "game/frame/IToggleable.h"
#include "game/player/IMovement.h"

namespace Rework {

/// Drives the player's body: every physics step it carries the body along its own facing at a
/// speed that lags behind a target (from the stick's deflection and the remaining heading error)
/// and turns it towards the stick direction, at most `_turnSpeed` degrees per second. Off from
/// creation until `Enable()`. Swaps the collider between a standing and a moving material.
class JoystickMover : public engine::Component, public IToggleable, public IMovement {
public:
    /// Inputs no longer than this count as no input.
    static constexpr float MoveInputDeadMagnitude = 0.0001f;

    engine::Event<>& Moved() override { return _moved; }
    engine::Event<>& Stopped() override { return _stopped; }
    /// Stores the stick direction, shortened to length 1 if longer.
    void Input(engine::Vector2 joystickInput) override;
    void Enable() override;
    /// Raises `Stopped` unless it was raised since the last movement.
    void Disable() override;

    /// The smoothed target speed, units per second.
    float LastForwardMoving() const { return _lastForwardMoving; }
    engine::Vector3 MoveInput() const { return _moveInput; }
    bool Updating() const { return _updating; }
    /// The world direction a stick pushed straight up steers to.
    engine::Vector3 WorldForward() const { return _worldForward; }

    void Awake() override;
    void FixedUpdate() override;

    static void Reflect(engine::TypeBuilder<JoystickMover>& t);

private:
    void Move(float magnitude, float dt);
    void SetMaterial(const std::shared_ptr<engine::PhysicsMaterial>& material);

    engine::Ref<engine::Rigidbody> _movingBody;
    engine::Vector3 _worldForward{0, 0, 1};
    float _moveSpeed = 9;
    float _sideSpeed = 30;
    float _turnSpeed = 1000;
    float _accelerationTime = 2;
    engine::AnimationCurve _accelerationBehaviour = engine::AnimationCurve::Linear(0, 0, 1, 1);
    float _decelerationTime = 0.5f;
    float _minAngleForMove = 90;
    float _maxAngleForRotation = 90;
    float _minimalConstantMovement = 0.05f;
    engine::AnimationCurve _angleToMoveRatio = engine::AnimationCurve::Linear(0, 0, 1, 1);
    std::shared_ptr<engine::PhysicsMaterial> _stayMaterial;
    std::shared_ptr<engine::PhysicsMaterial> _movingMaterial;
    engine::Ref<engine::Collider> _moveCollider;
    engine::Vector3 _moveInput;
    engine::Transform* _movingBodyTransform = nullptr;
    float _lastForwardMoving = 0;
    bool _updating = false;
    bool _stoppedInvokedOnce = false;
    /// The settings passed the checks at creation; a broken mover stands still.
    bool _valid = false;

    engine::Event<> _moved;
    engine::Event<> _stopped;
};

}  // namespace Rework
