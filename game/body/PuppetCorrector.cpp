/*
 * Takes a one-time snapshot of a character's puppet settings and ragdoll offset.
 */
#include "game/body/PuppetCorrector.h"

#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"

namespace Rework {

// The ragdoll, puppet and physics pointers are dereferenced here, so they must be set up
// beforehand: Root() throws without a root body, and the puppet needs its controller. The mover
// and animator are just stored.
void PuppetCorrector::Init(IToggleable* characterMover, CharacterPuppet* characterPuppet,
                           CharacterPhysics* characterPhysics, CharacterAnimator* characterAnimator,
                           CharacterRagdoll* characterRagdoll) {
    _characterMover = characterMover;
    _characterPuppet = characterPuppet;
    _characterPhysics = characterPhysics;
    _characterAnimator = characterAnimator;
    _characterRagdoll = characterRagdoll;
    _ragdollRoot = &characterRagdoll->Root();
    _defaultPinPow = characterPuppet->PuppetController()->PinPow();
    _defaultPinDistanceFalloff = characterPuppet->PuppetController()->PinDistanceFalloff();
    // A world-space difference: root height 1.5 over body height 0.5 gives y = 1.
    _offsetFromRoot = _ragdollRoot->Position() - characterPhysics->Position();
}

}  // namespace Rework
