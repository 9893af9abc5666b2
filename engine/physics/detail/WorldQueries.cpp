// Ray casts, sphere casts and overlap tests against the Bullet world.
#include <algorithm>
#include <cmath>

#include "engine/assets/ProjectSettings.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::detail {

namespace {

// Bullet dislikes infinite rays; nothing in a course is further away than this (metres).
constexpr float LongestQuery = 10000.0f;

// A NaN or an infinity in one component is enough to turn the whole vector down.
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Bullet asks needsCollision for each object whose bounds the ray meets, then calls
// addSingleResult for hits nearer than the best so far. So each call may simply overwrite the one
// before, and the last one left is the nearest.
struct ClosestRay : btCollisionWorld::RayResultCallback {
    const QueryFilter* filter = nullptr;
    btVector3 normal;
    int childIndex = -1;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter->Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = result.m_collisionObject;
        // The normal comes either in world axes or in the hit object's own. Only the second kind
        // is turned, and by the rotation alone, since a normal has no position.
        normal = normalInWorldSpace
                     ? result.m_hitNormalLocal
                     : m_collisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // For a compound shape Bullet passes the child's index in m_triangleIndex. FillHit hands
        // it to ColliderAt to tell which collider of a body was hit; -1 means that no shape info
        // came with the hit.
        childIndex = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
    const QueryFilter* filter = nullptr;
    btVector3 direction;
    btVector3 normal;
    btVector3 point;
    const btCollisionObject* object = nullptr;
    int childIndex = -1;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter->Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        const btVector3 n = normalInWorldSpace ? result.m_hitNormalLocal
                                               : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                                                     result.m_hitNormalLocal;
        // Surfaces the shape moves away from (or merely grazes) do not stop it.
        if (n.dot(direction) >= 0 || result.m_hitFraction >= m_closestHitFraction) {
            // Returning the unchanged fraction leaves the sweep open, so another surface can still
            // stop it. Swept along (0, 0, 5), a floor with normal (0, 1, 0) gives 0 and is passed
            // over, while a wall with normal (0, 0, -1) gives -5 and is kept.
            return m_closestHitFraction;
        }
        m_closestHitFraction = result.m_hitFraction;
        normal = n;
        // Despite the field's name Bullet's sweeps give this point in world space, so unlike the
        // normal it needs no transform.
        point = result.m_hitPointLocal;
        object = result.m_hitCollisionObject;
        childIndex = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        return result.m_hitFraction;
    }
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const QueryFilter* filter = nullptr;
    const btCollisionObject* probe = nullptr;
    bool firstOnly = false;
    std::vector<Collider*>* found = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // With firstOnly, one collider in the list is enough to turn down every further object
        // before its shape is tested.
        return !(firstOnly && !found->empty()) &&
               filter->Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                             const btCollisionObjectWrapper* wrap1, int, int index1) override {
        // A positive distance is a gap: Bullet also reports points that are merely close. Exactly
        // 0 counts as touching.
        if (point.getDistance() > 0) {
            return 0;
        }
        // The probe can be on either side of the pair. Which side it is on decides whose actor and
        // whose child index name the collider that was found.
        const bool probeFirst = wrap0->getCollisionObject() == probe;
        const Actor* actor = ActorOf(probeFirst ? wrap1->getCollisionObject() : wrap0->getCollisionObject());
        Collider* collider = actor != nullptr ? actor->ColliderAt(probeFirst ? index1 : index0) : nullptr;
        // One collider can yield several contact points, and a body's compound several colliders,
        // so the list is searched before adding to keep each collider in it once.
        if (collider != nullptr && std::find(found->begin(), found->end(), collider) == found->end()) {
            found->push_back(collider);
        }
        return 0;
    }
};

