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
void PullTransform(Rigidbody& body, Vector3& previousPosition, Quaternion& previousRotation, Vector3 synced,
                   Quaternion syncedRotation) {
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
    previousPosition = newPosition;
    previousRotation = newRotation;
}

struct Side {
    const Actor* actor = nullptr;
    Collider* collider = nullptr;
    bool isBody0 = true;
};

struct Entry {
    bool trigger = false;
    Side a;
    Side b;
    std::vector<btManifoldPoint> points;
};

std::vector<GameObject*> Receivers(const Side& side) {
    std::vector<GameObject*> out;
    if (side.actor->body != nullptr) {
        out.push_back(&side.actor->body->GetGameObject());
    }
    if (side.collider != nullptr) {
        GameObject* own = &side.collider->GetGameObject();
        if (out.empty() || out.front() != own) {
            out.push_back(own);
        }
    }
    return out;
}

Vector3 VelocityOf(const Side& side, const std::unordered_map<const Rigidbody*, Vector3>& before) {
    if (side.actor->body != nullptr) {
        auto it = before.find(side.actor->body);
        return it != before.end() ? it->second : side.actor->body->Velocity();
    }
    if (auto* controller = dynamic_cast<CharacterController*>(side.collider)) {
        return controller->Velocity();
    }
    return {};
}

Collision MakeCollision(const Entry& e, const Side& self, const Side& other,
                        const std::unordered_map<const Rigidbody*, Vector3>& before) {
    Collision c;
    c.collider = other.collider;
    c.rigidbody = other.actor->body;
    c.gameObject = other.actor->body != nullptr ? &other.actor->body->GetGameObject()
                                                : (other.collider != nullptr ? &other.collider->GetGameObject()
                                                                             : nullptr);
    c.relativeVelocity = VelocityOf(other, before) - VelocityOf(self, before);
    for (const btManifoldPoint& p : e.points) {
        ContactPoint point;
        point.point = FromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5);
        // Bullet's normal points from body 1 towards body 0.
        const Vector3 normal = FromBt(p.m_normalWorldOnB);
        point.normal = self.isBody0 ? normal : -normal;
        point.separation = static_cast<float>(p.getDistance());
        point.thisCollider = self.collider;
        point.otherCollider = other.collider;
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
        try {
            call(*component);
        } catch (const std::exception& error) {
            Log::Error(component->Describe() + ": " + hook + ": " + error.what());
        } catch (...) {
            Log::Error(component->Describe() + ": " + hook + ": unknown exception");
        }
    }
}

void DeliverTrigger(const Side& receiver, const Side& other) {
    if (other.collider == nullptr) {
        return;
    }
    const Ref<Collider> otherRef(other.collider);
    for (GameObject* object : Receivers(receiver)) {
        const Ref<GameObject> target(object);
        if (target && otherRef && object->ActiveInHierarchy()) {
            SendTo(*object, "OnTriggerEnter", [&](Component& c) {
                if (Collider* live = otherRef.Get()) {
                    c.OnTriggerEnter(*live);
                }
            });
        }
    }
}

void DeliverCollision(const Side& receiver, const Collision& collision) {
    for (GameObject* object : Receivers(receiver)) {
        const Ref<GameObject> target(object);
        if (target && object->ActiveInHierarchy()) {
            SendTo(*object, "OnCollisionEnter", [&](Component& c) { c.OnCollisionEnter(collision); });
        }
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
        PullTransform(*body, body->_previousPosition, body->_previousRotation, body->_syncedPosition,
                      body->_syncedRotation);
        body->_previousPosition = body->Position();
        body->_previousRotation = body->Rotation();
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
        const Vector3 position = body->Position();
        const Quaternion rotation = body->Rotation();
        if (body->_interpolation == RigidbodyInterpolation::Interpolate) {
            continue;  // placed once per frame by Interpolate
        }
        if (position == body->_syncedPosition && SameRotation(rotation, body->_syncedRotation)) {
            continue;
        }
        body->GetTransform().SetPositionAndRotation(position, rotation);
        body->_syncedPosition = position;
        body->_syncedRotation = rotation;
    }
}

void WorldImpl::ReportContacts() {
    std::unordered_set<Pair, PairHash> now;
    std::vector<Entry> entries;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const Actor* a = ActorOf(manifold->getBody0());
        const Actor* b = ActorOf(manifold->getBody1());
        if (a == nullptr || b == nullptr) {
            continue;
        }
        Entry entry;
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() < TouchDistance) {
                entry.points.push_back(point);
            }
        }
        if (entry.points.empty()) {
            continue;
        }
        const Pair key = manifold->getBody0() < manifold->getBody1()
                             ? Pair{manifold->getBody0(), manifold->getBody1()}
                             : Pair{manifold->getBody1(), manifold->getBody0()};
        if (!now.insert(key).second || touching.contains(key)) {
            continue;
        }
        entry.trigger = a->IsTrigger() || b->IsTrigger();
        entry.a = {a, a->ColliderAt(entry.points.front().m_index0), true};
        entry.b = {b, b->ColliderAt(entry.points.front().m_index1), false};
        if (entry.trigger || a->IsDynamic() || b->IsDynamic()) {
            entries.push_back(std::move(entry));
        }
    }
    touching = std::move(now);

    std::unordered_map<const Rigidbody*, Vector3> before;
    for (const Rigidbody* body : bodies) {
        before.emplace(body, body->_stepVelocity);
    }
    for (const Entry& e : entries) {
        if (e.trigger) {
            DeliverTrigger(e.a, e.b);
            DeliverTrigger(e.b, e.a);
        } else {
            DeliverCollision(e.a, MakeCollision(e, e.a, e.b, before));
            DeliverCollision(e.b, MakeCollision(e, e.b, e.a, before));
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
