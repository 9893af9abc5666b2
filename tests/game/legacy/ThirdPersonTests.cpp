/*
 * Tests the third-person controller's physics: ground check, root motion, turning, platforms,
 * jumps, wall runs, air control and crouching. Tests load the hero with the fields they need,
 * write the wanted input into its state and advance time, mostly by physics steps, since the
 * controller's speeds and timers are checked step by step. Input stays set until a test clears it,
 * so a held jump button carries over into later steps. Many tests switch smoothJump off, which
 * puts the whole take-off speed into a single step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "tests/game/legacy/ThirdPersonFixture.h"

namespace legacy::testing {
namespace {

using engine::Quaternion;
using engine::Vector3;

class ThirdPersonTest : public ThirdPersonFixture {
protected:
    /// Drops the hero onto the floor from 2 m and presses jump as soon as its animation is
    /// grounded again; whether the next physics step jumps.
    bool JumpsOnLanding(float repeatDelay) {
        // Without smoothing a jump leaves the ground within one step, which is what the return
        // value relies on.
        LoadHero(std::string(R"(, "smoothJump": false, "jumpRepeatDelayTime": )") +
                 std::to_string(repeatDelay));
        StepSeconds(1);
        Place({0, 2, 0});
        StepPhysics(1);
        EXPECT_FALSE(hero->OnGround());
        // Landing comes in two stages, first the ground check and then the animation, and a jump
        // needs both. The caps of 60 make a missed landing fail instead of hang.
        for (int steps = 0; !hero->OnGround() && steps < 60; ++steps) {
            StepPhysics(1);
        }
        EXPECT_TRUE(hero->OnGround());
        for (int frames = 0; !animation->AnimationGrounded() && frames < 60; ++frames) {
            StepFrames(1);  // the landing blends back into a grounded state
        }
        EXPECT_TRUE(animation->AnimationGrounded());
        input->jump = true;
        StepPhysics(1);
        return !hero->OnGround();
    }
    /// Puts the hero at `position` at rest.
    void Place(Vector3 position) {
        body->SetPosition(position);
        // Clears the speed of an earlier fall or run, so the next step starts from this position
        // alone.
        body->SetVelocity(Vector3::Zero());
    }
    /// The largest tilt of the hero's up from world up over `steps` physics steps.
    float MaxTilt(int steps) {
        float tilt = 0;
        for (int i = 0; i < steps; ++i) {
            StepPhysics(1);
            tilt = std::max(tilt, Vector3::Angle(hero->Up(), Vector3::Up()));
        }
        return tilt;
    }
};

TEST_F(ThirdPersonTest, StandsStillOnTheFloorAndRunsOffByRootMotion) {
    LoadHero();
    StepSeconds(0.5);
    EXPECT_TRUE(hero->OnGround());
    EXPECT_NEAR(Position().y, 0, 0.02f);
    // Exact zero, not merely small: gravity is switched off while standing, and it returns once
    // the character moves.
    EXPECT_EQ(body->Velocity(), Vector3::Zero()) << "standing still: velocity held at zero";
    EXPECT_FALSE(body->UseGravity());
    EXPECT_FLOAT_EQ(hero->ForwardMlp(), 1);

    input->move = {0, 0, 1};
    StepSeconds(1.5);
    EXPECT_TRUE(hero->OnGround());
    EXPECT_GT(Position().z, 2) << "the run clip's root motion carries it forward";
    EXPECT_NEAR(Position().x, 0, 0.05f);
    EXPECT_NEAR(Position().y, 0, 0.05f);
    EXPECT_NEAR(hero->animState.moveDirection.z, 1, 0.01f);
    EXPECT_TRUE(body->UseGravity());
}

TEST_F(ThirdPersonTest, RunsAsFastWhenAFrameHoldsSeveralPhysicsSteps) {
    LoadHero();
    input->move = {0, 0, 1};
    // The first second is left out of the comparison because it contains the start from rest.
    StepSeconds(1);
    const float start = Position().z;
    StepSeconds(1);
    const float smooth = Position().z - start;
    for (int i = 0; i < 25; ++i) {
        // 25 frames of 0.04 s make the same one second as before. Root motion arrives per frame
        // but is used up per physics step, so a wrong split would show as a different distance.
        GetEngine().Step(0.04);  // two physics steps a frame
    }
    const float slow = Position().z - start - smooth;
    EXPECT_GT(smooth, 3);
    EXPECT_NEAR(slow, smooth, smooth * 0.05f);
}

TEST_F(ThirdPersonTest, StaysGroundedFurtherUpThanItTakesToLand) {
    struct Case {
        const char* name;
        bool grounded;  ///< before the step
        float height;
        // The cases bracket two limits: about 0.6 m to stay grounded and half of it, 0.3 m, to
        // land. A height of 0.4 m therefore keeps a grounded hero grounded but does not ground a
        // falling one.
        bool expected;
    } const cases[] = {
        {"grounded, just under the threshold", true, 0.58f, true},
        {"grounded, just over it", true, 0.62f, false},
        {"airborne, under the threshold but over half", false, 0.4f, false},
        {"airborne, under half", false, 0.28f, true},
    };
    LoadHero();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Place({0, c.grounded ? 0.0f : 3.0f, 0});
        // Two steps at 0 or 3 m establish the earlier state, which the next check depends on. The
        // single step after the second Place lets gravity move the hero by no more than 9.81 *
        // 0.02² = 0.004 m, well inside the margins of 0.02 m.
        StepPhysics(2);
        ASSERT_EQ(hero->OnGround(), c.grounded);
        Place({0, c.height, 0});
        StepPhysics(1);
        EXPECT_EQ(hero->OnGround(), c.expected);
    }
}

TEST_F(ThirdPersonTest, StandingStillOnASlopeItDoesNotSlide) {
    LoadHero("", R"({"id": "slope", "layer": "Ground", "position": [0, 1, 10], "rotation": [-20, 0, 0],
      "components": [{"type": "engine.BoxCollider", "fields": {"_size": [6, 1, 10]}}]})");
    // The slope's surface here is at 1 + 0.5 / cos(20°) = 1.53 m, so the hero starts 0.17 m above
    // it, low enough to land at once.
    Place({0, 1.7f, 10});
    StepSeconds(1);
    ASSERT_TRUE(hero->OnGround());
    const Vector3 settled = Position();
    StepSeconds(2);
    EXPECT_LT(Vector3::Distance(Position(), settled), 0.01f);
}

TEST_F(ThirdPersonTest, TurningOnTheSpotStartsSlowlyForLargeAngles) {
    struct Case {
        float degrees;  ///< to the look target, from the forward
        float factor;   ///< 1.01 - |angle| / 180
    } const cases[] = {{180, 0.01f}, {90, 0.51f}, {10, 1.01f - 10 / 180.0f}};
    // The factor shrinks as the angle grows, so turning right round starts slowest: 180 * 0.01 =
    // 1.8 against 90 * 0.51 = 45.9, both still to be multiplied by the step time and turnSpeed.
    LoadHero(R"(, "lookInCameraDirection": true)");
    animator->SetEnabled(false);  // no turn clips: the controller's own turning only
    StepSeconds(0.2);
    const float dt = engine::Time::FixedDeltaTime();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        hero->SetCharacterRotation(Quaternion::Identity());
        // A hair less than the full angle, because at exactly 180 degrees left and right are
        // equally near and the sign of the turn would be undefined.
        const Vector3 look = Quaternion::AngleAxis(c.degrees - 1e-3f, Vector3::Up()) * Vector3::Forward();
        input->lookPos = Position() + look * 5;
        StepPhysics(1);
        const float turned = Vector3::SignedAngle(Vector3::Forward(), hero->Forward(), Vector3::Up());
        EXPECT_NEAR(turned, c.degrees * c.factor * dt * hero->turnSpeed, 0.02f);
    }
}

TEST_F(ThirdPersonTest, RidesAMovingPlatformWithLagAndTurnsWithASpinningOne) {
    LoadHero("", R"({"id": "platform", "layer": "Ground", "position": [0, 0.75, 0], "components": [
      {"type": "engine.BoxCollider", "fields": {"_size": [6, 0.5, 6]}},
      {"type": "engine.Rigidbody", "fields": {"_isKinematic": true}},
      {"type": "MovingPlatform", "fields": {"_travel": [20, 0, 0], "_speed": 2, "_spin": 0}}]})");
    // The platform's top is at 0.75 + 0.25 = 1 m, which leaves a drop of 5 cm.
    Place({0, 1.05f, 0});
    StepPhysics(1);  // lands on the platform
    ASSERT_TRUE(hero->OnGround());
    const float first = hero->PlatformVelocity().x;
    StepPhysics(1);
    // Each step closes 0.02 * 7 = 14 % of the gap to the platform's 2 m/s: from 0.28 the next
    // value would be 0.28 + 1.72 * 0.14 = 0.52.
    EXPECT_NEAR(hero->PlatformVelocity().x, first + (2 - first) * 0.02f * 7, 0.05f);
    StepSeconds(1);
    EXPECT_NEAR(hero->PlatformVelocity().x, 2, 0.05f);
    EXPECT_NEAR(body->Velocity().x, 2, 0.1f);
    const float behind = Get<engine::Rigidbody>("platform").Position().x - Position().x;
    EXPECT_GT(behind, 0);
    // Closing the gap at a rate of 7 per second from rest costs about 2 / 7 = 0.29 m in all; after
    // that the distance stays constant.
    EXPECT_LT(behind, 0.6f) << "it keeps up with the platform after the lag";
    EXPECT_TRUE(hero->OnGround());
}

TEST_F(ThirdPersonTest, TurnsWithASpinningPlatform) {
    LoadHero("", R"({"id": "platform", "layer": "Ground", "position": [0, 0.75, 0], "components": [
      {"type": "engine.BoxCollider", "fields": {"_size": [6, 0.5, 6]}},
      {"type": "engine.Rigidbody", "fields": {"_isKinematic": true}},
      {"type": "MovingPlatform", "fields": {"_spin": 90}}]})");
    animator->SetEnabled(false);  // no turn clips: the platform's spin only
    Place({0, 1.05f, 0});
    StepPhysics(5);
    const float start = Yaw();
    StepSeconds(1);
    // Adding 360 before fmod handles the wrap of the yaw: from 350 to 80 the difference is -270,
    // which becomes 90.
    EXPECT_NEAR(std::fmod(Yaw() - start + 360, 360.0f), 90, 5);
}

TEST_F(ThirdPersonTest, JumpIsSpreadOverThreeStepsAndRefusedWhileCrouchingOrNotGroundedInTheAnimation) {
    LoadHero();
    StepSeconds(0.2);
    input->crouch = true;
    // Stays pressed through all the checks below, so the take-off comes in the first step in which
    // neither the crouch nor the animation forbids it.
    input->jump = true;
    StepPhysics(2);
    EXPECT_TRUE(hero->OnGround()) << "a crouching character cannot jump";
    input->crouch = false;
    animator->Play("Crouching");
    StepPhysics(1);
    EXPECT_TRUE(hero->OnGround()) << "the animation is not in a grounded state";

    animator->Play(MyCharAnimThirdPerson::groundedDirectional);
    StepPhysics(1);
    EXPECT_FALSE(hero->OnGround());
    EXPECT_TRUE(hero->animState.jump);
    // Engine gravity was off in the take-off step (the character was standing still).
    const float g = 9.81f * engine::Time::FixedDeltaTime();
    // The jump speed of 12 is given in three parts of 4. The next two steps add the rest while
    // gravity takes its share in both, hence 12 - 2 * g below.
    EXPECT_NEAR(body->Velocity().y, 12 / 3.0f, 0.01f);
    StepPhysics(2);
    EXPECT_NEAR(body->Velocity().y, 12 - 2 * g, 0.05f);
    EXPECT_FALSE(hero->OnGround()) << "no ground check while rising fast";
}

TEST_F(ThirdPersonTest, DoubleJumpNeedsTheJumpReleasedAndReplacesTheVerticalSpeedOncePerFlight) {
    LoadHero(R"(, "doubleJumpEnabled": true, "doubleJumpPowerMlp": 0.5, "smoothJump": false)");
    StepSeconds(0.2);
    input->jump = true;
    StepPhysics(1);
    ASSERT_FALSE(hero->OnGround());
    // After 1.5 s the speed is about 12 - 9.81 * 1.5 = -2.7, so the hero is falling but still
    // several metres up.
    StepSeconds(1.5);  // held through take-off and into the fall
    ASSERT_LT(body->Velocity().y, -1) << "held: no double jump";
    input->jump = false;
    StepPhysics(1);
    input->jump = true;
    StepPhysics(1);
    const float g = 9.81f * engine::Time::FixedDeltaTime();
    // 0.5 of the jump speed of 12 gives 6. It replaces the falling speed instead of adding to it,
    // and one step of gravity follows.
    EXPECT_NEAR(body->Velocity().y, 6 - g, 0.01f);
    input->jump = false;
    StepPhysics(1);
    input->jump = true;
    StepPhysics(1);
    // Release and second press only cost two more gravity steps; a granted jump would have put the
    // speed back to 6 - g.
    EXPECT_NEAR(body->Velocity().y, 6 - 3 * g, 0.01f) << "one double jump per flight";
}

TEST_F(ThirdPersonTest, WallRunTiltsTowardAWallAheadByAtMostTheLimit) {
    // The wall's near face is at z = 1, within reach of a hero jumping forward from the origin.
    // With no layer named it counts as a wall to run on, not as ground.
    LoadHero(R"(, "smoothJump": false)", R"({"id": "wall", "position": [0, 10, 1.5], "components": [
      {"type": "engine.BoxCollider", "fields": {"_size": [10, 20, 1]}}]})");
    StepSeconds(0.6);  // past the half second after the (never run) last wall run
    input->move = {0, 0, 1};
    input->jump = true;
    StepPhysics(1);
    input->jump = false;
    const float tilt = MaxTilt(40);
    EXPECT_GT(tilt, 69.5f);
    EXPECT_LE(tilt, 70.01f) << "a vertical wall tilts it by the limit, not by 90 degrees";
    EXPECT_FLOAT_EQ(hero->WallRunWeight(), 1);
    // The reported normal is limited as well: held at 70 degrees from up, it ends 90 - 70 = 20
    // degrees short of the wall's true normal.
    EXPECT_NEAR(Vector3::Angle(hero->WallNormal(), Vector3::Back()), 20, 0.5f);

    StepSeconds(1);  // the wall run's second is over: it tilts back upright
    EXPECT_FLOAT_EQ(hero->WallRunWeight(), 0);
    EXPECT_LT(Vector3::Angle(hero->Up(), Vector3::Up()), 0.01f);
}

TEST_F(ThirdPersonTest, WithoutAWallTheWallRunStaysUpright) {
    LoadHero(R"(, "smoothJump": false)");
    StepSeconds(0.6);
    input->move = {0, 0, 1};
    input->jump = true;
    StepPhysics(1);
    input->jump = false;
    EXPECT_LT(MaxTilt(40), 0.01f);
    // The weight follows the jump and the timer alone; tilting needs a wall hit on top of it.
    EXPECT_GT(hero->WallRunWeight(), 0.99f) << "the weight rises all the same";
}

TEST_F(ThirdPersonTest, AJumpWithinHalfASecondOfAWallRunsEndStartsNoOtherWallRun) {
    LoadHero(R"(, "smoothJump": false, "doubleJumpEnabled": true, "wallRunMaxLength": 0.3)",
             R"({"id": "wall", "position": [0, 10, 1.5], "components": [
      {"type": "engine.BoxCollider", "fields": {"_size": [10, 20, 1]}}]})");
    StepSeconds(0.6);
    input->move = {0, 0, 1};
    input->jump = true;
    StepPhysics(1);
    input->jump = false;
    // 15 steps of 0.02 s match the wallRunMaxLength of 0.3.
    ASSERT_GT(MaxTilt(15), 45);  // 0.3 s of wall run
    // Called for its ten steps only; the tilt it returns is of no interest here.
    MaxTilt(10);                 // tilting out
    ASSERT_FLOAT_EQ(hero->WallRunWeight(), 0);
    input->jump = true;  // the double jump restarts the wall-run window...
    EXPECT_LT(MaxTilt(15), 0.01f) << "...but the half-second lockout holds";
    // Rules out that the hero stayed upright merely because it had landed.
    EXPECT_FALSE(hero->OnGround());
}

TEST_F(ThirdPersonTest, InTheAirItSteersTowardTheInputAtTheAirSpeed) {
    LoadHero(R"(, "smoothJump": false)");
    StepSeconds(0.2);
    input->jump = true;
    StepPhysics(1);
    input->jump = false;
    input->move = {1, 0, 0};
    const float before = body->Velocity().x;
    StepPhysics(1);
    const float fraction = engine::Time::FixedDeltaTime() * hero->airControl;
    // The velocity moves a fixed fraction of the remaining way to 6 m/s in each step, so the gain
    // shrinks as the speed nears it.
    EXPECT_NEAR(body->Velocity().x, before + (6 - before) * fraction, 0.01f);
    StepSeconds(1);
    EXPECT_FALSE(hero->OnGround());
    EXPECT_GT(body->Velocity().x, 4) << "most of the way to the air speed of 6 m/s";
}

TEST_F(ThirdPersonTest, CrouchingShrinksTheCapsuleAndStandingRestoresIt) {
    LoadHero();
    StepSeconds(0.2);
    const auto* capsule = hero->Capsule();
    input->crouch = true;
    StepSeconds(1);
    EXPECT_NEAR(capsule->Height(), 1.8f * 0.6f, 1e-4f);
    // Height and centre shrink by the same 0.6, which keeps the capsule's bottom at the feet: 0.54
    // - 1.08 / 2 = 0, as 0.9 - 1.8 / 2 = 0 when standing.
    EXPECT_NEAR(capsule->Center().y, 0.9f * 0.6f, 1e-4f);
    EXPECT_TRUE(animator->GetBool("Crouch"));
    input->crouch = false;
    StepSeconds(1);
    EXPECT_NEAR(capsule->Height(), 1.8f, 1e-4f);
    EXPECT_NEAR(capsule->Center().y, 0.9f, 1e-4f);
}

TEST_F(ThirdPersonTest, WithoutARepeatDelayItJumpsAgainRightAfterLanding) {
    // Also shows that the helper's landing sequence does allow a jump, so the refusal in the next
    // test comes from the delay.
    EXPECT_TRUE(JumpsOnLanding(0));
}

TEST_F(ThirdPersonTest, ARepeatDelayHoldsTheNextJumpAfterLanding) {
    EXPECT_FALSE(JumpsOnLanding(0.5f));
}

}  // namespace
}  // namespace legacy::testing
