/*
 * Copies the engine's colliders, bodies and joints into a separate Bullet world, then keeps that
 * copy in step with the running race. The constructor adds statics, then bodies, then joints,
 * since a joint looks up both of its bodies. After that the caller alternates: Follow reads the
 * engine's poses into each body's target, and Step turns the targets into velocities or placements
 * and runs Bullet. The next Follow measures how far the bodies ended from those targets before it
 * replaces them.
 */
#include "bench/race/BareRaceWorld.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "bench/BareBullet.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/SphereCollider.h"

namespace racebench {

namespace {

// The engine's default surface (friction 0.6, averaged): Bullet multiplies, so each side gets the root.
const float SurfaceFriction = std::sqrt(0.6f);

using bench::FrameRotation;
using bench::ToBt;

// A mirrored object has a negative scale on some axis; the absolute value keeps radii and lengths
// positive.
engine::Vector3 AbsScale(const engine::Transform& transform) {
    const engine::Vector3 s = transform.LossyScale();
    return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

std::unique_ptr<btCollisionShape> MakeBox(const engine::BoxCollider& box, engine::Vector3 scale) {
    const engine::Vector3 half = engine::Vector3::Scale(box.Size(), scale) * 0.5f;
    // A flat box, with zero size on one axis, still gets a half extent of 1e-4 there, so the shape
    // never degenerates.
    const btVector3 extents(std::max(std::fabs(half.x), 1e-4f), std::max(std::fabs(half.y), 1e-4f),
                            std::max(std::fabs(half.z), 1e-4f));
    auto shape = std::make_unique<btBoxShape>(extents);
    // Bullet's default margin of 0.04 would be thicker than a thin plate, so the margin is at most
    // half the thinnest half extent: 0.01 gives a margin of 0.005.
    const float thinnest = static_cast<float>(std::min({extents.x(), extents.y(), extents.z()}));
    shape->setMargin(std::min(0.04f, thinnest * 0.5f));
    return shape;
}

std::unique_ptr<btCollisionShape> MakeCapsule(const engine::CapsuleCollider& capsule, engine::Vector3 scale) {
    // Only the scale along the capsule's axis stretches its height; the larger of the other two
    // scales its radius. With scale (1, 2, 3), direction Y, radius 0.5 and height 2, along is 2
    // and across is 3, so the radius is 1.5.
    float along = scale.y;
    float across = std::max(scale.x, scale.z);
    if (capsule.Direction() == engine::CapsuleDirection::X) {
        along = scale.x;
        across = std::max(scale.y, scale.z);
    } else if (capsule.Direction() == engine::CapsuleDirection::Z) {
        along = scale.z;
        across = std::max(scale.x, scale.y);
    }
    const float radius = std::max(1e-4f, capsule.Radius() * across);
    // The engine's height includes both caps, Bullet's only the part between them. A scaled height
    // of 4 with radius 1.5 leaves 1; a height below the diameter leaves 0, which is a sphere.
    const float cylinder = std::max(0.0f, capsule.Height() * along - 2 * radius);
    switch (capsule.Direction()) {
        case engine::CapsuleDirection::X:
            return std::make_unique<btCapsuleShapeX>(radius, cylinder);
        case engine::CapsuleDirection::Z:
            return std::make_unique<btCapsuleShapeZ>(radius, cylinder);
        default:
            return std::make_unique<btCapsuleShape>(radius, cylinder);
    }
}

/// The collider's shape as the engine sizes it, with its object's world scale.
std::unique_ptr<btCollisionShape> MakeShape(const engine::Collider& collider) {
    const engine::Vector3 scale = AbsScale(collider.GetTransform());
    if (const auto* box = dynamic_cast<const engine::BoxCollider*>(&collider)) {
        return MakeBox(*box, scale);
    }
    if (const auto* sphere = dynamic_cast<const engine::SphereCollider*>(&collider)) {
        return std::make_unique<btSphereShape>(
            std::max(1e-4f, sphere->Radius() * std::max({scale.x, scale.y, scale.z})));
    }
    // The cast is to a reference, so a collider that is neither box, sphere nor capsule throws
    // std::bad_cast here.
    return MakeCapsule(dynamic_cast<const engine::CapsuleCollider&>(collider), scale);
}

// Bullet puts a body's origin at its centre of mass, so poses are taken there and not at the
// object's position. Targets, joint frames and drift all rely on this.
btTransform Pose(const engine::Rigidbody& body) {
    return btTransform(ToBt(body.Rotation()), ToBt(body.WorldCenterOfMass()));
}

}  // namespace

BareRaceWorld::BareRaceWorld(engine::Engine& engine)
    : _engine(engine), _fixedStep(engine.GetTime().fixedDeltaTime) {
    _bullet.world.setGravity(ToBt(engine.Project().gravity));
    for (const engine::Collider* collider : engine.Scenes().FindAll<engine::Collider>()) {
        // Colliders attached to a rigidbody are left out here because AddBody gathers them into
        // that body's shape.
        if (collider->InWorld() && collider->AttachedRigidbody() == nullptr) {
            AddStatic(*collider);
        }
    }
    for (engine::Rigidbody* own : engine.Scenes().FindAll<engine::Rigidbody>()) {
        if (own->IsActiveAndEnabled()) {
            AddBody(*own);
        }
    }
    for (const engine::Joint* joint : engine.Scenes().FindAll<engine::Joint>()) {
        if (joint->IsBuilt()) {
            AddJoint(*joint);
        }
    }
}

// The world holds raw pointers to all of these, and the members that own them are destroyed before
// _bullet, so each must be taken out first. Constraints go before the bodies they refer to.
BareRaceWorld::~BareRaceWorld() {
    for (auto& joint : _joints) {
        _bullet.world.removeConstraint(joint.get());
    }
    for (auto& body : _bodies) {
        _bullet.world.removeRigidBody(body->bare.get());
    }
    for (Static& object : _statics) {
        _bullet.world.removeCollisionObject(object.object.get());
    }
}

// Sets one bit for each layer that collides with this one, to match the single bit from Group: a
// layer that meets only layers 0 and 3 gets 1 + 8 = 9. Bullet pairs two objects only when each
// one's group is in the other's mask.
int BareRaceWorld::Mask(int layer) const {
    unsigned mask = 0;
    for (int other = 0; other < 32; ++other) {
        if (_engine.Project().LayersCollide(layer, other)) {
            mask |= 1u << other;
        }
    }
    return static_cast<int>(mask);
}

void BareRaceWorld::AddStatic(const engine::Collider& collider) {
    const engine::Transform& transform = collider.GetTransform();
    Static object{MakeShape(collider), std::make_unique<btCollisionObject>()};
    object.object->setCollisionShape(object.shape.get());
    // Bullet's primitive shapes are centred on their origin, so the collider's centre offset goes
    // into the object's transform.
    object.object->setWorldTransform(
        btTransform(ToBt(transform.Rotation()), ToBt(transform.TransformPoint(collider.Center()))));
    // A trigger still finds its overlaps and makes contact manifolds, but pushes nothing.
    object.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                     (collider.IsTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    object.object->setFriction(SurfaceFriction);
    const int layer = collider.GetGameObject().Layer();
    _bullet.world.addCollisionObject(object.object.get(), Group(layer), Mask(layer));
    // Moving the entry hands over the two pointers only; the shape and object stay at the
    // addresses that the world already holds.
    _statics.push_back(std::move(object));
}

// Builds the Bullet body from the engine body's present state, velocities included, so that a body
// added in mid-flight goes on moving. Follow relies on this for bodies that appear during the
// race.
void BareRaceWorld::AddBody(engine::Rigidbody& own) {
    auto body = std::make_unique<Body>();
    body->own = engine::Ref<engine::Rigidbody>(&own);
    body->key = &own;
    body->layer = own.GetGameObject().Layer();
    // The inverse rotation brings world offsets into the body's own axes. World scale stays in
    // them, so the child offsets below need no further scaling.
    const engine::Quaternion inverse = own.Rotation().Inverse();
    const engine::Vector3 centerOfMass = inverse * (own.WorldCenterOfMass() - own.Position());
    auto compound = std::make_unique<btCompoundShape>(false);
    btTransform single = btTransform::getIdentity();
    for (engine::Collider* collider : own.GetGameObject().GetComponentsInChildren<engine::Collider>()) {
        // A child object can carry its own rigidbody, whose colliders belong to that body.
        // Triggers are left out so that they don't become solid parts of the compound.
        if (collider->AttachedRigidbody() != &own || collider->IsTrigger()) {
            continue;
        }
        const engine::Transform& transform = collider->GetTransform();
        // Child poses are relative to the centre of mass: with it 0.5 above the body's position
        // and a collider centred 1 above, the child sits at 0.5.
        single = btTransform(
            ToBt(inverse * transform.Rotation()),
            ToBt(inverse * (transform.TransformPoint(collider->Center()) - own.Position()) - centerOfMass));
        // The compound stores only a raw pointer to each child, so the body must own the child
        // shapes as long as the compound is in use.
        body->shapes.push_back(MakeShape(*collider));
        compound->addChildShape(single, body->shapes.back().get());
    }
    // As in the engine: one collider centred on the centre of mass is the body's shape itself.
    btCollisionShape* shape = nullptr;
    if (body->shapes.size() == 1 && std::fabs(single.getRotation().w()) > 1 - 1e-7f) {
        shape = body->shapes.front().get();
    } else {
        body->shapes.push_back(std::move(compound));
        shape = body->shapes.back().get();
    }
    // No motion state is given, so the start transform below sets the pose. The inertia is left at
    // zero here because ApplyFlags computes it.
    btRigidBody::btRigidBodyConstructionInfo info(own.Mass(), nullptr, shape);
    info.m_startWorldTransform = Pose(own);
    info.m_friction = SurfaceFriction;
    const float dt = _fixedStep;
    // Bullet multiplies velocity by (1 - damping)^dt in each step, so this solves for the damping
    // that makes the factor 1 / (1 + drag * dt). With drag 1 and dt 0.02, damping is about 0.628
    // and each step keeps 1 / 1.02 of the velocity. Negative drag counts as zero.
    const auto damping = [dt](float drag) {
        return std::clamp(1.0f - std::pow(1.0f + std::max(0.0f, drag) * dt, -1.0f / dt), 0.0f, 1.0f);
    };
    info.m_linearDamping = damping(own.Drag());
    info.m_angularDamping = damping(own.AngularDrag());
    body->bare = std::make_unique<btRigidBody>(info);
    body->bare->setLinearVelocity(ToBt(own.Velocity()));
    body->bare->setAngularVelocity(ToBt(own.AngularVelocity()));
    body->kinematic = own.IsKinematic();
    body->collides = own.DetectCollisions();
    body->target = Pose(own);
    Insert(*body);
    _mirrored.insert(&own);
    _bodies.push_back(std::move(body));
}

// Brings mass, flags, sleep state, gravity and freezes in line with the body. It can run
// repeatedly on the same body, and Insert calls it both before and after adding it to the world.
void BareRaceWorld::ApplyFlags(Body& body) {
    const engine::Rigidbody& own = *body.own;
    btRigidBody& bare = *body.bare;
    // Read before setMassProps, which marks a body of zero mass as static. Writing these flags
    // back afterwards leaves a kinematic body kinematic and not static.
    int flags = bare.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (body.kinematic) {
        bare.setMassProps(0, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    } else {
        btVector3 inertia;
        bare.getCollisionShape()->calculateLocalInertia(own.Mass(), inertia);
        bare.setMassProps(own.Mass(), inertia);
    }
    bare.updateInertiaTensor();
    bare.setCollisionFlags(flags);
    if (body.kinematic) {
        // Forced, because setActivationState leaves a body alone once its deactivation is
        // disabled. A body that turns dynamic again would otherwise never sleep.
        bare.forceActivationState(DISABLE_DEACTIVATION);
    } else if (bare.getActivationState() == DISABLE_DEACTIVATION) {
        bare.forceActivationState(ACTIVE_TAG);
    }
    const bool gravity = own.UseGravity() && !body.kinematic;
    // The flag stops the world from giving the body its own gravity when it is added or when world
    // gravity is set.
    bare.setFlags(gravity ? bare.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                          : bare.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bullet turns this acceleration into a force using the current mass, so it has to follow
    // setMassProps.
    bare.setGravity(gravity ? _bullet.world.getGravity() : btVector3(0, 0, 0));
    // A factor of 0 cancels motion along or about that world axis, 1 leaves it free.
    const auto axis = [&own](engine::RigidbodyConstraints flag) {
        return engine::HasFlag(own.Constraints(), flag) ? 0.0f : 1.0f;
    };
    using engine::RigidbodyConstraints;
    bare.setLinearFactor(btVector3(axis(RigidbodyConstraints::FreezePositionX),
                                   axis(RigidbodyConstraints::FreezePositionY),
                                   axis(RigidbodyConstraints::FreezePositionZ)));
    bare.setAngularFactor(btVector3(axis(RigidbodyConstraints::FreezeRotationX),
                                    axis(RigidbodyConstraints::FreezeRotationY),
                                    axis(RigidbodyConstraints::FreezeRotationZ)));
}

// A body that stops colliding keeps its place in the broadphase but pairs with nothing.
void BareRaceWorld::Insert(Body& body) {
    // The kinematic flag must be set before the body is added, since Bullet sorts bodies by it on
    // entry.
    ApplyFlags(body);
    _bullet.world.addRigidBody(body.bare.get(), body.collides ? Group(body.layer) : 0,
                               body.collides ? Mask(body.layer) : 0);
    ApplyFlags(body);  // adding a body resets its gravity
}

// Takes the body out of the world along with every joint that touches it, since a constraint must
// not outlive either of its bodies. The caller still has to erase the entry from _bodies.
void BareRaceWorld::Remove(Body& body) {
    std::erase_if(_joints, [this, &body](const std::unique_ptr<btTypedConstraint>& joint) {
        const bool joined =
            &joint->getRigidBodyA() == body.bare.get() || &joint->getRigidBodyB() == body.bare.get();
        if (joined) {
            _bullet.world.removeConstraint(joint.get());
        }
        return joined;
    });
    _bullet.world.removeRigidBody(body.bare.get());
    // Uses the stored address because the reference may already be empty. If the address stayed in
    // the set, a new rigidbody allocated there would be taken as already mirrored.
    _mirrored.erase(body.key);
}

// Matches by address but also requires the engine body to be alive. A null argument finds nothing,
// as no key is null, so AddJoint can pass on a missing body unchecked.
BareRaceWorld::Body* BareRaceWorld::Find(const engine::Rigidbody* own) {
    for (const auto& body : _bodies) {
        if (body->key == own && body->own) {
            return body.get();
        }
    }
    return nullptr;
}

void BareRaceWorld::AddJoint(const engine::Joint& joint) {
    Body* own = Find(joint.GetGameObject().GetComponent<engine::Rigidbody>());
    Body* other = Find(joint.ConnectedBody());
    if (own == nullptr || other == nullptr) {
        return;  // the racers join every joint to a parent body
    }
    btRigidBody& ownBare = *own->bare;
    btRigidBody& otherBare = *other->bare;
    const engine::Transform& transform = joint.GetTransform();
    // One world frame at the anchor is expressed in both bodies' coordinates, so the two frames
    // coincide and the pose at mirroring is the joint's zero. This needs the bare bodies to stand
    // where the engine's do, as they do during construction.
    const btTransform frame(ToBt(transform.Rotation() * FrameRotation(joint.Axis())),
                            ToBt(transform.TransformPoint(joint.Anchor())));
    const btTransform ownFrame = ownBare.getWorldTransform().inverse() * frame;
    const btTransform otherFrame = otherBare.getWorldTransform().inverse() * frame;
    std::unique_ptr<btTypedConstraint> made;
    if (const auto* cone = dynamic_cast<const engine::ConeTwistJoint*>(&joint)) {
        auto twist = std::make_unique<btConeTwistConstraint>(ownBare, otherBare, ownFrame, otherFrame);
        twist->setLimit(cone->SwingSpan1() * SIMD_RADS_PER_DEG, cone->SwingSpan2() * SIMD_RADS_PER_DEG,
                        cone->TwistSpan() * SIMD_RADS_PER_DEG);
        made = std::move(twist);
    } else if (const auto* hinge = dynamic_cast<const engine::HingeJoint*>(&joint)) {
        // Bullet's hinge turns about the frame's z axis, the engine's about x.
        const btMatrix3x3 cycle(0, 0, 1, 1, 0, 0, 0, 1, 0);
        auto bareHinge = std::make_unique<btHingeConstraint>(
            ownBare, otherBare, btTransform(ownFrame.getBasis() * cycle, ownFrame.getOrigin()),
            btTransform(otherFrame.getBasis() * cycle, otherFrame.getOrigin()));
        if (hinge->UseLimits()) {
            bareHinge->setLimit(hinge->MinAngle() * SIMD_RADS_PER_DEG, hinge->MaxAngle() * SIMD_RADS_PER_DEG);
        } else {
            // A lower limit above the upper one tells Bullet that the hinge turns freely.
            bareHinge->setLimit(1, -1);
        }
        made = std::move(bareHinge);
    } else {
        return;
    }
    _bullet.world.addConstraint(made.get(), !joint.EnableCollision());
    _joints.push_back(std::move(made));
}

void BareRaceWorld::Follow() {
    // Gone bodies leave first, because the loop further down dereferences each remaining engine
    // body without a check.
    std::erase_if(_bodies, [this](const std::unique_ptr<Body>& body) {
        const bool gone = !body->own || !body->own->IsActiveAndEnabled();
        if (gone) {
            Remove(*body);
        }
        return gone;
    });
    // Bodies that come during a race are fired bombs, roots of the scene: no need to walk the
    // racers' trees every frame (which would also push the worlds out of the caches).
    for (engine::Scene* scene : _engine.Scenes().LoadedScenes()) {
        for (const auto& root : scene->RootObjects()) {
            engine::Rigidbody* own = root->GetComponent<engine::Rigidbody>();
            if (own != nullptr && own->IsActiveAndEnabled() && !_mirrored.contains(own)) {
                AddBody(*own);
            }
        }
    }
    double drift = 0;
    for (const auto& body : _bodies) {
        const engine::Rigidbody& own = *body->own;
        // Measured before the target is replaced below, so it compares the last steps with the
        // pose they aimed at. A body added just above stands on its target and adds 0, but counts
        // in the mean.
        drift += (body->bare->getWorldTransform().getOrigin() - body->target.getOrigin()).length();
        if (own.IsKinematic() != body->kinematic || own.DetectCollisions() != body->collides) {
            // Bullet takes the collision filter and the kinematic sorting when a body is added, so
            // a switch needs it out and in again. Remove is not used, as that would drop its
            // joints too.
            _bullet.world.removeRigidBody(body->bare.get());
            body->kinematic = own.IsKinematic();
            body->collides = own.DetectCollisions();
            Insert(*body);
        }
        body->target = Pose(own);
    }
    _drift = _bodies.empty() ? 0 : drift / static_cast<double>(_bodies.size());
}

// Drives the bodies from where Bullet left them, not from the engine's last pose, so an error in
// one frame is corrected in the next instead of adding up.
void BareRaceWorld::Step(int steps) {
    if (steps <= 0) {
        return;
    }
    // The velocity is set once for the whole run: 0.12 m over 3 steps of 0.02 s gives 2 m/s.
    // Gravity, damping, joints and contacts then act on it.
    const btScalar span = _fixedStep * static_cast<btScalar>(steps);
    for (const auto& body : _bodies) {
        btRigidBody& bare = *body->bare;
        if (body->kinematic) {
            bare.setWorldTransform(body->target);
            continue;
        }
        btVector3 linear;
        btVector3 angular;
        btTransformUtil::calculateVelocity(bare.getWorldTransform(), body->target, span, linear, angular);
        bare.setLinearVelocity(linear);
        bare.setAngularVelocity(angular);
        // Setting a velocity does not wake a sleeping body. Below about 0.001 m/s and 0.001 rad/s
        // it is left asleep, so bodies at rest in the engine can rest here too.
        if (!bare.isActive() && (linear.length2() > 1e-6f || angular.length2() > 1e-6f)) {
            bare.activate();
        }
    }
    for (int i = 0; i < steps; ++i) {
        // With zero substeps allowed, Bullet advances by exactly the given time in one step, with
        // no accumulator or interpolation.
        _bullet.world.stepSimulation(_fixedStep, 0, _fixedStep);
    }
}

// Kinematic bodies count as awake throughout, since their deactivation is disabled.
int BareRaceWorld::Awake() const {
    return static_cast<int>(
        std::count_if(_bodies.begin(), _bodies.end(),
                      [](const std::unique_ptr<Body>& body) { return body->bare->isActive(); }));
}

int BareRaceWorld::Contacts() const {
    int touching = 0;
    for (int i = 0; i < _bullet.dispatcher.getNumManifolds(); ++i) {
        // A manifold lasts as long as its pair's bounding boxes overlap, and can be empty, so the
        // points are checked.
        touching += _bullet.dispatcher.getManifoldByIndexInternal(i)->getNumContacts() > 0 ? 1 : 0;
    }
    return touching;
}

}  // namespace racebench
