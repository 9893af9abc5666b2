#pragma once

#include "game/frame/IToggleable.h"
#include "game/frame/StartGame.h"
#include "game/player/IJoystick.h"
#include "game/player/IMovement.h"

namespace Rework {

/// Feeds the stick's direction to the mover at race start, on every drag and on release. The
/// stick, the gate and the mover must outlive the adapter (all live in the level scene).
class JoystickInputToMover : public IToggleable {
public:
    JoystickInputToMover(IJoystick& joystick, StartGame& startGame, IMovement& characterMover)
        : _joystick(joystick), _startGame(startGame), _characterMover(characterMover) {}

    void Enable() override {
        _startGame.Started.Add(this, &JoystickInputToMover::OnJoystickDragged);
        _joystick.Dragged().Add(this, &JoystickInputToMover::OnJoystickDragged);
        _joystick.PointerUp().Add(this, &JoystickInputToMover::OnJoystickPointerUp);
    }
    void Disable() override {
        _startGame.Started.Remove(this, &JoystickInputToMover::OnJoystickDragged);
        _joystick.Dragged().Remove(this, &JoystickInputToMover::OnJoystickDragged);
        _joystick.PointerUp().Remove(this, &JoystickInputToMover::OnJoystickPointerUp);
    }

    void OnJoystickDragged() { _characterMover.Input(_joystick.Direction()); }
    /// The released direction: (0, 0) for a plain stick, the resting direction for a remapped one.
    void OnJoystickPointerUp() { _characterMover.Input(_joystick.Direction()); }

private:
    IJoystick& _joystick;
    StartGame& _startGame;
    IMovement& _characterMover;
};

}  // namespace Rework
