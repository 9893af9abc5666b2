#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/body/CharacterAnimator.h"
#include "game/body/CharacterEffects.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"
#include "game/frame/StartGame.h"
#include "game/frame/ToggleablesContainer.h"
#include "game/hazards/PunchableCharacter.h"
#include "game/hazards/PushableCharacter.h"
#include "game/player/BodyJumper.h"
#include "game/player/DoubleTap.h"
#include "game/player/GroundChecker.h"
#include "game/player/JoystickMover.h"
#include "game/player/RemappedJoystick.h"
#include "game/race/WinnableCharacter.h"

namespace Rework {

/// The player's composition root. When created it builds one adapter per connection between the
/// character's parts (stick to mover, race start to mover and jumper, double tap to jumper,
/// movement to animation and footsteps, hits to effects) and hands the hit reactions and the
/// outcome the parts they switch. Enabling it switches every adapter on, disabling switches them
/// off; the mover and the jumper themselves come on only when the race starts.
class PlayerSetup : public engine::Component {
public:
    /// The wiring. A missing required reference (or a stick without a start gate) throws
    /// engine::InvalidOperationError naming the field, and the root then stays unwired: enabling
    /// and disabling it do nothing.
    void Awake() override;
    /// Every adapter on, in the order they were built.
    void OnEnable() override;
    /// Every adapter off, in the same order.
    void OnDisable() override;

    /// The adapters built at creation; empty while unwired. Valid for the component's life.
    const ToggleablesContainer& Toggleables() const { return _toggleables; }
    bool Wired() const { return _wired; }

    static void Reflect(engine::TypeBuilder<PlayerSetup>& t) {
        t.Field("_remappedJoystick", &PlayerSetup::_remappedJoystick)
            .Field("_startGame", &PlayerSetup::_startGame)
            .Field("_doubleTap", &PlayerSetup::_doubleTap)
            .Field("_characterAnimator", &PlayerSetup::_characterAnimator)
            .Field("_characterPhysics", &PlayerSetup::_characterPhysics)
            .Field("_characterPuppet", &PlayerSetup::_characterPuppet)
            .Field("_characterRagdoll", &PlayerSetup::_characterRagdoll)
            .Field("_characterEffects", &PlayerSetup::_characterEffects)
            .Field("_bodyJumper", &PlayerSetup::_bodyJumper)
            .Field("_joystickMover", &PlayerSetup::_joystickMover)
            .Field("_groundChecker", &PlayerSetup::_groundChecker)
            .Field("_punchableCharacter", &PlayerSetup::_punchableCharacter)
            .Field("_winnableCharacter", &PlayerSetup::_winnableCharacter)
            .Field("_pushableCharacter", &PlayerSetup::_pushableCharacter);
    }

private:
    void RequireReferences() const;
    void BuildAdapters();
    void InitParts();
    void Add(std::unique_ptr<IToggleable> adapter);

    engine::Ref<RemappedJoystick> _remappedJoystick;
    engine::Ref<StartGame> _startGame;
    engine::Ref<DoubleTap> _doubleTap;
    engine::Ref<CharacterAnimator> _characterAnimator;
    engine::Ref<CharacterPhysics> _characterPhysics;
    engine::Ref<CharacterPuppet> _characterPuppet;
    engine::Ref<CharacterRagdoll> _characterRagdoll;
    engine::Ref<CharacterEffects> _characterEffects;
    engine::Ref<BodyJumper> _bodyJumper;
    engine::Ref<JoystickMover> _joystickMover;
    engine::Ref<GroundChecker> _groundChecker;
    engine::Ref<PunchableCharacter> _punchableCharacter;
    engine::Ref<WinnableCharacter> _winnableCharacter;
    engine::Ref<PushableCharacter> _pushableCharacter;
    ToggleablesContainer _toggleables;

    /// Owns what the container holds: the adapters and the mover-then-jumper chain.
    std::vector<std::unique_ptr<IToggleable>> _owned;
    bool _wired = false;
};

}  // namespace Rework