// Shared by Raycast and SweepSphere. A null `hit` means the caller only wants to know whether
// something was hit; otherwise `object` must carry an Actor.
void FillHit(const btCollisionObject* object, int childIndex, Vector3 point, Vector3 normal, float distance,
             RaycastHit* hit) {
    if (hit == nullptr) {
        return;
    }
    const Actor* actor = ActorOf(object);
    hit->point = point;
    hit->normal = normal.Normalized();
    hit->distance = distance;
    hit->collider = actor->ColliderAt(childIndex);
    hit->rigidbody = actor->body;
}

}  // namespace

bool WorldImpl::Raycast(Vector3 origin, Vector3 direction, float maxDistance, const QueryFilter& query,
                        RaycastHit* hit) {
    const Vector3 unit = direction.Normalized();
    const float length = std::min(maxDistance, LongestQuery);
    // Written as !(length > 0) so that a NaN distance is refused along with zero and negative
    // ones. An infinite maxDistance has already been cut to LongestQuery.
    if (!Finite(origin) || unit == Vector3::Zero() || !(length > 0)) {
        return false;
    }
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + unit * length);
    ClosestRay callback;
    callback.filter = &query;
    world.rayTest(from, to, callback);
    if (!callback.hasHit()) {
        return false;
    }
    // The fraction is a share of the capped length, and `unit` has length 1, so their product is
    // in metres: with a length of 20 and a fraction of 0.25 the hit lies 5 m from the origin.
    const float fraction = static_cast<float>(callback.m_closestHitFraction);
    FillHit(callback.m_collisionObject, callback.childIndex, origin + unit * (length * fraction),
            FromBt(callback.normal), length * fraction, hit);
    return true;
}

// The output parameters are written only on a hit; on false they keep what the caller put in them.
// `hitObject` and `childIndex` may be null.
bool WorldImpl::Sweep(const btConvexShape& shape, Vector3 from, Vector3 to, const QueryFilter& query,
                      float& fraction, Vector3& normal, Vector3& point, const btCollisionObject** hitObject,
                      int* childIndex) {
    // Moves shorter than a millionth of a metre (1e-6 squared is 1e-12) count as no move, as they
    // give no useful direction to compare normals with.
    if ((to - from).SqrMagnitude() < 1e-12f) {
        return false;
    }
    ClosestSweep callback;
    callback.filter = &query;
    // Left unnormalised, because addSingleResult uses only the sign of the dot product.
    callback.direction = ToBt(to - from);
    world.convexSweepTest(&shape, ToBt(from, Quaternion::Identity()), ToBt(to, Quaternion::Identity()),
                          callback);
    if (callback.object == nullptr) {
        return false;
    }
    fraction = static_cast<float>(callback.m_closestHitFraction);
    normal = FromBt(callback.normal).Normalized();
    point = FromBt(callback.point);
    if (hitObject != nullptr) {
        *hitObject = callback.object;
    }
    if (childIndex != nullptr) {
        *childIndex = callback.childIndex;
    }
    return true;
}

bool WorldImpl::SweepSphere(Vector3 origin, float radius, Vector3 direction, float maxDistance,
                            const QueryFilter& query, RaycastHit* hit) {
    const Vector3 unit = direction.Normalized();
    const float length = std::min(maxDistance, LongestQuery);
    if (!Finite(origin) || unit == Vector3::Zero() || !(length > 0) || !(radius > 0) ||
        !std::isfinite(radius)) {
        return false;
    }
    btSphereShape sphere(radius);
    float fraction = 0;
    Vector3 normal;
    Vector3 point;
    const btCollisionObject* object = nullptr;
    int child = -1;
    if (!Sweep(sphere, origin, origin + unit * length, query, fraction, normal, point, &object, &child)) {
        return false;
    }
    // The distance is how far the sphere's centre travels, not how far away the contact point is.
    // With a length of 10 and a fraction of 0.45 it is 4.5 m, and the surface touched head-on by a
    // sphere of radius 0.5 is about 5 m away.
    FillHit(object, child, point, normal, length * fraction, hit);
    return true;
}

