#pragma once

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"

/// A solid obstacle that knocks over every damagable character its body touches, throwing it away
/// from the obstacle's origin.
class ObstacleDamager : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Reflect(engine::TypeBuilder<ObstacleDamager>& type) {
        type.Field("_punchForce", &ObstacleDamager::_punchForce);
    }

private:
    /// Velocity change of the thrown character, metres per second.
    float _punchForce = 100;
};
