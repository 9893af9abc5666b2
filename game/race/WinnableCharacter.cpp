/*
 * Puts a character into its final state when its race ends. Each outcome checks that Init has run,
 * sets _triggeredOnce, switches the mover off and sets the puppet, then raises Won or Lost last,
 * so listeners find the finished state. FallOff also sets _fell, which a later LoseRace reads.
 */
#include "game/race/WinnableCharacter.h"

#include "engine/core/Errors.h"
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterPhysics.h"

namespace Rework {

void WinnableCharacter::Init(IToggleable& characterMover, CharacterPhysics& characterPhysics,
                             CharacterAnimator& characterAnimator, ICharacterPuppet& characterPuppet) {
    _characterMover = &characterMover;
    _characterPhysics = &characterPhysics;
    _characterAnimator = &characterAnimator;
    _characterPuppet = &characterPuppet;
}

IRacerBody* WinnableCharacter::Body() {
    return GetComponent<CharacterPhysics>();
}

void WinnableCharacter::RequireInit() const {
    // Init fills all four pointers together, so testing one covers the rest.
    if (_characterMover == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": Init has not run (no composition root?)");
    }
}

void WinnableCharacter::Win() {
    RequireInit();
    _triggeredOnce = true;
    _characterAnimator->PlayWin();
    _characterMover->Disable();
    _characterPuppet->EnableKinematic();
    Won();
}

void WinnableCharacter::LoseWithAnimation() {
    RequireInit();
    _triggeredOnce = true;
    _characterAnimator->PlayLose();
    _characterPhysics->Disable();
    _characterMover->Disable();
    _characterPuppet->Alive();
    Lost();
}

void WinnableCharacter::LoseRace() {
    RequireInit();
    // After FallOff the main body is already disabled, so the animated defeat no longer depends on
    // ground below; this second defeat raises Lost again.
    if (_fell || _characterPuppet->RagdollOverGround()) {
        LoseWithAnimation();
        return;
    }
    _triggeredOnce = true;
    _characterMover->Disable();
    _characterPuppet->Dead();
    Lost();
}

void WinnableCharacter::FallOff() {
    _fell = true;
    LoseWithRagdoll();
}

void WinnableCharacter::LoseWithRagdoll() {
    RequireInit();
    _triggeredOnce = true;
    _characterPhysics->Disable();
    _characterMover->Disable();
    _characterPuppet->Dead();
    Lost();
}

}  // namespace Rework
