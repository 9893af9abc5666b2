/*
 * Turns root motion and stick input into rigidbody velocity and rotation. Move gathers
 * displacement, rotation and time each frame; FixedUpdate spends them, then turns, probes the
 * ground, sets friction and gravity, and tries a jump. MoveFixed and Rotate run before
 * GroundCheck, so they work with the ground, platform and sticky-force results of the previous
 * step. The gravity vector defines the axis that Horizontal and Vertical split along, so it is
 * refreshed first. Update smooths the results into animState for the model, and LateUpdate moves
 * the camera.
 */
#include "game/legacy/thirdperson/MyCharacterThirdPerson.h"

#include <cmath>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Physics.h"
#include "game/legacy/thirdperson/MyCharAnimThirdPerson.h"

using engine::Quaternion;
using engine::Vector3;

float MyCharacterThirdPerson::Now() {
    return static_cast<float>(engine::Time::GameTime());
}

const StickInputState& MyCharacterThirdPerson::InputState() const {
    static const StickInputState none;
    return userControl ? userControl->state : none;
}

void MyCharacterThirdPerson::Start() {
    CharacterBase::Start();
    animator = GetComponent<engine::Animator>();
    if (animator == nullptr && characterAnimation) {
        animator = characterAnimation->GetComponent<engine::Animator>();
    }
    wallNormal = -gravity.Normalized();
    onGround = true;
    animState.onGround = true;
    if (engine::FollowCamera* camera = cam.Get()) {
        camera->SetEnabled(false);  // moved by this controller only
    }
}

// Time is summed along with displacement so that the physics step can form an average velocity:
// two frames of 0.01 s with 0.04 m each give 0.08 / 0.02 = 4 m/s.
void MyCharacterThirdPerson::Move(Vector3 deltaPosition, Quaternion deltaRotation) {
    fixedDeltaTime += engine::Time::DeltaTime();
    fixedDeltaPosition += deltaPosition;
    fixedDeltaRotation = fixedDeltaRotation * deltaRotation;
}

void MyCharacterThirdPerson::OnAnimatorMove() {
    // Start may have picked the model's animator instead. Its own component already hands that
    // root motion to Move, and adding it here too would count it twice.
    if (animator != nullptr && &animator->GetGameObject() == &GetGameObject()) {
        Move(animator->DeltaPosition(), animator->DeltaRotation());
    }
}

void MyCharacterThirdPerson::FixedUpdate() {
    engine::Rigidbody& body = *Body();
    gravity = GetGravity();
    verticalVelocity = Vertical(body.Velocity());
    velocityY = verticalVelocity.Magnitude();
    // The projection's magnitude has no sign, so a vertical part pointing along gravity is made
    // negative: falling at 3 m/s gives -3, rising gives +3.
    if (Vector3::Dot(verticalVelocity, gravity) > 0) {
        velocityY = -velocityY;  // falling
    }
    body.SetInterpolation(smoothPhysics ? engine::RigidbodyInterpolation::Interpolate
                                        : engine::RigidbodyInterpolation::None);
    if (characterAnimation) {
        characterAnimation->SetSmoothFollow(smoothPhysics);
    }
    // The displacement must be used before its time is cleared, since MoveFixed divides one by the
    // other.
    MoveFixed(fixedDeltaPosition);
    fixedDeltaTime = 0;
    fixedDeltaPosition = Vector3::Zero();
    SetCharacterRotation(CharacterRotation() * fixedDeltaRotation);
    fixedDeltaRotation = Quaternion::Identity();
    Rotate();
    GroundCheck();
    ApplyFrictionAndGravity();
    // The jump test follows GroundCheck so that it sees this step's ground. animState.jump is
    // written only on the ground, so after a jump it stays true in the air until a later grounded
    // step overwrites it.
    if (onGround) {
        animState.jump = Jump();
        doubleJumped = false;
        jumpReleased = false;
    } else {
        DoubleJump();
    }
    ScaleCapsule(InputState().crouch ? crouchCapsuleScaleMlp : 1);
    fixedFrame = true;
}

