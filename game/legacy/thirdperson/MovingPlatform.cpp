/*
 * Shuttles a kinematic body between its starting position and that point plus _travel, and spins
 * it about the world's up axis, one physics step at a time.
 */
#include "game/legacy/thirdperson/MovingPlatform.h"

#include "engine/core/Errors.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"

void MovingPlatform::Start() {
    _body = GetComponent<engine::Rigidbody>();
    if (_body == nullptr || !_body->IsKinematic()) {
        throw engine::InvalidOperationError(Describe() + ": a moving platform needs a kinematic Rigidbody");
    }
    _start = _body->Position();
}

void MovingPlatform::FixedUpdate() {
    const float dt = engine::Time::DeltaTime();
    const float length = _travel.Magnitude();
    if (length > 0 && _speed > 0) {
        _along += _speed * dt;
        // The overshoot is carried into the return leg: with a length of 4, reaching 4.1 leaves
        // 0.1 and places the body 3.9 from the start.
        if (_along >= length) {
            _along -= length;
            _back = !_back;
        }
        const float fromStart = _back ? length - _along : _along;
        _body->MovePosition(_start + _travel * (fromStart / length));
    }
    if (_spin != 0) {
        _body->MoveRotation(engine::Quaternion::AngleAxis(_spin * dt, engine::Vector3::Up()) *
                            _body->Rotation());
    }
}
