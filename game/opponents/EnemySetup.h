#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
// Complete types: reading the references from content needs them.
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterEffects.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"
#include "game/frame/IToggleable.h"
#include "game/frame/StartGame.h"
#include "game/frame/ToggleablesContainer.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/hazards/PushableCharacter.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "game/player/GroundChecker.h"
#include "game/race/FinishBox.h"
#include "game/race/WinnableCharacter.h"

namespace Rework {

/// The opponent's composition root. On creation it builds the opponent's adapters (animation,
/// start, punch and push effects, footsteps) and hands its parts to the hit reactions and the
/// outcome; enabling it switches the adapters on, disabling switches them off. The mover itself
/// is not switched here: the race start does that.
class EnemySetup : public engine::Component {
public:
    /// Builds and wires everything once. Throws engine::InvalidOperationError naming every unset
    /// reference, and then wires nothing.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    /// The adapters, in the order they were added; they live as long as this component.
    const ToggleablesContainer& Toggleables() const { return _toggleables; }

    static void Reflect(engine::TypeBuilder<EnemySetup>& t) {
        t.Field("_startGame", &EnemySetup::_startGame)
            .Field("_finishBox", &EnemySetup::_finishBox)
            .Field("_characterAnimator", &EnemySetup::_characterAnimator)
            .Field("_characterPuppet", &EnemySetup::_characterPuppet)
            .Field("_characterRagdoll", &EnemySetup::_characterRagdoll)
            .Field("_characterPhysics", &EnemySetup::_characterPhysics)
            .Field("_characterEffects", &EnemySetup::_characterEffects)
            .Field("_groundChecker", &EnemySetup::_groundChecker)
            .Field("_navMeshAgentMover", &EnemySetup::_navMeshAgentMover)
            .Field("_punchableCharacter", &EnemySetup::_punchableCharacter)
            .Field("_winnableCharacter", &EnemySetup::_winnableCharacter)
            .Field("_pushableCharacter", &EnemySetup::_pushableCharacter);
    }

private:
    void RequireReferences() const;
    void CreateAdapters();
    void InitReactions();
    void Add(std::unique_ptr<IToggleable> adapter);

    engine::Ref<StartGame> _startGame;
    engine::Ref<FinishBox> _finishBox;
    engine::Ref<CharacterAnimator> _characterAnimator;
    engine::Ref<CharacterPuppet> _characterPuppet;
    engine::Ref<CharacterRagdoll> _characterRagdoll;
    engine::Ref<CharacterPhysics> _characterPhysics;
    engine::Ref<CharacterEffects> _characterEffects;
    engine::Ref<GroundChecker> _groundChecker;
    engine::Ref<NavMeshAgentMover> _navMeshAgentMover;
    engine::Ref<PunchableCharacter> _punchableCharacter;
    engine::Ref<WinnableCharacter> _winnableCharacter;
    engine::Ref<PushableCharacter> _pushableCharacter;
    /// Owns the adapters the container switches.
    std::vector<std::unique_ptr<IToggleable>> _adapters;
    ToggleablesContainer _toggleables;
};

}  // namespace Rework
