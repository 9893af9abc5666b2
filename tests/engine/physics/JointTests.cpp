/*
 * Connects bodies with cone twist and hinge joints, steps the engine and checks that the joints
 * hold, limit or drive the motion. A joint without a connected body is fixed to the world. Most
 * checks look at the result after seconds of motion, while IsBuilt is read straight after a change
 * to see whether the joint is in place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/ConeTwistJoint.h"
#include "engine/physics/HingeJoint.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

using JointTests = PhysicsFixture;

TEST_F(JointTests, ConeTwistJointHoldsABodyUnderItsAnchor) {
    GameObject& anchor = CreateBox("Anchor", {0, 5, 0});
    Body(anchor).SetKinematic(true);
    GameObject& link = CreateBox("Link", {0, 3.8f, 0});
    auto& joint = link.AddComponent<ConeTwistJoint>();
    joint.SetConnectedBody(&Body(anchor));
    EXPECT_TRUE(joint.IsBuilt());
    // A push of 5 m/s would carry a free link 15 m in the 3 s, besides its fall, so staying within
    // 0.05 m shows that the joint holds.
    Body(link).AddForce({5, 0, 0}, ForceMode::VelocityChange);
    StepSeconds(3);
    // The link swings about the anchor point (its own origin) and never falls away.
    EXPECT_LT((link.GetTransform().Position() - Vector3(0, 3.8f, 0)).Magnitude(), 0.05f);
}

TEST_F(JointTests, HingeLimitsBoundTheAngle) {
    GameObject& door = CreateBox("Door", {0.5f, 5, 0});
    auto& hinge = door.AddComponent<HingeJoint>();
    // Hinge about the vertical at the door's left edge, fixed to the world.
    door.GetComponent<HingeJoint>()->SetEnabled(false);
    // Set while the hinge is off, so the limits are in place when it comes back on.
    hinge.SetLimits(true, -30, 30);
    hinge.SetEnabled(true);
    Body(door).SetUseGravity(false);
    Body(door).SetAngularVelocity({0, 5, 0});
    StepSeconds(1);
    // Unhindered, 5 rad/s would turn the door by about 286 degrees in the second. One degree
    // beyond the limit is allowed for the solver.
    EXPECT_LE(std::fabs(hinge.Angle()), 31.0f);
}

TEST_F(JointTests, MotorsDriveTheJoints) {
    GameObject& wheel = CreateBox("Wheel", {0, 5, 0});
    Body(wheel).SetUseGravity(false);
    auto& hinge = wheel.AddComponent<HingeJoint>();
    hinge.SetAxis({0, 1, 0});
    hinge.SetMotor(true, 90, 10);  // degrees per second
    StepSeconds(0.5);
    // 90 degrees per second for 0.5 s make 45. The absolute value is taken because the sign of the
    // angle is not what is tested.
    EXPECT_NEAR(std::fabs(hinge.Angle()), 45, 3);

    GameObject& arm = CreateBox("Arm", {3, 5, 0});
    Body(arm).SetUseGravity(false);
    auto& cone = arm.AddComponent<ConeTwistJoint>();
    // The limits are wide enough for the target of 40 degrees, so the motor alone decides where
    // the arm ends.
    cone.SetLimits(90, 90, 90);
    cone.SetMaxMotorImpulse(5);
    cone.SetMotorTarget(Quaternion::AngleAxis(40, Vector3::Up()));
    cone.SetMotorEnabled(true);
    StepSeconds(2);
    EXPECT_NEAR(Quaternion::Angle(arm.GetTransform().Rotation(), Quaternion::Identity()), 40, 5);
}

// Switching off either body drops the joint, and switching it on again rebuilds it without another
// call to the joint.
TEST_F(JointTests, JointWaitsForItsBodiesAndDropsWithThem) {
    GameObject& anchor = CreateBox("Anchor", {0, 5, 0});
    Body(anchor).SetKinematic(true);
    GameObject& link = CreateBox("Link", {0, 4, 0});
    auto& joint = link.AddComponent<ConeTwistJoint>();
    joint.SetConnectedBody(&Body(anchor));
    anchor.SetActive(false);
    EXPECT_FALSE(joint.IsBuilt());
    anchor.SetActive(true);
    EXPECT_TRUE(joint.IsBuilt());
    link.SetActive(false);
    link.GetTransform().SetPosition({2, 4, 0});  // moved while off: the joint pulls it back
    link.SetActive(true);
    EXPECT_TRUE(joint.IsBuilt());
    StepSeconds(2);
    // Ending near the old place shows that the attachment is not measured anew on rebuilding;
    // otherwise the link would hang where it was moved to, 2 m away.
    EXPECT_LT((link.GetTransform().Position() - Vector3(0, 4, 0)).Magnitude(), 0.1f);
}

}  // namespace
}  // namespace engine::testing
