#pragma once

#include "engine/math/Quaternion.h"
#include "engine/physics/Joint.h"

namespace engine {

/// A ball joint whose swing (away from `Axis`) lies within a cone and whose twist (about `Axis`)
/// lies within a span: a ragdoll's shoulder, hip or spine. An optional motor drives the relative
/// rotation towards a target, as a puppet's muscle does.
class ConeTwistJoint : public Joint {
public:
    /// Half-angles of the cone about the secondary axis and about the third axis, and of the
    /// twist, degrees. [Limit: 0..180]
    float SwingSpan1() const { return _swingSpan1; }
    float SwingSpan2() const { return _swingSpan2; }
    float TwistSpan() const { return _twistSpan; }
    void SetLimits(float swingSpan1, float swingSpan2, float twistSpan);
    /// Drives the joint towards `rotation` (this body relative to the connected one, joint frame).
    void SetMotorTarget(Quaternion rotation);
    void SetMotorEnabled(bool enabled);
    bool MotorEnabled() const { return _motorEnabled; }
    /// Strength of the motor per step, N·m·s. [Limit: >= 0]
    void SetMaxMotorImpulse(float impulse);

    static void Reflect(TypeBuilder<ConeTwistJoint>& t) {
        t.Base<Joint>()
            .Field("_swingAxis", &ConeTwistJoint::_swingAxis)
            .Field("_swingSpan1", &ConeTwistJoint::_swingSpan1)
            .Field("_swingSpan2", &ConeTwistJoint::_swingSpan2)
            .Field("_twistSpan", &ConeTwistJoint::_twistSpan)
            .Field("_motorEnabled", &ConeTwistJoint::_motorEnabled)
            .Field("_maxMotorImpulse", &ConeTwistJoint::_maxMotorImpulse)
            .Field("_motorTarget", &ConeTwistJoint::_motorTarget);
    }

protected:
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& own, btRigidBody* other,
                                                        const btTransform& ownFrame,
                                                        const btTransform& otherFrame) override;
    void ApplySettings() override;
    Vector3 SecondaryAxis() const override { return _swingAxis; }

private:
    Vector3 _swingAxis{0, 1, 0};
    float _swingSpan1 = 45;
    float _swingSpan2 = 45;
    float _twistSpan = 45;
    bool _motorEnabled = false;
    float _maxMotorImpulse = 1;
    Quaternion _motorTarget;
};

}  // namespace engine
