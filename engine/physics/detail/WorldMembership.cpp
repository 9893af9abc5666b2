// Who is in the Bullet world: bodies, standalone colliders, joints.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::detail {

void WorldImpl::AddBody(Rigidbody& body) {
    bodies.push_back(&body);
    // Bullet sorts the body into static, kinematic or dynamic by its flags at this moment, so
    // flags and shape must be set beforehand. The Rigidbody keeps ownership.
    world.addRigidBody(body._body.get());
}

// The order matters: neighbours are woken while the body's shape and pose still tell where it was,
// joints let go before the body leaves, and its contact pairs are erased last so no pointer to it
// stays in `touching`.
void WorldImpl::RemoveBody(Rigidbody& body) {
    WakeAround(*body._body);
    DropJointsOf(body);
    world.removeRigidBody(body._body.get());
    ForgetPairs(body._body.get());
    std::erase(bodies, &body);
}

Rigidbody* WorldImpl::FindBodyFor(const Collider& collider) {
    for (const GameObject* object = &collider.GetGameObject(); object != nullptr; object = object->Parent()) {
        for (const auto& component : object->Components()) {
            auto* body = dynamic_cast<Rigidbody*>(component.get());
            // A Rigidbody without a Bullet body is passed over, and the search goes on through the
            // parents.
            if (body != nullptr && body->_body != nullptr) {
                return body;
            }
        }
    }
    return nullptr;
}

namespace {

Actor::Kind StandaloneKind(const Collider& collider) {
    // Tested before the trigger flag, so a controller is a Controller whatever IsTrigger() says.
    if (dynamic_cast<const CharacterController*>(&collider) != nullptr) {
        return Actor::Kind::Controller;
    }
    return collider.IsTrigger() ? Actor::Kind::Trigger : Actor::Kind::Static;
}

int StandaloneFlags(Actor::Kind kind, bool followsBody) {
    switch (kind) {
        case Actor::Kind::Trigger:
            // A trigger reports overlaps but pushes nothing. One that follows a body is kinematic
            // because its pose keeps changing; a lone one is static.
            return btCollisionObject::CF_NO_CONTACT_RESPONSE |
                   (followsBody ? btCollisionObject::CF_KINEMATIC_OBJECT
                                : btCollisionObject::CF_STATIC_OBJECT);
        case Actor::Kind::Controller:
            return btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        default:
            return btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    }
}

}  // namespace

