#pragma once
// The Bullet side of PhysicsWorld. Internal to engine/physics.
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/LayerMask.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/detail/Actor.h"

namespace engine {
class CharacterController;
class Collider;
class Component;
class Engine;
class GameObject;
class Joint;
class Rigidbody;
struct ProjectSettings;
}  // namespace engine

namespace engine::detail {

/// Whether the world lets the actors of two objects meet at all (layers, bodies, triggers,
/// collision flags), from the pair traits stored on the objects.
bool ShouldPair(const btCollisionObject& a, const btCollisionObject& b, const ProjectSettings& project);

/// Decides the broadphase pairs by ShouldPair.
struct PairFilter : btOverlapFilterCallback {
    const ProjectSettings* project = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

/// What a query accepts: layer mask, triggers, and one actor to skip (a controller's own capsule).
struct QueryFilter {
    LayerMask mask = LayerMask::Everything();
    bool hitTriggers = true;
    const Actor* skip = nullptr;
    /// For controller sweeps: only actors whose layer collides with this one (-1: any).
    int colliderLayer = -1;
    const ProjectSettings* project = nullptr;
    bool Accepts(const btCollisionObject* object) const;
};

/// The storage that contact reports reuse from step to step: the new pairs of a step, their
/// touching points, the collision handed to the handlers and the receivers' components.
struct ContactReports {
    struct Entry;  // WorldStep.cpp
    /// A touching pair of this step and the index of one of its manifolds.
    struct Candidate {
        std::pair<const btCollisionObject*, const btCollisionObject*> pair;
        int manifold;
    };
    std::vector<Candidate> candidates;
    std::vector<int> fresh;  // manifolds of the pairs that began touching this step, in order
    std::vector<Entry> entries;
    /// A touching point of a new pair, from body 0's side, with the compound children it joins.
    struct Point {
        Vector3 position;
        Vector3 normal;  // from body 1 towards body 0
        float separation;
        int index0;
        int index1;
    };
    std::vector<Point> points;
    Collision collision;
    std::vector<Component*> components;
};

struct WorldImpl {
    explicit WorldImpl(Engine& engine);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    Engine& engine;
    const ProjectSettings& project;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    btEmptyShape emptyShape;
    PairFilter filter;
    float stepSeconds = 0.02f;

    std::vector<Rigidbody*> bodies;
    std::vector<Collider*> standalone;
    std::vector<Joint*> joints;
    /// Pairs of collision objects in contact after the last step, lower address first; sorted and
    /// unique. Vectors rather than a hash set: refilled every step, they keep their storage.
    using Pair = std::pair<const btCollisionObject*, const btCollisionObject*>;
    std::vector<Pair> touching;
    std::vector<Pair> touchingBefore;  // scratch for ReportContacts
    /// Made at the first report; shared only so that this header need not define its entries.
    std::shared_ptr<ContactReports> reports;
    std::vector<Collider*> overlapScratch;  // CheckSphere's results
    std::vector<Collider*> orphanScratch;   // a leaving body's colliders, in Rigidbody::DestroyBody
    std::vector<btTransform> shapeScratch;  // compound child poses, in Rigidbody::RebuildShape

    // Membership; called by the components when they enter or leave the world.
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddJoint(Joint& joint);
    void RemoveJoint(Joint& joint);
    void BuildPendingJoints();
    void DropJointsOf(const Rigidbody& body);
    /// Forgets the contact pairs of an object that leaves the world.
    void ForgetPairs(const btCollisionObject* object);
    /// Wakes the sleeping bodies near `object` (it moved, changed or is about to leave), so that
    /// nothing stays resting on a support that is gone.
    void WakeAround(const btCollisionObject& object);
    /// The nearest body at or above the collider's object that is in the world; null if none.
    static Rigidbody* FindBodyFor(const Collider& collider);
    void Rehome(Collider& collider);

    // The step.
    void Step(float seconds);
    void SyncTransformsToBodies();
    /// Places the collider's Bullet object where its transform is. `anyAsleep` false tells that no
    /// body sleeps, so a support that moved has nothing to wake.
    void SyncStandalone(Collider& collider, bool anyAsleep = true);
    void WriteBack();
    void Interpolate(float alpha);
    void ReportContacts();
    /// Sizes the contact report lists for `roomBodies` bodies' touching pairs.
    void MakeRoomForReports();
    /// Bodies the contact reports keep room for (PhysicsWorld::ReserveContactRoom).
    std::size_t roomBodies = 0;

    // Queries.
    bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& filter,
                 RaycastHit* hit);
    bool SweepSphere(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                     const QueryFilter& filter, RaycastHit* hit);
    /// Sweeps `shape` from `from` to `to` (centres, identity rotation); fraction 0..1 of the hit.
    bool Sweep(const btConvexShape& shape, Vector3 from, Vector3 to, const QueryFilter& filter,
               float& fraction, Vector3& normal, Vector3& point, const btCollisionObject** hitObject,
               int* childIndex);
    /// Fills `found` (cleared first) with the colliders that overlap the sphere, each once; with
    /// `firstOnly` it stops at the first.
    void Overlap(Vector3 centre, float radius, const QueryFilter& filter, bool firstOnly,
                 std::vector<Collider*>& found);

    bool AnythingCanReach(const std::vector<Rigidbody*>& bodies, float seconds, float margin);
    /// The fastest speed (spin included) of any moving object, worked out once per step.
    float FastestSpeed();
    std::uint64_t fastestStep = ~std::uint64_t{0};
    float fastest = 0;
    btAlignedObjectArray<const btDbvtNode*> reachStack;  // AnythingCanReach's, kept between calls

private:
    static btDefaultCollisionConstructionInfo ConstructionInfo();
};

/// The actor stored on a Bullet object, or null.
inline Actor* ActorOf(const btCollisionObject* object) {
    return object != nullptr ? static_cast<Actor*>(object->getUserPointer()) : nullptr;
}

}  // namespace engine::detail

namespace engine::detail {
/// The physics world of the engine running the component's scene.
WorldImpl& WorldOf(const Component& component);
}  // namespace engine::detail
