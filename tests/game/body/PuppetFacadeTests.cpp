/*
 * Checks the game's facades over the engine's puppet and ragdoll with real bodies in a physics
 * world. The first fixture builds a rig over a floor plus a separate main body, and its tests
 * switch state and mode through CharacterPuppet, then look at the controller and at where the main
 * body was put. The second loads a small ragdoll from a scene file and checks which bodies
 * CharacterRagdoll gathers and what velocity a punch leaves on them. Gravity is off in that scene,
 * so the expected velocities can be written out exactly.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/CapsuleCollider.h"
#include "game/GameTypes.h"
#include "game/body/CharacterPhysics.h"
#include "game/body/CharacterPuppet.h"
#include "game/body/CharacterRagdoll.h"
#include "game/body/PuppetCorrector.h"
#include "tests/engine/puppet/PuppetRig.h"

namespace Rework::testing {
namespace {

using engine::LayerMask;
using engine::PuppetMode;
using engine::PuppetState;
using engine::Quaternion;
using engine::Vector3;

constexpr int GroundLayer = 1;  // "Ground" in the fixture's project

/// A rig standing on a ground-layer floor, with the facades over it and a main body whose pivot
/// is the main body's object.
class PuppetFacadeTests : public engine::testing::PuppetFixture {
protected:
    PuppetFacadeTests() {
        RegisterGameTypes(GetEngine().Types());
        // The layer is set before the collider joins the world: a later SetLayer does not reach it.
        engine::GameObject& floor = CreateObject("Floor");
        floor.SetLayer(GroundLayer);
        // The box is 1 m high and centred at -0.5, so its top lies at y = 0, the ground height the
        // tests expect.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::BoxCollider>().SetSize({40, 1, 40});
        rig = CreateRig();
        main = &CreateObject("Main");
        // The 30 degree yaw is there to be kept: a main body that started unrotated could not show
        // whether Alive resets its rotation.
        main->GetTransform().SetPositionAndRotation({0, 0, 0}, Quaternion::Euler(0, 30, 0));
        main->AddComponent<engine::CapsuleCollider>();
        auto& mainBody = main->AddComponent<engine::Rigidbody>();
        mainBody.SetKinematic(true);
        mainBody.SetDetectCollisions(false);  // frozen, as while the character lies
        puppet = &main->AddComponent<CharacterPuppet>();
        // The puppet pivot is the ragdoll's hips body.
        puppet->Configure(*rig.puppet, rig.bodies.front()->GetTransform(), main->GetTransform(),
                          LayerMask::Of(GroundLayer));
    }

    engine::testing::PuppetRig rig;
    engine::GameObject* main = nullptr;
    CharacterPuppet* puppet = nullptr;
};

TEST_F(PuppetFacadeTests, DeadAndAliveSwitchTheStateAndKinematicSwitchesTheMode) {
    puppet->Dead();
    EXPECT_EQ(rig.puppet->State(), PuppetState::Dead);
    puppet->Alive();
    EXPECT_EQ(rig.puppet->State(), PuppetState::Alive);
    puppet->EnableKinematic();
    EXPECT_EQ(rig.puppet->Mode(), PuppetMode::Kinematic);
    puppet->DisableKinematic();
    EXPECT_EQ(rig.puppet->Mode(), PuppetMode::Active);
    EXPECT_EQ(puppet->PuppetController(), rig.puppet);
}

TEST_F(PuppetFacadeTests, KinematicPuppetIgnoresDeadAndAlive) {
    // From here on Dead and Alive must do nothing: the mode decides before the state does.
    puppet->EnableKinematic();
    puppet->Dead();
    EXPECT_EQ(rig.puppet->State(), PuppetState::Alive);
    // Set on the controller directly, because the facade's own Dead has no effect in kinematic
    // mode.
    rig.puppet->SetState(PuppetState::Dead);
    // Moved off the pivot, so an Alive that still placed the main body would change this position.
    main->GetTransform().SetPosition({3, 0, 0});
    puppet->Alive();
    EXPECT_EQ(rig.puppet->State(), PuppetState::Dead);
    EXPECT_EQ(main->GetTransform().Position(), Vector3(3, 0, 0));
}

TEST_F(PuppetFacadeTests, AliveMovesTheMainBodyToTheGroundUnderTheRagdoll) {
    rig.puppet->SetState(PuppetState::Dead);
    // VelocityChange adds 4 m/s whatever the mass. The ragdoll must travel away from the main body
    // at the origin, or the x and z checks below could pass without any move.
    rig.bodies.front()->AddForce({4, 0, 0}, engine::ForceMode::VelocityChange);
    StepSeconds(2);
    // Both values are read before Alive: the pivot is the place to reach, the rotation the one to
    // keep.
    const Vector3 pivot = rig.bodies.front()->GetTransform().Position();
    const Quaternion rotation = main->GetTransform().Rotation();
    puppet->Alive();
    EXPECT_EQ(rig.puppet->State(), PuppetState::Alive);
    // The position is put together from two sources: x and z from the pivot, y from the floor
    // under it.
    EXPECT_NEAR(main->GetTransform().Position().x, pivot.x, 1e-4f);
    EXPECT_NEAR(main->GetTransform().Position().z, pivot.z, 1e-4f);
    EXPECT_NEAR(main->GetTransform().Position().y, 0, 1e-3f);  // the floor's top
    EXPECT_NEAR(Quaternion::Angle(main->GetTransform().Rotation(), rotation), 0, 1e-3f);
}

// One way for the ground search to find nothing.
struct NoGroundCase {
    const char* name;
    LayerMask mask;
    float pivotHeight;  ///< of the puppet pivot above the floor, metres
};

TEST_F(PuppetFacadeTests, AliveWithoutGroundInReachPlacesTheMainBodyAtThePuppetPivot) {
    // Each case breaks one thing: no layer at all, a layer the floor is not on, and the right
    // layer with the pivot 10.5 m up, too high for the search to reach the floor.
    const NoGroundCase cases[] = {
        {"empty mask", LayerMask{}, 1},
        {"floor not in the mask", LayerMask::Of(0), 1},
        {"floor beyond the search", LayerMask::Of(GroundLayer), 10.5f},
    };
    for (const NoGroundCase& c : cases) {
        engine::GameObject& pivot = CreateObject(c.name);
        pivot.GetTransform().SetPosition({1, c.pivotHeight, 2});
        puppet->Configure(*rig.puppet, pivot.GetTransform(), main->GetTransform(), c.mask);
        // Back to the origin before each case. The first two expect the same point (1, 1, 2), so
        // without the reset the second would pass on the result of the first.
        main->GetTransform().SetPosition({});
        puppet->Alive();
        EXPECT_EQ(main->GetTransform().Position(), Vector3(1, c.pivotHeight, 2)) << c.name;
    }
}

TEST_F(PuppetFacadeTests, CorrectorRecordsThePuppetAndChangesNothing) {
    auto& physics = main->AddComponent<CharacterPhysics>();
    auto& corrector = main->AddComponent<PuppetCorrector>();
    auto& ragdoll = rig.ragdoll->AddComponent<CharacterRagdoll>();
    ragdoll.Configure(*rig.bodies.front());
    // Two different values, so that recording one in place of the other would show.
    rig.puppet->SetPinPow(3);
    rig.puppet->SetPinDistanceFalloff(7);
    // Frames pass before Init to show that the corrector neither records nor changes anything on
    // its own.
    StepFrames(3);
    EXPECT_EQ(rig.puppet->PinPow(), 3);
    EXPECT_EQ(corrector.DefaultPinPow(), 0);  // nothing recorded before Init
    // Init takes the recording from the puppet's current settings, so it has to come after the two
    // setters above. The arguments passed as null are not needed for what is checked here.
    corrector.Init(nullptr, puppet, &physics, nullptr, &ragdoll);
    StepFrames(3);
    EXPECT_EQ(corrector.DefaultPinPow(), 3);
    EXPECT_EQ(corrector.DefaultPinDistanceFalloff(), 7);
    EXPECT_EQ(corrector.OffsetFromRoot(), rig.bodies.front()->GetTransform().Position() - physics.Position());
    // The frames after Init must leave the puppet as it was: the same pin settings, full pin
    // weight and still alive.
    EXPECT_EQ(rig.puppet->PinPow(), 3);
    EXPECT_EQ(rig.puppet->PinDistanceFalloff(), 7);
    EXPECT_EQ(rig.puppet->PinWeight(), 1);
    EXPECT_EQ(rig.puppet->State(), PuppetState::Alive);
}

/// A ragdoll loaded from a scene file: root body with two children, one of them inactive, and a
/// grandchild, all without gravity so velocities stay as set.
class RagdollTests : public engine::testing::PhysicsFixture {
protected:
    RagdollTests() {
        RegisterGameTypes(GetEngine().Types());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load below asks for it. Child positions are relative to the parent: a child at y 0
        // under the root at y 2 puts all the centres at one height.
        std::ofstream(dir.File("ragdoll.scene.json")) << R"({"objects": [
  {"id": "root", "position": [0, 2, 0], "components": [
    {"type": "engine.BoxCollider"}, {"type": "engine.Rigidbody", "fields": {"_useGravity": false}},
    {"type": "Rework.CharacterRagdoll", "fields": {"_ragdollRoot": {"ref": "root"}}}],
   "children": [
    {"id": "arm", "name": "Arm", "position": [2, 0, 0], "components": [
      {"type": "engine.BoxCollider"}, {"type": "engine.Rigidbody", "fields": {"_useGravity": false}}],
     "children": [
      {"id": "hand", "name": "Hand", "position": [2, 0, 0], "components": [
        {"type": "engine.BoxCollider"}, {"type": "engine.Rigidbody", "fields": {"_useGravity": false}}]}]},
    {"id": "off", "name": "Off", "active": false, "position": [-2, 0, 0], "components": [
      {"type": "engine.BoxCollider"}, {"type": "engine.Rigidbody", "fields": {"_useGravity": false}}]}]}
]})";
        auto load = GetEngine().Scenes().LoadSceneAsync("ragdoll.scene.json");
        for (int i = 0; i < 10 && !load->IsDone(); ++i) {
            StepFrames(1);
        }
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_EQ(Logged().Errors(), "");
        ragdoll = GetEngine().Scenes().FindAll<CharacterRagdoll>().front();
    }

    // Gives all gathered bodies the same linear velocity and stops their spin, so that nothing is
    // left over from an earlier punch.
    void SetVelocities(Vector3 velocity) {
        for (engine::Rigidbody* body : ragdoll->Rigidbodies()) {
            body->SetVelocity(velocity);
            body->SetAngularVelocity({});
        }
    }

    CharacterRagdoll* ragdoll = nullptr;
};

// The list is fixed when the bodies are gathered. Root, Arm and Hand are in it; Off is inactive at
// that time and stays out for good, even once it is activated.
TEST_F(RagdollTests, BodiesAreGatheredOnceRootFirstSkippingInactiveOnes) {
    ASSERT_EQ(ragdoll->Rigidbodies().size(), 3u);
    EXPECT_EQ(ragdoll->Rigidbodies()[0]->Name(), ragdoll->Root().GetGameObject().Name());
    EXPECT_EQ(ragdoll->Rigidbodies()[1]->GetGameObject().Name(), "Arm");
    EXPECT_EQ(ragdoll->Rigidbodies()[2]->GetGameObject().Name(), "Hand");
    // Activated before the collision switch, so what keeps Off out of it is the list and not its
    // inactive state.
    ragdoll->Root().Find("Off")->GetGameObject().SetActive(true);
    ragdoll->DisableDetectCollisions();
    EXPECT_EQ(ragdoll->Rigidbodies().size(), 3u);
    // Off still detects collisions, because the switch goes only to the gathered bodies.
    EXPECT_TRUE(
        ragdoll->Root().Find("Off")->GetGameObject().GetComponent<engine::Rigidbody>()->DetectCollisions());
    for (engine::Rigidbody* body : ragdoll->Rigidbodies()) {
        EXPECT_FALSE(body->DetectCollisions());
    }
    ragdoll->EnableDetectCollisions();
    for (engine::Rigidbody* body : ragdoll->Rigidbodies()) {
        EXPECT_TRUE(body->DetectCollisions());
    }
}

struct PunchCase {
    const char* name;
    Vector3 source;
    float force;
    Vector3 kick;  ///< expected linear velocity change of every body
};

// A punch replaces the vertical speed with zero, keeps the horizontal one and adds the force as a
// velocity along the flattened direction from the source to the root.
TEST_F(RagdollTests, PunchThrowsEveryBodyHorizontallyAwayFromTheSource) {
    const Vector3 root(0, 2, 0);
    // For the diagonal case the source lies at (1, 3, 1) from the root. The height is dropped,
    // which leaves (-1, 0, -1) as the way out; at length 2 that is about (-1.41, 0, -1.41).
    // Straight above or below nothing is left after dropping the height, so there is no direction
    // and no kick.
    const PunchCase cases[] = {
        {"from the side", root + Vector3(-3, 0, 0), 5, {5, 0, 0}},
        {"from below and behind", root + Vector3(0, -1, 2), 4, {0, 0, -4}},
        {"diagonal", root + Vector3(1, 3, 1), 2, Vector3(-1, 0, -1).Normalized() * 2},
        {"straight above", root + Vector3(0, 3, 0), 5, {}},
        {"straight below", root + Vector3(0, -3, 0), 5, {}},
        {"no force", root + Vector3(-3, 0, 0), 0, {}},
    };
    for (const PunchCase& c : cases) {
        // The downward speed of 2 is there to be removed. From the side the result is (1, 0, 0.5)
        // + (5, 0, 0) = (6, 0, 0.5), the same for all three bodies.
        SetVelocities({1, -2, 0.5f});
        ragdoll->Punch(c.source, c.force);
        for (engine::Rigidbody* body : ragdoll->Rigidbodies()) {
            const Vector3 expected = Vector3(1, 0, 0.5f) + c.kick;
            EXPECT_LT(Vector3::Distance(body->Velocity(), expected), 1e-4f) << c.name << " " << body->Name();
        }
        // Without a kick there must be no spin either, even though the vertical speed was still
        // cleared.
        if (c.kick == Vector3::Zero()) {
            EXPECT_EQ(ragdoll->Rigidbodies()[1]->AngularVelocity(), Vector3::Zero()) << c.name;
        }
    }
}

TEST_F(RagdollTests, PunchSpinsBodiesHitOffTheirCentre) {
    SetVelocities({});
    // The push is as horizontal as in the side case above, but the source is higher than the
    // centres, so it also turns the bodies.
    ragdoll->Punch({-3, 4, 0}, 5);  // 2 m above the bodies' centres
    EXPECT_GT(ragdoll->Rigidbodies()[1]->AngularVelocity().Magnitude(), 0.5f);
}

}  // namespace
}  // namespace Rework::testing
