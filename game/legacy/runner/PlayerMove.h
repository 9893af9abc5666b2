#pragma once

#include "engine/anim/Animator.h"
#include "engine/assets/LayerMask.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"

class Player;

/// Moves the first-generation Player with the character controller on its object: a constant run
/// velocity, sideways steering, jumps, its own gravity of -9.81 m/s², a lean of the visible model
/// into turns, and stun with knock-back. The driving component calls Move once per frame.
class PlayerMove : public engine::Component {
public:
    static constexpr float Gravity = -9.81f;

    void Start() override;

    /// One frame of motion: `direction` steers (world space, scaled by `_speed`), `isJump` asks
    /// for a jump, which only a grounded runner takes.
    void Move(engine::Vector3 direction, bool isJump);
    /// Starts the knock-back routine (see KnockingBack) and returns its handle.
    engine::RoutineHandle StartKnockBack(float timeToBackStep, float knockStrength,
                                         engine::Vector3 fromPosition);

    /// False while stunned.
    bool IsСontrolled() const { return _isControlled; }
    /// No motion in the last Move.
    bool IsIdle() const { return _isIdle; }
    bool IsGrounded() const { return _isGrounded; }
    engine::Vector3 Velocity() const { return _velocity; }
    engine::Vector3 DefaultSpeed() const { return _defaultSpeed; }
    /// Sideways metres per second per unit of direction input.
    float Speed() const { return _speed; }
    /// The layers the runner stands on.
    engine::LayerMask GroundMask() const { return _groundMask; }

    static void Reflect(engine::TypeBuilder<PlayerMove>& type);

private:
    void StunPlayer(bool isControlled, bool stunAnimation, float pinWeight, engine::Vector3 direction);
    /// Stuns the runner and drives it along (its position - `fromPosition`) × `knockStrength` for
    /// `timeToBackStep` seconds (none when that direction's z exceeds 0.2), then gives control back.
    engine::Routine KnockingBack(float timeToBackStep, float knockStrength, engine::Vector3 fromPosition);
    void AvatarRotation(float xDirection);
    void AvatarCorrection();
    engine::Animator* AnimatorOrNull() const { return _animator.Get(); }

    engine::Ref<engine::Transform> _groundCheck;
    float _groundDistance = 0;
    engine::LayerMask _groundMask;
    float _speed = 0;
    engine::Ref<engine::Transform> _avatarTransform;
    float _maxRotationRadius = 0;
    engine::Vector3 _defaultSpeed;
    float _jumpHeight = 0;
    engine::CharacterController* _character = nullptr;
    Player* _player = nullptr;
    engine::Ref<engine::Animator> _animator;
    engine::Vector3 _velocity;
    engine::Vector3 _defaultDirection;
    bool _isGrounded = false;
    bool _isControlled = true;
    bool _isIdle = true;
};
