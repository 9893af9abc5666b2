#pragma once

#include <cstdint>

#include "engine/anim/AnimatedGraphic.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/puppet/CharacterBase.h"
#include "engine/render/FollowCamera.h"
#include "game/legacy/runner/StickInput.h"

class MyCharAnimThirdPerson;
using StickInputState = StickInput::State;

/// A rigid-body third-person character: a capsule whose rotation physics may not change, moved by
/// the root motion of its animated model and steered by a StickInput. Every physics step it
/// probes the ground, sticks to it while running, rides moving platforms, switches friction,
/// turns toward where it should face, steers in the air, crouches, jumps (optionally spread over
/// three steps), double-jumps once the jump input was released, and runs along walls by tilting
/// its up toward the wall's normal. Every frame it publishes `animState` for its animation
/// component, and after the frame it drives its follow camera.
class MyCharacterThirdPerson : public engine::CharacterBase, public engine::IAnimatorMoveHandler {
public:
    enum class MoveMode { Directional = 0, Strafe = 1 };

    struct AnimState {
        engine::Vector3 moveDirection;  ///< in the character's local frame
        bool jump = false;              ///< a ground jump started in the last physics step
        bool crouch = false;
        bool onGround = false;
        bool isStrafing = false;
        float yVelocity = 0;      ///< smoothed vertical speed, positive upwards
        bool doubleJump = false;  ///< set by a double jump, cleared by the animation component
    };

    void Start() override;
    void FixedUpdate() override;
    void Update() override;
    void LateUpdate() override;
    /// Root motion of an animator on this object (one on the model goes through its component).
    void OnAnimatorMove() override;

    /// Accumulates one frame of root motion; consumed by the next physics step.
    virtual void Move(engine::Vector3 deltaPosition, engine::Quaternion deltaRotation);

    bool OnGround() const { return onGround; }
    engine::Vector3 Up() const { return CharacterRotation() * engine::Vector3::Up(); }
    engine::Vector3 Forward() const { return CharacterRotation() * engine::Vector3::Forward(); }
    float GroundDistance() const { return groundDistance; }
    float VelocityY() const { return velocityY; }
    float WallRunWeight() const { return wallRunWeight; }
    engine::Vector3 WallNormal() const { return wallNormal; }
    engine::Vector3 PlatformVelocity() const { return platformVelocity; }
    float ForwardMlp() const { return forwardMlp; }
    /// Game time until which a jump holds off the ground check, seconds.
    float JumpEndTime() const { return jumpEndTime; }

    static void RegisterEnums(engine::TypeRegistry& types);
    static void Reflect(engine::TypeBuilder<MyCharacterThirdPerson>& type);

    engine::Ref<MyCharAnimThirdPerson> characterAnimation;
    engine::Ref<StickInput> userControl;
    engine::Ref<engine::FollowCamera> cam;
    MoveMode moveMode = MoveMode::Directional;
    bool smoothPhysics = true;
    float smoothAccelerationTime = 0.2f;
    float linearAccelerationSpeed = 3;
    float platformFriction = 7;
    float groundStickyEffect = 4;
    float maxVerticalVelocityOnGround = 3;
    float velocityToGroundTangentWeight = 0;
    bool lookInCameraDirection = false;
    float turnSpeed = 5;
    float stationaryTurnSpeedMlp = 1;
    bool smoothJump = true;
    float airSpeed = 6;
    float airControl = 2;
    float jumpPower = 12;
    float jumpRepeatDelayTime = 0;
    bool doubleJumpEnabled = false;
    float doubleJumpPowerMlp = 1;
    engine::LayerMask wallRunLayers;
    float wallRunMaxLength = 1;
    float wallRunMinMoveMag = 0.6f;
    float wallRunMinVelocityY = -1;
    float wallRunRotationSpeed = 1.5f;
    float wallRunMaxRotationAngle = 70;
    float wallRunWeightSpeed = 5;
    float crouchCapsuleScaleMlp = 0.6f;

    AnimState animState;

protected:
    virtual void Rotate();
    /// Tries a ground jump; true when one started.
    virtual bool Jump();

    engine::Vector3 moveDirection;

private:
    /// The input's state; an empty one without `userControl`.
    const StickInputState& InputState() const;
    void MoveFixed(engine::Vector3 deltaPosition);
    /// The average root-motion velocity since the last step; the same again in a frame's later steps.
    engine::Vector3 RootMotionVelocity(engine::Vector3 deltaPosition);
    void GroundCheck();
    engine::Vector3 GetMoveDirection();
    engine::Vector3 GetForwardDirection() const;
    void WallRun();
    bool CanWallRun() const;
    void ApplyFrictionAndGravity();
    void DoubleJump();
    engine::Routine JumpSmooth(engine::Vector3 jumpVelocity);
    engine::Vector3 Horizontal(engine::Vector3 v) const {
        return engine::Vector3::ProjectOnPlane(v, gravity);
    }
    engine::Vector3 Vertical(engine::Vector3 v) const { return engine::Vector3::Project(v, gravity); }
    static float Now();

    bool onGround = true;
    engine::Animator* animator = nullptr;
    engine::Vector3 normal;
    engine::Vector3 platformVelocity;
    engine::Vector3 platformAngularVelocity;
    engine::RaycastHit hit;
    float jumpEndTime = 0;
    float forwardMlp = 0;
    float groundDistance = 0;
    float lastAirTime = 0;
    float stickyForce = 0;
    engine::Vector3 wallNormal = engine::Vector3::Up();
    engine::Vector3 moveDirectionVelocity;
    float wallRunWeight = 0;
    float lastWallRunWeight = 0;
    float fixedDeltaTime = 0;
    engine::Vector3 fixedDeltaPosition;
    engine::Quaternion fixedDeltaRotation = engine::Quaternion::Identity();
    bool fixedFrame = false;
    float wallRunEndTime = 0;
    engine::Vector3 gravity;
    engine::Vector3 verticalVelocity;
    float velocityY = 0;
    bool doubleJumped = false;
    bool jumpReleased = false;
    engine::Vector3 rootMotionVelocity;
    std::uint64_t rootMotionFrame = 0;
};
