#pragma once

#include "engine/anim/Animator.h"
#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/body/CharacterAnimationEvents.h"

namespace Rework {

/// Turns the game's vocabulary (run, idle, fall, get up, jump, land, win, lose, stun) into writes
/// of the character animator's parameters or into playing its named states. Keeps no state.
class CharacterAnimator : public engine::Component {
public:
    /// The animation-event receiver on the model.
    CharacterAnimationEvents* Events() const { return _animationEvents.Get(); }

    /// "IsIdle" := false
    void PlayRun();
    /// "IsIdle" := true
    void PlayIdle();
    /// The animator's "IsIdle": whether the idle was played last rather than the run.
    bool IsIdle() const;
    /// "IsFall" := true
    void PlayFall();
    /// "IsFall" := false, trigger "GetUp", then PlayIdle
    void PlayGetUp();
    /// "isGrounded" := false, then trigger "Jump"
    void PlayJump();
    /// "isGrounded" := true
    void PlayLanding();
    /// Plays "VictoryAnimation" at once
    void PlayWin();
    /// Plays "DefeatStart" at once
    void PlayLose();
    /// "isStunned" := true
    void PlayStun();
    /// "isStunned" := false
    void StopStun();

    static void Reflect(engine::TypeBuilder<CharacterAnimator>& type) {
        type.Field("_animator", &CharacterAnimator::_animator)
            .Field("_animationEvents", &CharacterAnimator::_animationEvents);
    }

private:
    engine::Animator& Target() const;

    engine::Ref<engine::Animator> _animator;
    engine::Ref<CharacterAnimationEvents> _animationEvents;
};

}  // namespace Rework
