#pragma once
// What the physics world knows of each Bullet collision object: stored as its user pointer.
// Internal to engine/physics.
#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class btCollisionObject;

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

/// What the broadphase pair filter needs of an actor, packed into the second user index of its
/// Bullet object (next to the user pointer), so that deciding a pair reads the two objects and
/// nothing behind them. Stored by StorePairTraits whenever a field it packs changes; Bullet's
/// default index (-1) reads as an object that pairs with nothing.
struct PairTraits {
    static constexpr int Pairs = 1 << 0;    ///< collides, and a body has a shape to touch with
    static constexpr int Moves = 1 << 1;    ///< HasBody()
    static constexpr int Trigger = 1 << 2;  ///< IsTrigger()
    static constexpr int Dynamic = 1 << 3;  ///< IsDynamic()
    static constexpr int OnBody = 1 << 4;   ///< body != nullptr
    static constexpr int LayerShift = 8;

    static int Of(const Actor& actor);
    static bool CanPair(int traits) { return traits >= 0 && (traits & Pairs) != 0; }
    static int Layer(int traits) { return (traits >> LayerShift) & 31; }
};

/// Packs the actor's pair traits into `object`; call after changing any field they come from.
void StorePairTraits(btCollisionObject& object, const Actor& actor);

/// A fresh actor in the storage of `spare` (emptied; its children list keeps its capacity), or a
/// new one: bodies and colliders that leave the world and come back allocate nothing.
std::unique_ptr<Actor> RenewActor(std::unique_ptr<Actor>& spare);

}  // namespace engine::detail
