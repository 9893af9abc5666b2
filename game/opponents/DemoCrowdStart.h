#pragma once

#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/BoxCollider.h"
#include "game/body/CharacterPhysics.h"
#include "game/opponents/GearBoostFromDistanceToPlayer.h"
#include "game/opponents/NavMeshAgentMover.h"

namespace Rework {

/// Starts the crowd demo race after a short delay: gives every boost the player marker's body,
/// sends every opponent's mover to its own random point of the finish area, and sends the marker
/// (an agent without a gear box, so zones leave it alone) to the finish area's centre.
class DemoCrowdStart : public engine::Component {
public:
    /// The point of `area`'s box (world space, the box's own rotation ignored) at fractions
    /// `u`, `v` (0..1) along its x and z extents, on its bottom face.
    static engine::Vector3 PointInArea(const engine::BoxCollider& area, float u, float v);

    void Start() override;

    static void Reflect(engine::TypeBuilder<DemoCrowdStart>& t) {
        t.Field("_movers", &DemoCrowdStart::_movers)
            .Field("_boosts", &DemoCrowdStart::_boosts)
            .Field("_player", &DemoCrowdStart::_player)
            .Field("_playerAgent", &DemoCrowdStart::_playerAgent)
            .Field("_finishArea", &DemoCrowdStart::_finishArea)
            .Field("_startDelay", &DemoCrowdStart::_startDelay);
    }

private:
    engine::Routine StartRace();

    std::vector<engine::Ref<NavMeshAgentMover>> _movers;
    std::vector<engine::Ref<GearBoostFromDistanceToPlayer>> _boosts;
    engine::Ref<CharacterPhysics> _player;
    engine::Ref<engine::NavMeshAgent> _playerAgent;
    engine::Ref<engine::BoxCollider> _finishArea;
    /// Game seconds from the first frame to the start.
    float _startDelay = 1;
};

}  // namespace Rework