void MyCharacterThirdPerson::ApplyFrictionAndGravity() {
    engine::Rigidbody& body = *Body();
    const bool noInput = InputState().move == Vector3::Zero();
    const bool nearGround = groundDistance < airborneThreshold * 0.5f;
    if (noInput && nearGround) {
        HighFriction();
    } else {
        ZeroFriction();
    }
    // Without input, a slow grounded body is stopped outright and gravity is withheld, so it does
    // not creep down a slope. At 0.5 m/s or more it keeps its velocity and friction slows it.
    const bool standStill = onGround && noInput && body.Velocity().Magnitude() < 0.5f && nearGround;
    // With a gravity target the pull is applied by hand along the gravity vector, so the engine's
    // own gravity stays off in both branches.
    if (gravityTarget) {
        body.SetUseGravity(false);
        if (standStill) {
            body.SetVelocity(Vector3::Zero());
        } else {
            body.AddForce(gravity, engine::ForceMode::Acceleration);
        }
    } else if (standStill) {
        body.SetUseGravity(false);
        body.SetVelocity(Vector3::Zero());
    } else {
        body.SetUseGravity(true);
    }
}

// On the ground the horizontal velocity comes from root motion plus the platform; in the air it
// eases from the current velocity toward the input. The vertical part is taken from the body in
// both cases, so root motion cannot lift the character. WallRun goes first because it may change
// both the rotation and the velocity used here.
void MyCharacterThirdPerson::MoveFixed(Vector3 deltaPosition) {
    WallRun();
    engine::Rigidbody& body = *Body();
    const float dt = engine::Time::DeltaTime();
    Vector3 v = RootMotionVelocity(deltaPosition);
    if (onGround) {
        v += Horizontal(platformVelocity);
        if (velocityToGroundTangentWeight > 0) {
            const Quaternion toTangent = Quaternion::FromToRotation(Up(), normal);
            v = Quaternion::Slerp(Quaternion::Identity(), toTangent, velocityToGroundTangentWeight) * v;
        }
    } else {
        // With dt 0.02 and airControl 2, each airborne step closes 4% of the gap to the steered
        // velocity.
        v = Vector3::Lerp(body.Velocity(), Horizontal(InputState().move * airSpeed),
                          engine::Mathf::Clamp01(dt * airControl));
    }
    // Presses the body down so that it follows dips while running. The wait for jumpEndTime keeps
    // this from eating into a fresh jump.
    if (onGround && Now() > jumpEndTime) {
        body.SetVelocity(body.Velocity() - Up() * stickyForce * dt);
    }
    Vector3 vertical = Vertical(body.Velocity());
    // Only motion against gravity is capped, which limits how fast bumps and slopes can throw the
    // character up; downward speed is left alone.
    if (onGround && Vector3::Dot(vertical, gravity) < 0) {
        vertical = Vector3::ClampMagnitude(vertical, maxVerticalVelocityOnGround);
    }
    body.SetVelocity(Horizontal(v) + vertical);
    forwardMlp = 1;
}

// A frame longer than the physics step runs several steps before the next root motion arrives:
// the later steps of that frame go on at the velocity of the first instead of standing still.
Vector3 MyCharacterThirdPerson::RootMotionVelocity(Vector3 deltaPosition) {
    const std::uint64_t frame = engine::Time::FrameCount();
    // For a 0.04 s frame and 0.02 s steps, the first step divides 0.12 m by 0.04 s and stores 3
    // m/s. The second finds no time accumulated but the same frame number, and returns 3 m/s
    // again.
    if (fixedDeltaTime > 0) {
        rootMotionVelocity = deltaPosition / fixedDeltaTime;
        rootMotionFrame = frame;
    } else if (frame != rootMotionFrame) {
        rootMotionVelocity = Vector3::Zero();  // no root motion came in the last frame
    }
    return rootMotionVelocity;
}

void MyCharacterThirdPerson::GroundCheck() {
    engine::Rigidbody& body = *Body();
    const float dt = engine::Time::DeltaTime();
    Vector3 platformVelocityTarget = Vector3::Zero();
    platformAngularVelocity = Vector3::Zero();
    float stickyForceTarget = 0;
    hit = GetSpherecastHit();
    normal = Up();
    groundDistance = Vector3::Project(body.Position() - hit.point, Up()).Magnitude();
    // Just after a jump, or when rising at half of jumpPower or faster (6 m/s for a power of 12),
    // the ground is not tested and onGround keeps its value. Otherwise a jump would be cancelled
    // while the feet are still within reach of the floor.
    if (Now() > jumpEndTime && velocityY < jumpPower * 0.5f) {
        const bool hadGround = onGround;
        onGround = false;
        // Easier to stay grounded than to become grounded.
        const float groundHeight = hadGround ? airborneThreshold : airborneThreshold * 0.5f;
        // With an airborneThreshold of 0.6, a grounded character stays grounded below 0.6, while
        // one in the air lands only below 0.3. The gap stops flicker at the edge.
        if (groundDistance < groundHeight) {
            stickyForceTarget = groundStickyEffect * Horizontal(body.Velocity()).Magnitude() * groundHeight;
            if (hit.rigidbody != nullptr) {
                // The velocity is taken at the contact point, so a spinning platform also carries
                // the character sideways. Only the spin about the character's up is kept for
                // Rotate.
                platformVelocityTarget = hit.rigidbody->GetPointVelocity(hit.point);
                platformAngularVelocity = Vector3::Project(hit.rigidbody->AngularVelocity(), Up());
            }
            onGround = true;
        }
    }
    // Eases the platform's velocity in and out instead of switching it: at dt 0.02 and
    // platformFriction 7, 14% of the difference per step.
    platformVelocity = Vector3::Lerp(platformVelocity, platformVelocityTarget,
                                     engine::Mathf::Clamp01(dt * platformFriction));
    stickyForce = stickyForceTarget;
    if (!onGround) {
        lastAirTime = Now();
    }
}

