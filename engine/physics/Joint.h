#pragma once

#include <memory>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class btRigidBody;
class btTransform;
class btTypedConstraint;

namespace engine {

class Rigidbody;
namespace detail {
struct WorldImpl;
}

/// Base of the joints that tie the body on this object to `ConnectedBody` (or to the world when
/// none). The joint frame sits at `Anchor` with its main axis along `Axis`, both in this object's
/// local space; the connected side's frame is taken from the poses when the joint is first built
/// and kept (in the connected object's space) when it is rebuilt. The joint is built once both
/// bodies are in the world and dropped when either leaves it.
class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Rigidbody* ConnectedBody() const { return _connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    /// Local space of this object, metres.
    Vector3 Anchor() const { return _anchor; }
    /// Moves the joint frame; a built joint is rebuilt from the current poses.
    void SetAnchor(Vector3 anchor);
    Vector3 Axis() const { return _axis; }
    void SetAxis(Vector3 axis);
    /// Whether the two joined bodies collide with each other.
    bool EnableCollision() const { return _enableCollision; }
    /// Whether the joint is built and acting.
    bool IsBuilt() const { return _constraint != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Joint>& t) {
        t.Field("_connectedBody", &Joint::_connectedBody)
            .Field("_anchor", &Joint::_anchor)
            .Field("_axis", &Joint::_axis)
            .Field("_enableCollision", &Joint::_enableCollision);
    }

protected:
    /// Builds the Bullet constraint between `own` and `other` (null: the world) from frames in
    /// each body's centre-of-mass space.
    virtual std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& own, btRigidBody* other,
                                                                const btTransform& ownFrame,
                                                                const btTransform& otherFrame) = 0;
    /// Re-applies limits and motors to the built constraint.
    virtual void ApplySettings() = 0;
    btTypedConstraint* Constraint() const { return _constraint.get(); }
    /// The joint's second frame axis (perpendicular to `Axis`), local space.
    virtual Vector3 SecondaryAxis() const;

private:
    friend struct detail::WorldImpl;
    bool TryBuild();
    void Drop();

    Ref<Rigidbody> _connectedBody;
    Vector3 _anchor;
    Vector3 _axis{1, 0, 0};
    bool _enableCollision = false;
    std::unique_ptr<btTypedConstraint> _constraint;
    Rigidbody* _builtOwn = nullptr;
    Rigidbody* _builtOther = nullptr;
    /// The joint frame in the connected object's space (the world's when none), once known.
    bool _hasConnectedFrame = false;
    Vector3 _connectedFramePosition;
    Quaternion _connectedFrameRotation;
};

}  // namespace engine
