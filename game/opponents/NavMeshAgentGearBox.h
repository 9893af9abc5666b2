#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/nav/NavMeshAgent.h"

namespace Rework {

/// Sets the agent's speed from a base speed (the gear, from the course's zones) and a boost factor
/// (from the catch-up boost): speed = base + `_boost` x factor, written on every change.
class NavMeshAgentGearBox : public engine::Component {
public:
    /// New base speed, metres per second.
    void SetSpeed(float speed);
    /// New boost factor, 0..1 (not clamped here).
    void SetBoost(float value);

    float CurrentSpeed() const { return _currentSpeed; }
    float CurrentBoost() const { return _currentBoost; }
    /// Extra speed at factor 1, metres per second.
    float Boost() const { return _boost; }

    static void Reflect(engine::TypeBuilder<NavMeshAgentGearBox>& t) {
        t.Field("_navMeshAgent", &NavMeshAgentGearBox::_navMeshAgent)
            .Field("_boost", &NavMeshAgentGearBox::_boost)
            .Field("_currentBoost", &NavMeshAgentGearBox::_currentBoost)
            .Field("_currentSpeed", &NavMeshAgentGearBox::_currentSpeed);
    }

private:
    void SetAgentSpeed(float speed, float boost);

    engine::Ref<engine::NavMeshAgent> _navMeshAgent;
    float _boost = 10;
    float _currentBoost = 0;
    float _currentSpeed = 0;
};

}  // namespace Rework
