/*
 * Tests how the third-person character's state reaches its animator and its IK. Each test loads
 * the hero through the fixture, writes move and jump into the input state, steps frames or
 * physics, and compares animator parameters with the controller's animState. Loading comes first,
 * since it fills the pointers used here. The last test recomputes the IK offsets from the model's
 * tilt during a wall run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/puppet/BodyIK.h"
#include "tests/game/legacy/ThirdPersonFixture.h"

namespace legacy::testing {
namespace {

using engine::BodyEffector;
using engine::Quaternion;
using engine::Vector3;

class ThirdPersonAnimTest : public ThirdPersonFixture {
protected:
    // Holds the button until one physics step has seen it, then lets go. The release matters to
    // callers that press again in the air, because a held button gives no double jump.
    void Jump() {
        input->jump = true;
        StepPhysics(1);
        input->jump = false;
    }
    /// Frames in which "DoubleJump" reads true after a second press in the air.
    int DoubleJumpFramesShown(bool enabled) {
        LoadHero(std::string(R"(, "doubleJumpEnabled": )") + (enabled ? "true" : "false"));
        StepSeconds(0.2);
        Jump();
        StepSeconds(0.3);
        input->jump = true;
        int shown = 0;
        for (int i = 0; i < 20; ++i) {
            StepFrames(1);
            shown += animator->GetBool("DoubleJump") ? 1 : 0;
        }
        // Still airborne after the 20 frames, so no landing or jump from the ground has mixed into
        // the count.
        EXPECT_FALSE(hero->OnGround());
        return shown;
    }
};

TEST_F(ThirdPersonAnimTest, WritesTheAnimStateAndGatesTheSpeedAndTheLeadingLeg) {
    LoadHero(R"(, "smoothJump": false)");
    animation->animSpeedMultiplier = 1.5f;
    input->move = {0, 0, 1};
    StepSeconds(1);
    // A reference, so the later comparisons read the controller's current values and not those of
    // this moment.
    const MyCharacterThirdPerson::AnimState& state = hero->animState;
    EXPECT_NEAR(animator->GetFloat("Forward"), state.moveDirection.z, 1e-6f);
    EXPECT_NEAR(animator->GetFloat("Right"), state.moveDirection.x, 1e-6f);
    EXPECT_TRUE(animator->GetBool("OnGround"));
    EXPECT_FALSE(animator->GetBool("IsStrafing"));
    EXPECT_FALSE(animator->GetBool("Crouch"));
    EXPECT_FLOAT_EQ(animator->Speed(), 1.5f) << "running forward on the ground";
    EXPECT_TRUE(animation->AnimationGrounded());

    Jump();
    StepFrames(1);
    // Only the size is tied to the forward movement; fabs accepts either sign and so either leg.
    EXPECT_NEAR(std::fabs(animator->GetFloat("JumpLeg")), state.moveDirection.z, 0.02f);
    StepSeconds(0.3);
    EXPECT_FALSE(animator->GetBool("OnGround"));
    EXPECT_NEAR(animator->GetFloat("Jump"), state.yVelocity, 1e-6f);
    EXPECT_GT(state.yVelocity, 0);
    // The multiplier of 1.5 holds for running on the ground; in the air playback falls back to 1.
    EXPECT_FLOAT_EQ(animator->Speed(), 1);
    EXPECT_FALSE(animation->AnimationGrounded()) << "airborne state";
}

TEST_F(ThirdPersonAnimTest, PausedNothingChanges) {
    LoadHero();
    StepSeconds(0.2);
    // Marker values that the controller would overwrite on any active frame, given the forward
    // input below.
    animator->SetFloat("Forward", 0.123f);
    animator->SetFloat("Turn", 0.5f);
    input->move = {0, 0, 1};
    engine::Time::SetTimeScale(0);
    StepFrames(5);
    EXPECT_FLOAT_EQ(animator->GetFloat("Forward"), 0.123f);
    EXPECT_FLOAT_EQ(animator->GetFloat("Turn"), 0.5f);
    // The time scale is engine-wide state. The checks above are EXPECT, which does not return
    // early, so it is restored even when they fail.
    engine::Time::SetTimeScale(1);
}

TEST_F(ThirdPersonAnimTest, TheControllersOwnTurnDrivesTurnAndAStillCharacterLeavesItAtZero) {
    LoadHero();
    StepSeconds(0.5);
    EXPECT_NEAR(animator->GetFloat("Turn"), 0, 1e-3f);
    input->move = Vector3(1, 0, -1).Normalized();  // back to the right: the controller turns the body
    float most = 0;
    for (int i = 0; i < 30; ++i) {
        StepFrames(1);
        // The peak is kept because Turn falls again once the body has come round the 135 degrees.
        most = std::max(most, animator->GetFloat("Turn"));
    }
    EXPECT_GT(most, 0.4f);
    EXPECT_LE(most, 1);
}

TEST_F(ThirdPersonAnimTest, ADoubleJumpShowsForExactlyOneFrame) {
    EXPECT_EQ(DoubleJumpFramesShown(true), 1);
}

TEST_F(ThirdPersonAnimTest, WithoutDoubleJumpsTheParameterIsNeverWritten) {
    EXPECT_EQ(DoubleJumpFramesShown(false), 0);
}

TEST_F(ThirdPersonAnimTest, IKPullsATiltedBodyPartOfTheWayBackTowardUpright) {
    LoadHero(R"(, "smoothJump": false)", R"({"id": "wall", "position": [0, 10, 1.5], "components": [
      {"type": "engine.BoxCollider", "fields": {"_size": [10, 20, 1]}}]})");
    engine::BodyIK& ik = *animation->GetGameObject().GetComponent<engine::BodyIK>();
    const BodyEffector effectors[] = {BodyEffector::Body, BodyEffector::LeftShoulder,
                                      BodyEffector::RightShoulder, BodyEffector::LeftHand,
                                      BodyEffector::RightHand};
    // Paired by index with `effectors`: the shoulders are pulled back by 0.2 of the way, body and
    // hands by 0.1.
    const float mlps[] = {0.1f, 0.2f, 0.2f, 0.1f, 0.1f};
    StepSeconds(0.6);
    for (BodyEffector effector : effectors) {
        EXPECT_EQ(ik.PositionOffset(effector), Vector3::Zero()) << "upright: no offsets";
    }

    input->move = {0, 0, 1};
    Jump();
    StepSeconds(0.4);  // well into the wall run
    const engine::Transform& model = animation->GetTransform();
    const float tilt = Vector3::Angle(model.Up(), Vector3::Up());
    // Fatal on purpose: without a clear tilt the offsets would be near zero and the comparison
    // below would prove little.
    ASSERT_GT(tilt, 45);
    const Quaternion upright = Quaternion::FromToRotation(model.Up(), Vector3::Up());
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Vector3 d = ik.EffectorBone(effectors[i])->Position() - model.Position();
        // The shift that would bring the bone to where it sits on an upright body. For a bone 1 m
        // up the axis at 70 degrees of tilt it is 2 * sin(35°) = 1.15 m long, and a shoulder takes
        // 0.2 of that, 0.23 m.
        const Vector3 toUpright = upright * d - d;
        EXPECT_GT(toUpright.Magnitude(), 0.05f);
        EXPECT_LT(Vector3::Distance(ik.PositionOffset(effectors[i]), toUpright * mlps[i]), 1e-4f);
    }
}

}  // namespace
}  // namespace legacy::testing
