/*
 * Checks how BodyIK moves the arms and hips of a puppet rig on top of its animation. Offsets are
 * set before a frame, applied to the animated pose during that frame and then cleared, so a caller
 * has to set them again for each frame. The two-bone solver is also called directly, without
 * stepping a frame, to compare the hand's final place with a goal.
 */
#include <gtest/gtest.h>

#include "engine/puppet/BodyIK.h"
#include "tests/engine/puppet/PuppetRig.h"

namespace engine::testing {
namespace {

class BodyIKTests : public PuppetFixture {
protected:
    BodyIKTests() {
        rig = CreateRig();
        rig.puppet->SetMode(PuppetMode::Disabled);  // the rig shows the animation, not the ragdoll
        ik = &rig.model->AddComponent<BodyIK>();
        ik->SetBones(&rig.Bone("Hips"), &rig.Bone("LeftUpperArm"), &rig.Bone("LeftForearm"),
                     &rig.Bone("LeftHand"), &rig.Bone("RightUpperArm"), &rig.Bone("RightForearm"),
                     &rig.Bone("RightHand"));
    }

    PuppetRig rig;
    BodyIK* ik = nullptr;
};

TEST_F(BodyIKTests, OffsetsApplyAfterAnimationAndThenReset) {
    // The animated positions are recorded before any offset is set, as the reference for both
    // frames below.
    const Vector3 leftHand = rig.Bone("LeftHand").Position();
    const Vector3 rightHand = rig.Bone("RightHand").Position();
    const Vector3 hips = rig.Bone("Hips").Position();
    ik->SetPositionOffset(BodyEffector::Body, {0, -0.1f, 0});
    ik->SetPositionOffset(BodyEffector::LeftHand, {0, 0.2f, 0.2f});
    ik->SetPositionOffset(BodyEffector::RightShoulder, {0, 0.05f, 0});
    StepFrames(1);
    EXPECT_LT(Vector3::Distance(rig.Bone("Hips").Position(), hips + Vector3(0, -0.1f, 0)), 1e-4f);
    // The body offset carries the arms along: -0.1 from the body and 0.2 from the hand make 0.1 in
    // height. On the right side, -0.1 and the shoulder's 0.05 make -0.05.
    EXPECT_LT(Vector3::Distance(rig.Bone("LeftHand").Position(), leftHand + Vector3(0, 0.1f, 0.2f)), 1e-3f);
    EXPECT_LT(Vector3::Distance(rig.Bone("RightHand").Position(), rightHand + Vector3(0, -0.05f, 0)), 1e-3f);
    EXPECT_EQ(ik->PositionOffset(BodyEffector::LeftHand), Vector3::Zero());

    StepFrames(1);  // no new offsets: the animated pose is back
    EXPECT_LT(Vector3::Distance(rig.Bone("LeftHand").Position(), leftHand), 1e-4f);
    EXPECT_LT(Vector3::Distance(rig.Bone("Hips").Position(), hips), 1e-4f);
}

TEST_F(BodyIKTests, WeightScalesTheOffsets) {
    const Vector3 hips = rig.Bone("Hips").Position();
    ik->SetWeight(0.5f);
    ik->SetPositionOffset(BodyEffector::Body, {0.2f, 0, 0});
    StepFrames(1);
    // Half of the 0.2 m offset is applied, which gives 0.1 m.
    EXPECT_LT(Vector3::Distance(rig.Bone("Hips").Position(), hips + Vector3(0.1f, 0, 0)), 1e-4f);
}

struct ReachCase {
    Vector3 goal;
    float expectedDistance;  ///< from the hand to the goal after the solve
};

TEST_F(BodyIKTests, TwoBoneSolveReachesWhatTheArmCanReach) {
    // Shoulder at (-0.25, 1.45, 0); upper arm 0.3 m, forearm 0.25 m.
    const ReachCase cases[] = {
        {{-0.25f, 1.05f, 0.2f}, 0},      // in front, elbow bent
        {{-0.6f, 1.45f, 0}, 0},          // sideways, almost straight
        {{-0.25f, 1.2f, 0}, 0},          // close: sharp bend
        {{-0.25f, 1.45f, 1.0f}, 0.45f},  // too far: straight towards it
        {{-0.25f, 0.9f, 0}, 0},          // the arm's own straight pose
    };
    for (const ReachCase& c : cases) {
        Transform& upper = rig.Bone("LeftUpperArm");
        Transform& lower = rig.Bone("LeftForearm");
        // Each case starts from the same slightly bent arm, so the result of one solve does not
        // lead into the next.
        upper.SetLocalRotation(Quaternion::AngleAxis(10, Vector3::Right()));
        lower.SetLocalRotation(Quaternion::AngleAxis(20, Vector3::Right()));
        SolveTwoBone(upper, lower, rig.Bone("LeftHand"), c.goal);
        EXPECT_NEAR(Vector3::Distance(rig.Bone("LeftHand").Position(), c.goal), c.expectedDistance, 2e-3f)
            << c.goal.x << "," << c.goal.y << "," << c.goal.z;
        // The solver may turn the bones but not stretch them, so the upper arm keeps its 0.3 m.
        EXPECT_NEAR(Vector3::Distance(upper.Position(), lower.Position()), 0.3f, 1e-4f);
    }
}

}  // namespace
}  // namespace engine::testing
