/*
 * Turns the last stored stick vector into motion of a rigidbody, one physics step at a time. Input
 * only stores the vector; FixedUpdate reads it and calls Move when the mover is switched on, the
 * settings passed Awake's checks and the stick is out of its dead zone. Move smooths the speed in
 * _lastForwardMoving, which carries over between steps, and raises Moved. The _stoppedInvokedOnce
 * latch, shared by FixedUpdate and Disable, keeps Stopped to one call per halt.
 */
#include "game/player/JoystickMover.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace Rework {

using engine::Quaternion;
using engine::Vector3;
using engine::Mathf::Clamp;

void JoystickMover::Reflect(engine::TypeBuilder<JoystickMover>& t) {
    t.Field("_movingBody", &JoystickMover::_movingBody)
        .Field("_worldForward", &JoystickMover::_worldForward)
        .Field("_moveSpeed", &JoystickMover::_moveSpeed)
        .Field("_sideSpeed", &JoystickMover::_sideSpeed)
        .Field("_turnSpeed", &JoystickMover::_turnSpeed)
        .Field("_accelerationTime", &JoystickMover::_accelerationTime)
        .Field("_accelerationBehaviour", &JoystickMover::_accelerationBehaviour)
        .Field("_decelerationTime", &JoystickMover::_decelerationTime)
        .Field("_minAngleForMove", &JoystickMover::_minAngleForMove)
        .Field("_maxAngleForRotation", &JoystickMover::_maxAngleForRotation)
        .Field("_minimalConstantMovement", &JoystickMover::_minimalConstantMovement)
        .Field("_angleToMoveRatio", &JoystickMover::_angleToMoveRatio)
        .Field("_stayMaterial", &JoystickMover::_stayMaterial)
        .Field("_movingMaterial", &JoystickMover::_movingMaterial)
        .Field("_moveCollider", &JoystickMover::_moveCollider);
}

void JoystickMover::Awake() {
    _moveInput = Vector3::Zero();
    _updating = false;
    _stoppedInvokedOnce = false;
    _valid = false;
    if (!_movingBody || !_moveCollider) {
        engine::Log::Error(Describe() + ": _movingBody and _moveCollider must be set; the mover stays still");
        return;
    }
    // Each of these is a divisor in Move or in FixedUpdate's slowdown, so a zero would put
    // infinities or NaN into the speed or the rotation.
    if (_moveSpeed == 0 || _accelerationTime == 0 || _decelerationTime == 0 || _minAngleForMove == 0 ||
        _maxAngleForRotation == 0) {
        engine::Log::Error(Describe() + ": speeds, times and angles must be non-zero; the mover stays still");
        return;
    }
    _movingBodyTransform = &_movingBody->GetTransform();
    _valid = true;
    SetMaterial(_stayMaterial);
}

void JoystickMover::Input(engine::Vector2 joystickInput) {
    const Vector3 input{joystickInput.x, joystickInput.y, 0};
    _moveInput = Vector3::ClampMagnitude(input, 1);
}

void JoystickMover::Enable() {
    _updating = true;
    SetMaterial(_movingMaterial);
}

void JoystickMover::Disable() {
    _updating = false;
    if (!_stoppedInvokedOnce) {
        _stoppedInvokedOnce = true;
        _stopped();
    }
    SetMaterial(_stayMaterial);
}

void JoystickMover::SetMaterial(const std::shared_ptr<engine::PhysicsMaterial>& material) {
    if (engine::Collider* collider = _moveCollider.Get()) {
        collider->SetSharedMaterial(material);
    }
}

void JoystickMover::FixedUpdate() {
    const float dt = engine::Time::DeltaTime();
    if (!_updating) {
        // The smoothed speed drains only while switched off, down to 0 at the lowest; a resting
        // stick on an enabled mover leaves it unchanged, so the next push resumes from that value.
        _lastForwardMoving = std::max(0.0f, _lastForwardMoving - dt / _decelerationTime);
        return;
    }
    const float magnitude = _moveInput.Magnitude();
    if (magnitude <= MoveInputDeadMagnitude) {
        if (!_stoppedInvokedOnce) {
            // Latched before the event goes out, so a handler that calls Disable does not raise
            // Stopped a second time.
            _stoppedInvokedOnce = true;
            _stopped();
        }
        return;
    }
    if (_valid && _movingBody) {
        Move(magnitude, dt);
    }
}

void JoystickMover::Move(float magnitude, float dt) {
    SetMaterial(_movingMaterial);
    // x comes before y so that the angle runs clockwise from straight up, like a yaw: up is 0,
    // right is 90, left is -90.
    const float stickAngle = std::atan2(_moveInput.x, _moveInput.y) * engine::Mathf::Rad2Deg;
    const float heading =
        Vector3::Angle(Vector3::Forward(), _worldForward) + _movingBodyTransform->EulerAngles().y;
    const float error = engine::Mathf::DeltaAngle(heading, stickAngle);

    // With the defaults, 45 degrees off gives 1 - 0.5 + 0.05 = 0.55 of the drive; at 90 or more
    // only the 0.05 remains, so the body creeps while it turns.
    const float closeness = Clamp(std::fabs(error) / _minAngleForMove, 0.0f, 1.0f);
    const float angleFactor =
        _angleToMoveRatio.Evaluate(Clamp(1 - closeness + _minimalConstantMovement, 0.0f, 1.0f));
    const float forwardPart = magnitude * angleFactor * _moveSpeed;
    const float across = std::fabs(Vector3::Dot(_movingBodyTransform->Right(), _worldForward));
    const float sidePart = _sideSpeed * magnitude * angleFactor * across;

    // Closes dt / _accelerationTime of the gap to the target: with dt 0.02 and a time of 2 that is
    // 1% per step, so from 0 towards 9 the first step gives 0.09.
    _lastForwardMoving += dt * ((forwardPart + sidePart) - _lastForwardMoving) / _accelerationTime;
    const float speedFactor = _accelerationBehaviour.Evaluate(_lastForwardMoving / _moveSpeed);
    const float speed = sidePart + speedFactor * _moveSpeed;
    // Proportional below _maxAngleForRotation, so the turn eases out: with the defaults and dt
    // 0.02, 90 degrees off turns 20 degrees in this step, 45 degrees off turns 10.
    const float turn = Clamp(error / _maxAngleForRotation, -1.0f, 1.0f) * _turnSpeed * dt;

    engine::Rigidbody& body = *_movingBody;
    // The position step uses the facing from before this step's turn, which is applied on the next
    // line.
    body.MovePosition(body.Position() + _movingBodyTransform->Forward() * speed * dt);
    _movingBodyTransform->SetRotation(body.Rotation() * Quaternion::AngleAxis(turn, Vector3::Up()));
    _moved();
    _stoppedInvokedOnce = false;
}

}  // namespace Rework
