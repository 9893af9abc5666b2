/*
 * Tests the joystick mover on a weightless box, step by step at 0.02 s, and the PID helper on its
 * own. The mover turns the body towards the stick direction, smooths the forward speed towards its
 * target and raises Moved or Stopped. Most expected values are worked out from the same step
 * formulas, so they depend on the step length and the default settings. The mover starts off, and
 * tests that need movement call Enable first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/player/JoystickMover.h"
#include "game/player/PID.h"
#include "tests/game/player/MoverFixture.h"

namespace Rework::testing {
namespace {

using engine::Vector2;
using engine::Vector3;

// A weightless box driven by a mover with default settings.
constexpr const char* MoverScene = R"({"objects": [
  {"id": "player", "name": "Player", "position": [0, 5, 0], "components": [
    {"type": "engine.BoxCollider"},
    {"type": "engine.Rigidbody", "fields": {"_useGravity": false, "_constraints": ["FreezeRotation"]}},
    {"type": "Rework.JoystickMover", "fields": {
      "_movingBody": {"ref": "player"}, "_moveCollider": {"ref": "player"},
      "_stayMaterial": {"asset": "stay.asset.json"}, "_movingMaterial": {"asset": "moving.asset.json"}}}
  ]}
]})";

class JoystickMoverTests : public MoverFixture {
protected:
    JoystickMoverTests() {
        LoadScene(MoverScene);
        mover = &Find<JoystickMover>();
        body = &Find<engine::Rigidbody>();
        collider = &Find<engine::BoxCollider>();
        moved.Listen(mover->Moved());
        stopped.Listen(mover->Stopped());
    }
    float Yaw() const { return body->GetTransform().EulerAngles().y; }
    // The asset path serves as the material's identity, to tell which of the two is in use.
    const std::string& MaterialName() const { return collider->SharedMaterial()->Path(); }

    JoystickMover* mover = nullptr;
    engine::Rigidbody* body = nullptr;
    engine::BoxCollider* collider = nullptr;
    Counter moved;
    Counter stopped;
};

// Each step closes dt / 2 = 1% of the gap to 9 m/s. After 100 steps this gives 9 * (1 - 0.99^100)
// = 5.71, close to the 5.69 of the continuous curve after one time constant of 2 s.
TEST_F(JoystickMoverTests, WorkedExampleApproachesFullSpeedWithTheTimeConstant) {
    mover->Enable();
    mover->Input({0, 1});
    StepSeconds(2);
    // Discrete first-order lag: 9 (1 - (1 - dt / 2)^steps).
    const float expected = 9 * (1 - std::pow(1 - 0.02f / 2, 100));
    EXPECT_NEAR(mover->LastForwardMoving(), expected, 1e-3f);
    EXPECT_NEAR(expected, 9 * (1 - std::exp(-1.0f)), 0.05f);
    const float z = body->Position().z;
    StepFrames(1);
    // The speed still grows by about 0.033 per step here, more than the tolerance, so the body
    // must have moved with the speed computed in that same step.
    EXPECT_NEAR((body->Position().z - z) / 0.02f, mover->LastForwardMoving(), 0.01f);
    StepSeconds(10);
    EXPECT_NEAR(mover->LastForwardMoving(), 9, 0.05f);
    EXPECT_NEAR(body->Position().x, 0, 1e-4f);
    EXPECT_NEAR(Yaw(), 0, 1e-3f);
}

// After four steps of 20 degrees the error is 100, so the fifth still runs at the full rate. It
// leaves an error of 80, and the sixth step turns 80 / 90 * 20 = 17.8 degrees.
TEST_F(JoystickMoverTests, TurnRateIsCappedAtItsMaximum) {
    mover->Enable();
    mover->Input({0, -1});  // 180 degrees off: full rate until the error drops below 90
    StepFrames(4);
    EXPECT_NEAR(Yaw(), 80, 1e-2f);  // 1000 degrees per second, 0.02 s per step
    StepFrames(1);
    EXPECT_NEAR(Yaw(), 100, 1e-2f);
    StepFrames(1);
    EXPECT_NEAR(Yaw(), 100 + 80.0f / 90 * 20, 1e-2f);  // proportional below 90 degrees
    StepFrames(40);
    EXPECT_NEAR(Yaw(), 180, 0.5f);
}

TEST_F(JoystickMoverTests, StickStraightDownCrawlsWhileTurningAtFullRate) {
    mover->Enable();
    mover->Input({0, -1});
    StepFrames(1);
    // The target lies half a turn away in both directions, so the sign of the turn is left open; a
    // yaw of 340 counts as 20 degrees as well.
    EXPECT_NEAR(std::fabs(engine::Mathf::DeltaAngle(0, Yaw())), 20, 1e-2f);
    // a = 0.05: the smoothed speed grows by dt * 0.45 / 2.
    EXPECT_NEAR(mover->LastForwardMoving(), 0.02f * 0.05f * 9 / 2, 1e-5f);
}

// Stopped is raised once when movement ends, either on the first idle step or at once in Disable,
// and not again until there has been new movement. The five and two moving steps add up to seven
// Moved events.
TEST_F(JoystickMoverTests, OneStoppedPerRunOfMoved) {
    mover->Enable();
    mover->Input({0, 1});
    StepFrames(5);
    EXPECT_EQ(moved.count, 5);
    EXPECT_EQ(stopped.count, 0);
    mover->Input({0, 0});
    StepFrames(3);
    EXPECT_EQ(stopped.count, 1);
    mover->Disable();
    EXPECT_EQ(stopped.count, 1);  // already raised since the last movement
    mover->Enable();
    mover->Input({0, 1});
    StepFrames(2);
    mover->Disable();
    EXPECT_EQ(stopped.count, 2);  // at once
    mover->Disable();
    EXPECT_EQ(stopped.count, 2);
    EXPECT_EQ(moved.count, 7);
}

// Stopped needs no movement before it: the first idle step after Enable raises it, and the idle
// steps after that stay silent.
TEST_F(JoystickMoverTests, FirstStoppedComesOnTheFirstIdleStepOrDisable) {
    mover->Enable();
    mover->Input({0.00005f, 0});  // counts as no input
    StepFrames(1);
    EXPECT_EQ(stopped.count, 1);
    StepFrames(3);
    EXPECT_EQ(stopped.count, 1);
    EXPECT_EQ(moved.count, 0);
    EXPECT_NEAR(body->Position().z, 0, 1e-6f);
}

// (3, 4) has length 5 and becomes (0.6, 0.8), while (0.3, 0.4) has length 0.5 and is kept as it
// is. The input is stored even while the mover is off.
TEST_F(JoystickMoverTests, InputIsShortenedToUnitLength) {
    mover->Input({3, 4});
    EXPECT_EQ(mover->MoveInput(), Vector3(0.6f, 0.8f, 0));
    mover->Input({0.3f, 0.4f});
    EXPECT_EQ(mover->MoveInput(), Vector3(0.3f, 0.4f, 0));
}

// The material follows Enable and Disable, not the input, so an idle mover that is still on keeps
// the moving material.
TEST_F(JoystickMoverTests, MaterialsSwapWithTheMoverState) {
    EXPECT_EQ(MaterialName(), "stay.asset.json");
    mover->Enable();
    EXPECT_EQ(MaterialName(), "moving.asset.json");
    mover->Input({0, 1});
    StepFrames(2);
    mover->Input({0, 0});
    StepFrames(2);
    EXPECT_EQ(MaterialName(), "moving.asset.json");  // kept after movement stops
    mover->Disable();
    EXPECT_EQ(MaterialName(), "stay.asset.json");
}

// While off, the smoothed speed falls by 2 m/s per second, so one second takes it from 9 to 7.
// Switching on again continues from 7 instead of from 0.
TEST_F(JoystickMoverTests, SmoothedSpeedDecaysWhileOffAndResumesFromThere) {
    mover->Enable();
    mover->Input({0, 1});
    StepSeconds(30);
    const float top = mover->LastForwardMoving();
    EXPECT_NEAR(top, 9, 1e-3f);
    mover->Disable();
    StepSeconds(1);
    EXPECT_NEAR(mover->LastForwardMoving(), top - 2, 1e-3f);
    mover->Enable();
    StepFrames(1);
    // One step from 7 adds 0.02 * (9 - 7) / 2 = 0.02, which lies between the two limits.
    EXPECT_GT(mover->LastForwardMoving(), top - 2);
    EXPECT_LT(mover->LastForwardMoving(), top - 1.9f);
    mover->Disable();
    // From 7.02 the decay needs about 3.5 s. The speed then stays at exactly 0 and does not go
    // negative.
    StepSeconds(4);
    EXPECT_EQ(mover->LastForwardMoving(), 0);
}

TEST_F(JoystickMoverTests, MoverOffDoesNotMoveTheBody) {
    mover->Input({0, 1});
    StepFrames(10);
    EXPECT_EQ(moved.count, 0);
    EXPECT_EQ(body->Position(), Vector3(0, 5, 0));
}

// Uses the base fixture directly, because JoystickMoverTests already loads a complete scene in its
// constructor. Missing references are logged, and later calls leave the mover standing still
// instead of failing.
TEST_F(MoverFixture, MoverWithoutItsBodyLogsAndStandsStill) {
    LoadScene(R"({"objects": [{"id": "p", "components": [{"type": "Rework.JoystickMover"}]}]})", false);
    auto& mover = Find<JoystickMover>();
    EXPECT_TRUE(Logged().ContainsAny("_movingBody and _moveCollider must be set"));
    mover.Enable();
    mover.Input({0, 1});
    StepFrames(3);
    EXPECT_EQ(mover.LastForwardMoving(), 0);
}

TEST(PIDTests, HelpersAndUpdate) {
    EXPECT_EQ(PID::Saturate(5, 2), 2);
    EXPECT_EQ(PID::Saturate(-5, 2), -2);
    EXPECT_EQ(PID::Error(3, 1), 2);
    PID pid;
    pid.P = 2;
    pid.I = 1;
    pid.D = 0.5f;
    EXPECT_FLOAT_EQ(pid.Update(1, 0.5f), 2 * 1 + 1 * 0.5f + 0.5f * 2);
    EXPECT_FLOAT_EQ(pid.Update(1, 0.5f), 2 * 1 + 1 * 1.0f + 0);
    EXPECT_THROW(pid.Update(1, 0), engine::ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace Rework::testing