// Applies three turns in order: up is aligned away from the gravity target, the platform's spin is
// added, and then the character steers toward its facing direction. The steering angle is measured
// last, so it already accounts for the first two.
void MyCharacterThirdPerson::Rotate() {
    const float dt = engine::Time::DeltaTime();
    if (engine::Transform* target = gravityTarget.Get()) {
        const Vector3 away = CharacterPosition() - target->Position();
        SetCharacterRotation(Quaternion::FromToRotation(Up(), away) * CharacterRotation());
    }
    if (platformAngularVelocity != Vector3::Zero()) {
        // The platform's spin over this step (angular velocity in radians per second).
        const float degrees = platformAngularVelocity.Magnitude() * engine::Mathf::Rad2Deg * dt;
        SetCharacterRotation(Quaternion::AngleAxis(degrees, platformAngularVelocity.Normalized()) *
                             CharacterRotation());
    }
    float angle = GetAngleFromForward(GetForwardDirection());
    if (InputState().move == Vector3::Zero()) {
        // The factor is 0.01 at 180 degrees, 0.51 at 90 and about 1 near zero, before the
        // multiplier.
        angle *= (1.01f - std::fabs(angle) / 180.0f) * stationaryTurnSpeedMlp;  // slow to start big turns
    }
    SetCharacterRotation(Quaternion::AngleAxis(angle * dt * turnSpeed, Up()) * CharacterRotation());
}

// Moving in Directional mode faces the input, and moving in Strafe mode faces the look position.
// Standing still returns the current forward, meaning no turn, unless lookInCameraDirection is
// set.
Vector3 MyCharacterThirdPerson::GetForwardDirection() const {
    const StickInputState& input = InputState();
    const bool isMoving = input.move != Vector3::Zero();
    if (moveMode == MoveMode::Directional && isMoving) {
        return input.move;
    }
    if (!isMoving && !lookInCameraDirection) {
        return Forward();
    }
    return input.lookPos - CharacterPosition();
}

Vector3 MyCharacterThirdPerson::GetMoveDirection() {
    const float dt = engine::Time::DeltaTime();
    const StickInputState& input = InputState();
    const Vector3 target = moveMode == MoveMode::Strafe ? input.move : Vector3(0, 0, input.move.Magnitude());
    // SmoothDamp alone only creeps up to its target; the linear step after it closes the remainder
    // by up to dt * linearAccelerationSpeed.
    moveDirection =
        Vector3::SmoothDamp(moveDirection, target, moveDirectionVelocity, smoothAccelerationTime, dt);
    moveDirection = Vector3::MoveTowards(moveDirection, target, dt * linearAccelerationSpeed);
    // Strafe input is smoothed in world space and made local here, so turning the character
    // changes its forward and right shares at once. Directional mode stores only the input's
    // length as z, since Rotate turns the body toward the input.
    if (moveMode == MoveMode::Strafe) {
        return CharacterRotation().Inverse() * moveDirection;
    }
    return moveDirection * forwardMlp;
}

void MyCharacterThirdPerson::Update() {
    const float dt = engine::Time::DeltaTime();
    animState.onGround = onGround;
    animState.moveDirection = GetMoveDirection();
    animState.yVelocity = engine::Mathf::Lerp(animState.yVelocity, velocityY, dt * 10);
    animState.crouch = InputState().crouch;
    animState.isStrafing = moveMode == MoveMode::Strafe;
}

