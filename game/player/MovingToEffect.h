#pragma once

#include "game/body/CharacterEffects.h"
#include "game/frame/IToggleable.h"
#include "game/player/GroundChecker.h"
#include "game/player/IMovement.h"

namespace Rework {

/// Plays the footstep effect while the character moves on ground: it stops when the mover stops
/// or the character leaves the ground, and resumes with the next movement step after landing.
/// The parts belong to the same character and must outlive the adapter.
class MovingToEffect : public IToggleable {
public:
    MovingToEffect(IMovement& characterMover, GroundChecker& groundChecker,
                   CharacterEffects& characterEffects)
        : _characterMover(characterMover),
          _groundChecker(groundChecker),
          _characterEffects(characterEffects) {}

    void Enable() override {
        _characterMover.Moved().Add(this, &MovingToEffect::OnMoved);
        _characterMover.Stopped().Add(this, &MovingToEffect::OnStopped);
        _groundChecker.LeftGround.Add(this, &MovingToEffect::OnJumped);
        _groundChecker.StandOnGround.Add(this, &MovingToEffect::OnLanded);
    }
    void Disable() override {
        _characterMover.Moved().Remove(this, &MovingToEffect::OnMoved);
        _characterMover.Stopped().Remove(this, &MovingToEffect::OnStopped);
        _groundChecker.LeftGround.Remove(this, &MovingToEffect::OnJumped);
        _groundChecker.StandOnGround.Remove(this, &MovingToEffect::OnLanded);
    }

    /// Arrives every physics step of movement; the effect is not restarted while it plays.
    void OnMoved() {
        if (!_inJump) {
            _characterEffects.PlaySteps();
        }
    }
    void OnStopped() { _characterEffects.StopSteps(); }
    void OnJumped() {
        _inJump = true;
        _characterEffects.StopSteps();
    }
    void OnLanded() { _inJump = false; }

    /// Between LeftGround and StandOnGround, as seen while enabled.
    bool InJump() const { return _inJump; }

private:
    IMovement& _characterMover;
    GroundChecker& _groundChecker;
    CharacterEffects& _characterEffects;
    bool _inJump = false;
};

}  // namespace Rework
