/*
 * Checks the services that character controllers and their animation scripts inherit: ground
 * detection, gravity, capsule scaling, friction and the way a model follows its parent. Two small
 * subclasses open protected members, and a fixture for each base class builds the objects and
 * steps one frame so that the components are started before a test changes anything. Distances and
 * speeds follow from the physics fixture's time step, so the expected values are computed from
 * DeltaTime where they depend on it.
 */
#include <gtest/gtest.h>

#include "engine/core/Errors.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/puppet/CharacterAnimationBase.h"
#include "engine/puppet/CharacterBase.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

/// Opens the base's protected services to the tests.
class ProbeCharacter : public CharacterBase {
public:
    using CharacterBase::GetGravity;
    using CharacterBase::GetSpherecastHit;
    using CharacterBase::HighFriction;
    using CharacterBase::ScaleCapsule;
    using CharacterBase::ZeroFriction;
    void SetGravityTarget(Transform& target) {
        gravityTarget = Ref<Transform>(&target, &target.GetGameObject());
    }
    void SetGroundLayers(LayerMask layers) { groundLayers = layers; }
};

class CharacterBaseTests : public PhysicsFixture {
protected:
    CharacterBaseTests() {
        CreateFloor();
        object = &CreateObject("Character");
        object->SetLayer(2);                               // "Player", before its collider joins the world
        object->GetTransform().SetPosition({0, 0.3f, 0});  // feet 0.3 m above the floor's top
        capsule = &object->AddComponent<CapsuleCollider>();
        capsule->SetHeight(1.8f);
        capsule->SetRadius(0.3f);
        // A centre at half the height puts the bottom of the capsule at the object's origin, so
        // the object's position is that of the feet.
        capsule->SetCenter({0, 0.9f, 0});
        object->AddComponent<Rigidbody>().SetKinematic(true);  // stays where the test puts it
        character = &object->AddComponent<ProbeCharacter>();
        character->SetGroundLayers(LayerMask::Of(0));  // the floor's layer, not the character's own
        // The first frame lets the character start, which records the capsule's original height
        // and centre before a test scales it.
        StepFrames(1);
    }
    GameObject* object = nullptr;
    CapsuleCollider* capsule = nullptr;
    ProbeCharacter* character = nullptr;
};

TEST_F(CharacterBaseTests, StartFindsCapsuleAndBodyAndFreezesRotation) {
    EXPECT_EQ(character->Capsule(), capsule);
    EXPECT_EQ(character->Body()->Constraints(), RigidbodyConstraints::FreezeRotation);
    EXPECT_FLOAT_EQ(character->OriginalHeight(), 1.8f);
    EXPECT_EQ(character->OriginalCenter(), Vector3(0, 0.9f, 0));

    GameObject& bare = CreateObject("Bare");
    bare.AddComponent<CapsuleCollider>();
    // This object has a capsule but no Rigidbody. Start is called directly so that the exception
    // arrives here.
    EXPECT_THROW(bare.AddComponent<ProbeCharacter>().Start(), InvalidOperationError);
}

TEST_F(CharacterBaseTests, GroundSphereCastFindsTheFloorOrReportsOneThresholdBelow) {
    RaycastHit hit = character->GetSpherecastHit();
    EXPECT_NEAR(hit.point.y, 0, 1e-3f);
    EXPECT_EQ(hit.normal, Vector3::Up());

    character->Body()->SetPosition({0, 3, 0});  // beyond twice the threshold (1.2 m) below the start
    hit = character->GetSpherecastHit();
    // With a threshold of 0.6 m the cast ends before the floor 3 m below, and the reported point
    // lies at 3 - 0.6 = 2.4. The upward normal makes the result usable as ground, and the null
    // collider tells it from a real hit.
    EXPECT_NEAR(hit.point.y, 3 - character->AirborneThreshold(), 1e-5f);
    EXPECT_EQ(hit.normal, Vector3::Up());
    EXPECT_EQ(hit.collider, nullptr);
}

TEST_F(CharacterBaseTests, GravityPointsAtTheTargetWithTheEnginesStrength) {
    EXPECT_EQ(character->GetGravity(), Vector3(0, -9.81f, 0));
    GameObject& planet = CreateObject("Planet");
    // The planet is at the character's own height of 0.3, so the pull is purely along x and its
    // full 9.81 shows in one component.
    planet.GetTransform().SetPosition({10, 0.3f, 0});
    character->SetGravityTarget(planet.GetTransform());
    const Vector3 gravity = character->GetGravity();
    EXPECT_NEAR(gravity.x, 9.81f, 1e-4f);
    EXPECT_NEAR(gravity.y, 0, 1e-4f);
}

TEST_F(CharacterBaseTests, AngleFromForwardIsSignedYawInDegrees) {
    struct Case {
        Vector3 direction;
        float degrees;
    } const cases[] = {
        {{0, 0, 1}, 0}, {{1, 0, 0}, 90}, {{-1, 0, 0}, -90}, {{1, 0, 1}, 45}, {{0, 0, -1}, 180}};
    const Quaternion turned = Quaternion::AngleAxis(30, Vector3::Up());
    for (const Case& c : cases) {
        EXPECT_NEAR(AngleFromForward(Quaternion::Identity(), c.direction), c.degrees, 1e-3f);
        // Turning the rotation and the direction together must not change the angle, since it is
        // measured from the character's forward and not from the world's. Straight behind counts
        // as +180.
        EXPECT_NEAR(AngleFromForward(turned, turned * c.direction), c.degrees, 1e-3f);
    }
}

