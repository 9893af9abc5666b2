#pragma once

#include "engine/core/Ref.h"
#include "game/frame/IToggleable.h"

class StartGame;

namespace Rework {

class FinishBox;
class NavMeshAgentMover;

/// Sends the opponent off when the race starts: its mover is switched on and heads for a random
/// point of the finish box, drawn anew on every start. The parts are held weakly.
class StartToAgent : public IToggleable {
public:
    StartToAgent(NavMeshAgentMover& navMeshAgentMover, StartGame& startGame, FinishBox& finishBox);
    /// Subscribes OnGameStarted to the start gate's `Started`.
    void Enable() override;
    /// Removes that handler.
    void Disable() override;

private:
    void OnGameStarted();

    const engine::Ref<NavMeshAgentMover> _navMeshAgentMover;
    const engine::Ref<StartGame> _startGame;
    const engine::Ref<FinishBox> _finishBox;
};

}  // namespace Rework
