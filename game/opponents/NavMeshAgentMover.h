#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/frame/IToggleable.h"

namespace Rework {

/// The opponent's mover: switches its navigation agent on and off, keeps the destination across
/// switches and reports every frame (while this component is enabled) whether the agent moves.
class NavMeshAgentMover : public engine::Component, public IToggleable {
public:
    /// Raised every frame in which the agent moves, and once on Enable().
    engine::Event<> Moving;
    /// Raised every frame in which the agent does not move, and once on Disable().
    engine::Event<> NotMoving;

    /// Stores `destination`; the agent heads there at once when it is enabled and on the mesh.
    void SetDestination(engine::Vector3 destination);
    /// Agent on, warped to where its object stands, report on, `Moving`, then the stored destination.
    void Enable() override;
    /// Agent off, report off, `NotMoving`.
    void Disable() override;

    engine::Vector3 Destination() const { return _destination; }
    /// Moving means: agent enabled, on the mesh, with a path, and at least this fast (m/s).
    float MovingMinVelocity() const { return _movingMinVelocity; }

    void Awake() override;
    void Update() override;

    static void Reflect(engine::TypeBuilder<NavMeshAgentMover>& t) {
        t.Field("_navMeshAgent", &NavMeshAgentMover::_navMeshAgent)
            .Field("_movingMinVelocity", &NavMeshAgentMover::_movingMinVelocity)
            .Field("_destination", &NavMeshAgentMover::_destination);
    }

private:
    /// The agent; a missing reference is a scene-setup error raised to the caller.
    engine::NavMeshAgent& Agent() const;
    bool IsMoving() const;
    /// Enabled and placed on the surface.
    bool AgentReady() const;

    engine::Ref<engine::NavMeshAgent> _navMeshAgent;
    float _movingMinVelocity = 0.01f;
    engine::Vector3 _destination;
};

}  // namespace Rework