void WorldImpl::Overlap(Vector3 centre, float radius, const QueryFilter& query, bool firstOnly,
                        std::vector<Collider*>& found) {
    // Cleared before the checks, so a refused query leaves an empty list and not the results of an
    // earlier one.
    found.clear();
    if (!Finite(centre) || !(radius > 0) || !std::isfinite(radius)) {
        return;
    }
    btSphereShape sphere(radius);
    // The probe is never added to the world; it lives only for this call, and contactTest needs
    // its shape and transform set beforehand.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(ToBt(centre, Quaternion::Identity()));
    OverlapCollector callback;
    callback.filter = &query;
    callback.probe = &probe;
    callback.firstOnly = firstOnly;
    callback.found = &found;
    world.contactTest(&probe, callback);
}

namespace {

/// How fast any point of `object` moves relative to a frame moving at `frame`: its speed in that
/// frame plus its spin times the half diagonal of its broadphase bounds. Bullet derives a kinematic
/// body's velocities from its moves; a controller's, from the interpolation velocity its sweeps
/// leave.
float PointSpeedBound(const btCollisionObject& object, const btVector3& frame = btVector3(0, 0, 0)) {
    const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    // An object without a broadphase entry has no bounds, so its spin adds nothing. Bounds of 2 x
    // 1 x 2 have a diagonal of 3 and a reach of 1.5; a spin of 4 rad/s then adds 6 m/s.
    const float reach = proxy != nullptr ? (proxy->m_aabbMax - proxy->m_aabbMin).length() / 2 : 0;
    if (const btRigidBody* body = btRigidBody::upcast(&object)) {
        return (body->getLinearVelocity() - frame).length() + body->getAngularVelocity().length() * reach;
    }
    return (object.getInterpolationLinearVelocity() - frame).length() +
           object.getInterpolationAngularVelocity().length() * reach;
}

/// Gap between two boxes (0 when they overlap).
float BoxGap(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB) {
    btVector3 gap(0, 0, 0);
    for (int axis = 0; axis < 3; ++axis) {
        // At most one of the two differences is positive on an axis, and neither is where the
        // boxes overlap. Gaps of 3, 4 and 0 on the three axes give a distance of 5.
        gap[axis] = std::max({btScalar(0), minB[axis] - maxA[axis], minA[axis] - maxB[axis]});
    }
    return gap.length();
}

/// Visits the broadphase entries overlapping a box and notes the first that can reach.
struct ReachTest : btDbvt::ICollide {
    const std::vector<Rigidbody*>* own = nullptr;
    // One bit per layer: bodies on layers 3 and 8 give 8 + 256 = 264.
    std::uint32_t ownLayers = 0;
    const ProjectSettings* project = nullptr;
    btVector3 min;
    btVector3 max;
    btVector3 ownVelocity;  ///< the first body's: the frame the others' speeds are taken in
    float ownSpread = 0;    ///< how fast any point of the bodies moves in that frame
    float seconds = 0;
    float margin = 0;
    bool found = false;

    bool Own(const Actor& actor) const {
        return actor.body != nullptr && std::find(own->begin(), own->end(), actor.body) != own->end();
    }
    bool Collides(int layer) const {
        for (int each = 0; each < 32; ++each) {
            if ((ownLayers >> each & 1u) != 0 && project->LayersCollide(each, layer)) {
                return true;
            }
        }
        return false;
    }
    void Process(const btDbvtNode* leaf) override {
        const auto* proxy = static_cast<const btBroadphaseProxy*>(leaf->data);
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Actor* actor = ActorOf(object);
        // Testing `found` first keeps a later entry from overwriting a true result, since the tree
        // walk goes on after a match. HasBody leaves out static colliders, while kinematic bodies
        // and controllers count.
        if (found || actor == nullptr || !actor->HasBody() || actor->IsTrigger() || !actor->collides ||
            Own(*actor) || !Collides(actor->layer)) {
            return;
        }
        // Relative to the bodies: racers running side by side close in only as fast as they differ.
        const float reach = (ownSpread + PointSpeedBound(*object, ownVelocity)) * seconds + margin;
        // With a spread of 1 m/s, another object at 4 m/s in that frame, 0.5 s and a margin of
        // 0.2, the reach is 2.7 m: a gap of 2.5 counts, one of 3 does not.
        found = BoxGap(min, max, proxy->m_aabbMin, proxy->m_aabbMax) <= reach;
    }
};

}  // namespace

