/*
 * Wires one character's parts together and then feeds its mover a constant stick direction. Awake
 * initialises the hit reactions, Start turns the mover on and plays the run animation, and Update
 * repeats the input. All parts except _effects are dereferenced without a test, so content must
 * set them.
 */
#include "game/hazards/DemoKnockdownRunner.h"

#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterEffects.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/hazards/PushableCharacter.h"
#include "game/player/JoystickMover.h"
#include "game/race/WinnableCharacter.h"

namespace Rework {

void DemoKnockdownRunner::Awake() {
    // As PlayerSetup and EnemySetup do: the outcome first, then punch before push.
    _winnable->Init(*_mover, *_physics, *_animator, *_puppet);
    // Takes _winnable as an argument, which the call above has already initialised.
    _punchable->Init(*_mover, *_puppet, *_physics, *_animator, *_ragdoll, *_winnable);
    _pushable->Init(*_mover, *_puppet, *_physics, *_animator, *_ragdoll);
    if (_effects) {
        _punchToEffect = std::make_unique<PunchToEffect>(*_punchable, *_effects);
        _punchToEffect->Enable();
    }
}

void DemoKnockdownRunner::Start() {
    _mover->Enable();
    _animator->PlayRun();
}

void DemoKnockdownRunner::Update() {
    _mover->Input(_direction);
}

void DemoKnockdownRunner::OnDestroy() {
    // The link exists only if _effects was set, and the punchable part may already be gone at this
    // point.
    if (_punchToEffect && _punchable) {
        _punchToEffect->Disable();
    }
}

}  // namespace Rework
