#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector3.h"
#include "game/frame/IToggleable.h"

namespace engine {
struct Collision;
}

namespace Rework {

class CharacterAnimator;
class CharacterPhysics;
class CharacterPuppet;
class CharacterRagdoll;

/// Pushes two characters apart when their bodies collide: each gets a horizontal velocity change
/// of its own `_pushForce` away from the other, and for `_pushTime` seconds no further push;
/// optionally it is stunned (mover off, stun animation) meanwhile.
class PushableCharacter : public engine::Component {
public:
    /// Raised once for every accepted push.
    engine::Event<> Pushed;

    /// Stores the collaborators (not owned; they belong to the same character).
    void Init(IToggleable& characterMover, CharacterPuppet& characterPuppet,
              CharacterPhysics& characterPhysics, CharacterAnimator& characterAnimator,
              CharacterRagdoll& characterRagdoll);
    /// The main physical body's own position, metres.
    engine::Vector3 Position() const;
    bool IsPushed() const { return _pushed; }

    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<PushableCharacter>& t) {
        t.Field("_pushForce", &PushableCharacter::_pushForce)
            .Field("_pushTime", &PushableCharacter::_pushTime)
            .Field("_disableMovingOnPush", &PushableCharacter::_disableMovingOnPush);
    }

private:
    void Push(engine::Vector3 pushablePosition);
    engine::Routine PushTimer();

    /// Velocity change of a push, metres per second.
    float _pushForce = 1;
    /// Seconds of game time a push lasts.
    float _pushTime = 0.3f;
    bool _disableMovingOnPush = false;
    IToggleable* _characterMover = nullptr;
    CharacterPuppet* _characterPuppet = nullptr;
    CharacterPhysics* _characterPhysics = nullptr;
    CharacterAnimator* _characterAnimator = nullptr;
    CharacterRagdoll* _characterRagdoll = nullptr;
    bool _pushed = false;
};

}  // namespace Rework
