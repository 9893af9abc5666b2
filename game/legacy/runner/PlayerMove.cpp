/*
 * Moves the controller twice per frame: first by run velocity plus steering, then by the vertical
 * velocity that is carried between frames in _velocity. The run velocity in _defaultSpeed is also
 * the channel for knock-back, which replaces it with a push and later puts back the copy taken in
 * Start. Start must therefore run before either Move or a knock-back.
 */
#include "game/legacy/runner/PlayerMove.h"

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"
#include "game/legacy/characters/Player.h"

void PlayerMove::Start() {
    _character = GetComponent<engine::CharacterController>();
    _player = GetComponent<Player>();
    if (engine::Animator* animator = GetGameObject().GetComponentInChildren<engine::Animator>()) {
        _animator = engine::Ref<engine::Animator>(animator);
    }
    // StunPlayer overwrites _defaultSpeed, so this copy is what a knock-back restores at its end.
    _defaultDirection = _defaultSpeed;
    if (_character == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": no CharacterController on its object");
    }
}

void PlayerMove::Reflect(engine::TypeBuilder<PlayerMove>& type) {
    type.Field("_groundCheck", &PlayerMove::_groundCheck)
        .Field("_groundDistance", &PlayerMove::_groundDistance)
        .Field("_groundMask", &PlayerMove::_groundMask)
        .Field("_speed", &PlayerMove::_speed)
        .Field("_avatarTransform", &PlayerMove::_avatarTransform)
        .Field("_maxRotationRadius", &PlayerMove::_maxRotationRadius)
        .Field("_defaultSpeed", &PlayerMove::_defaultSpeed)
        .Field("_jumpHeight", &PlayerMove::_jumpHeight);
}

void PlayerMove::Move(engine::Vector3 direction, bool isJump) {
    if (_character == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": Move before Start");
    }
    const float dt = engine::Time::DeltaTime();
    const engine::Vector3 probe = _groundCheck ? _groundCheck->Position() : GetTransform().Position();
    // Trigger volumes are ignored, so standing inside one does not count as ground.
    _isGrounded = engine::Physics::CheckSphere(probe, _groundDistance, _groundMask,
                                               engine::QueryTriggerInteraction::Ignore);
    // A running character is not idle just because the stick is centred: a default speed of (0, 0,
    // 5) and a 0.02 s frame leave (0, 0, 0.1).
    _isIdle = direction + _defaultSpeed * dt == engine::Vector3::Zero();
    engine::Animator* animator = AnimatorOrNull();
    if (animator != nullptr) {
        animator->SetBool("isGrounded", _isGrounded);
    }
    if (_isGrounded && _velocity.y < 0) {
        _velocity.y = -2;  // keeps the controller pressed to the ground
    }
    // Comes after the downward reset above, so the jump speed replaces the -2 instead of being
    // overwritten by it.
    if (_isGrounded && isJump) {
        if (animator != nullptr) {
            animator->SetTrigger("Jump");
        }
        // Launch speed that just reaches the height under this gravity: a height of 2 gives the
        // root of 39.24, about 6.26 m/s.
        _velocity.y = std::sqrt(_jumpHeight * -2 * Gravity);
    }
    // Only the steering is scaled by _speed: a default of (0, 0, 5), _speed 4 and direction.x 0.5
    // give (2, 0, 5) m/s.
    _character->Move((_defaultSpeed + direction * _speed) * dt);
    // Gravity is an acceleration, so it is multiplied by the frame time here and again when the
    // velocity becomes a distance.
    _velocity.y += Gravity * dt;
    _character->Move(_velocity * dt);
    if (_isIdle) {
        AvatarCorrection();
    } else {
        AvatarRotation(direction.x);
    }
}

void PlayerMove::AvatarRotation(float xDirection) {
    if (engine::Transform* avatar = _avatarTransform.Get()) {
        const engine::Vector3 euler = avatar->EulerAngles();
        // The yaw is set outright, not accumulated: a maximum of 30 and an input of 0.5 turn the
        // model to 15 degrees.
        avatar->SetEulerAngles({euler.x, _maxRotationRadius * xDirection, euler.z});
    }
}

void PlayerMove::AvatarCorrection() {
    if (engine::Transform* avatar = _avatarTransform.Get()) {
        avatar->SetLocalPosition(engine::Vector3::Zero());
        avatar->SetRotation(engine::Quaternion::Identity());
    }
}

void PlayerMove::StunPlayer(bool isControlled, bool stunAnimation, float pinWeight,
                            engine::Vector3 direction) {
    _isControlled = isControlled;
    if (engine::Animator* animator = AnimatorOrNull()) {
        animator->SetBool("isStunned", stunAnimation);
    }
    if (_player != nullptr) {
        _player->ChangePinWeight(pinWeight);
    }
    _defaultSpeed = direction;
}

engine::RoutineHandle PlayerMove::StartKnockBack(float timeToBackStep, float knockStrength,
                                                 engine::Vector3 fromPosition) {
    return StartRoutine(KnockingBack(timeToBackStep, knockStrength, fromPosition));
}

engine::Routine PlayerMove::KnockingBack(float timeToBackStep, float knockStrength,
                                         engine::Vector3 fromPosition) {
    // The offset is not normalised, so distance counts: 2 m away with a strength of 3 pushes at 6
    // m/s.
    const engine::Vector3 direction = (GetTransform().Position() - fromPosition) * knockStrength;
    StunPlayer(false, true, 0.4f, direction);
    // With no time remaining the loop is skipped and both StunPlayer calls run without a pause, so
    // no Move sees the push.
    float remaining = direction.z > 0.2f ? 0.0f : timeToBackStep;
    while (remaining > 0) {
        remaining -= engine::Time::DeltaTime();
        co_await engine::EndOfFrame();
    }
    // Restoring the copy from Start, not the value found at the hit, keeps overlapping knock-backs
    // from leaving a push behind as the run velocity.
    StunPlayer(true, false, 0.7f, _defaultDirection);
}
