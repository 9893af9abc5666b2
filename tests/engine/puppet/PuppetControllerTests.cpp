#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "tests/engine/puppet/PuppetRig.h"

namespace engine::testing {
namespace {

/// Stands in for the character's mover and animator: carries the main body (the model's parent)
/// forward each physics step and swings the arms slowly each frame.
class RunCycle : public Component {
public:
    Rigidbody* mainBody = nullptr;
    Transform* leftArm = nullptr;
    Transform* rightArm = nullptr;
    float speed = 0;
    float time = 0;

    void FixedUpdate() override {
        mainBody->MovePosition(mainBody->Position() + Vector3(0, 0, speed * Time::DeltaTime()));
    }
    void Update() override {
        time += Time::DeltaTime();
        const float swing = 30 * std::sin(time * Mathf::PI);
        leftArm->SetLocalRotation(Quaternion::AngleAxis(swing, Vector3::Right()));
        rightArm->SetLocalRotation(Quaternion::AngleAxis(-swing, Vector3::Right()));
    }
};

/// On a resting puppet's bodies: records whether the puppet still rested when something other
/// than the floor first touched one of its bodies.
class TouchProbe : public Component {
public:
    const PuppetController* puppet = nullptr;
    const GameObject* floor = nullptr;
    int touches = 0;
    bool restingAtFirstTouch = false;

    void OnCollisionEnter(const Collision& collision) override {
        for (const Muscle& muscle : puppet->Muscles()) {
            if (collision.rigidbody == muscle.body.Get()) {
                return;  // a body of the same ragdoll
            }
        }
        if (collision.gameObject == floor) {
            return;
        }
        if (touches++ == 0) {
            restingAtFirstTouch = puppet->IsResting();
        }
    }
};

class PuppetControllerTests : public PuppetFixture {
protected:
    PuppetControllerTests() {
        CreateFloor();
        rig = CreateRig();
    }

    RunCycle& Run(float speed) {
        // The model rides on a kinematic main body, as a character's model does.
        GameObject& main = CreateObject("MainBody");
        main.AddComponent<SphereCollider>();
        auto& body = main.AddComponent<Rigidbody>();
        body.SetKinematic(true);
        body.SetDetectCollisions(false);
        rig.model->GetTransform().SetParent(&main.GetTransform());
        auto& run = main.AddComponent<RunCycle>();
        run.mainBody = &body;
        run.leftArm = &rig.Bone("LeftUpperArm");
        run.rightArm = &rig.Bone("RightUpperArm");
        run.speed = speed;
        return run;
    }

    float WorstTurnError() const {
        float worst = 0;
        for (std::size_t i = 0; i < rig.puppet->Muscles().size(); ++i) {
            worst = std::max(worst, Quaternion::Angle(rig.puppet->Muscles()[i].body->Rotation(),
                                                      rig.puppet->TargetRotation(i)));
        }
        return worst;
    }

