#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "game/body/ICharacterPuppet.h"
#include "game/frame/IToggleable.h"
#include "game/race/IRacer.h"

namespace Rework {

class CharacterAnimator;
class CharacterPhysics;

/// A racer's outcome: shows a win, a defeat by animation or a defeat as a limp ragdoll, and
/// remembers that one of them happened. Sits on the character's main body, beside its collider.
class WinnableCharacter : public engine::Component, public IRacer {
public:
    /// Stores the character's parts; the composition root calls it when it is created. The parts
    /// belong to the same character and must live as long as this component.
    void Init(IToggleable& characterMover, CharacterPhysics& characterPhysics,
              CharacterAnimator& characterAnimator, ICharacterPuppet& characterPuppet);

    /// Victory state, steering off, puppet kinematic; the main body stays simulated.
    /// Throws engine::InvalidOperationError before Init.
    void Win() override;
    /// Defeat state, main body frozen, steering off, puppet alive under its ragdoll.
    void LoseWithAnimation();
    /// Main body frozen, steering off, puppet limp.
    void LoseWithRagdoll();
    /// True from the first outcome on, for the rest of the level.
    bool TriggeredOnce() const { return _triggeredOnce; }

    /// The CharacterPhysics beside it; null when there is none.
    IRacerBody* Body() override;
    /// Another racer won: the defeat by animation, or, for a racer falling off the course that the
    /// fall volume has not taken yet, a limp one (mover off, puppet dead, the main body left to
    /// fall on, or to be carried down by the ragdoll) rather than standing up in mid-air.
    void LoseRace() override;
    void FallOff() override;
    bool RaceOver() const override { return _triggeredOnce; }
    /// The fall volume took this racer.
    bool Fell() const { return _fell; }

    /// Raised by Win, after its state changes.
    engine::Event<> Won;
    /// Raised by either defeat, after its state changes.
    engine::Event<> Lost;

    static void Reflect(engine::TypeBuilder<WinnableCharacter>&) {}

private:
    void RequireInit() const;

    IToggleable* _characterMover = nullptr;
    CharacterPhysics* _characterPhysics = nullptr;
    CharacterAnimator* _characterAnimator = nullptr;
    ICharacterPuppet* _characterPuppet = nullptr;
    bool _triggeredOnce = false;
    bool _fell = false;
};

}  // namespace Rework