TEST_F(CharacterBaseTests, CapsuleScalesHeightFourAndCentreTwoTimesTheStepPerCall) {
    const float dt = Time::DeltaTime();
    character->ScaleCapsule(0.6f);
    // In a step of 0.02 s the height falls by 0.08 to 1.72 and the centre by 0.04 to 0.86.
    EXPECT_NEAR(capsule->Height(), 1.8f - 4 * dt, 1e-5f);
    EXPECT_NEAR(capsule->Center().y, 0.9f - 2 * dt, 1e-5f);
    // The way from 1.8 to 1.8 * 0.6 = 1.08 takes nine steps of 0.08. The many further calls show
    // that the capsule stops there and does not overshoot.
    for (int i = 0; i < 100; ++i) {
        character->ScaleCapsule(0.6f);
    }
    EXPECT_NEAR(capsule->Height(), 1.08f, 1e-5f);
    EXPECT_NEAR(capsule->Center().y, 0.54f, 1e-5f);
    capsule->SetCenter({0, 0.7f, 0});
    character->ScaleCapsule(0.6f);  // the height is there: the centre is left alone
    EXPECT_NEAR(capsule->Center().y, 0.7f, 1e-6f);
}

TEST_F(CharacterBaseTests, FrictionSwitchesBetweenZeroByMinimumAndTheDefault) {
    character->ZeroFriction();
    // The pointer is kept to check at the end that switching back gives the same material object
    // and not an equal copy.
    const auto zero = capsule->SharedMaterial();
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->dynamicFriction, 0);
    EXPECT_EQ(zero->staticFriction, 0);
    EXPECT_EQ(zero->bounciness, 0);
    // Combining by minimum lets the zero win over whatever friction the touched surface has.
    EXPECT_EQ(zero->frictionCombine, PhysicsMaterialCombine::Minimum);
    EXPECT_EQ(zero->bounceCombine, PhysicsMaterialCombine::Minimum);
    character->HighFriction();
    ASSERT_NE(capsule->SharedMaterial(), nullptr);
    EXPECT_FLOAT_EQ(capsule->SharedMaterial()->dynamicFriction, PhysicsMaterial().dynamicFriction);
    character->ZeroFriction();
    EXPECT_EQ(capsule->SharedMaterial(), zero) << "the same two materials are reused";
}

class ProbeAnimation : public CharacterAnimationBase {
public:
    void SetAnimatePhysics(bool on) { animatePhysics = on; }
};

class CharacterAnimationBaseTests : public PhysicsFixture {
protected:
    CharacterAnimationBaseTests() {
        parent = &CreateObject("Character");
        model = &CreateObject("Model", parent);
        model->GetTransform().SetLocalPosition({0, -0.9f, 0});
        animation = &model->AddComponent<ProbeAnimation>();
        // The model's local pose at this point, 0.9 below the parent, is the one it returns to, so
        // the frame has to run before a test displaces it.
        StepFrames(1);
    }
    GameObject* parent = nullptr;
    GameObject* model = nullptr;
    ProbeAnimation* animation = nullptr;
};

TEST_F(CharacterAnimationBaseTests, SmoothFollowEasesTowardItsPlaceUnderTheParent) {
    const float t = Time::DeltaTime() * 20;  // 0.4 of the way per 0.02 s frame
    parent->GetTransform().SetPosition({1, 0, 0});
    // Moving the parent carried the child along, so the model is put back in world space to create
    // the gap that the follow has to close.
    model->GetTransform().SetPosition({0, -0.9f, 0});  // left behind in the world
    StepFrames(1);
    // The gap is 1 m and a frame covers 0.02 * 20 = 0.4 of it, so x is 0.4. After 30 more frames
    // 0.6^31 of the gap remains, far below the tolerance.
    EXPECT_NEAR(model->GetTransform().Position().x, t, 1e-4f);
    EXPECT_NEAR(model->GetTransform().Position().y, -0.9f, 1e-4f);
    StepFrames(30);
    EXPECT_NEAR(model->GetTransform().Position().x, 1, 1e-3f);
}

TEST_F(CharacterAnimationBaseTests, WithoutSmoothFollowTheModelSitsAtItsInitialLocalPose) {
    animation->SetSmoothFollow(false);
    // Both position and rotation are disturbed, and a single frame must restore both without
    // easing.
    model->GetTransform().SetLocalPosition({0.5f, 0, 0});
    model->GetTransform().SetLocalRotation(Quaternion::AngleAxis(40, Vector3::Up()));
    StepFrames(1);
    EXPECT_EQ(model->GetTransform().LocalPosition(), Vector3(0, -0.9f, 0));
    EXPECT_NEAR(Quaternion::Angle(model->GetTransform().LocalRotation(), Quaternion::Identity()), 0, 1e-3f);
}

TEST_F(CharacterAnimationBaseTests, FollowsInThePhysicsStepWhenTheAnimatorDoes) {
    animation->SetAnimatePhysics(true);
    animation->SetSmoothFollow(false);
    model->GetTransform().SetLocalPosition({0.5f, 0, 0});
    // Stopping the physics steps while frames continue separates the two update paths: the model
    // must stay displaced until the physics step runs again.
    GetEngine().GetTime().timeScale = 0;  // frames go on, physics steps do not
    StepFrames(2);
    EXPECT_EQ(model->GetTransform().LocalPosition(), Vector3(0.5f, 0, 0));
    GetEngine().GetTime().timeScale = 1;
    StepFrames(1);
    EXPECT_EQ(model->GetTransform().LocalPosition(), Vector3(0, -0.9f, 0));
    // The base class's own answers: grounded, with the model's position as the pivot.
    EXPECT_TRUE(animation->AnimationGrounded());
    EXPECT_EQ(animation->GetPivotPoint(), model->GetTransform().Position());
}

}  // namespace
}  // namespace engine::testing
