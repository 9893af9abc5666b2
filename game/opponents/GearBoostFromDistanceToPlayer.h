#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "game/body/IRacerBody.h"
#include "game/opponents/NavMeshAgentGearBox.h"

namespace Rework {

/// Catch-up boost: every physics step (the steps move the opponents) maps the player's lead along
/// the course direction onto a factor 0..1 for this opponent's gear box, once it knows the
/// player's body.
class GearBoostFromDistanceToPlayer : public engine::Component {
public:
    /// Remembers the player's body and starts boosting: one pass now, then one per step until this
    /// object is deactivated or destroyed. A second call starts a second routine beside the first.
    void SetPlayer(IRacerBody& player);

    /// The factor for a lead of the player (metres along the course, may be negative): 0 up to
    /// `minDistance`, 1 from `maxDistance`, linear between. With equal limits it steps from 0 to 1
    /// at the limit instead of dividing by zero.
    static float BoostFactor(float lead, float minDistance, float maxDistance);

    static void Reflect(engine::TypeBuilder<GearBoostFromDistanceToPlayer>& t) {
        using T = GearBoostFromDistanceToPlayer;
        t.Field("_agentGearBox", &T::_agentGearBox)
            .Field("_minDistanceToPlayer", &T::_minDistanceToPlayer)
            .Field("_maxDistanceToPlayer", &T::_maxDistanceToPlayer)
            .Field("_globalForward", &T::_globalForward)
            .Field("_movingPivot", &T::_movingPivot)
            .Field("_minDistanceColor", &T::_minDistanceColor)
            .Field("_maxDistanceColor", &T::_maxDistanceColor);
    }

private:
    engine::Routine UpdateBoost();
    void BoostOnce();

    engine::Ref<NavMeshAgentGearBox> _agentGearBox;
    /// Metres along `_globalForward`.
    float _minDistanceToPlayer = 1;
    float _maxDistanceToPlayer = 10;
    /// Course direction, world space, used without normalising.
    engine::Vector3 _globalForward = engine::Vector3::Forward();
    engine::Ref<engine::Transform> _movingPivot;
    /// Drawing aids only.
    engine::Color _minDistanceColor = engine::Color::Green();
    engine::Color _maxDistanceColor = engine::Color::Green();
    engine::Ref<IRacerBody> _player;
};

}  // namespace Rework
