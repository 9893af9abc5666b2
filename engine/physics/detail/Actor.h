#pragma once
// What the physics world knows of each Bullet collision object: stored as its user pointer.
// Internal to engine/physics.
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
}  // namespace engine

namespace engine::detail {

struct Actor {
    enum class Kind {
        Static,      ///< a collider without a body
        Body,        ///< a rigid body with the compound of its solid colliders
        Trigger,     ///< a trigger collider, alone or following its body
        Controller,  ///< a character controller's kinematic capsule
    };
    Kind kind = Kind::Static;
    /// The body the actor belongs to (Body, and triggers on a body); null otherwise.
    Rigidbody* body = nullptr;
    /// The one collider of Static, Trigger and Controller actors.
    Collider* collider = nullptr;
    /// Compound child index -> collider, for Body actors.
    std::vector<Collider*> children;
    int layer = 0;
    /// False while the body's collision detection is off: no pairs, no query hits.
    bool collides = true;
    /// The collider's world pose last given to Bullet (standalone actors), to see moves.
    Vector3 syncedPosition;
    Quaternion syncedRotation;

    bool IsTrigger() const { return kind == Kind::Trigger; }
    /// Whether the actor moves (a body, dynamic or kinematic, or a controller).
    bool HasBody() const { return body != nullptr || kind == Kind::Controller; }
    bool IsDynamic() const;
    /// The collider behind compound child `index` (or the actor's own collider).
    Collider* ColliderAt(int index) const;
};

/// A fresh actor in the storage of `spare` (emptied; its children list keeps its capacity), or a
/// new one: bodies and colliders that leave the world and come back allocate nothing.
std::unique_ptr<Actor> RenewActor(std::unique_ptr<Actor>& spare);

}  // namespace engine::detail
