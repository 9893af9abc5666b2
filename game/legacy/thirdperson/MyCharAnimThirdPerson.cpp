/*
 * Feeds the controller's published state to the animator and returns the animator's root motion to
 * the controller. Update writes the parameters, while OnAnimatorMove passes each movement on and
 * adds its yaw to deltaAngle. Update spends that sum to tell turning done by the controller from
 * turning done by the clip.
 */
#include "game/legacy/thirdperson/MyCharAnimThirdPerson.h"

#include <cmath>

#include "engine/core/Errors.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "game/legacy/thirdperson/MyCharacterThirdPerson.h"

void MyCharAnimThirdPerson::Start() {
    CharacterAnimationBase::Start();
    animator = GetComponent<engine::Animator>();
    if (animator == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": no Animator on its object");
    }
    lastForward = GetTransform().Forward();
}

bool MyCharAnimThirdPerson::AnimationGrounded() const {
    if (animator == nullptr) {
        return false;
    }
    const engine::AnimatorStateInfo state = animator->GetCurrentAnimatorStateInfo(0);
    return state.IsName(groundedDirectional) || state.IsName(groundedStrafe);
}

engine::Vector3 MyCharAnimThirdPerson::GetPivotPoint() const {
    return animator != nullptr ? animator->PivotPosition() : CharacterAnimationBase::GetPivotPoint();
}

void MyCharAnimThirdPerson::Update() {
    const float dt = engine::Time::DeltaTime();
    MyCharacterThirdPerson* controller = characterController.Get();
    // A zero frame time would divide by zero in the turn rate below; returning here also keeps
    // deltaAngle and lastForward for the next running frame.
    if (dt == 0 || animator == nullptr || controller == nullptr) {
        return;  // paused, or not set up
    }
    animatePhysics = animator->UpdateMode() == engine::AnimatorUpdateMode::AnimatePhysics;
    MyCharacterThirdPerson::AnimState& state = controller->animState;

    // state.jump can stay true through the flight, so only its rising edge picks a leg. A
    // normalized time of 3.45 plus the 0.2 offset gives a phase of 0.65, the second half of the
    // cycle, hence -1 times the forward amount.
    if (state.jump && !lastJump) {
        const float cycle = animator->GetCurrentAnimatorStateInfo(0).normalizedTime + runCycleLegOffset;
        const float phase = cycle - std::floor(cycle);
        animator->SetFloat("JumpLeg", (phase < 0.5f ? 1.0f : -1.0f) * state.moveDirection.z);
    }
    lastJump = state.jump;

    const float angle = GetAngleFromForward(lastForward);
    const float rootMotionAngle = deltaAngle;
    deltaAngle = 0;
    lastForward = GetTransform().Forward();
    // The yaw rate not produced by root motion, scaled.
    const float turnTarget =
        engine::Mathf::Clamp((-angle - rootMotionAngle) * turnSensitivity * 0.01f / dt, -1.0f, 1.0f);
    // Turning 6 degrees with 2 from root motion leaves 4; at dt 0.02 and sensitivity 0.2 the
    // target is 4 * 0.2 * 0.01 / 0.02 = 0.4, and a turnSpeed of 5 moves "Turn" a tenth of the way
    // there.
    animator->SetFloat("Turn", engine::Mathf::Lerp(animator->GetFloat("Turn"), turnTarget, dt * turnSpeed));

    animator->SetFloat("Forward", state.moveDirection.z);
    animator->SetFloat("Right", state.moveDirection.x);
    animator->SetBool("Crouch", state.crouch);
    animator->SetBool("OnGround", state.onGround);
    animator->SetBool("IsStrafing", state.isStrafing);
    if (!state.onGround) {
        animator->SetFloat("Jump", state.yVelocity);
    }
    if (controller->doubleJumpEnabled) {
        animator->SetBool("DoubleJump", state.doubleJump);
    }
    state.doubleJump = false;  // reaches the animator for one frame

    animator->SetSpeed(state.onGround && state.moveDirection.z > 0 ? animSpeedMultiplier : 1);
}

void MyCharAnimThirdPerson::OnAnimatorMove() {
    if (animator == nullptr) {
        return;
    }
    // Only the yaw of the delta counts: forward is rotated by it and the new heading is measured.
    // It is summed until Update takes it.
    const engine::Vector3 turned = animator->DeltaRotation() * engine::Vector3::Forward();
    deltaAngle += std::atan2(turned.x, turned.z) * engine::Mathf::Rad2Deg;
    if (MyCharacterThirdPerson* controller = characterController.Get()) {
        controller->Move(animator->DeltaPosition(), animator->DeltaRotation());
    }
}

void MyCharAnimThirdPerson::Reflect(engine::TypeBuilder<MyCharAnimThirdPerson>& type) {
    type.Base<engine::CharacterAnimationBase>()
        .Field("characterController", &MyCharAnimThirdPerson::characterController)
        .Field("turnSensitivity", &MyCharAnimThirdPerson::turnSensitivity)
        .Field("turnSpeed", &MyCharAnimThirdPerson::turnSpeed)
        .Field("runCycleLegOffset", &MyCharAnimThirdPerson::runCycleLegOffset)
        .Field("animSpeedMultiplier", &MyCharAnimThirdPerson::animSpeedMultiplier);
}
