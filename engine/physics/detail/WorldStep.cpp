// One physics step: transforms to bodies, simulation, bodies to transforms, contact reports.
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

struct Entry {
    bool trigger = false;
    Side a;
    Side b;
    std::vector<btManifoldPoint> points;
};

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

std::vector<GameObject*> Receivers(const Side& side) {
    std::vector<GameObject*> out;
    if (Rigidbody* body = side.body.Get()) {
        out.push_back(&body->GetGameObject());
    }
    if (Collider* collider = side.collider.Get()) {
        GameObject* own = &collider->GetGameObject();
        if (out.empty() || out.front() != own) {
            out.push_back(own);
        }
    }
    return out;
}

Collision MakeCollision(const Entry& e, const Side& self, const Side& other) {
    Collision c;
    c.collider = other.collider.Get();
    c.rigidbody = other.body.Get();
    c.gameObject = c.rigidbody != nullptr ? &c.rigidbody->GetGameObject() : &c.collider->GetGameObject();
    c.relativeVelocity = other.velocity - self.velocity;
    for (const btManifoldPoint& p : e.points) {
        ContactPoint point;
        point.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5);
        // Bullet's normal points from body 1 towards body 0.
        const Vector3 normal = FromBt(p.m_normalWorldOnB);
        point.normal = self.isBody0 ? normal : -normal;
        point.separation = static_cast<float>(p.getDistance());
        point.thisCollider = self.collider.Get();
        point.otherCollider = other.collider.Get();
        c.contacts.push_back(point);
    }
    return c;
}

template <class F>
void SendTo(GameObject& object, const char* hook, F&& call) {
    for (Component* component : object.GetComponents<Component>()) {
        if (!component->IsActiveAndEnabled()) {
            continue;
        }
        InvokeHook(*component, hook, [&] { call(*component); });
    }
}

void DeliverTrigger(const Side& receiver, const Side& other) {
    for (GameObject* object : Receivers(receiver)) {
        const Ref<GameObject> target(object);
        SendTo(*object, "OnTriggerEnter", [&](Component& c) {
            Collider* live = other.Live();
            if (target && receiver.Live() != nullptr && live != nullptr && object->ActiveInHierarchy()) {
                c.OnTriggerEnter(*live);
            }
        });
    }
}

void DeliverCollision(const Entry& e, const Side& receiver, const Side& other) {
    for (GameObject* object : Receivers(receiver)) {
        const Ref<GameObject> target(object);
        SendTo(*object, "OnCollisionEnter", [&](Component& c) {
            if (target && receiver.Live() != nullptr && other.Live() != nullptr &&
                object->ActiveInHierarchy()) {
                c.OnCollisionEnter(MakeCollision(e, receiver, other));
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
    }
    for (Collider* collider : standalone) {
        SyncStandalone(*collider);
    }
}

void WorldImpl::WriteBack() {
    for (Rigidbody* body : bodies) {
        if (body->_interpolation == RigidbodyInterpolation::Interpolate) {
            continue;  // placed once per frame by Interpolate
        }
        const btTransform& pose = body->_body->getWorldTransform();
        const Quaternion rotation = FromBt(pose.getRotation());
        const Vector3 position = FromBt(pose.getOrigin()) - rotation * body->_centerOfMass;
        if (position == body->_syncedPosition && SameRotation(rotation, body->_syncedRotation)) {
            continue;
        }
        body->GetTransform().SetPositionAndRotation(position, rotation);
        body->_syncedPosition = position;
        body->_syncedRotation = rotation;
    }
}

void WorldImpl::ReportContacts() {
    // Reused between steps: clearing keeps the buckets, so a steady world allocates nothing here.
    std::swap(touching, touchingBefore);
    touching.clear();
    std::vector<Entry> entries;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        int first = -1;
        for (int p = 0; p < manifold->getNumContacts() && first < 0; ++p) {
            first = manifold->getContactPoint(p).getDistance() < TouchDistance ? p : -1;
        }
        const Actor* a = ActorOf(manifold->getBody0());
        const Actor* b = ActorOf(manifold->getBody1());
        if (first < 0 || a == nullptr || b == nullptr) {
            continue;
        }
        const Pair key = manifold->getBody0() < manifold->getBody1()
                             ? Pair{manifold->getBody0(), manifold->getBody1()}
                             : Pair{manifold->getBody1(), manifold->getBody0()};
        if (!touching.insert(key).second || touchingBefore.contains(key)) {
            continue;
        }
        const bool trigger = a->IsTrigger() || b->IsTrigger();
        if (!trigger && !a->IsDynamic() && !b->IsDynamic()) {
            continue;
        }
        Entry entry;
        entry.trigger = trigger;
        for (int p = first; p < manifold->getNumContacts(); ++p) {
            if (manifold->getContactPoint(p).getDistance() < TouchDistance) {
                entry.points.push_back(manifold->getContactPoint(p));
            }
        }
        const btManifoldPoint& point = entry.points.front();
        entry.a = MakeSide(*a, point.m_index0, true, a->body ? a->body->_stepVelocity : Vector3());
        entry.b = MakeSide(*b, point.m_index1, false, b->body ? b->body->_stepVelocity : Vector3());
        entries.push_back(std::move(entry));
    }
    for (const Entry& e : entries) {
        if (e.trigger) {
            DeliverTrigger(e.a, e.b);
            DeliverTrigger(e.b, e.a);
        } else {
            DeliverCollision(e, e.a, e.b);
            DeliverCollision(e, e.b, e.a);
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
