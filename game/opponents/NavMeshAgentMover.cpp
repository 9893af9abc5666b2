/*
 * Drives a navigation agent towards a stored destination and turns its state into one of two
 * events per frame. The destination is stored before the agent is tested, so one given while the
 * agent is off or off the mesh is not lost: Enable hands it over later.
 */
#include "game/opponents/NavMeshAgentMover.h"

#include "engine/core/Errors.h"
#include "engine/core/GameObject.h"

namespace Rework {

void NavMeshAgentMover::Awake() {
    if (engine::NavMeshAgent* agent = _navMeshAgent.Get()) {
        agent->SetUpdateUpAxis(false);
    }
}

engine::NavMeshAgent& NavMeshAgentMover::Agent() const {
    if (engine::NavMeshAgent* agent = _navMeshAgent.Get()) {
        return *agent;
    }
    throw engine::InvalidOperationError(Describe() + ": _navMeshAgent is not set");
}

bool NavMeshAgentMover::AgentReady() const {
    const engine::NavMeshAgent* agent = _navMeshAgent.Get();
    return agent != nullptr && agent->IsActiveAndEnabled() && agent->IsOnNavMesh();
}

// AgentReady comes first because it covers the missing reference that the later dereferences would
// hit.
bool NavMeshAgentMover::IsMoving() const {
    // The exact minimum counts as moving.
    return AgentReady() && _navMeshAgent->HasPath() &&
           _navMeshAgent->Velocity().Magnitude() >= _movingMinVelocity;
}

void NavMeshAgentMover::Update() {
    if (IsMoving()) {
        Moving();
    } else {
        NotMoving();
    }
}

void NavMeshAgentMover::SetDestination(engine::Vector3 destination) {
    _destination = destination;
    if (AgentReady()) {
        _navMeshAgent->SetDestination(destination);
    }
}

void NavMeshAgentMover::Enable() {
    engine::NavMeshAgent& agent = Agent();
    agent.SetEnabled(true);
    agent.Warp(agent.GetTransform().Position());
    SetEnabled(true);
    // Raised without asking IsMoving, so listeners hear it even if the agent has no path yet.
    Moving();
    if (AgentReady()) {
        agent.SetDestination(_destination);
    }
}

void NavMeshAgentMover::Disable() {
    Agent().SetEnabled(false);
    SetEnabled(false);
    NotMoving();
}

}  // namespace Rework
