/*
 * Walks a capsule character over floors, walls, steps and ramps by calling Move with small
 * displacements, then checks its position, grounded state and collision flags. The fixture builds
 * the floor and the character, and tests add static blocks before walking. Movement comes from
 * Move itself; engine frames are stepped only where trigger reports are wanted.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/CharacterController.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace engine::testing {
namespace {

class CharacterControllerTests : public PhysicsFixture {
protected:
    // The step offset of 0.3 m is set here because the step test relies on it lying between its
    // blocks of 0.2 m and 0.5 m.
    CharacterControllerTests() {
        CreateFloor();
        GameObject& object = CreateObject("Runner");
        object.GetTransform().SetPosition(
            {0, 1.08f, 0});  // capsule centre: 1 m radius+half, skin above floor
        controller = &object.AddComponent<CharacterController>();
        controller->SetStepOffset(0.3f);
    }
    // Walks `step` per frame (with a little gravity) for `frames` frames.
    void Walk(Vector3 step, int frames) {
        // The downward part presses the character onto the ground in each move, so that it can be
        // found grounded and follows the surface.
        for (int i = 0; i < frames; ++i) {
            controller->Move(step + Vector3(0, -0.05f, 0));
        }
    }
    // Size and rotation change after CreateBox has added the collider, so it is taken out and put
    // back; otherwise the world would keep an upright 1 m cube.
    GameObject& Block(const std::string& name, Vector3 position, Vector3 size, Quaternion rotation = {}) {
        GameObject& block = CreateBox(name, position, false);
        block.GetTransform().SetRotation(rotation);
        block.GetComponent<BoxCollider>()->SetSize(size);
        block.GetComponent<BoxCollider>()->SetEnabled(false);  // sizes and poses are read on entering
        block.GetComponent<BoxCollider>()->SetEnabled(true);
        return block;
    }
    // The centre is 1 m above the capsule's bottom. A standing character therefore gives the skin
    // width here, not 0.
    Vector3 Feet() const { return controller->GetTransform().Position() - Vector3(0, 1, 0); }
    CharacterController* controller = nullptr;
};

TEST_F(CharacterControllerTests, StandsOnTheFloorWhenPushedDown) {
    EXPECT_TRUE(HasFlag(controller->Move({0, -0.5f, 0}), CollisionFlags::Below));
    EXPECT_TRUE(controller->IsGrounded());
    EXPECT_NEAR(Feet().y, controller->SkinWidth(), 0.02f);
}

TEST_F(CharacterControllerTests, SlidesAlongAWallMetAtAnAngle) {
    Block("Wall", {0, 1, 3}, {20, 2, 1});  // face at z = 2.5
    // Each move covers 0.071 m along both axes, so 60 of them could reach x = 4.2. Stopping dead
    // at the wall near z = 2 would leave x at about 2.
    Walk(Vector3(1, 0, 1).Normalized() * 0.1f, 60);
    const Vector3 at = controller->GetTransform().Position();
    EXPECT_NEAR(at.z, 2.5f - 0.5f - controller->SkinWidth(), 0.05f);
    EXPECT_GT(at.x, 3.5f);  // kept going along the wall
    EXPECT_TRUE(HasFlag(controller->Flags(), CollisionFlags::Sides));
}

TEST_F(CharacterControllerTests, ClimbsAStepBelowTheOffsetButNotAbove) {
    Block("Low", {0, 0.1f, 3}, {2, 0.2f, 2});    // 0.2 m high, at z 2..4
    Block("High", {5, 0.25f, 3}, {2, 0.5f, 2});  // 0.5 m high
    Walk({0, 0, 0.1f}, 40);
    EXPECT_NEAR(Feet().y, 0.2f + controller->SkinWidth(), 0.03f);
    EXPECT_GT(controller->GetTransform().Position().z, 2.5f);
    EXPECT_TRUE(controller->IsGrounded());

    // The same character is set down in front of the high block, in a lane at x = 5 that the low
    // one does not reach. Its centre must stop one radius before the face at z = 2.
    controller->GetTransform().SetPosition({5, 1.08f, 0});
    Walk({0, 0, 0.1f}, 40);
    EXPECT_NEAR(Feet().y, controller->SkinWidth(), 0.03f);
    EXPECT_LT(controller->GetTransform().Position().z, 2.0f - 0.5f + 0.01f);
}

TEST_F(CharacterControllerTests, StaysGroundedWalkingUpASlopeUnderTheLimit) {
    // A 30 degree ramp, 8 m long, rising along +z from the floor at z = 1.
    Block("Ramp", {0, 2, 1 + 4 * std::cos(30 * Mathf::Deg2Rad)}, {4, 0.2f, 8}, Quaternion::Euler(-30, 0, 0));
    int grounded = 0;
    // Three metres of walking end near z = 3, where the ramp is about 2 * tan(30) = 1.15 m high.
    // Grounding is counted per move, since a single hop would be hidden by a check at the end.
    for (int i = 0; i < 30; ++i) {
        controller->Move({0, -0.05f, 0.1f});
        grounded += controller->IsGrounded() ? 1 : 0;
    }
    EXPECT_EQ(grounded, 30);
    EXPECT_GT(Feet().y, 0.8f);
}

// The ramp starts near z = 1, and following it for the full 4 m would lift the feet by about 5 m.
// The slope limit is the controller's own default.
TEST_F(CharacterControllerTests, DoesNotWalkUpASlopeOverTheLimit) {
    Block("Steep", {0, 4 * std::sin(60 * Mathf::Deg2Rad), 3}, {4, 0.2f, 8}, Quaternion::Euler(-60, 0, 0));
    Walk({0, 0, 0.1f}, 40);
    EXPECT_LT(Feet().y, 0.5f);
}

TEST_F(CharacterControllerTests, TriggersSeeTheController) {
    GameObject& zone = CreateTrigger("Zone", {0, 1, 2}, {2, 2, 1});
    auto& recorder = zone.AddComponent<ContactRecorder>();
    for (int i = 0; i < 30; ++i) {
        controller->Move({0, -0.05f, 0.1f});
        // Triggers are reported by physics steps, so one must follow each move. The path crosses
        // the zone at z 1.5 to 2.5 and must give a single entry.
        StepFrames(1);
    }
    EXPECT_EQ(recorder.triggers, std::vector<std::string>{"Runner"});
}

}  // namespace
}  // namespace engine::testing
