#pragma once

#include "engine/math/Vector3.h"

/// A character that hazards (fruit bombs, damaging obstacles, bumpers) can knock over. Hazards
/// look for it on the object of the body they collided with.
class IDamagable {
public:
    virtual ~IDamagable() = default;
    /// A hazard hit this character. `source`: world position of the hazard's own origin, metres.
    /// `force`: velocity change that throws the limp body away from `source`, metres per second.
    virtual void OnActiveObstacleCollision(engine::Vector3 source, float force) = 0;
};
