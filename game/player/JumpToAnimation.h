#pragma once

#include "game/body/CharacterAnimator.h"
#include "game/frame/IToggleable.h"
#include "game/player/IJumper.h"

namespace Rework {

/// Plays the jump on take-off and the landing on touch-down. Enabling puts the animator into idle
/// first. Both parts belong to the same character and must outlive the adapter.
class JumpToAnimation : public IToggleable {
public:
    JumpToAnimation(IJumper& jumper, CharacterAnimator& characterAnimator)
        : _jumper(jumper), _characterAnimator(characterAnimator) {}

    void Enable() override {
        _characterAnimator.PlayIdle();
        _jumper.Jumped().Add(this, &JumpToAnimation::OnJumped);
        _jumper.Landed().Add(this, &JumpToAnimation::OnLanded);
    }
    void Disable() override {
        _jumper.Jumped().Remove(this, &JumpToAnimation::OnJumped);
        _jumper.Landed().Remove(this, &JumpToAnimation::OnLanded);
    }

    void OnJumped() { _characterAnimator.PlayJump(); }
    void OnLanded() { _characterAnimator.PlayLanding(); }

private:
    IJumper& _jumper;
    CharacterAnimator& _characterAnimator;
};

}  // namespace Rework
