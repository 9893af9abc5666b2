#pragma once

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;

/// Whether a query reports trigger colliders. UseGlobal follows `Physics::QueriesHitTriggers()`.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// One hit of a ray or sphere cast. The pointers stay valid until the collider is destroyed.
struct RaycastHit {
    /// World point of contact.
    Vector3 point;
    /// Surface normal at the hit, pointing out of the hit collider.
    Vector3 normal;
    /// Metres from the query origin along the cast direction.
    float distance = 0;
    Collider* collider = nullptr;
    /// The body the collider belongs to; null for static colliders.
    Rigidbody* rigidbody = nullptr;
};

}  // namespace engine
