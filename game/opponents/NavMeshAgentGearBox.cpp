/*
 * Keeps the last base speed and boost factor, so that a change of either is combined with the
 * other before the agent is written.
 */
#include "game/opponents/NavMeshAgentGearBox.h"

#include "engine/core/Errors.h"

namespace Rework {

void NavMeshAgentGearBox::SetSpeed(float speed) {
    _currentSpeed = speed;
    SetAgentSpeed(speed, _currentBoost);
}

void NavMeshAgentGearBox::SetBoost(float value) {
    _currentBoost = value;
    SetAgentSpeed(_currentSpeed, value);
}

void NavMeshAgentGearBox::SetAgentSpeed(float speed, float boost) {
    engine::NavMeshAgent* agent = _navMeshAgent.Get();
    if (agent == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": _navMeshAgent is not set");
    }
    // With the default `_boost` of 10, base 5 and factor 0.5 give 10 * 0.5 + 5 = 10.
    agent->SetSpeed(_boost * boost + speed);
}

}  // namespace Rework
