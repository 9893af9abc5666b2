/*
 * Joints are turned into Bullet constraints here and kept in step with their settings. `TryBuild`
 * works out one joint frame in world space, expresses it relative to each side, has the subclass
 * create the constraint, applies its settings and adds it to the world; `Drop` undoes this.
 * Changing the anchor, axis or connected body forgets the stored connected frame and rebuilds,
 * whereas limit and motor setters store their values and call `ApplySettings`, which does nothing
 * until a constraint exists.
 */
#include "engine/physics/Joint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/BulletMath.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine {

using detail::FromBt;
using detail::ToBt;

Joint::Joint() = default;

Joint::~Joint() = default;

void Joint::OnEnable() {
    detail::WorldOf(*this).AddJoint(*this);
}

void Joint::OnDisable() {
    detail::WorldOf(*this).RemoveJoint(*this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    _connectedBody = Ref<Rigidbody>(body);
    _hasConnectedFrame = false;
    // Tests for enabled, not built: a joint that could not be built with its former body may
    // succeed with this one.
    if (IsActiveAndEnabled()) {
        Drop();
        TryBuild();
    }
}

void Joint::SetAnchor(Vector3 anchor) {
    _anchor = anchor;
    // Forgetting the frame makes `TryBuild` measure it again from the current poses; otherwise the
    // joint would pull towards the old anchor.
    _hasConnectedFrame = false;
    if (IsBuilt()) {
        // `TryBuild` refuses while a constraint exists, so the old one has to go first.
        Drop();
        TryBuild();
    }
}

void Joint::SetAxis(Vector3 axis) {
    _axis = axis;
    _hasConnectedFrame = false;
    if (IsBuilt()) {
        Drop();
        TryBuild();
    }
}

Vector3 Joint::SecondaryAxis() const {
    return Vector3::Up();
}

namespace {

// A frame whose x axis is `axis` and whose y axis is `secondary` made perpendicular to it.
Quaternion FrameRotation(Vector3 axis, Vector3 secondary) {
    // A zero axis has no direction, so local right stands in for it.
    const Vector3 x = axis.Normalized() == Vector3::Zero() ? Vector3::Right() : axis.Normalized();
    Vector3 y = Vector3::ProjectOnPlane(secondary, x).Normalized();
    // A secondary axis parallel to the main one projects to zero. World up replaces it unless the
    // axis is itself near vertical: for axis (0, 1, 0), forward is used, giving y = (0, 0, 1) and
    // z = (1, 0, 0).
    if (y == Vector3::Zero()) {
        y = Vector3::ProjectOnPlane(std::fabs(x.y) < 0.9f ? Vector3::Up() : Vector3::Forward(), x)
                .Normalized();
    }
    const Vector3 z = Vector3::Cross(x, y);
    // LookRotation puts forward on z and up on y.
    return Quaternion::LookRotation(z, y);
}

}  // namespace

// Returns false and changes nothing when the joint is already built, this object has no live
// Bullet body, or the joint would tie a body to itself, so it can be tried again later.
bool Joint::TryBuild() {
    Rigidbody* own = GetComponent<Rigidbody>();
    Rigidbody* other = _connectedBody.Get();
    if (_constraint != nullptr || own == nullptr || own->_body == nullptr ||
        (!_connectedBody.IsMissing() && other->_body == nullptr) || other == own) {
        return false;
    }
    const Transform& transform = GetTransform();
    const btTransform world =
        ToBt(transform.TransformPoint(_anchor), transform.Rotation() * FrameRotation(_axis, SecondaryAxis()));
    // Bullet wants the frame relative to the body's own transform, which sits at the centre of
    // mass and not at the object's origin.
    const btTransform ownFrame = own->_body->getWorldTransform().inverse() * world;
    // The connected side keeps the frame of the first build, so a rebuilt joint pulls back together.
    const btTransform otherObject =
        other != nullptr ? ToBt(other->Position(), other->Rotation()) : btTransform::getIdentity();
    // With unrotated objects, a first build at world (0, 1, 0) and the connected object at the
    // origin stores (0, 1, 0). If that object has moved to (3, 0, 0) by the next build, its frame
    // lands at (3, 1, 0), and the gap to this body's frame is what the constraint closes.
    if (!_hasConnectedFrame) {
        const btTransform local = otherObject.inverse() * world;
        _connectedFramePosition = FromBt(local.getOrigin());
        _connectedFrameRotation = FromBt(local.getRotation());
        _hasConnectedFrame = true;
    }
    const btTransform connected = otherObject * ToBt(_connectedFramePosition, _connectedFrameRotation);
    const btTransform otherFrame =
        other != nullptr ? other->_body->getWorldTransform().inverse() * connected : connected;
    _constraint =
        CreateConstraint(*own->_body, other != nullptr ? other->_body.get() : nullptr, ownFrame, otherFrame);
    // Has to follow the assignment, as `ApplySettings` reaches the constraint through
    // `Constraint()`; done before adding so the solver never sees it without its limits.
    ApplySettings();
    // Bullet's flag disables collisions between the linked bodies, hence the negation.
    detail::WorldOf(*this).world.addConstraint(_constraint.get(), !_enableCollision);
    _builtOwn = own;
    _builtOther = other;
    return true;
}

// The connected frame is left alone, so a later `TryBuild` restores the same relation.
void Joint::Drop() {
    if (_constraint == nullptr) {
        return;
    }
    // The Bullet world keeps a bare pointer, so the constraint leaves it before being freed.
    detail::WorldOf(*this).world.removeConstraint(_constraint.get());
    _constraint.reset();
    _builtOwn = nullptr;
    _builtOther = nullptr;
}

std::unique_ptr<btTypedConstraint> ConeTwistJoint::CreateConstraint(btRigidBody& own, btRigidBody* other,
                                                                    const btTransform& ownFrame,
                                                                    const btTransform& otherFrame) {
    if (other == nullptr) {
        return std::make_unique<btConeTwistConstraint>(own, ownFrame);
    }
    return std::make_unique<btConeTwistConstraint>(own, *other, ownFrame, otherFrame);
}

void ConeTwistJoint::ApplySettings() {
    auto* cone = static_cast<btConeTwistConstraint*>(Constraint());
    if (cone == nullptr) {
        return;
    }
    cone->setLimit(_swingSpan1 * Mathf::Deg2Rad, _swingSpan2 * Mathf::Deg2Rad, _twistSpan * Mathf::Deg2Rad);
    cone->enableMotor(_motorEnabled);
    cone->setMaxMotorImpulse(_maxMotorImpulse);
    // Comes after `setLimit` because Bullet clamps the target to the current spans. `_motorTarget`
    // keeps the unclamped request, so widening the limits later lets it through.
    cone->setMotorTargetInConstraintSpace(ToBt(_motorTarget));
}

void ConeTwistJoint::SetLimits(float swingSpan1, float swingSpan2, float twistSpan) {
    _swingSpan1 = swingSpan1;
    _swingSpan2 = swingSpan2;
    _twistSpan = twistSpan;
    ApplySettings();
}

void ConeTwistJoint::SetMotorTarget(Quaternion rotation) {
    _motorTarget = rotation.Normalized();
    ApplySettings();
}

void ConeTwistJoint::SetMotorEnabled(bool enabled) {
    _motorEnabled = enabled;
    ApplySettings();
}

void ConeTwistJoint::SetMaxMotorImpulse(float impulse) {
    // Bullet treats a negative maximum as no limit at all, so it is floored to zero strength.
    _maxMotorImpulse = std::max(0.0f, impulse);
    ApplySettings();
}

namespace {

// Bullet's hinge turns about the frame's z axis; ours about x. Cycle the axes: (x, y, z) -> (y, z, x).
btTransform HingeFrame(const btTransform& frame) {
    // The columns are (0, 1, 0), (0, 0, 1) and (1, 0, 0): the new z is the old x. Multiplying on
    // the right turns the frame's own axes and leaves the origin in place.
    const btMatrix3x3 cycle(0, 0, 1, 1, 0, 0, 0, 1, 0);
    return btTransform(frame.getBasis() * cycle, frame.getOrigin());
}

}  // namespace

std::unique_ptr<btTypedConstraint> HingeJoint::CreateConstraint(btRigidBody& own, btRigidBody* other,
                                                                const btTransform& ownFrame,
                                                                const btTransform& otherFrame) {
    if (other == nullptr) {
        return std::make_unique<btHingeConstraint>(own, HingeFrame(ownFrame));
    }
    // Both frames get the same cycle; changing only one would offset the hinge angle.
    return std::make_unique<btHingeConstraint>(own, *other, HingeFrame(ownFrame), HingeFrame(otherFrame));
}

void HingeJoint::ApplySettings() {
    auto* hinge = static_cast<btHingeConstraint*>(Constraint());
    if (hinge == nullptr) {
        return;
    }
    // A limit is written either way, so switching limits off also clears a span set earlier.
    if (_useLimits) {
        hinge->setLimit(_minAngle * Mathf::Deg2Rad, _maxAngle * Mathf::Deg2Rad);
    } else {
        hinge->setLimit(1, -1);  // low above high: free
    }
    hinge->enableAngularMotor(_useMotor, _motorTargetVelocity * Mathf::Deg2Rad, _motorMaxImpulse);
}

// Gives 0 while the joint is not built, the same value as in the build pose; check `IsBuilt` to
// tell them apart.
float HingeJoint::Angle() const {
    auto* hinge = static_cast<btHingeConstraint*>(Constraint());
    return hinge != nullptr ? static_cast<float>(hinge->getHingeAngle()) * Mathf::Rad2Deg : 0.0f;
}

void HingeJoint::SetLimits(bool useLimits, float minAngle, float maxAngle) {
    _useLimits = useLimits;
    _minAngle = minAngle;
    _maxAngle = maxAngle;
    ApplySettings();
}

void HingeJoint::SetMotor(bool useMotor, float targetVelocity, float maxImpulse) {
    _useMotor = useMotor;
    _motorTargetVelocity = targetVelocity;
    _motorMaxImpulse = maxImpulse;
    ApplySettings();
    // Bullet skips sleeping bodies, so a resting limb would not respond to the new motor until
    // something else woke it.
    if (Rigidbody* own = GetComponent<Rigidbody>()) {
        own->WakeUp();
    }
}

}  // namespace engine