float WorldImpl::FastestSpeed() {
    const std::uint64_t step = engine.GetTime().physicsStepCount;
    // The result is kept until the step count changes, so a velocity set between two steps does
    // not show in it once it has been worked out. The starting value of fastestStep, all bits set,
    // makes the first call compute it.
    if (step != fastestStep) {
        fastestStep = step;
        fastest = 0;
        for (const Rigidbody* body : bodies) {
            if (body->_body != nullptr && body->_body->getBroadphaseHandle() != nullptr) {
                fastest = std::max(fastest, PointSpeedBound(*body->_body));
            }
        }
        for (const Collider* collider : standalone) {
            // Among the standalone colliders only controllers move by themselves; static ones and
            // triggers are passed over.
            if (collider->_actor != nullptr && collider->_actor->kind == Actor::Kind::Controller &&
                collider->_object != nullptr) {
                fastest = std::max(fastest, PointSpeedBound(*collider->_object));
            }
        }
    }
    return fastest;
}

// The parameter hides the world's own `bodies` here, while FastestSpeed goes through the world's
// list. Calls share reachStack and the cached speed, so two must not run at once.
bool WorldImpl::AnythingCanReach(const std::vector<Rigidbody*>& bodies, float seconds, float margin) {
    ReachTest test;
    test.own = &bodies;
    test.project = &project;
    test.seconds = seconds;
    test.margin = margin;
    bool any = false;
    for (const Rigidbody* body : bodies) {
        const btRigidBody* bt = body != nullptr ? body->_body.get() : nullptr;
        const btBroadphaseProxy* proxy = bt != nullptr ? bt->getBroadphaseHandle() : nullptr;
        // Null entries and bodies that are out of the world are skipped; if no body remains, the
        // answer is false.
        if (proxy == nullptr || body->_actor == nullptr) {
            continue;
        }
        if (any) {
            test.min.setMin(proxy->m_aabbMin);
            test.max.setMax(proxy->m_aabbMax);
        } else {
            test.min = proxy->m_aabbMin;
            test.max = proxy->m_aabbMax;
            // Must be set before the spread is taken below. The first body then adds only its
            // spin, and a second one at 32 m/s beside a first at 30 adds 2 m/s plus its spin.
            test.ownVelocity = bt->getLinearVelocity();
        }
        test.ownSpread = std::max(test.ownSpread, PointSpeedBound(*bt, test.ownVelocity));
        test.ownLayers |= 1u << body->_actor->layer;
        any = true;
    }
    if (!any) {
        return false;
    }
    // Nothing outside this box can be fast enough; inside it each entry's own speed decides.
    const float widest = (test.ownSpread + test.ownVelocity.length() + FastestSpeed()) * seconds + margin;
    // FastestSpeed is measured in the world frame, so `widest` also includes the frame's own
    // speed. A spread of 2, a frame at 30 and a fastest of 40 m/s over 0.5 s with a margin of 1
    // grow the box by 37 m on every side.
    const btVector3 grow(widest, widest, widest);
    const btDbvtVolume box = btDbvtVolume::FromMM(test.min - grow, test.max + grow);
    // Both of the broadphase's trees (moving entries and those that kept still a while), walked
    // with a stack kept between calls: Bullet's own box test allocates one per call.
    for (const btDbvt& tree : broadphase.m_sets) {
        // A match in the first tree makes walking the second needless.
        if (!test.found) {
            tree.collideTVNoStackAlloc(tree.m_root, box, reachStack, test);
        }
    }
    return test.found;
}

}  // namespace engine::detail
