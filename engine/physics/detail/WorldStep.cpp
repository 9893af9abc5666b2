// One physics step: transforms to bodies, simulation, bodies to transforms, contact reports.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

Transform& Collision::GetTransform() const {
    return gameObject->GetTransform();
}

namespace detail {

namespace {

// Contact points closer than this count as touching (metres).
constexpr float TouchDistance = 0.005f;

int FirstTouchingPoint(const btPersistentManifold& manifold) {
    for (int p = 0; p < manifold.getNumContacts(); ++p) {
        if (manifold.getContactPoint(p).getDistance() < TouchDistance) {
            return p;
        }
    }
    return -1;
}

bool SameRotation(Quaternion a, Quaternion b) {
    return std::fabs(a.x - b.x) < 1e-6f && std::fabs(a.y - b.y) < 1e-6f && std::fabs(a.z - b.z) < 1e-6f &&
           std::fabs(a.w - b.w) < 1e-6f;
}

// Game code that moved a body's transform since the last write-back teleports the body.
void PullTransform(Rigidbody& body, Vector3 synced, Quaternion syncedRotation) {
    const Transform& transform = body.GetTransform();
    const Vector3 position = transform.Position();
    const Quaternion rotation = transform.Rotation();
    const bool moved = !(position == synced);
    const bool turned = !SameRotation(rotation, syncedRotation);
    if (!moved && !turned) {
        return;
    }
    const Vector3 newPosition = moved ? position : body.Position();
    const Quaternion newRotation = turned ? rotation : body.Rotation();
    body.SetPosition(newPosition);
    body.SetRotation(newRotation);
}

// One side of a new pair, held by weak references: handlers of earlier reports may switch off
// or destroy what later reports name.
struct Side {
    Ref<Collider> collider;
    Ref<Rigidbody> body;
    bool hasBody = false;
    bool isBody0 = true;
    Vector3 velocity;  // before the step

    /// Both the collider and (if it had one) its body are still in the world.
    Collider* Live() const {
        Collider* c = collider.Get();
        if (c == nullptr || !c->InWorld() || (hasBody && body.IsMissing())) {
            return nullptr;
        }
        return c;
    }
};

}  // namespace

/// A new pair of one step; its touching points are `points[firstPoint, firstPoint + pointCount)`
/// of the reports.
struct ContactReports::Entry {
    bool trigger = false;
    Side a;
    Side b;
    std::size_t firstPoint = 0;
    std::size_t pointCount = 0;
};

namespace {

using Entry = ContactReports::Entry;

Side MakeSide(const Actor& actor, int childIndex, bool isBody0, Vector3 bodyVelocity) {
    Side side;
    side.collider = Ref<Collider>(actor.ColliderAt(childIndex));
    side.isBody0 = isBody0;
    if (actor.body != nullptr) {
        side.body = Ref<Rigidbody>(actor.body);
        side.hasBody = true;
        side.velocity = bodyVelocity;
    } else if (auto* controller = dynamic_cast<CharacterController*>(actor.collider)) {
        side.velocity = controller->Velocity();
    }
    return side;
}

/// The objects that hear of a contact of `side`: its body's object, then the collider's own if it
/// is another one.
struct Receivers {
    GameObject* objects[2] = {nullptr, nullptr};
    int count = 0;