void MyCharacterThirdPerson::LateUpdate() {
    engine::FollowCamera* camera = cam.Get();
    if (camera == nullptr) {
        return;
    }
    const bool interpolated = Body()->Interpolation() == engine::RigidbodyInterpolation::Interpolate;
    // An interpolated body moves every rendered frame, so the camera tracks each one with frame
    // time. Otherwise the body moves only in physics steps, and tracking waits for a frame that
    // had one.
    if (fixedFrame || interpolated) {
        camera->Track(interpolated ? engine::Time::DeltaTime() : engine::Time::FixedDeltaTime());
        fixedFrame = false;
    }
}

// ---- jumping and wall running ----

bool MyCharacterThirdPerson::Jump() {
    const StickInputState& input = InputState();
    // The animator must also have returned to a grounded state, so a held button cannot start
    // another jump while the airborne animation still plays.
    if (!input.jump || input.crouch || !characterAnimation || !characterAnimation->AnimationGrounded()) {
        return false;
    }
    if (Now() < lastAirTime + jumpRepeatDelayTime) {
        return false;
    }
    onGround = false;
    jumpEndTime = Now() + 0.1f;
    const Vector3 jumpVelocity = input.move * airSpeed + Up() * jumpPower;
    if (smoothJump) {
        StopAllRoutines();
        // The routine receives the missing velocity, not the wanted one: from rest with jumpPower
        // 12 it adds 4 m/s upward in each of three steps.
        StartRoutine(JumpSmooth(jumpVelocity - Body()->Velocity()));
    } else {
        Body()->SetVelocity(jumpVelocity);
    }
    return true;
}

engine::Routine MyCharacterThirdPerson::JumpSmooth(Vector3 jumpVelocity) {
    constexpr int steps = 3;
    for (int step = 0; step < steps; ++step) {
        Body()->AddForce(jumpVelocity / steps, engine::ForceMode::VelocityChange);
        co_await engine::NextPhysicsStep();
    }
}

// Leaving a ledge without jumping also permits this jump, once a step in the air has seen the
// input released.
void MyCharacterThirdPerson::DoubleJump() {
    const StickInputState& input = InputState();
    if (!input.jump) {
        jumpReleased = true;
        return;
    }
    if (!jumpReleased || doubleJumped || !doubleJumpEnabled) {
        return;  // the first jump's press is still held, or the one double jump is spent
    }
    animState.doubleJump = true;
    jumpEndTime = Now() + 0.1f;
    // Replaces the whole velocity, so falling speed is discarded: at -8 m/s with power 12 and
    // multiplier 1 the character leaves at +12.
    Body()->SetVelocity(input.move * airSpeed + Up() * jumpPower * doubleJumpPowerMlp);
    doubleJumped = true;
}

bool MyCharacterThirdPerson::CanWallRun() const {
    // Recovers the moment of the last jump from jumpEndTime, so this 0.1 must match the one added
    // in Jump and DoubleJump. A double jump therefore opens a new window.
    const float start = jumpEndTime - 0.1f;
    return Now() >= start && Now() <= start + wallRunMaxLength && velocityY >= wallRunMinVelocityY &&
           InputState().move.Magnitude() >= wallRunMinMoveMag;
}

void MyCharacterThirdPerson::WallRun() {
    const float dt = engine::Time::DeltaTime();
    bool can = CanWallRun();
    // The end time is renewed in every step while the weight fades. At speed 5 a full weight takes
    // 0.2 s to reach zero, so the next run can start about 0.7 s after the conditions failed.
    if (wallRunWeight > 0 && !can) {
        wallRunEndTime = Now();
    }
    if (Now() < wallRunEndTime + 0.5f) {
        can = false;  // no new wall run for half a second after one ended
    }
    wallRunWeight = engine::Mathf::MoveTowards(wallRunWeight, can ? 1.0f : 0.0f, dt * wallRunWeightSpeed);
    const Vector3 upright = -gravity.Normalized();
    // The step that reaches zero weight returns before the blend below, so any leftover tilt is
    // removed here, once.
    if (wallRunWeight <= 0 && lastWallRunWeight > 0) {
        SetCharacterRotation(Quaternion::LookRotation(Horizontal(Forward()), upright));
        wallNormal = upright;
    }
    lastWallRunWeight = wallRunWeight;
    if (wallRunWeight <= 0) {
        return;
    }
    engine::Rigidbody& body = *Body();
    if (onGround && velocityY < 0) {
        body.SetVelocity(Horizontal(body.Velocity()));  // no sinking while wall running on ground
    }
    const Vector3 f = Horizontal(Forward());
    const Vector3 origin =
        onGround ? CharacterPosition() : CharacterPosition() + CharacterRotation() * Capsule()->Center();
    // With no wall within 3 units the target stays upright, and wallNormal eases back from its
    // tilt.
    Vector3 hitNormal = upright;
    engine::RaycastHit wall;
    if (engine::Physics::Raycast(origin, f, &wall, 3, wallRunLayers,
                                 engine::QueryTriggerInteraction::Ignore)) {
        hitNormal = wall.normal;
    }
    wallNormal = Vector3::Lerp(wallNormal, hitNormal, engine::Mathf::Clamp01(dt * wallRunRotationSpeed));
    // Limits the tilt from upright: a vertical wall's normal is 90 degrees away, but a maximum of
    // 70 stops the character's up at 70.
    wallNormal =
        Vector3::RotateTowards(upright, wallNormal, wallRunMaxRotationAngle * engine::Mathf::Deg2Rad, 0)
            .Normalized();
    const Vector3 fW = Vector3::ProjectOnPlane(Forward(), wallNormal).Normalized();
    SetCharacterRotation(Quaternion::Slerp(Quaternion::LookRotation(f, upright),
                                           Quaternion::LookRotation(fW, wallNormal), wallRunWeight));
}

