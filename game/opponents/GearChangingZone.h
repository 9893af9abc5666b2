#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/physics/BoxCollider.h"

namespace Rework {

/// A trigger volume of the course: an opponent whose body enters it shifts to the zone's speed.
class GearChangingZone : public engine::Component {
public:
    /// Base speed given to entering opponents, metres per second.
    float AgentsSpeed() const { return _agentsSpeed; }

    /// Calls SetSpeed of the entering collider's object's gear box; other objects are ignored.
    void OnTriggerEnter(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<GearChangingZone>& t) {
        t.Field("_agentsSpeed", &GearChangingZone::_agentsSpeed)
            .Field("_gizmoColor", &GearChangingZone::_gizmoColor)
            .Field("_boxCollider", &GearChangingZone::_boxCollider);
    }

private:
    float _agentsSpeed = 5;
    /// Drawing aid only.
    engine::Color _gizmoColor = engine::Color::Yellow();
    /// The zone's volume, for drawing only.
    engine::Ref<engine::BoxCollider> _boxCollider;
};

}  // namespace Rework
