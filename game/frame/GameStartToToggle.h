#pragma once

#include "game/frame/IToggleable.h"
#include "game/frame/StartGame.h"

namespace Rework {

/// Enables a unit when the race starts. Enabling subscribes to the gate's `Started`; disabling
/// unsubscribes and leaves the unit as it is. The gate must outlive the adapter (both live in
/// the level scene).
class GameStartToToggle : public IToggleable {
public:
    GameStartToToggle(StartGame& startGame, IToggleable& toggleable)
        : _startGame(startGame), _toggleable(toggleable) {}

    void Enable() override { _startGame.Started.Add(this, &GameStartToToggle::OnGameStarted); }
    void Disable() override { _startGame.Started.Remove(this, &GameStartToToggle::OnGameStarted); }
    void OnGameStarted() { _toggleable.Enable(); }

private:
    StartGame& _startGame;
    IToggleable& _toggleable;
};

}  // namespace Rework
