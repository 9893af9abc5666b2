/*
 * Translates character actions into animator parameters, triggers and named states. Every call
 * goes through Target, so an unset animator throws instead of being ignored. The flags stay in the
 * animator until the opposite call: PlayRun undoes PlayIdle, PlayLanding undoes PlayJump and
 * StopStun undoes PlayStun.
 */
#include "game/body/CharacterAnimator.h"

#include "engine/core/Errors.h"
#include "game/body/AnimatorParameters.h"

namespace Rework {

engine::Animator& CharacterAnimator::Target() const {
    // A scene-setup error: fail loudly (the engine logs it) rather than dereference nothing.
    if (_animator.IsMissing()) {
        throw engine::InvalidOperationError(Describe() + ": _animator is not set");
    }
    return *_animator;
}

void CharacterAnimator::PlayRun() {
    Target().SetBool(AnimatorParameters::IsIdle, false);
}

void CharacterAnimator::PlayIdle() {
    Target().SetBool(AnimatorParameters::IsIdle, true);
}

bool CharacterAnimator::IsIdle() const {
    return Target().GetBool(AnimatorParameters::IsIdle);
}

void CharacterAnimator::PlayFall() {
    Target().SetBool(AnimatorParameters::IsFall, true);
}

// Clears the fall flag before firing the trigger, so both are never set together by this call.
// Ending in idle means IsIdle reports true until PlayRun; a stun flag is left as it was.
void CharacterAnimator::PlayGetUp() {
    Target().SetBool(AnimatorParameters::IsFall, false);
    Target().SetTrigger(AnimatorParameters::GetUp);
    PlayIdle();
}

void CharacterAnimator::PlayJump() {
    Target().SetBool(AnimatorParameters::IsGrounded, false);
    Target().SetTrigger(AnimatorParameters::Jump);
}

void CharacterAnimator::PlayLanding() {
    Target().SetBool(AnimatorParameters::IsGrounded, true);
}

void CharacterAnimator::PlayWin() {
    // Plays the state by its hash, without setting a parameter.
    Target().Play(AnimatorParameters::VictoryAnimation);
}

void CharacterAnimator::PlayLose() {
    Target().Play(AnimatorParameters::DefeatStart);
}

void CharacterAnimator::PlayStun() {
    Target().SetBool(AnimatorParameters::IsStunned, true);
}

void CharacterAnimator::StopStun() {
    Target().SetBool(AnimatorParameters::IsStunned, false);
}

}  // namespace Rework
