#include "game/player/ViscousMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace Rework {

using engine::Vector3;

void ViscousMovement::Awake() {
    _worldRight = Vector3::Cross(Vector3::Up(), _worldForward);
    _accumulatedHorizontalOffset = 0;
    _moving = false;
}

void ViscousMovement::Input(engine::Vector2 delta) {
    _accumulatedHorizontalOffset += delta.x * _sensitivity;
}

void ViscousMovement::Disable() {
    _moving = false;
    _accumulatedHorizontalOffset = 0;
    _stopped();
}

// The speed gains k * offset per step (k = acceleration * dt) and loses the share that makes the
// step map's two eigenvalues meet at 1 - sqrt(k): critical damping, so a single input settles
// on its offset without overshoot. k is capped at 1, where the whole offset is travelled at once.
float ViscousMovement::AdvanceSideways(float dt) {
    const float k = std::clamp(_horizontalAcceleration * dt, 0.0f, 1.0f);
    const float keep = (1 - std::sqrt(k)) * (1 - std::sqrt(k));
    _horizontalSpeed = _horizontalSpeed * keep + _accumulatedHorizontalOffset * k;
    _accumulatedHorizontalOffset -= _horizontalSpeed;
    return _horizontalSpeed;
}

void ViscousMovement::FixedUpdate() {
    if (!_moving) {
        return;
    }
    _moved();
    const float dt = engine::Time::DeltaTime();
    const float sideways = AdvanceSideways(dt);
    if (engine::Rigidbody* body = _movingBody.Get()) {
        body->MovePosition(body->Position() + _worldForward * (_forwardSpeed * dt) + _worldRight * sideways);
    }
}

}  // namespace Rework
