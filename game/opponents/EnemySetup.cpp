/*
 * Wires one opponent in three steps that must keep their order: check the references, build the
 * adapters, initialise the reactions. The later steps dereference the references without testing
 * them, relying on the check having thrown if one was unset. The adapters are owned here and
 * registered with a container, through which OnEnable and OnDisable switch them as a group. Awake
 * has to run before OnEnable, or the container would still be empty.
 */
#include "game/opponents/EnemySetup.h"

#include <string>

#include "engine/core/Errors.h"
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterEffects.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"
#include "game/frame/StartGame.h"
#include "game/hazards/PunchToEffect.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/hazards/PushToEffect.h"
#include "game/hazards/PushableCharacter.h"
#include "game/opponents/AgentMoverToEffect.h"
#include "game/opponents/AgentToAnimator.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "game/opponents/StartToAgent.h"
#include "game/player/GroundChecker.h"
#include "game/race/FinishBox.h"
#include "game/race/WinnableCharacter.h"

namespace Rework {

void EnemySetup::Awake() {
    RequireReferences();
    CreateAdapters();
    InitReactions();
}

void EnemySetup::OnEnable() {
    _toggleables.EnableAll();
}

void EnemySetup::OnDisable() {
    _toggleables.DisableAll();
}

void EnemySetup::RequireReferences() const {
    // Checked up front so that a half-set opponent is not left half wired.
    std::string missing;
    // Collects every unset field before failing, so one run reports them all. With two unset the
    // list reads "_finishBox, _groundChecker"; the comma is added only from the second name on.
    const auto check = [&missing](bool isMissing, const char* field) {
        if (isMissing) {
            missing += missing.empty() ? field : std::string(", ") + field;
        }
    };
    check(_startGame.IsMissing(), "_startGame");
    check(_finishBox.IsMissing(), "_finishBox");
    check(_characterAnimator.IsMissing(), "_characterAnimator");
    check(_characterPuppet.IsMissing(), "_characterPuppet");
    check(_characterRagdoll.IsMissing(), "_characterRagdoll");
    check(_characterPhysics.IsMissing(), "_characterPhysics");
    check(_characterEffects.IsMissing(), "_characterEffects");
    check(_groundChecker.IsMissing(), "_groundChecker");
    check(_navMeshAgentMover.IsMissing(), "_navMeshAgentMover");
    check(_punchableCharacter.IsMissing(), "_punchableCharacter");
    check(_winnableCharacter.IsMissing(), "_winnableCharacter");
    check(_pushableCharacter.IsMissing(), "_pushableCharacter");
    if (!missing.empty()) {
        throw engine::InvalidOperationError(Describe() + ": not set: " + missing +
                                            "; the opponent is not wired");
    }
}

void EnemySetup::CreateAdapters() {
    // Adapters are plain objects, not components, so they exist only through this class. Several
    // share a part: the punch, push and footstep adapters all receive the same character effects.
    Add(std::make_unique<AgentToAnimator>(*_navMeshAgentMover, *_characterAnimator));
    Add(std::make_unique<StartToAgent>(*_navMeshAgentMover, *_startGame, *_finishBox));
    Add(std::make_unique<PunchToEffect>(*_punchableCharacter, *_characterEffects));
    Add(std::make_unique<PushToEffect>(*_pushableCharacter, *_characterEffects));
    Add(std::make_unique<AgentMoverToEffect>(*_navMeshAgentMover, *_groundChecker, *_characterEffects));
}

void EnemySetup::InitReactions() {
    // The reactions are referenced components, so they are neither owned here nor put in the
    // container; enabling or disabling this setup does not switch them. The punch reaction also
    // receives the winnable character, which the push reaction does not.
    _punchableCharacter->Init(*_navMeshAgentMover, *_characterPuppet, *_characterPhysics, *_characterAnimator,
                              *_characterRagdoll, *_winnableCharacter);
    _pushableCharacter->Init(*_navMeshAgentMover, *_characterPuppet, *_characterPhysics, *_characterAnimator,
                             *_characterRagdoll);
    _winnableCharacter->Init(*_navMeshAgentMover, *_characterPhysics, *_characterAnimator, *_characterPuppet);
}

void EnemySetup::Add(std::unique_ptr<IToggleable> adapter) {
    // The raw pointer is taken before the move, which leaves `adapter` null. It stays valid when
    // the vector grows, because only the unique_ptr moves and not the object it owns. Anything
    // added to the container must also be kept in _adapters, or its pointer would dangle.
    _toggleables.Add(adapter.get());
    _adapters.push_back(std::move(adapter));
}

}  // namespace Rework