    explicit Receivers(const Side& side) {
        if (Rigidbody* body = side.body.Get()) {
            objects[count++] = &body->GetGameObject();
        }
        if (Collider* collider = side.collider.Get()) {
            GameObject* own = &collider->GetGameObject();
            if (count == 0 || objects[0] != own) {
                objects[count++] = own;
            }
        }
    }
    GameObject* const* begin() const { return objects; }
    GameObject* const* end() const { return objects + count; }
};

/// Fills the reports' collision for `self` hearing of `other`.
const Collision& MakeCollision(ContactReports& reports, const Entry& e, const Side& self, const Side& other) {
    Collision& c = reports.collision;
    c.collider = other.collider.Get();
    c.rigidbody = other.body.Get();
    c.gameObject = c.rigidbody != nullptr ? &c.rigidbody->GetGameObject() : &c.collider->GetGameObject();
    c.relativeVelocity = other.velocity - self.velocity;
    c.contacts.clear();
    for (std::size_t i = e.firstPoint; i < e.firstPoint + e.pointCount; ++i) {
        const ContactReports::Point& p = reports.points[i];
        ContactPoint point;
        point.point = p.position;
        point.normal = self.isBody0 ? p.normal : -p.normal;
        point.separation = p.separation;
        point.thisCollider = self.collider.Get();
        point.otherCollider = other.collider.Get();
        c.contacts.push_back(point);
    }
    return c;
}

// The object's components as they are before the first call: a handler may add or remove some.
template <class F>
void SendTo(ContactReports& reports, GameObject& object, const char* hook, F&& call) {
    std::vector<Component*>& components = reports.components;
    components.clear();
    for (const auto& component : object.Components()) {
        components.push_back(component.get());
    }
    for (Component* component : components) {
        if (!component->IsActiveAndEnabled()) {
            continue;
        }
        InvokeHook(*component, hook, [&] { call(*component); });
    }
}

void DeliverTrigger(ContactReports& reports, const Side& receiver, const Side& other) {
    for (GameObject* object : Receivers(receiver)) {
        const Ref<GameObject> target(object);
        SendTo(reports, *object, "OnTriggerEnter", [&](Component& c) {
            Collider* live = other.Live();
            if (target && receiver.Live() != nullptr && live != nullptr && object->ActiveInHierarchy()) {
                c.OnTriggerEnter(*live);
            }
        });
    }
}

void DeliverCollision(ContactReports& reports, const Entry& e, const Side& receiver, const Side& other) {
    for (GameObject* object : Receivers(receiver)) {
        const Ref<GameObject> target(object);
        SendTo(reports, *object, "OnCollisionEnter", [&](Component& c) {
            if (target && receiver.Live() != nullptr && other.Live() != nullptr &&
                object->ActiveInHierarchy()) {
                c.OnCollisionEnter(MakeCollision(reports, e, receiver, other));
            }
        });
    }
}

}  // namespace

void WorldImpl::Step(float seconds) {
    stepSeconds = seconds;
    SyncTransformsToBodies();
    world.stepSimulation(seconds, 0, seconds);
    WriteBack();
    ReportContacts();
}

void WorldImpl::SyncTransformsToBodies() {
    // Moving controllers and colliders wake the sleepers around them: with none asleep (a field
    // of driven ragdolls) that is a walk over every body per moved collider, skipped.
    bool anyAsleep = false;
    for (Rigidbody* body : bodies) {
        PullTransform(*body, body->_syncedPosition, body->_syncedRotation);
        if (body->_interpolation == RigidbodyInterpolation::Interpolate) {
            body->_previousPosition = body->Position();
            body->_previousRotation = body->Rotation();
        }
        if (body->_hasMovePosition || body->_hasMoveRotation) {
            const Vector3 position = body->_hasMovePosition ? body->_movePosition : body->Position();
            const Quaternion rotation = body->_hasMoveRotation ? body->_moveRotation : body->Rotation();
            body->_hasMovePosition = body->_hasMoveRotation = false;
            // A kinematic body travels there during the step (and pushes); a dynamic one is placed.
            body->PlaceBody(position, rotation, !body->_isKinematic);
            body->_body->activate(true);
        }
        body->_stepVelocity = body->Velocity();
        anyAsleep = anyAsleep || !body->_body->isActive();
    }
    for (Collider* collider : standalone) {
        SyncStandalone(*collider, anyAsleep);
    }
}

void WorldImpl::WriteBack() {
    for (Rigidbody* body : bodies) {
        body->_poseKnown = false;  // the step moved it
        if (body->_interpolation == RigidbodyInterpolation::Interpolate) {
            continue;  // placed once per frame by Interpolate
        }
        const auto [position, rotation] = body->BodyPose();
        if (position == body->_syncedPosition && SameRotation(rotation, body->_syncedRotation)) {
            continue;
        }
        body->GetTransform().SetPositionAndRotation(position, rotation);
        body->_syncedPosition = position;
        body->_syncedRotation = rotation;
    }
}

namespace {

// Room to spare, so that a field that bunches up a little more does not grow the lists every time;
// at least room for a race's worth (racers and their ragdolls on the ground: some 350 manifolds at
// the most seen), so that a pile-up in the middle of a race grows nothing.
template <class List>
void RoomFor(List& list, std::size_t count) {
    if (list.capacity() < count) {
        list.reserve(std::max<std::size_t>(2 * count, 1024));
    }
}

// Touching pairs a body makes at most, as the room the lists keep: a body of a bunched field
// (ragdoll limbs, the ground, a neighbour) touches a few.
constexpr std::size_t PairsPerBody = 4;

// The most points a Bullet manifold holds.
constexpr std::size_t PointsPerManifold = 4;

}  // namespace

void WorldImpl::MakeRoomForReports() {
    if (!reports) {
        reports = std::make_shared<ContactReports>();
        // A collision holds one manifold's points: room for them now, so that the first pair
        // touching at several points mid-race does not grow the list.
        reports->collision.contacts.reserve(PointsPerManifold);
    }
    const std::size_t least = PairsPerBody * roomBodies;
    ContactReports& r = *reports;
    for (auto* list : {&touching, &touchingBefore}) {
        RoomFor(*list, least);
    }
    RoomFor(r.candidates, least);
    RoomFor(r.fresh, least);
    RoomFor(r.entries, least);
    RoomFor(r.points, PointsPerManifold * least);
}

void WorldImpl::ReportContacts() {
    std::swap(touching, touchingBefore);
    if (!reports) {
        MakeRoomForReports();
    }
    ContactReports& r = *reports;
    // The touching pairs of this step, each with its first manifold; the pairs that were not
    // touching before are reported, in the order of those manifolds.
    r.candidates.clear();
    const int manifolds = dispatcher.getNumManifolds();
    RoomFor(r.candidates, static_cast<std::size_t>(manifolds));
    RoomFor(touching, static_cast<std::size_t>(manifolds));
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        if (FirstTouchingPoint(*manifold) < 0 || ActorOf(manifold->getBody0()) == nullptr ||
            ActorOf(manifold->getBody1()) == nullptr) {
            continue;
        }
        const Pair key = manifold->getBody0() < manifold->getBody1()
                             ? Pair{manifold->getBody0(), manifold->getBody1()}
                             : Pair{manifold->getBody1(), manifold->getBody0()};
        r.candidates.push_back({key, i});
    }
    std::sort(r.candidates.begin(), r.candidates.end(), [](const auto& x, const auto& y) {
        return x.pair != y.pair ? x.pair < y.pair : x.manifold < y.manifold;
    });
    touching.clear();
    r.fresh.clear();
    RoomFor(r.fresh, r.candidates.size());
    for (const ContactReports::Candidate& c : r.candidates) {
        if (!touching.empty() && touching.back() == c.pair) {
            continue;
        }
        touching.push_back(c.pair);
        if (!std::binary_search(touchingBefore.begin(), touchingBefore.end(), c.pair)) {
            r.fresh.push_back(c.manifold);
        }
    }
    std::sort(r.fresh.begin(), r.fresh.end());
    r.entries.clear();
    r.points.clear();
    RoomFor(r.entries, r.fresh.size());
    RoomFor(r.points, PointsPerManifold * r.fresh.size());
    for (const int i : r.fresh) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const Actor* a = ActorOf(manifold->getBody0());
        const Actor* b = ActorOf(manifold->getBody1());
        const bool trigger = a->IsTrigger() || b->IsTrigger();
        if (!trigger && !a->IsDynamic() && !b->IsDynamic()) {
            continue;
        }
        Entry& entry = r.entries.emplace_back();
        entry.trigger = trigger;
        entry.firstPoint = r.points.size();
        for (int p = FirstTouchingPoint(*manifold); p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() < TouchDistance) {
                // Bullet's normal points from body 1 towards body 0.
                r.points.push_back({FromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5),
                                    FromBt(point.m_normalWorldOnB), static_cast<float>(point.getDistance()),
                                    point.m_index0, point.m_index1});
            }
        }
        entry.pointCount = r.points.size() - entry.firstPoint;
        const ContactReports::Point& point = r.points[entry.firstPoint];
        entry.a = MakeSide(*a, point.index0, true, a->body ? a->body->_stepVelocity : Vector3());
        entry.b = MakeSide(*b, point.index1, false, b->body ? b->body->_stepVelocity : Vector3());
    }
    // Handlers may step nothing, but they may query: the entries stay put while they run.
    for (const Entry& e : r.entries) {
        if (e.trigger) {
            DeliverTrigger(r, e.a, e.b);
            DeliverTrigger(r, e.b, e.a);
        } else {
            DeliverCollision(r, e, e.a, e.b);
            DeliverCollision(r, e, e.b, e.a);
        }
    }
}

void WorldImpl::Interpolate(float alpha) {
    for (Rigidbody* body : bodies) {
        if (body->_interpolation != RigidbodyInterpolation::Interpolate) {
            continue;
        }
        const Vector3 position = Vector3::Lerp(body->_previousPosition, body->Position(), alpha);
        const Quaternion rotation = Quaternion::Slerp(body->_previousRotation, body->Rotation(), alpha);
        body->GetTransform().SetPositionAndRotation(position, rotation);
        body->_syncedPosition = position;
        body->_syncedRotation = rotation;
    }
}

}  // namespace detail

void PhysicsWorld::Interpolate(float alpha) {
    _impl->Interpolate(alpha);
}

}  // namespace engine
