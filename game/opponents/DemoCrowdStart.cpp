/*
 * Runs the demo's start as a routine: it waits, checks its references, then prepares the boosts,
 * the opponents and the player marker in that order. Empty list entries are skipped.
 */
#include "game/opponents/DemoCrowdStart.h"

#include "engine/core/Errors.h"
#include "engine/core/Random.h"
#include "engine/core/Transform.h"

namespace Rework {

engine::Vector3 DemoCrowdStart::PointInArea(const engine::BoxCollider& area, float u, float v) {
    const engine::Transform& t = area.GetTransform();
    const engine::Vector3 size = engine::Vector3::Scale(area.Size(), t.LossyScale());
    // The lowest corner of the box. At unit scale, size (4, 2, 6) centred on the origin gives (-2,
    // -1, -3), and u = v = 0.5 then returns (0, -1, 0).
    const engine::Vector3 min = t.Position() + area.Center() - size * 0.5f;
    return {min.x + u * size.x, min.y, min.z + v * size.z};
}

void DemoCrowdStart::Start() {
    StartRoutine(StartRace());
}

engine::Routine DemoCrowdStart::StartRace() {
    co_await engine::Seconds(_startDelay);
    // Read after the wait, so an object destroyed during the delay is noticed here.
    const engine::BoxCollider* area = _finishArea.Get();
    CharacterPhysics* player = _player.Get();
    if (area == nullptr || player == nullptr) {
        throw engine::InvalidOperationError(Describe() + ": _finishArea and _player must be set");
    }
    for (const auto& boost : _boosts) {
        if (boost) {
            boost->SetPlayer(*player);
        }
    }
    for (const auto& mover : _movers) {
        if (mover) {
            mover->SetDestination(
                PointInArea(*area, engine::Random::Range(0.0f, 1.0f), engine::Random::Range(0.0f, 1.0f)));
            mover->Enable();
        }
    }
    // The marker's agent is optional, unlike its body, which the boosts need.
    if (engine::NavMeshAgent* agent = _playerAgent.Get()) {
        agent->SetDestination(PointInArea(*area, 0.5f, 0.5f));
    }
}

}  // namespace Rework
