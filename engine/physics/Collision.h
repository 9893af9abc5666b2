#pragma once

#include <vector>

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

/// One contact point of a collision, seen from the object that receives the report.
struct ContactPoint {
    Vector3 point;
    /// Points from the other collider towards the receiving one.
    Vector3 normal;
    /// Negative when the shapes overlap. Metres.
    float separation = 0;
    /// The receiving object's collider.
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// What `OnCollisionEnter` receives: the other side of a new contact. Valid during the call only.
struct Collision {
    Collider* collider = nullptr;
    /// The other side's body; null when it is a static collider.
    Rigidbody* rigidbody = nullptr;
    GameObject* gameObject = nullptr;
    std::vector<ContactPoint> contacts;
    /// Velocity of the other side minus that of the receiver, before the step. Metres per second.
    Vector3 relativeVelocity;

    /// The other side's transform.
    Transform& GetTransform() const;
};

}  // namespace engine
