#pragma once

#include "game/body/CharacterAnimator.h"
#include "game/frame/IToggleable.h"
#include "game/player/IMovement.h"

namespace Rework {

/// Runs while the character moves and idles when it stops. Enabling puts the animator into idle
/// first. Both parts belong to the same character and must outlive the adapter.
class MovementToAnimation : public IToggleable {
public:
    MovementToAnimation(IMovement& movement, CharacterAnimator& characterAnimator)
        : _movement(movement), _characterAnimator(characterAnimator) {}

    void Enable() override {
        _characterAnimator.PlayIdle();
        _movement.Moved().Add(this, &MovementToAnimation::OnCharacterMoved);
        _movement.Stopped().Add(this, &MovementToAnimation::OnCharacterStopped);
    }
    void Disable() override {
        _movement.Moved().Remove(this, &MovementToAnimation::OnCharacterMoved);
        _movement.Stopped().Remove(this, &MovementToAnimation::OnCharacterStopped);
    }

    /// Arrives every physics step of movement; re-setting the run state is harmless.
    void OnCharacterMoved() { _characterAnimator.PlayRun(); }
    void OnCharacterStopped() { _characterAnimator.PlayIdle(); }

private:
    IMovement& _movement;
    CharacterAnimator& _characterAnimator;
};

}  // namespace Rework
