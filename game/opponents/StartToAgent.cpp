/*
 * Links the race's start event to one opponent: while subscribed, the handler switches the mover
 * on and gives it a finish point. References are tested at each use, since their objects may be
 * destroyed while this adapter lives on.
 */
#include "game/opponents/StartToAgent.h"

#include "game/frame/StartGame.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "game/opponents/detail/LiveTarget.h"
#include "game/race/FinishBox.h"

namespace Rework {

StartToAgent::StartToAgent(NavMeshAgentMover& navMeshAgentMover, StartGame& startGame, FinishBox& finishBox)
    : _navMeshAgentMover(&navMeshAgentMover), _startGame(&startGame), _finishBox(&finishBox) {}

void StartToAgent::Enable() {
    // A destroyed start gate raises nothing any more: there is nothing to listen to.
    if (StartGame* startGame = _startGame.Get()) {
        startGame->Started.Add(this, &StartToAgent::OnGameStarted);
    }
}

void StartToAgent::Disable() {
    if (StartGame* startGame = _startGame.Get()) {
        startGame->Started.Remove(this, &StartToAgent::OnGameStarted);
    }
}

void StartToAgent::OnGameStarted() {
    NavMeshAgentMover& mover = detail::LiveTarget(_navMeshAgentMover, "StartToAgent", "the mover");
    // Both parts are resolved before anything changes, so a missing finish box throws while the
    // mover is still untouched.
    FinishBox& finishBox = detail::LiveTarget(_finishBox, "StartToAgent", "the finish box");
    mover.Enable();
    // Comes after Enable, which may send the agent to the previously stored destination; this
    // replaces it.
    mover.SetDestination(finishBox.GetRandomPoint());
}

}  // namespace Rework