void WorldImpl::AddCollider(Collider& collider) {
    const Actor::Kind kind = StandaloneKind(collider);
    // A controller stays on its own even when an object above it has a body.
    Rigidbody* body = kind == Actor::Kind::Controller ? nullptr : FindBodyFor(collider);
    // A solid collider becomes part of the body's compound and gets no Bullet object;
    // RemoveCollider later tells the two cases apart by that null `_object`.
    if (body != nullptr && kind == Actor::Kind::Static) {
        body->Attach(collider);
        // The actor it stands alone with for a moment when its body leaves the world, made now
        // so that a body leaving (a pooled object parked) allocates nothing.
        if (collider._spareActor == nullptr) {
            collider._spareActor = std::make_unique<Actor>();
        }
        return;
    }
    // Past the early return, only a trigger can still have a body here.
    collider._attachedBody = body;
    std::unique_ptr<Actor> actor = RenewActor(collider._spareActor);
    actor->kind = kind;
    actor->body = body;
    actor->collider = &collider;
    actor->layer = collider.GetGameObject().Layer();
    actor->collides = body == nullptr || body->DetectCollisions();
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(collider._shape.get());
    object->setUserPointer(actor.get());
    // Kind, body, layer and the collision flag must be filled in by now, and this must precede
    // addCollisionObject, which can already ask the pair filter about the object.
    StorePairTraits(*object, *actor);
    object->setCollisionFlags(StandaloneFlags(kind, body != nullptr));
    const bool moves = body != nullptr || kind == Actor::Kind::Controller;
    // Bullet skips contacts between two inactive objects, so movers are kept awake for good, while
    // fixed colliders count as asleep and leave it to the other object to be active.
    object->setActivationState(moves ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    collider._actor = std::move(actor);
    collider._object = std::move(object);
    standalone.push_back(&collider);
    // Places the object before it joins the world, so that its first broadphase box is already at
    // the right spot. With no broadphase handle yet, this call wakes nobody.
    SyncStandalone(collider);
    world.addCollisionObject(collider._object.get(), btBroadphaseProxy::DefaultFilter,
                             btBroadphaseProxy::AllFilter);
}

void WorldImpl::RemoveCollider(Collider& collider) {
    if (collider._object != nullptr) {
        WakeAround(*collider._object);
        world.removeCollisionObject(collider._object.get());
        ForgetPairs(collider._object.get());
        collider._object.reset();
        // Kept for the next AddCollider, and moved only after the Bullet object that pointed to it
        // is gone.
        collider._spareActor = std::move(collider._actor);
        std::erase(standalone, &collider);
    } else if (collider._attachedBody != nullptr) {
        collider._attachedBody->Detach(collider);
    }
    collider._attachedBody = nullptr;
}

// Leaving and joining again makes AddCollider choose the kind and look up the nearest body afresh.
void WorldImpl::Rehome(Collider& collider) {
    RemoveCollider(collider);
    AddCollider(collider);
}

void WorldImpl::SyncStandalone(Collider& collider, bool anyAsleep) {
    const Transform& transform = collider.GetTransform();
    const Vector3 position = transform.TransformPoint(collider.Center());
    Actor& actor = *collider._actor;
    // A controller's capsule stays upright whatever its object's rotation.
    const Quaternion rotation =
        actor.kind == Actor::Kind::Controller ? Quaternion::Identity() : transform.Rotation();
    // The comparison is exact, so the smallest move counts. The handle test forces the first
    // placement even if a fresh actor's synced pose happens to match.
    if (actor.syncedPosition == position && actor.syncedRotation.x == rotation.x &&
        actor.syncedRotation.y == rotation.y && actor.syncedRotation.z == rotation.z &&
        actor.syncedRotation.w == rotation.w && collider._object->getBroadphaseHandle() != nullptr) {
        return;
    }
    actor.syncedPosition = position;
    actor.syncedRotation = rotation;
    const bool inWorld = collider._object->getBroadphaseHandle() != nullptr;
    const bool supports = anyAsleep && inWorld && !actor.IsTrigger();  // nothing rests on a trigger
    if (supports) {
        WakeAround(*collider._object);  // what rested on it at the old place
    }
    collider._object->setWorldTransform(ToBt(position, rotation));
    if (inWorld) {
        // Updates the broadphase box now, so that queries made before the next step find the
        // collider at its new place.
        world.updateSingleAabb(collider._object.get());
    }
    if (supports) {
        // A second time for the new place: bodies asleep where the collider has arrived must react
        // to it.
        WakeAround(*collider._object);
    }
}

void WorldImpl::WakeAround(const btCollisionObject& object) {
    if (object.getCollisionShape() == nullptr) {
        return;
    }
    btVector3 min;
    btVector3 max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    // Bodies resting on a surface may have a small gap to it. With 0.05 added, a box whose top is
    // at y = 1 reaches a body starting at 1.04, but not one starting at 1.1.
    const btVector3 margin(0.05f, 0.05f, 0.05f);
    min -= margin;
    max += margin;
    for (Rigidbody* body : bodies) {
        btRigidBody& other = *body->_body;
        if (&other == &object || other.isActive()) {
            continue;
        }
        btVector3 otherMin;
        btVector3 otherMax;
        other.getAabb(otherMin, otherMax);
        if (TestAabbAgainstAabb2(min, max, otherMin, otherMax)) {
            // `true` forces the wake-up, which Bullet would otherwise refuse to static and
            // kinematic bodies.
            other.activate(true);
        }
    }
}

void WorldImpl::ForgetPairs(const btCollisionObject* object) {
    // Either side may be the object. A pair left behind could later match a new object allocated
    // at the same address. Erasing keeps the list sorted.
    std::erase_if(touching, [object](const Pair& p) { return p.first == object || p.second == object; });
}

void WorldImpl::AddJoint(Joint& joint) {
    joints.push_back(&joint);
    // If the joint cannot be built yet, it stays in `joints` and BuildPendingJoints tries again.
    joint.TryBuild();
}

void WorldImpl::RemoveJoint(Joint& joint) {
    joint.Drop();
    std::erase(joints, &joint);
}

void WorldImpl::BuildPendingJoints() {
    for (Joint* joint : joints) {
        if (!joint->IsBuilt()) {
            joint->TryBuild();
        }
    }
}

// Drops joints with the body at either end but leaves them in `joints`, so they can be built again
// later.
void WorldImpl::DropJointsOf(const Rigidbody& body) {
    for (Joint* joint : joints) {
        if (joint->_builtOwn == &body || joint->_builtOther == &body) {
            joint->Drop();
        }
    }
}

}  // namespace engine::detail
