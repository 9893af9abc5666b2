/*
 * Drives a Bullet rigid body while the component is enabled and keeps its settings, velocity and
 * pose available while it is not. Bullet puts a body's origin at the centre of mass, but game code
 * means the transform's position: PlaceBody adds the rotated offset and BodyPose takes it off
 * again. Setters store their value first and pass it on only if a body exists, so CreateBody
 * applies whatever was stored. Each collider attached or detached rebuilds the shape and the
 * centre of mass. Changes that affect which pairs may form go through Reinsert.
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

namespace detail {
// Needs the component's object to be in a scene and the physics service to be installed, as the
// pointer to the scene is followed unchecked.
WorldImpl& WorldOf(const Component& component) {
    return component.GetGameObject().GetScene()->GetEngine().GetService<PhysicsWorld>().Impl();
}
}  // namespace detail

using detail::FromBt;
using detail::ToBt;

// The actor and the room for one collider are made with the component, not as the body first
// enters the world, so a parked copy's first switch-on (a pooled bomb's first shot) allocates nothing.
Rigidbody::Rigidbody() : _spareActor(std::make_unique<detail::Actor>()) {
    _spareActor->children.reserve(1);
    _colliders.reserve(1);
}
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() {
    CreateBody();
}

void Rigidbody::OnDisable() {
    DestroyBody();
}

// The body starts with the world's shared empty shape and gets its real one as colliders attach.
// Pose, mass, flags and velocity are all set before AddBody, so the world never holds a
// half-configured body.
void Rigidbody::CreateBody() {
    detail::WorldImpl& world = detail::WorldOf(*this);
    // Written as a negation so that NaN, which fails every comparison, is caught too; isfinite
    // catches infinity.
    if (!(_mass > 0) || !std::isfinite(_mass)) {
        Log::Warning(Describe() + ": mass must be above 0; using 1");
        _mass = 1;
    }
    _actor = detail::RenewActor(_spareActor);
    _actor->kind = detail::Actor::Kind::Body;
    _actor->body = this;
    _actor->layer = GetGameObject().Layer();
    btRigidBody::btRigidBodyConstructionInfo info(_mass, nullptr, &world.emptyShape, btVector3(0, 0, 0));
    _body = std::make_unique<btRigidBody>(info);
    _body->setUserPointer(_actor.get());
    // PlaceBody offsets by this value, so one left from an earlier enable would shift the body.
    _centerOfMass = {};
    const Transform& transform = GetTransform();
    // Both poses start equal, so interpolation has no older pose to blend from.
    _syncedPosition = _previousPosition = transform.Position();
    _syncedRotation = _previousRotation = transform.Rotation();
    PlaceBody(_syncedPosition, _syncedRotation);
    ApplyMassProperties();
    ApplyDamping();
    // These hold what was set while there was no body, or what DestroyBody saved, so a body that
    // is switched off and on keeps moving.
    _body->setLinearVelocity(ToBt(_pendingVelocity));
    _body->setAngularVelocity(ToBt(_pendingAngularVelocity));
    world.AddBody(*this);
    // Colliders below that belonged to a parent body (or were static) are now this body's.
    GetGameObject().ForEachComponentInChildren<Collider>([&](Collider& collider) {
        // Skips colliders that FindBodyFor gives to another body and those already attached here,
        // which need no second move.
        if (collider.InWorld() && detail::WorldImpl::FindBodyFor(collider) == this &&
            collider._attachedBody != this) {
            world.Rehome(collider);
        }
    });
    world.BuildPendingJoints();
}

void Rigidbody::DestroyBody() {
    if (_body == nullptr) {
        return;
    }
    detail::WorldImpl& world = detail::WorldOf(*this);
    // Velocity and pose are read while the body still exists; once it is gone these getters answer
    // from the pending values and the transform.
    _pendingVelocity = Velocity();
    _pendingAngularVelocity = AngularVelocity();
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    world.RemoveBody(*this);
    // The list is copied because `_colliders` is emptied before the colliders find a new home. The
    // scratch vector belongs to the world, so its storage is reused.
    std::vector<Collider*>& orphans = world.orphanScratch;
    orphans.assign(_colliders.begin(), _colliders.end());
    _colliders.clear();
    for (Collider* standalone : world.standalone) {
        if (standalone->_attachedBody == this) {
            orphans.push_back(standalone);
        }
    }
    // A collider without an object of its own existed only as part of this body's shape, so its
    // link ends here. Standalone ones keep theirs until RemoveCollider.
    for (Collider* collider : orphans) {
        if (collider->_object == nullptr) {
            collider->_attachedBody = nullptr;
        }
    }
    // The body points at the compound and, through its user pointer, at the actor, so it is freed
    // first. The actor is parked for the next CreateBody.
    _body.reset();
    _compound.reset();
    _spareActor = std::move(_actor);
    // The object keeps the body's last pose.
    GetTransform().SetPositionAndRotation(position, rotation);
    // Runs after the body is gone and the transform holds the final pose, so the colliders are
    // added again where the object really is.
    for (Collider* collider : orphans) {
        world.RemoveCollider(*collider);
        world.AddCollider(*collider);
    }
}

// The collider's shape must already exist, since RebuildShape reads it. Duplicates are not
// checked: a collider attached twice would count twice in the shape and the centre of mass.
void Rigidbody::Attach(Collider& collider) {
    _colliders.push_back(&collider);
    collider._attachedBody = this;
    RebuildShape();
}

void Rigidbody::Detach(Collider& collider) {
    std::erase(_colliders, &collider);
    collider._attachedBody = nullptr;
    RebuildShape();
}

namespace {

// Uses the bounding box, which is enough to weigh colliders against each other: a sphere of radius
// 0.5 counts as 1, not 0.52. The lower bound keeps flat shapes from weighing nothing.
float ApproximateVolume(const btCollisionShape& shape) {
    btVector3 min;
    btVector3 max;
    shape.getAabb(btTransform::getIdentity(), min, max);
    const btVector3 size = max - min;
    return std::max(1e-6f, static_cast<float>(size.x() * size.y() * size.z()));
}

}  // namespace

// Works out every collider's pose relative to the body, finds the volume-weighted centre, then
// builds a compound around it. The body leaves the world meanwhile, because Bullet's cached pairs
// and contacts belong to the old shape.
void Rigidbody::RebuildShape() {
    if (_body == nullptr) {
        return;
    }
    detail::WorldImpl& world = detail::WorldOf(*this);
    const bool inWorld = _body->getBroadphaseHandle() != nullptr;
    if (inWorld) {
        // Bodies resting on this one may be asleep and would not notice that their support
        // changed.
        world.WakeAround(*_body);
        world.world.removeRigidBody(_body.get());
    }
    // The pose is taken with the old centre of mass and put back by PlaceBody with the new one, so
    // the object does not jump when the centre shifts.
    const Vector3 position = Position();
    const Quaternion rotation = Rotation();
    const Quaternion inverse = rotation.Inverse();
    std::vector<btTransform>& locals = world.shapeScratch;
    locals.clear();
    Vector3 weighted;
    float totalVolume = 0;
    for (Collider* collider : _colliders) {
        const Transform& transform = collider->GetTransform();
        // TransformPoint applies the collider's scale, and the inverse rotation turns the world
        // offset into the body's own unscaled frame.
        const Vector3 local = inverse * (transform.TransformPoint(collider->Center()) - position);
        locals.push_back(ToBt(local, inverse * transform.Rotation()));
        const float volume = ApproximateVolume(*collider->_shape);
        weighted += local * volume;
        totalVolume += volume;
    }
    // Volumes 1 at x = 0 and 3 at x = 4 give 12 / 4 = 3; the loop below then places the children
    // at -3 and 1. Without colliders the centre is the body's position.
    _centerOfMass = totalVolume > 0 ? weighted / totalVolume : Vector3::Zero();
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(_colliders.size()));
    for (std::size_t i = 0; i < _colliders.size(); ++i) {
        locals[i].setOrigin(locals[i].getOrigin() - ToBt(_centerOfMass));
        compound->addChildShape(locals[i], _colliders[i]->_shape.get());
    }
    // Must precede ApplyMassProperties, which stores the pair traits: an actor with an empty child
    // list would be treated as shapeless and collide with nothing.
    _actor->children = _colliders;
    btCollisionShape* shape = &world.emptyShape;
    // The w of a unit quaternion is the cosine of half the angle, so a magnitude near 1 means no
    // rotation; fabs is needed because q and -q are the same rotation.
    if (_colliders.size() == 1 && std::fabs(locals[0].getRotation().w()) > 1 - 1e-7f) {
        shape = _colliders[0]->_shape.get();  // its centre is the centre of mass: no compound needed
    } else if (!_colliders.empty()) {
        shape = compound.get();
    }
    // The body switches to the new shape before the next line frees the old compound it pointed
    // to.
    _body->setCollisionShape(shape);
    _compound = std::move(compound);
    ApplyMassProperties();
    PlaceBody(position, rotation);
    if (inWorld) {
        world.world.addRigidBody(_body.get());
        // Bullet's addRigidBody sets gravity itself, so the body's own settings are applied once
        // more afterwards.
        ApplyMassProperties();
    }
}

void Rigidbody::ApplyMassProperties() {
    if (_isKinematic) {
        _body->setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(_mass * 0.1f, _mass * 0.1f, _mass * 0.1f);
        if (!_colliders.empty()) {
            _body->getCollisionShape()->calculateLocalInertia(_mass, inertia);
        }
        _body->setMassProps(_mass, inertia);
    }
    _body->updateInertiaTensor();
    ApplyFlags();
}

void Rigidbody::ApplyFlags() {
    // setMassProps with mass 0 marks the body static; clearing that here lets a kinematic body
    // count as kinematic alone.
    int flags = _body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Without this flag Bullet skips the contact callback and the colliders' materials have no
    // effect.
    flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (_isKinematic) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    _body->setCollisionFlags(flags);
    if (_isKinematic) {
        // A kinematic body must not fall asleep. Leaving this state again takes
        // forceActivationState, since setActivationState does nothing while DISABLE_DEACTIVATION
        // is set.
        _body->forceActivationState(DISABLE_DEACTIVATION);
    } else if (_body->getActivationState() == DISABLE_DEACTIVATION) {
        _body->forceActivationState(ACTIVE_TAG);
    }
    const bool gravity = _useGravity && !_isKinematic;
    if (gravity) {
        _body->setFlags(_body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        _body->setGravity(detail::WorldOf(*this).world.getGravity());
    } else {
        _body->setFlags(_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        _body->setGravity(btVector3(0, 0, 0));
    }
    // A factor of 0 removes forces and impulses along or about that world axis, and 1 lets them
    // through.
    auto axis = [this](RigidbodyConstraints flag) { return HasFlag(_constraints, flag) ? 0.0f : 1.0f; };
    _body->setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                     axis(RigidbodyConstraints::FreezePositionY),
                                     axis(RigidbodyConstraints::FreezePositionZ)));
    _body->setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                      axis(RigidbodyConstraints::FreezeRotationY),
                                      axis(RigidbodyConstraints::FreezeRotationZ)));
    _actor->collides = _detectCollisions;
    _actor->layer = GetGameObject().Layer();
    detail::StorePairTraits(*_body, *_actor);
}

void Rigidbody::ApplyDamping() {
    // Bullet scales velocity by (1 - d)^dt per step; pick d so that this is 1 / (1 + drag * dt).
    const float dt = std::max(1e-4f, detail::WorldOf(*this).engine.GetTime().fixedDeltaTime);
    auto damping = [dt](float drag) {
        // With drag 1 and dt 0.02, d = 1 - 1.02^-50, about 0.63, and (1 - d)^0.02 is 1 / 1.02
        // again. Negative drag counts as 0.
        return std::clamp(1.0f - std::pow(1.0f + std::max(0.0f, drag) * dt, -1.0f / dt), 0.0f, 1.0f);
    };
    _body->setDamping(damping(_drag), damping(_angularDrag));
}

// Taking the body out and adding it again makes Bullet drop its pairs and ask the filter afresh.
// The first ApplyMassProperties stores the new traits before that happens. Without a body nothing
// is done, as CreateBody reads the same fields.
void Rigidbody::Reinsert() {
    if (_body == nullptr) {
        return;
    }
    detail::WorldImpl& world = detail::WorldOf(*this);
    world.WakeAround(*_body);
    world.world.removeRigidBody(_body.get());
    ApplyMassProperties();
    world.world.addRigidBody(_body.get());
    ApplyMassProperties();
    // The body's standalone colliders have collision objects of their own, so their pairs must be
    // renewed separately.
    for (Collider* collider : world.standalone) {
        if (collider->_attachedBody == this) {
            collider->_actor->collides = _detectCollisions;
            detail::StorePairTraits(*collider->_object, *collider->_actor);
            world.world.removeCollisionObject(collider->_object.get());
            world.world.addCollisionObject(collider->_object.get(), btBroadphaseProxy::DefaultFilter,
                                           btBroadphaseProxy::AllFilter);
        }
    }
}

// With the centre at (0, 1, 0) and a half turn about z, position 0 puts Bullet's origin at (0, -1,
// 0). Clearing `_poseKnown` makes BodyPose read the new transform.
void Rigidbody::PlaceBody(Vector3 position, Quaternion rotation, bool teleport) {
    const btTransform pose = ToBt(position + rotation * _centerOfMass, rotation);
    _body->setWorldTransform(pose);
    _poseKnown = false;
    // Bullet derives a kinematic body's velocity from the gap between this transform and the
    // current one. A teleport closes the gap; otherwise the move counts as motion and can push
    // other bodies.
    if (teleport) {
        _body->setInterpolationWorldTransform(pose);
    }
}

void Rigidbody::SetMass(float mass) {
    // NaN and infinity become 1, while zero and negative values become the smallest mass allowed,
    // because Bullet would take 0 as immovable.
    _mass = std::isfinite(mass) ? std::max(1e-7f, mass) : 1.0f;
    if (_body != nullptr) {
        ApplyMassProperties();
    }
}

void Rigidbody::SetDrag(float drag) {
    _drag = drag;
    if (_body != nullptr) {
        ApplyDamping();
    }
}

void Rigidbody::SetAngularDrag(float drag) {
    _angularDrag = drag;
    if (_body != nullptr) {
        ApplyDamping();
    }
}

void Rigidbody::SetUseGravity(bool use) {
    _useGravity = use;
    if (_body != nullptr) {
        ApplyFlags();
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    if (kinematic == _isKinematic) {
        return;
    }
    _isKinematic = kinematic;
    if (_body == nullptr) {
        return;
    }
    // Bullet derives a kinematic body's velocity from its motion; a body set free starts at rest.
    _body->setLinearVelocity(btVector3(0, 0, 0));
    _body->setAngularVelocity(btVector3(0, 0, 0));
    // Closes the gap to the last pose, so a body turned kinematic does not start with a velocity
    // from earlier motion.
    _body->setInterpolationWorldTransform(_body->getWorldTransform());
    Reinsert();
    _body->activate(true);
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detect == _detectCollisions) {
        return;
    }
    _detectCollisions = detect;
    Reinsert();
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation interpolation) {
    _interpolation = interpolation;
}

void Rigidbody::SetConstraints(RigidbodyConstraints constraints) {
    _constraints = constraints;
    if (_body != nullptr) {
        ApplyFlags();
    }
}

Vector3 Rigidbody::Velocity() const {
    return _body != nullptr ? FromBt(_body->getLinearVelocity()) : _pendingVelocity;
}

// Without a body the value waits for CreateBody. A kinematic body ignores it, since its velocity
// comes from its motion. Waking matters because a sleeping body is not moved.
void Rigidbody::SetVelocity(Vector3 velocity) {
    if (_body == nullptr) {
        _pendingVelocity = velocity;
        return;
    }
    if (!_isKinematic) {
        _body->setLinearVelocity(ToBt(velocity));
        _body->activate(true);
    }
}

Vector3 Rigidbody::AngularVelocity() const {
    return _body != nullptr ? FromBt(_body->getAngularVelocity()) : _pendingAngularVelocity;
}

void Rigidbody::SetAngularVelocity(Vector3 velocity) {
    if (_body == nullptr) {
        _pendingAngularVelocity = velocity;
        return;
    }
    if (!_isKinematic) {
        _body->setAngularVelocity(ToBt(velocity));
        _body->activate(true);
    }
}

// Needs a body. The result is cached until `_poseKnown` is cleared, so code that moves the Bullet
// body by another way must clear it too.
const Rigidbody::Pose& Rigidbody::BodyPose() const {
    if (!_poseKnown) {
        const btTransform& pose = _body->getWorldTransform();
        _pose.rotation = FromBt(pose.getRotation());
        _pose.position = FromBt(pose.getOrigin()) - _pose.rotation * _centerOfMass;
        _poseKnown = true;
    }
    return _pose;
}

Vector3 Rigidbody::Position() const {
    return _body != nullptr ? BodyPose().position : GetTransform().Position();
}

void Rigidbody::SetPosition(Vector3 position) {
    if (_body == nullptr) {
        GetTransform().SetPosition(position);
        return;
    }
    PlaceBody(position, Rotation());
    _body->activate(true);
}

Quaternion Rigidbody::Rotation() const {
    return _body != nullptr ? BodyPose().rotation : GetTransform().Rotation();
}

void Rigidbody::GetPositionAndRotation(Vector3& position, Quaternion& rotation) const {
    if (_body == nullptr) {
        position = GetTransform().Position();
        rotation = GetTransform().Rotation();
        return;
    }
    const Pose& pose = BodyPose();
    position = pose.position;
    rotation = pose.rotation;
}

void Rigidbody::SetRotation(Quaternion rotation) {
    if (_body == nullptr) {
        GetTransform().SetRotation(rotation);
        return;
    }
    // The position is held, so the body turns about the transform's origin and its centre of mass
    // swings round. Normalizing keeps the offset in PlaceBody from being scaled.
    PlaceBody(Position(), rotation.Normalized());
    _body->activate(true);
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    return _body != nullptr ? FromBt(_body->getWorldTransform().getOrigin())
                            : GetTransform().TransformPoint(_centerOfMass);
}

// Bullet gathers forces for the next step but applies impulses to the velocity at once. The
// mass-independent modes multiply by mass to cancel Bullet's division: at mass 2, a VelocityChange
// of 3 is an impulse of 6. Calls without a body are dropped, not kept as SetVelocity does.
void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    if (_body == nullptr || _isKinematic) {
        return;
    }
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            _body->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            _body->applyCentralForce(f * _mass);
            break;
        case ForceMode::Impulse:
            _body->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            _body->applyCentralImpulse(f * _mass);
            break;
    }
    _body->activate(true);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (_body == nullptr || _isKinematic) {
        return;
    }
    const btVector3 f = ToBt(force);
    // Bullet wants the offset from the centre of mass, in world axes. A force (0, 10, 0) at offset
    // (1, 0, 0) also gives a torque of (0, 0, 10).
    const btVector3 arm = ToBt(position) - _body->getWorldTransform().getOrigin();
    switch (mode) {
        case ForceMode::Force:
            _body->applyForce(f, arm);
            break;
        case ForceMode::Acceleration:
            _body->applyForce(f * _mass, arm);
            break;
        case ForceMode::Impulse:
            _body->applyImpulse(f, arm);
            break;
        case ForceMode::VelocityChange:
            _body->applyImpulse(f * _mass, arm);
            break;
    }
    _body->activate(true);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode) {
    if (_body == nullptr || _isKinematic) {
        return;
    }
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            _body->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            // Inverting the inverse inertia gives the world inertia tensor; multiplying by it
            // makes the angular acceleration equal `t` whatever the shape.
            _body->applyTorque(_body->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::Impulse:
            _body->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // Setting the velocity directly bypasses the frozen axes, so the angular factor is
            // applied by hand.
            _body->setAngularVelocity(_body->getAngularVelocity() + t * _body->getAngularFactor());
            break;
    }
    _body->activate(true);
}

void Rigidbody::MovePosition(Vector3 position) {
    if (_body == nullptr) {
        GetTransform().SetPosition(position);
        return;
    }
    // Only notes the target; the body stays put until the world's step takes it up, and a later
    // call before then replaces it.
    _hasMovePosition = true;
    _movePosition = position;
}

void Rigidbody::MoveRotation(Quaternion rotation) {
    if (_body == nullptr) {
        GetTransform().SetRotation(rotation);
        return;
    }
    _hasMoveRotation = true;
    _moveRotation = rotation.Normalized();
}

Vector3 Rigidbody::GetPointVelocity(Vector3 worldPoint) const {
    if (_body == nullptr) {
        return {};
    }
    // Adds the spin at that offset to the linear velocity: turning at (0, 0, 2), a point at (1, 0,
    // 0) from the centre gains (0, 2, 0).
    return FromBt(_body->getVelocityInLocalPoint(ToBt(worldPoint) - _body->getWorldTransform().getOrigin()));
}

bool Rigidbody::IsSleeping() const {
    return _body != nullptr && !_body->isActive();
}

void Rigidbody::WakeUp() {
    if (_body != nullptr) {
        _body->activate(true);
    }
}

// Accepts an integer from 0 to 126 or a list of names. Relies on Fail not returning, since the
// code after it would otherwise use a value of the wrong kind or an entry past the table.
void FieldTraits<RigidbodyConstraints>::Read(const JsonValue& v, RigidbodyConstraints& out, ReadContext& c) {
    if (v.IsInteger()) {
        out = static_cast<RigidbodyConstraints>(detail::ReadInteger(v, c, 0, 0x7E));
        return;
    }
    if (!v.IsArray()) {
        c.Fail("expected a list of constraint names or a number, got " + v.KindName());
    }
    static const std::pair<const char*, RigidbodyConstraints> Names[] = {
        {"None", RigidbodyConstraints::None},
        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
        {"FreezePosition", RigidbodyConstraints::FreezePosition},
        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
        {"FreezeAll", RigidbodyConstraints::FreezeAll},
    };
    // Starting from None makes an empty list mean no constraints; names are then joined bit by
    // bit, so repeats and overlaps such as FreezePosition with FreezePositionX do no harm.
    out = RigidbodyConstraints::None;
    for (std::size_t i = 0; i < v.Size(); ++i) {
        c.PushField("[" + std::to_string(i) + "]");
        const std::string name = detail::ReadString(v.At(i), c);
        const auto* match = std::find_if(std::begin(Names), std::end(Names),
                                         [&name](const auto& entry) { return name == entry.first; });
        if (match == std::end(Names)) {
            c.Fail("unknown constraint '" + name + "'");
        }
        out = out | match->second;
        c.PopField();
    }
}

}  // namespace engine
