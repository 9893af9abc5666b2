#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class btRigidBody;
class btCompoundShape;

namespace engine {

class Collider;
namespace detail {
struct Actor;
struct WorldImpl;
}  // namespace detail

/// How AddForce treats its vector: Force (newtons, over the step), Acceleration (m/s², over the
/// step, mass ignored), Impulse (N·s, at once), VelocityChange (m/s, at once, mass ignored).
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

/// None: the transform jumps from physics step to physics step. Interpolate: between steps the
/// transform is placed between the last two step poses.
enum class RigidbodyInterpolation { None, Interpolate };

/// Axes (world) along or about which a body does not move. Combine with |.
enum class RigidbodyConstraints : std::uint32_t {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = 0x7Eu,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) ==
           static_cast<std::uint32_t>(flag);
}

/// A simulated body. Its colliders (on its object and on children without a body of their own)
/// form one compound shape; the centre of mass is the volume-weighted centre of their centres. The
/// body's pose is its object's pose: moving the transform teleports the body before the next
/// step, and after each step the body's pose is written back to the transform. The compound is
/// built from the colliders' poses when they join; moving a child collider later does not reshape it.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    /// Kilograms. [Limit: > 0]
    float Mass() const { return _mass; }
    void SetMass(float mass);
    /// Linear damping per second: the velocity shrinks by 1 / (1 + drag * dt) each step.
    float Drag() const { return _drag; }
    void SetDrag(float drag);
    float AngularDrag() const { return _angularDrag; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return _useGravity; }
    void SetUseGravity(bool use);
    /// A kinematic body ignores gravity, forces and contacts; it moves only when told to.
    bool IsKinematic() const { return _isKinematic; }
    void SetKinematic(bool kinematic);
    /// Off: the body keeps moving but touches nothing, enters no trigger and no query finds it.
    bool DetectCollisions() const { return _detectCollisions; }
    void SetDetectCollisions(bool detect);
    RigidbodyInterpolation Interpolation() const { return _interpolation; }
    void SetInterpolation(RigidbodyInterpolation interpolation);
    RigidbodyConstraints Constraints() const { return _constraints; }
    void SetConstraints(RigidbodyConstraints constraints);

    /// Metres per second.
    Vector3 Velocity() const;
    void SetVelocity(Vector3 velocity);
    /// Radians per second about each world axis.
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(Vector3 velocity);

    /// The body's own pose (that of its object's origin), which the transform follows after each
    /// step; may differ from the transform in between.
    Vector3 Position() const;
    /// Teleports the body; the transform follows at the next step.
    void SetPosition(Vector3 position);
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);
    /// Position() and Rotation() at once, from the pose worked out once per step or placement.
    void GetPositionAndRotation(Vector3& position, Quaternion& rotation) const;
    /// World position of the centre of mass.
    Vector3 WorldCenterOfMass() const;

    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// Applies `force` at a world point: the matching torque about the centre of mass comes too.
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    /// Torque in N·m (Force) or angular velocity change in rad/s (VelocityChange), world axes.
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    /// Carries the body to `position` during the next step (kinematic bodies push what they meet;
    /// dynamic bodies are placed there).
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    /// Velocity of the body at a world point, metres per second.
    Vector3 GetPointVelocity(Vector3 worldPoint) const;

    bool IsSleeping() const;
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeBuilder<Rigidbody>& t) {
        t.Field("_mass", &Rigidbody::_mass)
            .Field("_drag", &Rigidbody::_drag)
            .Field("_angularDrag", &Rigidbody::_angularDrag)
            .Field("_useGravity", &Rigidbody::_useGravity)
            .Field("_isKinematic", &Rigidbody::_isKinematic)
            .Field("_detectCollisions", &Rigidbody::_detectCollisions)
            .Field("_interpolation", &Rigidbody::_interpolation)
            .Field("_constraints", &Rigidbody::_constraints);
    }

private:
    friend struct detail::WorldImpl;
    friend class Collider;
    friend class Joint;

    void CreateBody();
    void DestroyBody();
    /// Re-adds the body to the world so flag changes take effect; keeps pose and velocities.
    void Reinsert();
    void ApplyFlags();
    void ApplyMassProperties();
    void ApplyDamping();
    void RebuildShape();
    void Attach(Collider& collider);
    void Detach(Collider& collider);
    /// Puts the Bullet body (its centre of mass) where the object pose says. A teleport also
    /// resets the pose Bullet derives a kinematic body's velocity from.
    void PlaceBody(Vector3 position, Quaternion rotation, bool teleport = true);
    struct Pose {
        Vector3 position;
        Quaternion rotation;
    };
    /// The Bullet body's pose as Position() and Rotation() give it, worked out once after each
    /// step or placement (it converts Bullet's rotation matrix, and the puppet reads it often).
    const Pose& BodyPose() const;

    float _mass = 1;
    float _drag = 0;
    float _angularDrag = 0.05f;
    bool _useGravity = true;
    bool _isKinematic = false;
    bool _detectCollisions = true;
    RigidbodyInterpolation _interpolation = RigidbodyInterpolation::None;
    RigidbodyConstraints _constraints = RigidbodyConstraints::None;

    std::unique_ptr<btRigidBody> _body;
    std::unique_ptr<btCompoundShape> _compound;
    std::unique_ptr<detail::Actor> _actor;
    std::unique_ptr<detail::Actor> _spareActor;  // kept while the body is out of the world
    std::vector<Collider*> _colliders;
    /// Centre of mass in the object's local frame.
    Vector3 _centerOfMass;
    Vector3 _pendingVelocity;
    Vector3 _pendingAngularVelocity;
    bool _hasMovePosition = false;
    bool _hasMoveRotation = false;
    Vector3 _movePosition;
    Quaternion _moveRotation;
    /// The pose last written to or read from the transform, to see when game code moved it.
    Vector3 _syncedPosition;
    Quaternion _syncedRotation;
    /// Poses of the last two steps, for interpolation.
    Vector3 _previousPosition;
    Quaternion _previousRotation;
    Vector3 _stepVelocity;
    mutable Pose _pose;
    mutable bool _poseKnown = false;  // cleared whenever the Bullet body's pose may have changed
};

template <>
struct FieldTraits<RigidbodyConstraints> : PlainCopy<RigidbodyConstraints> {
    /// A list of flag names ("FreezeRotation", "FreezePositionY", ...) or the number.
    static void Read(const JsonValue& v, RigidbodyConstraints& out, ReadContext& c);
};

}  // namespace engine
