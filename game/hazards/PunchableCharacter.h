#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "game/frame/IToggleable.h"
#include "game/hazards/IDamagable.h"

namespace Rework {

class CharacterAnimationEvents;
class CharacterAnimator;
class CharacterPhysics;
class CharacterPuppet;
class CharacterRagdoll;
class WinnableCharacter;

/// Knocks the character over when a hazard hits it: limp and thrown, lying for `_timeToBackUp`
/// seconds, getting up, then immune for `_immortalityTime` seconds after the get-up event. A
/// character whose race ended while it lay stays down and immune for the rest of the level. One
/// thrown off the course has no ground to get up on: it falls on limp, its main body carried by the
/// ragdoll into the fall volume, and gets up only if the ragdoll comes to lie over ground again.
class PunchableCharacter : public engine::Component, public IDamagable {
public:
    /// Raised once for every accepted hit.
    engine::Event<> Punched;

    /// Stores the collaborators (not owned; they belong to the same character and must outlive
    /// this component) and listens to the get-up animation event.
    void Init(IToggleable& characterMover, CharacterPuppet& characterPuppet, IToggleable& characterPhysics,
              CharacterAnimator& characterAnimator, CharacterRagdoll& characterRagdoll,
              WinnableCharacter& winnableCharacter);
    /// The punch reaction; engine::InvalidOperationError before Init.
    void OnActiveObstacleCollision(engine::Vector3 source, float force) override;
    /// Ends the lying phase of a hit in progress; other get-up events are ignored.
    void OnGetUp();

    bool Immortal() const { return _immortal; }
    bool ReactOnGetUp() const { return _reactOnGetUp; }

    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<PunchableCharacter>& t) {
        t.Field("_timeToBackUp", &PunchableCharacter::_timeToBackUp)
            .Field("_immortalityTime", &PunchableCharacter::_immortalityTime);
    }

private:
    /// A ragdoll off the course that sinks less than `RestingDrop` metres in `RestingSeconds` is
    /// taken to lie on something.
    static constexpr float RestingDrop = 0.05f;
    static constexpr double RestingSeconds = 0.5;

    engine::Routine ReturnToMove();
    engine::Routine ImmortalityTimer();

    /// Seconds of game time the character lies before it starts to get up.
    float _timeToBackUp = 1;
    /// Seconds of game time the character stays immune after the get-up event.
    float _immortalityTime = 1;
    IToggleable* _characterMover = nullptr;
    CharacterPuppet* _characterPuppet = nullptr;
    IToggleable* _characterPhysics = nullptr;
    /// `_characterPhysics` when it is the main body itself (it can then be carried by the ragdoll).
    CharacterPhysics* _carriedBody = nullptr;
    CharacterAnimator* _characterAnimator = nullptr;
    CharacterRagdoll* _characterRagdoll = nullptr;
    WinnableCharacter* _winnableCharacter = nullptr;
    bool _reactOnGetUp = false;
    bool _immortal = false;
    engine::Ref<CharacterAnimationEvents> _subscribedEvents;
};

}  // namespace Rework