void MyCharacterThirdPerson::RegisterEnums(engine::TypeRegistry& types) {
    types.RegisterEnum<MoveMode>("MyCharacterThirdPerson.MoveMode",
                                 {{"Directional", MoveMode::Directional}, {"Strafe", MoveMode::Strafe}});
}

// animState is public but not listed: it is runtime output written by the controller, not a
// setting.
void MyCharacterThirdPerson::Reflect(engine::TypeBuilder<MyCharacterThirdPerson>& type) {
    type.Base<engine::CharacterBase>()
        .Field("characterAnimation", &MyCharacterThirdPerson::characterAnimation)
        .Field("userControl", &MyCharacterThirdPerson::userControl)
        .Field("cam", &MyCharacterThirdPerson::cam)
        .Field("moveMode", &MyCharacterThirdPerson::moveMode)
        .Field("smoothPhysics", &MyCharacterThirdPerson::smoothPhysics)
        .Field("smoothAccelerationTime", &MyCharacterThirdPerson::smoothAccelerationTime)
        .Field("linearAccelerationSpeed", &MyCharacterThirdPerson::linearAccelerationSpeed)
        .Field("platformFriction", &MyCharacterThirdPerson::platformFriction)
        .Field("groundStickyEffect", &MyCharacterThirdPerson::groundStickyEffect)
        .Field("maxVerticalVelocityOnGround", &MyCharacterThirdPerson::maxVerticalVelocityOnGround)
        .Field("velocityToGroundTangentWeight", &MyCharacterThirdPerson::velocityToGroundTangentWeight)
        .Field("lookInCameraDirection", &MyCharacterThirdPerson::lookInCameraDirection)
        .Field("turnSpeed", &MyCharacterThirdPerson::turnSpeed)
        .Field("stationaryTurnSpeedMlp", &MyCharacterThirdPerson::stationaryTurnSpeedMlp)
        .Field("smoothJump", &MyCharacterThirdPerson::smoothJump)
        .Field("airSpeed", &MyCharacterThirdPerson::airSpeed)
        .Field("airControl", &MyCharacterThirdPerson::airControl)
        .Field("jumpPower", &MyCharacterThirdPerson::jumpPower)
        .Field("jumpRepeatDelayTime", &MyCharacterThirdPerson::jumpRepeatDelayTime)
        .Field("doubleJumpEnabled", &MyCharacterThirdPerson::doubleJumpEnabled)
        .Field("doubleJumpPowerMlp", &MyCharacterThirdPerson::doubleJumpPowerMlp)
        .Field("wallRunLayers", &MyCharacterThirdPerson::wallRunLayers)
        .Field("wallRunMaxLength", &MyCharacterThirdPerson::wallRunMaxLength)
        .Field("wallRunMinMoveMag", &MyCharacterThirdPerson::wallRunMinMoveMag)
        .Field("wallRunMinVelocityY", &MyCharacterThirdPerson::wallRunMinVelocityY)
        .Field("wallRunRotationSpeed", &MyCharacterThirdPerson::wallRunRotationSpeed)
        .Field("wallRunMaxRotationAngle", &MyCharacterThirdPerson::wallRunMaxRotationAngle)
        .Field("wallRunWeightSpeed", &MyCharacterThirdPerson::wallRunWeightSpeed)
        .Field("crouchCapsuleScaleMlp", &MyCharacterThirdPerson::crouchCapsuleScaleMlp);
}