    PuppetRig rig;
};

TEST_F(PuppetControllerTests, AliveBodiesRunWithTheAnimation) {
    Run(3);
    StepSeconds(0.3);
    float worstPin = 0;
    float worstTurn = 0;
    for (int frame = 0; frame < 100; ++frame) {
        StepFrames(1);
        worstPin = std::max(worstPin, WorstPinError(rig));
        worstTurn = std::max(worstTurn, WorstTurnError());
    }
    EXPECT_LT(worstPin, 0.03f);
    EXPECT_LT(worstTurn, 5.0f);
    EXPECT_GT(rig.bodies.front()->Position().z, 5.5f);  // the ragdoll went along
    EXPECT_EQ(rig.puppet->StateBlend(), 1.0f);
}

TEST_F(PuppetControllerTests, DeadRagdollFallsAndComesToRestOnTheGround) {
    StepSeconds(0.2);
    rig.puppet->SetState(PuppetState::Dead);
    EXPECT_EQ(rig.puppet->PinBlend(), 0.0f);  // pins let go at once
    StepSeconds(rig.puppet->DeadBlendTime() + 0.02);
    EXPECT_EQ(rig.puppet->StateBlend(), 0.0f);
    float lowest = 1e9f;
    std::vector<Vector3> settled;
    for (int frame = 0; frame < 250; ++frame) {
        StepFrames(1);
        lowest = std::min(lowest, LowestPoint(rig));
        if (frame == 200) {
            for (Rigidbody* body : rig.bodies) {
                settled.push_back(body->Position());
            }
        }
    }
    EXPECT_GT(lowest, -0.1f);             // impacts dent a few centimetres at most: nothing went through
    EXPECT_GT(LowestPoint(rig), -0.01f);  // and at rest it lies on the floor
    EXPECT_LT(rig.bodies.front()->Position().y, 0.5f);
    // At rest after five seconds: over the last second no body crept more than two centimetres.
    for (std::size_t i = 0; i < rig.bodies.size(); ++i) {
        EXPECT_LT(Vector3::Distance(rig.bodies[i]->Position(), settled[i]), 0.02f) << rig.bodies[i]->Name();
    }
}

TEST_F(PuppetControllerTests, RiggedBonesShowTheRagdollWhileActiveAndTheAnimationBeforeIt) {
    const Vector3 animatedHips = rig.Bone("Hips").LocalPosition();
    rig.puppet->SetState(PuppetState::Dead);
    StepSeconds(2);
    // After the frame the rendered rig is the limp ragdoll.
    for (std::size_t i = 0; i < rig.bodies.size(); ++i) {
        const Transform& bone = *rig.puppet->Muscles()[i].target;
        EXPECT_LT(Vector3::Distance(bone.Position(), rig.bodies[i]->Position()), 1e-4f);
    }
    // Before the next animation the bones are back at their animated pose.
    struct Probe : Component {
        Transform* hips = nullptr;
        Vector3 seen;
        void Update() override { seen = hips->LocalPosition(); }
    };
    auto& probe = CreateObject("Probe").AddComponent<Probe>();
    probe.hips = &rig.Bone("Hips");
    StepFrames(1);
    EXPECT_LT(Vector3::Distance(probe.seen, animatedHips), 1e-5f);
}

// The bones are posed from the body pose kept since the step; a body placed after the step must
// show where it was placed, not where the step left it.
TEST_F(PuppetControllerTests, BonesShowABodyPlacedAfterThePhysicsStep) {
    struct Placer : Component {
        Rigidbody* body = nullptr;
        Vector3 position;
        Quaternion rotation;
        void Update() override {
            position = body->Position() + Vector3(0, 1, 0);
            rotation = body->Rotation() * Quaternion::AngleAxis(40, Vector3::Up());
            body->SetPosition(position);
            body->SetRotation(rotation);
        }
    };
    StepSeconds(0.2);
    auto& placer = CreateObject("Placer").AddComponent<Placer>();
    placer.body = rig.bodies[2];
    StepFrames(1);
    const Transform& bone = *rig.puppet->Muscles()[2].target;
    EXPECT_LT(Vector3::Distance(bone.Position(), placer.position), 1e-4f);
    EXPECT_LT(Quaternion::Angle(bone.Rotation(), placer.rotation), 0.01f);
}

TEST_F(PuppetControllerTests, AliveAgainPullsTheRagdollBackIntoThePose) {
    rig.puppet->SetState(PuppetState::Dead);
    StepSeconds(1.5);
    ASSERT_GT(WorstPinError(rig), 0.3f);
    rig.puppet->SetState(PuppetState::Alive);
    StepSeconds(rig.puppet->AliveBlendTime() / 2);
    EXPECT_NEAR(rig.puppet->StateBlend(), 0.5f, 0.05f);
    EXPECT_NEAR(rig.puppet->PinBlend(), 0.5f, 0.05f);
    StepSeconds(2);
    EXPECT_EQ(rig.puppet->StateBlend(), 1.0f);
    EXPECT_LT(WorstPinError(rig), 0.03f);
}

// A wall across the way stops the ragdoll while the rig runs on through it. Pins that weaken with
// distance never pull it free, so it would lie there for good (and a knock-down would later stand
// the character up where the ragdoll lies); once it is a rejoin distance behind it is put back on
// its pose.
TEST_F(PuppetControllerTests, ARagdollLeftBehindOnTheCourseRejoinsItsPose) {
    GameObject& wall = CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 1.5f, 1.5f});
    wall.AddComponent<BoxCollider>().SetSize({4, 3, 0.2f});
    Run(3);
    rig.puppet->SetRejoinDistance(0);
    StepSeconds(2);
    ASSERT_LT(rig.bodies.front()->Position().z, 1.5f) << "the wall holds the ragdoll back";
    ASSERT_GT(WorstPinError(rig), 3.0f);

    rig.puppet->SetRejoinDistance(3);
    StepFrames(2);
    EXPECT_GT(rig.bodies.front()->Position().z, 5.5f);
    StepSeconds(0.5);
    EXPECT_LT(WorstPinError(rig), 0.1f) << "it runs with the rig again";
    EXPECT_TRUE(Logged().Contains("left behind"));
}

TEST_F(PuppetControllerTests, KinematicBodiesCopyTheAnimatedPose) {
    RunCycle& run = Run(2);
    rig.puppet->SetMode(PuppetMode::Kinematic);
    StepSeconds(0.5);
    for (Rigidbody* body : rig.bodies) {
        EXPECT_TRUE(body->IsKinematic());
    }
    run.speed = 0;
    run.SetEnabled(false);
    StepFrames(1);  // the last animated pose reaches the bodies
    EXPECT_LT(WorstPinError(rig), 1e-3f);
    EXPECT_LT(WorstTurnError(), 0.1f);
    // The rig is not overwritten in this mode: the bones keep the animated pose.
    EXPECT_NEAR(
        Quaternion::Angle(rig.Bone("LeftUpperArm").LocalRotation(),
                          Quaternion::AngleAxis(30 * std::sin(run.time * Mathf::PI), Vector3::Right())),
        0, 0.1f);

    rig.puppet->SetMode(PuppetMode::Active);
    EXPECT_FALSE(rig.bodies.front()->IsKinematic());
}

