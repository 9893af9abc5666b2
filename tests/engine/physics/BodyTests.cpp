/*
 * Steps rigid bodies in the fixture's headless engine and compares velocities, positions and
 * contact reports with values worked out by hand. A frame is one physics step of 0.02 s, so N
 * frames mean N * 0.02 s of motion. Poses are read from two places: the body, which answers at
 * once, and the object's Transform, which steps write and which tests also write to place a body.
 * Where gravity would blur the arithmetic, a test switches it off before its first step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

using BodyTests = PhysicsFixture;

// The fall takes sqrt(2 * 5 / 9.81) = 1.01 s. Contact can be reported only on a step, so the
// tolerance is one step of 0.02 s plus rounding. The recorder keeps the engine's step count, which
// equals the time since the drop because nothing was stepped before it.
TEST_F(BodyTests, DroppedBodyLandsWhenGravitySays) {
    CreateFloor();
    GameObject& box = CreateBox("Box", {0, 5.5f, 0});  // bottom face 5 m above the floor
    auto& recorder = box.AddComponent<ContactRecorder>();
    StepSeconds(2);
    ASSERT_FALSE(recorder.collisions.empty());
    const double landed = recorder.firstCollisionStep * 0.02;
    EXPECT_NEAR(landed, std::sqrt(2 * 5 / 9.81), 0.02 + 1e-6);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.05f);
}

// Force and Acceleration act over the step, Impulse and VelocityChange in full; Force and Impulse
// are divided by the mass. For mass 4 the 10 unit push gives 10 * 0.02 / 4 = 0.05, 10 * 0.02 =
// 0.2, 10 / 4 = 2.5 and 10.
struct ForceCase {
    ForceMode mode;
    float mass;
    float expectedVelocity;  // after one step of a 10 unit push along x
};

class ForceModeTests : public PhysicsFixture, public ::testing::WithParamInterface<ForceCase> {};

// No floor is made and gravity is off, so the push is the sole cause of the x velocity after the
// step.
TEST_P(ForceModeTests, OnePushGivesTheVelocityOfItsMode) {
    GameObject& box = CreateBox("Box", {0, 10, 0}, true, GetParam().mass);
    Body(box).SetUseGravity(false);
    Body(box).AddForce({10, 0, 0}, GetParam().mode);
    StepFrames(1);
    EXPECT_NEAR(Body(box).Velocity().x, GetParam().expectedVelocity, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ForceModeTests,
    ::testing::Values(ForceCase{ForceMode::Force, 1, 0.2f}, ForceCase{ForceMode::Force, 4, 0.05f},
                      ForceCase{ForceMode::Acceleration, 1, 0.2f},
                      ForceCase{ForceMode::Acceleration, 4, 0.2f}, ForceCase{ForceMode::Impulse, 1, 10},
                      ForceCase{ForceMode::Impulse, 4, 2.5f}, ForceCase{ForceMode::VelocityChange, 1, 10},
                      ForceCase{ForceMode::VelocityChange, 4, 10}));

// Nothing is stepped here: both modes must change the velocity inside the call. The impulse adds 4
// / 2 kg = 2 m/s, then the velocity change adds 1 m/s whatever the mass, giving 3.
TEST_F(BodyTests, ImpulseAndVelocityChangeShowAtOnce) {
    GameObject& box = CreateBox("Box", {0, 10, 0}, true, 2);
    Body(box).AddForce({0, 4, 0}, ForceMode::Impulse);
    EXPECT_NEAR(Body(box).Velocity().y, 2, 1e-5f);
    Body(box).AddForce({0, 1, 0}, ForceMode::VelocityChange);
    EXPECT_NEAR(Body(box).Velocity().y, 3, 1e-5f);
}

TEST_F(BodyTests, KinematicBodyIgnoresGravityAndContactsAndResumesWithoutJump) {
    CreateFloor();
    GameObject& platform = CreateBox("Platform", {0, 2, 0});
    Body(platform).SetKinematic(true);
    GameObject& crate = CreateBox("Crate", {0, 4, 0}, true, 50);
    // The platform's top face is at 2.5, so the crate's centre settles at 3.0 after falling 1 m.
    // Its 50 kg would show up as sinking if contacts could move a kinematic body.
    StepSeconds(1.5);
    EXPECT_NEAR(platform.GetTransform().Position().y, 2, 1e-5f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 3, 0.05f);  // resting on the platform
    Body(platform).SetKinematic(false);
    // Read before any step, this catches a jump made by the switch itself. The next step may add
    // about 9.81 * 0.02 * 0.02 = 0.004 m of fall, hence the 0.01 tolerance below; a speed stored
    // up during the 1.5 s would exceed it.
    EXPECT_NEAR(Body(platform).Position().y, 2, 1e-5f);
    StepFrames(1);
    EXPECT_NEAR(platform.GetTransform().Position().y, 2, 0.01f);
    StepSeconds(1.5);
    EXPECT_NEAR(platform.GetTransform().Position().y, 0.5f, 0.05f);
}

TEST_F(BodyTests, FlagSwitchesInAnyOrderKeepThePose) {
    GameObject& box = CreateBox("Box", {3, 6, -2});
    Body(box).SetUseGravity(false);
    Body(box).SetVelocity({1, 0, 0});
    // Five steps at 1 m/s carry the box 0.1 m from where it was created, so a switch that restored
    // the creation pose would be noticed.
    StepFrames(5);
    const Vector3 before = Body(box).Position();
    Body(box).SetDetectCollisions(false);
    Body(box).SetKinematic(true);
    EXPECT_EQ(Body(box).Position(), before);
    // The velocity of 1 m/s set earlier must not carry the body on while it is kinematic, so even
    // three steps leave the pose exactly equal.
    StepFrames(3);
    EXPECT_EQ(Body(box).Position(), before);
    // No step runs between these switches, so the exact comparisons at the end see what the
    // switches alone did to the body and the Transform.
    Body(box).SetDetectCollisions(true);
    Body(box).SetKinematic(false);
    Body(box).SetKinematic(true);
    Body(box).SetDetectCollisions(false);
    Body(box).SetKinematic(false);
    Body(box).SetDetectCollisions(true);
    EXPECT_EQ(Body(box).Position(), before);
    EXPECT_EQ(box.GetTransform().Position(), before);
}

// In 1.5 s the box falls about 11 m, through the zone at y 1.5 to 2.5 and then the floor. The last
// check proves it really went that way, so the empty recorders are not due to a box that never
// arrived.
TEST_F(BodyTests, CollisionDetectionOffMeansNoContactsAndNoTriggers) {
    CreateFloor();
    GameObject& zone = CreateTrigger("Zone", {0, 2, 0}, {4, 1, 4});
    auto& zoneRecorder = zone.AddComponent<ContactRecorder>();
    GameObject& box = CreateBox("Box", {0, 4, 0});
    auto& recorder = box.AddComponent<ContactRecorder>();
    Body(box).SetDetectCollisions(false);
    StepSeconds(1.5);
    EXPECT_TRUE(recorder.collisions.empty());
    EXPECT_TRUE(recorder.triggers.empty());
    EXPECT_TRUE(zoneRecorder.triggers.empty());
    EXPECT_LT(box.GetTransform().Position().y, -1);  // fell through the floor
}

TEST_F(BodyTests, MovedTransformTeleportsTheBody) {
    GameObject& box = CreateBox("Box", {0, 10, 0});
    Body(box).SetUseGravity(false);
    box.GetTransform().SetPosition({5, 1, 2});
    // A position written to the Transform reaches the body with the next step. With gravity off
    // that step adds no motion, which is why the result can be compared exactly.
    StepFrames(1);
    EXPECT_EQ(Body(box).Position(), Vector3(5, 1, 2));
}

// The pose read at once is worked out once per step or placement; every kind of move must show,
// on a body whose centre of mass is off its origin (the arm) and which spins.
TEST_F(BodyTests, PoseReadAtOnceFollowsStepsAndPlacements) {
    GameObject& root = CreateBox("Root", {0, 3, 0});
    GameObject& arm = CreateObject("Arm", &root);
    arm.GetTransform().SetLocalPosition({2, 0, 0});
    arm.AddComponent<BoxCollider>();
    Rigidbody& body = Body(root);
    body.SetUseGravity(false);
    body.SetAngularVelocity({0, 1, 0});
    // The expected pose is matched within a tolerance, but the combined getter must agree exactly
    // with Position() and Rotation(), as they describe the same state.
    auto expectPose = [&body](Vector3 position, Quaternion rotation) {
        Vector3 p;
        Quaternion r;
        body.GetPositionAndRotation(p, r);
        EXPECT_LT(Vector3::Distance(p, position), 1e-5f);
        EXPECT_LT(Quaternion::Angle(r, rotation), 0.01f);
        EXPECT_EQ(p, body.Position());
        EXPECT_EQ(r, body.Rotation());
    };
    const Transform& transform = root.GetTransform();
    for (int step = 0; step < 3; ++step) {
        StepFrames(1);
        expectPose(transform.Position(), transform.Rotation());
    }
    // No step follows the two direct placements, so the body itself must report them at once. The
    // Transform still holds the rotation of the last step, which the new position must leave
    // alone.
    body.SetPosition({4, 5, 6});
    expectPose({4, 5, 6}, transform.Rotation());
    body.SetRotation(Quaternion::Euler({0, 90, 0}));
    expectPose({4, 5, 6}, Quaternion::Euler({0, 90, 0}));
    root.GetTransform().SetPosition({-1, 2, 0});
    StepFrames(1);
    expectPose(transform.Position(), transform.Rotation());
    // The centre of mass is 1 m from the origin and the spin is 1 rad/s, so this one step swings
    // the origin by about 0.02 m; the tolerance leaves room for that.
    EXPECT_NEAR(transform.Position().x, -1, 0.05f);
}

TEST_F(BodyTests, MovePositionOfAKinematicBodyPushesDynamicBodies) {
    CreateFloor();
    GameObject& pusher = CreateBox("Pusher", {0, 0.5f, 0});
    Body(pusher).SetKinematic(true);
    GameObject& crate = CreateBox("Crate", {1.2f, 0.5f, 0});
    // Twenty-five moves of 0.04 m take the pusher to x = 1. The gap of 0.2 m closes on the way,
    // and from then on the crate's centre must stay about 1 m ahead, near x = 2.
    for (int i = 0; i < 25; ++i) {
        Body(pusher).MovePosition(Body(pusher).Position() + Vector3(0.04f, 0, 0));
        StepFrames(1);
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 1.0f, 1e-4f);
    EXPECT_GT(crate.GetTransform().Position().x, 1.9f);
}

TEST_F(BodyTests, FrozenAxesDoNotMove) {
    GameObject& box = CreateBox("Box", {0, 10, 0});
    Body(box).SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
    // The point of attack is off the centre, so the push would spin a free box. Along z it gives 5
    // m/s to the 1 kg box, about 1 m in ten steps, while gravity still pulls on the frozen y axis.
    Body(box).AddForceAtPosition({0, 0, 5}, {0.5f, 10.5f, 0}, ForceMode::Impulse);
    StepFrames(10);
    EXPECT_NEAR(box.GetTransform().Position().y, 10, 1e-4f);
    EXPECT_GT(box.GetTransform().Position().z, 0.5f);
    EXPECT_EQ(box.GetTransform().Rotation(), Quaternion::Identity());
}

// The point is given in world space, 1 m along x from the centre. The body has no linear velocity,
// so the result is the spin's share alone.
TEST_F(BodyTests, PointVelocityAddsSpin) {
    GameObject& box = CreateBox("Box", {0, 10, 0});
    Body(box).SetUseGravity(false);
    Body(box).SetAngularVelocity({0, 2, 0});
    const Vector3 atEdge = Body(box).GetPointVelocity({1, 10, 0});
    EXPECT_NEAR(atEdge.z, -2, 1e-4f);  // Cross((0, 2, 0), (1, 0, 0))
}

// Two equal boxes centred at x = 0 and x = 2 share one body, so its centre of mass lies at x = 1.
// The arm is added after the body exists and must still be counted without a step.
TEST_F(BodyTests, ChildCollidersJoinTheBodyAndShiftTheCentreOfMass) {
    CreateFloor();
    GameObject& root = CreateBox("Root", {0, 3, 0});
    GameObject& arm = CreateObject("Arm", &root);
    arm.GetTransform().SetLocalPosition({2, 0, 0});
    arm.AddComponent<BoxCollider>();
    EXPECT_NEAR(Body(root).WorldCenterOfMass().x, 1, 1e-4f);
    auto& recorder = root.AddComponent<ContactRecorder>();
    StepSeconds(2);
    EXPECT_FALSE(recorder.collisions.empty());
    EXPECT_NEAR(arm.GetTransform().Position().y, 0.5f, 0.1f);  // the arm rests on the floor too
}

TEST_F(BodyTests, DisabledColliderLetsTheBodyFallThrough) {
    GameObject& floor = CreateFloor();
    GameObject& box = CreateBox("Box", {0, 1, 0});
    StepSeconds(1);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.05f);
    floor.GetComponent<BoxCollider>()->SetEnabled(false);
    // Half a second of free fall is about 1.2 m, from 0.5 to about -0.7.
    StepSeconds(0.5);
    EXPECT_LT(box.GetTransform().Position().y, 0);
    floor.GetComponent<BoxCollider>()->SetEnabled(true);
    box.GetTransform().SetPosition({0, 1, 0});
    // The fall left a speed of about 5 m/s, which moving the Transform is not relied on to clear.
    // Without this reset the box could hit the floor hard instead of settling from rest.
    Body(box).SetVelocity({});
    StepSeconds(1);
    EXPECT_NEAR(box.GetTransform().Position().y, 0.5f, 0.05f);
}

TEST_F(BodyTests, SleepingBodyWakesWhenItsSupportGoesOrMoves) {
    GameObject& floor = CreateFloor();
    GameObject& shelf = CreateBox("Shelf", {5, 2, 0}, false);
    GameObject& box = CreateBox("Box", {0, 1, 0});
    GameObject& parcel = CreateBox("Parcel", {5, 3, 0});
    StepSeconds(4);
    // Both must be asleep first: a body still awake would fall anyway and prove nothing about
    // waking. The two supports then go in different ways, one by disabling its collider and one by
    // moving its Transform.
    ASSERT_TRUE(Body(box).IsSleeping());
    ASSERT_TRUE(Body(parcel).IsSleeping());
    floor.GetComponent<BoxCollider>()->SetEnabled(false);
    shelf.GetTransform().SetPosition({5, 0.5f, 0});
    StepSeconds(1);
    EXPECT_LT(box.GetTransform().Position().y, -1);
    EXPECT_LT(parcel.GetTransform().Position().y, 2.5f);
}

TEST_F(BodyTests, InterpolatedBodyIsPlacedBetweenSteps) {
    GetEngine().GetTime().fixedDeltaTime = 0.02f;
    GameObject& box = CreateBox("Box", {0, 10, 0});
    Body(box).SetUseGravity(false);
    Body(box).SetInterpolation(RigidbodyInterpolation::Interpolate);
    Body(box).SetVelocity({1, 0, 0});
    // The 0.01 s left over is half a step, so the Transform is drawn halfway between x = 0 and x =
    // 0.02, while the body reports the end of the step.
    GetEngine().Step(0.03);  // one step, half a step left over
    EXPECT_NEAR(Body(box).Position().x, 0.02f, 1e-5f);
    EXPECT_NEAR(box.GetTransform().Position().x, 0.01f, 1e-4f);
}

}  // namespace
}  // namespace engine::testing
