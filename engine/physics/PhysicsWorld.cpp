/*
 * Decides which objects in the Bullet world may meet and what surface their contacts get, and
 * passes the public physics calls on to the Bullet-backed implementation. Simulation pairs and
 * queries are filtered separately: pairs are judged from flags packed into each collision object,
 * while queries read the actor as it is at that moment. The packed flags are a snapshot, so they
 * must be stored again after a change to the actor before pairs can follow it. Contact points look
 * up materials through the same actors. The public methods hold almost no logic; they build a
 * query filter and share the implementation's scratch list and contact room count.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

#include "engine/assets/ProjectSettings.h"
#include "engine/core/Errors.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

namespace detail {

// Takes over the spare actor if there is one, leaving `spare` null, and returns it reset to
// defaults. The children list's storage survives the reset, so a collider or body that is switched
// off and on again need not allocate it anew.
std::unique_ptr<Actor> RenewActor(std::unique_ptr<Actor>& spare) {
    if (spare == nullptr) {
        return std::make_unique<Actor>();
    }
    std::unique_ptr<Actor> actor = std::move(spare);
    // The list has to be moved out before the reset, because assigning a fresh Actor would replace
    // it.
    std::vector<Collider*> children = std::move(actor->children);
    *actor = Actor{};
    // Drops the pointers from the actor's earlier use; clearing a vector keeps its capacity.
    children.clear();
    actor->children = std::move(children);
    return actor;
}

bool Actor::IsDynamic() const {
    return kind == Kind::Body && body != nullptr && !body->IsKinematic();
}

// Maps a child shape index to its collider. Without a compound the index is ignored. For a body
// with three children, index 2 gives the last one, while 3 or -1 falls back to the first; a body
// with no children gives null, so callers must check.
Collider* Actor::ColliderAt(int index) const {
    if (kind != Kind::Body) {
        return collider;
    }
    if (index >= 0 && static_cast<std::size_t>(index) < children.size()) {
        return children[static_cast<std::size_t>(index)];
    }
    return children.empty() ? nullptr : children.front();
}

// Packs what pair filtering needs into one int: flag bits below, the layer from LayerShift up. A
// body without child shapes loses the Pairs bit.
int PairTraits::Of(const Actor& actor) {
    const bool shapeless = actor.kind == Actor::Kind::Body && actor.children.empty();
    int traits = actor.collides && !shapeless ? Pairs : 0;
    traits |= actor.HasBody() ? Moves : 0;
    traits |= actor.IsTrigger() ? Trigger : 0;
    traits |= actor.IsDynamic() ? Dynamic : 0;
    traits |= actor.body != nullptr ? OnBody : 0;
    // The shift binds tighter than the `|`. The mask keeps the layer within 0..31, so 33 would be
    // stored as 1.
    return traits | (actor.layer & 31) << LayerShift;
}

// Call again whenever the actor's layer, children, kinematic state or `collides` changes, since
// ShouldPair does not recompute the flags.
void StorePairTraits(btCollisionObject& object, const Actor& actor) {
    object.setUserIndex2(PairTraits::Of(actor));
}

// Tests the cached ints first and follows the actor pointers only when both sides are on a body
// and at least one is a trigger. A kinematic body against a static collider, for example, passes
// the Moves test but has neither Trigger nor Dynamic, so it is refused.
bool ShouldPair(const btCollisionObject& a, const btCollisionObject& b, const ProjectSettings& project) {
    const int ta = a.getUserIndex2();
    const int tb = b.getUserIndex2();
    if (!PairTraits::CanPair(ta) || !PairTraits::CanPair(tb)) {
        return false;
    }
    if (((ta | tb) & PairTraits::Moves) == 0) {
        return false;  // static against static never changes
    }
    if (((ta | tb) & (PairTraits::Trigger | PairTraits::Dynamic)) == 0) {
        return false;  // kinematic against static or kinematic: nothing to solve or report
    }
    // A body's own triggers never see its compound (two body actors are two bodies).
    if ((ta & tb & PairTraits::OnBody) != 0 && ((ta | tb) & PairTraits::Trigger) != 0 &&
        ActorOf(&a)->body == ActorOf(&b)->body) {
        return false;
    }
    return project.LayersCollide(PairTraits::Layer(ta), PairTraits::Layer(tb));
}

// Bullet asks this when two bounding boxes start to overlap, not again for a pair it already
// keeps, so changed flags alone do not remove an existing pair.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    return ShouldPair(*static_cast<const btCollisionObject*>(proxy0->m_clientObject),
                      *static_cast<const btCollisionObject*>(proxy1->m_clientObject), *project);
}

// Applies the query's rules to one object. Unlike ShouldPair it reads the live actor, so it does
// not depend on stored flags.
bool QueryFilter::Accepts(const btCollisionObject* object) const {
    const Actor* actor = ActorOf(object);
    if (actor == nullptr || actor == skip || !actor->collides || !mask.Contains(actor->layer)) {
        return false;
    }
    if (actor->kind == Actor::Kind::Body && actor->children.empty()) {
        return false;
    }
    if (actor->IsTrigger() && !hitTriggers) {
        return false;
    }
    // The null check on `skip->body` matters: without it, a bodiless skipped actor would exclude
    // every other bodiless one.
    if (skip != nullptr && skip->body != nullptr && actor->body == skip->body) {
        return false;
    }
    // A negative `colliderLayer` means the query has no layer of its own and bypasses the
    // collision matrix.
    return colliderLayer < 0 || project->LayersCollide(colliderLayer, actor->layer);
}

namespace {

const PhysicsMaterial& DefaultMaterial() {
    static const PhysicsMaterial material;
    return material;
}

// Returns a reference into the collider's shared material, so use it at once and do not store it.
const PhysicsMaterial& MaterialOf(const btCollisionObject* object, int childIndex) {
    const Actor* actor = ActorOf(object);
    const Collider* collider = actor != nullptr ? actor->ColliderAt(childIndex) : nullptr;
    if (collider != nullptr && collider->SharedMaterial()) {
        return *collider->SharedMaterial();
    }
    return DefaultMaterial();
}

// Bullet calls this for every contact point it makes or refreshes, so material swaps apply at once.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                      const btCollisionObjectWrapper* wrap1, int, int index1) {
    const PhysicsMaterial& a = MaterialOf(wrap0->getCollisionObject(), index0);
    const PhysicsMaterial& b = MaterialOf(wrap1->getCollisionObject(), index1);
    point.m_combinedFriction =
        PhysicsMaterial::Combine(a.dynamicFriction, a.frictionCombine, b.dynamicFriction, b.frictionCombine);
    point.m_combinedRestitution =
        PhysicsMaterial::Combine(a.bounciness, a.bounceCombine, b.bounciness, b.bounceCombine);
    return true;
}

}  // namespace

btDefaultCollisionConstructionInfo WorldImpl::ConstructionInfo() {
    return {};
}

WorldImpl::WorldImpl(Engine& owner)
    : engine(owner),
      project(owner.Project()),
      configuration(ConstructionInfo()),
      dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration) {
    filter.project = &project;
    // The pair cache keeps only this pointer, so the filter must live as long as the world does.
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(project.gravity));
    gContactAddedCallback = &CombineMaterials;
    orphanScratch.reserve(8);
}

WorldImpl::~WorldImpl() {
    // Components leave the world in OnDisable, which runs before services go; whatever is left
    // (objects never disabled) is only unlinked here, its owner frees it.
    for (int i = world.getNumConstraints() - 1; i >= 0; --i) {
        world.removeConstraint(world.getConstraint(i));
    }
    for (int i = world.getNumCollisionObjects() - 1; i >= 0; --i) {
        world.removeCollisionObject(world.getCollisionObjectArray()[i]);
    }
    if (gContactAddedCallback == &CombineMaterials) {
        gContactAddedCallback = nullptr;
    }
}

}  // namespace detail

PhysicsWorld::PhysicsWorld(Engine& engine) : _impl(std::make_unique<detail::WorldImpl>(engine)) {}

// Defined here because destroying the unique_ptr needs the complete WorldImpl, which the header
// only declares.
PhysicsWorld::~PhysicsWorld() = default;

Vector3 PhysicsWorld::Gravity() const {
    return detail::FromBt(_impl->world.getGravity());
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    _impl->world.setGravity(detail::ToBt(gravity));
}

void PhysicsWorld::Step(float seconds) {
    _impl->Step(seconds);
}

int PhysicsWorld::ObjectCount() const {
    return _impl->world.getNumCollisionObjects();
}

namespace {

// Collide always includes triggers, UseGlobal follows the world's setting at the time of the call,
// and any other value leaves them out.
detail::QueryFilter MakeFilter(const PhysicsWorld& world, const ProjectSettings& project, LayerMask mask,
                               QueryTriggerInteraction triggers) {
    detail::QueryFilter filter;
    filter.mask = mask;
    filter.project = &project;
    filter.hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                         (triggers == QueryTriggerInteraction::UseGlobal && world.QueriesHitTriggers());
    return filter;
}

}  // namespace

bool PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance,
                           LayerMask mask, QueryTriggerInteraction triggers) {
    return _impl->Raycast(origin, direction, maxDistance, MakeFilter(*this, _impl->project, mask, triggers),
                          hit);
}

bool PhysicsWorld::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit* hit,
                              float maxDistance, LayerMask mask, QueryTriggerInteraction triggers) {
    return _impl->SweepSphere(origin, radius, direction, maxDistance,
                              MakeFilter(*this, _impl->project, mask, triggers), hit);
}

bool PhysicsWorld::CheckSphere(Vector3 centre, float radius, LayerMask mask,
                               QueryTriggerInteraction triggers) {
    // Uses the world's scratch list instead of a new vector; its contents are good only until the
    // next use.
    _impl->Overlap(centre, radius, MakeFilter(*this, _impl->project, mask, triggers), true,
                   _impl->overlapScratch);
    return !_impl->overlapScratch.empty();
}

void PhysicsWorld::ReserveContactRoom(std::size_t bodies) {
    _impl->roomBodies += bodies;
    _impl->MakeRoomForReports();
}

void PhysicsWorld::ReleaseContactRoom(std::size_t bodies) {
    // Clamped because the count is unsigned: releasing 5 with 3 reserved leaves 0 instead of
    // wrapping round.
    _impl->roomBodies -= std::min(bodies, _impl->roomBodies);
}

bool PhysicsWorld::AnythingCanReach(const std::vector<Rigidbody*>& bodies, float seconds, float margin) {
    return _impl->AnythingCanReach(bodies, seconds, margin);
}

// Allocates a new vector per call; frequent callers can pass their own list to the other overload.
std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 centre, float radius, LayerMask mask,
                                                   QueryTriggerInteraction triggers) {
    std::vector<Collider*> found;
    OverlapSphere(centre, radius, found, mask, triggers);
    return found;
}

std::size_t PhysicsWorld::OverlapSphere(Vector3 centre, float radius, std::vector<Collider*>& results,
                                        LayerMask mask, QueryTriggerInteraction triggers) {
    _impl->Overlap(centre, radius, MakeFilter(*this, _impl->project, mask, triggers), false, results);
    return results.size();
}

}  // namespace engine
