#pragma once

#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "game/hazards/PunchToEffect.h"

namespace Rework {

class CharacterAnimator;
class CharacterEffects;
class CharacterPhysics;
class CharacterPuppet;
class CharacterRagdoll;
class JoystickMover;
class PunchableCharacter;
class PushableCharacter;
class WinnableCharacter;

/// Composition root of the knockdown demo's runners: wires the hit reactions as the game's roots
/// do, then holds the stick at `_direction` so the character keeps running whenever its mover is
/// on. The referenced parts belong to the same character.
class DemoKnockdownRunner : public engine::Component {
public:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<DemoKnockdownRunner>& t) {
        t.Field("_mover", &DemoKnockdownRunner::_mover)
            .Field("_physics", &DemoKnockdownRunner::_physics)
            .Field("_puppet", &DemoKnockdownRunner::_puppet)
            .Field("_animator", &DemoKnockdownRunner::_animator)
            .Field("_ragdoll", &DemoKnockdownRunner::_ragdoll)
            .Field("_effects", &DemoKnockdownRunner::_effects)
            .Field("_winnable", &DemoKnockdownRunner::_winnable)
            .Field("_punchable", &DemoKnockdownRunner::_punchable)
            .Field("_pushable", &DemoKnockdownRunner::_pushable)
            .Field("_direction", &DemoKnockdownRunner::_direction);
    }

private:
    engine::Ref<JoystickMover> _mover;
    engine::Ref<CharacterPhysics> _physics;
    engine::Ref<CharacterPuppet> _puppet;
    engine::Ref<CharacterAnimator> _animator;
    engine::Ref<CharacterRagdoll> _ragdoll;
    /// Optional: the punch effect plays when set.
    engine::Ref<CharacterEffects> _effects;
    engine::Ref<WinnableCharacter> _winnable;
    engine::Ref<PunchableCharacter> _punchable;
    engine::Ref<PushableCharacter> _pushable;
    /// The stick held while running, in the mover's stick space.
    engine::Vector2 _direction{0, 1};
    std::unique_ptr<PunchToEffect> _punchToEffect;
};

}  // namespace Rework