TEST_F(PuppetControllerTests, FrozenAndDisabledLeaveTheBodiesKinematicWhereTheyAre) {
    for (PuppetMode mode : {PuppetMode::Active, PuppetMode::Disabled}) {
        rig.puppet->SetMode(mode);
        rig.puppet->SetState(mode == PuppetMode::Active ? PuppetState::Frozen : PuppetState::Alive);
        const Vector3 before = rig.bodies[3]->Position();
        rig.model->GetTransform().SetPosition({1, 0, 0});
        StepSeconds(0.5);
        EXPECT_TRUE(rig.bodies[3]->IsKinematic());
        EXPECT_LT(Vector3::Distance(rig.bodies[3]->Position(), before), 1e-4f);
        rig.model->GetTransform().SetPosition({});
    }
}

TEST_F(PuppetControllerTests, MusclesWithoutBodyOrTargetAreDroppedWithAWarning) {
    GameObject& other = CreateObject("Other");
    other.SetActive(false);
    auto& puppet = other.AddComponent<PuppetController>();
    puppet.AddMuscle(*rig.bodies[0], rig.Bone("Hips"));
    GameObject& doomed = CreateObject("Doomed");
    puppet.AddMuscle(*rig.bodies[1], doomed.GetTransform());
    Destroy(doomed);
    StepFrames(1);
    other.SetActive(true);  // starts now, with one target gone
    StepFrames(1);
    EXPECT_EQ(puppet.Muscles().size(), 1u);
    EXPECT_TRUE(
        Logged().Contains("PuppetController 'Other': muscle 1 has no target; ignored", LogLevel::Warning));
}

// A puppet alone rests on its animated pose; whatever comes at it (a ball, another resting puppet
// walking into it) hands it back to its muscles before the first touch, and the touch is a real
// contact (two resting puppets would pass through each other).
TEST_F(PuppetControllerTests, RestingPuppetWakesBeforeAnythingTouchesIt) {
    enum class Comer { Ball, Puppet };
    const struct {
        const char* name;
        Comer comer;
    } cases[] = {{"a ball thrown at it", Comer::Ball}, {"another puppet walking into it", Comer::Puppet}};
    float z = -12;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PuppetRig target = CreateRig({0, 0, z}, std::string(c.name) + "T");
        target.puppet->SetRestsWhenClear(true);
        const GameObject* floor = GetScene().RootObjects().front().get();
        std::vector<TouchProbe*> probes;
        for (Rigidbody* body : target.bodies) {
            auto& probe = body->GetGameObject().AddComponent<TouchProbe>();
            probe.puppet = target.puppet;
            probe.floor = floor;
            probes.push_back(&probe);
        }
        PuppetRig walker;
        Rigidbody* ball = nullptr;
        if (c.comer == Comer::Puppet) {
            walker = CreateRig({3, 0, z}, std::string(c.name) + "W");
            walker.puppet->SetRestsWhenClear(true);
        }
        StepSeconds(0.6);  // blended in, nothing near
        EXPECT_TRUE(target.puppet->IsResting());
        EXPECT_LT(WorstPinError(target), 1e-3f);  // on the animated pose
        if (c.comer == Comer::Ball) {
            GameObject& object = CreateObject("Ball");
            object.GetTransform().SetPosition({6, 1.3f, z});
            object.AddComponent<SphereCollider>().SetRadius(0.15f);
            ball = &object.AddComponent<Rigidbody>();
            ball->SetUseGravity(false);
            ball->SetVelocity({-12, 0, 0});
        } else {
            EXPECT_TRUE(walker.puppet->IsResting());
        }
        for (int frame = 0; frame < 90; ++frame) {
            if (c.comer == Comer::Puppet) {
                walker.model->GetTransform().SetPosition(walker.model->GetTransform().Position() +
                                                         Vector3(-2 * 0.02f, 0, 0));
            }
            StepFrames(1);
        }
        int touches = 0;
        for (const TouchProbe* probe : probes) {
            touches += probe->touches;
            if (probe->touches > 0) {
                EXPECT_FALSE(probe->restingAtFirstTouch) << probe->GetGameObject().Name();
            }
        }
        EXPECT_GT(touches, 0);
        z += 24;
    }
}

TEST_F(PuppetControllerTests, SettingsAreClampedToTheirLimits) {
    rig.puppet->SetPinWeight(2);
    rig.puppet->SetMuscleWeight(-1);
    rig.puppet->SetPinPow(0.2f);
    rig.puppet->SetPinDistanceFalloff(-3);
    rig.puppet->SetBlendTimes(-1, -1);
    EXPECT_EQ(rig.puppet->PinWeight(), 1.0f);
    EXPECT_EQ(rig.puppet->MuscleWeight(), 0.0f);
    EXPECT_EQ(rig.puppet->PinPow(), 1.0f);
    EXPECT_EQ(rig.puppet->PinDistanceFalloff(), 0.0f);
    rig.puppet->SetState(PuppetState::Dead);
    StepFrames(1);
    EXPECT_EQ(rig.puppet->StateBlend(), 0.0f);  // no blend time: slack at once
}

}  // namespace
}  // namespace engine::testing
