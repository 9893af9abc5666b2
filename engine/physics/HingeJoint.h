#pragma once

#include "engine/physics/Joint.h"

namespace engine {

/// A joint that turns only about `Axis`: a knee or an elbow. Angles in degrees.
class HingeJoint : public Joint {
public:
    /// Current angle of this body about the axis relative to the build pose, degrees.
    float Angle() const;
    void SetLimits(bool useLimits, float minAngle, float maxAngle);
    /// Drives the hinge at `targetVelocity` (degrees per second) with at most `maxImpulse` per step.
    void SetMotor(bool useMotor, float targetVelocity, float maxImpulse);
    bool UseLimits() const { return _useLimits; }
    float MinAngle() const { return _minAngle; }
    float MaxAngle() const { return _maxAngle; }

    static void Reflect(TypeBuilder<HingeJoint>& t) {
        t.Base<Joint>()
            .Field("_useLimits", &HingeJoint::_useLimits)
            .Field("_minAngle", &HingeJoint::_minAngle)
            .Field("_maxAngle", &HingeJoint::_maxAngle)
            .Field("_useMotor", &HingeJoint::_useMotor)
            .Field("_motorTargetVelocity", &HingeJoint::_motorTargetVelocity)
            .Field("_motorMaxImpulse", &HingeJoint::_motorMaxImpulse);
    }

protected:
    std::unique_ptr<btTypedConstraint> CreateConstraint(btRigidBody& own, btRigidBody* other,
                                                        const btTransform& ownFrame,
                                                        const btTransform& otherFrame) override;
    void ApplySettings() override;

private:
    bool _useLimits = false;
    float _minAngle = -90;
    float _maxAngle = 90;
    bool _useMotor = false;
    float _motorTargetVelocity = 0;
    float _motorMaxImpulse = 1;
};

}  // namespace engine
