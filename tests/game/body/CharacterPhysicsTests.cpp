/*
 * Checks that a character's body can be taken out of the simulation and put back, and that its
 * position is read from the rigidbody. The fixture loads a runner 3 m above a floor whose top is
 * at y = 0, and the tests switch the body, step time and compare positions.
 */
#include <gtest/gtest.h>

#include "game/body/CharacterPhysics.h"
#include "tests/game/player/MoverFixture.h"

namespace Rework::testing {
namespace {

class CharacterPhysicsTests : public MoverFixture {
protected:
    CharacterPhysicsTests() {
        LoadScene(R"({"objects": [
  {"id": "floor", "position": [0, -0.5, 0], "components": [
    {"type": "engine.BoxCollider", "fields": {"_size": [20, 1, 20]}}]},
  {"id": "runner", "position": [0, 3, 0], "components": [
    {"type": "engine.CapsuleCollider"},
    {"type": "engine.Rigidbody"},
    {"type": "Rework.CharacterPhysics", "fields": {"_rigidbody": {"ref": "runner"}}}]}
]})");
        physics = &Find<CharacterPhysics>();
    }
    CharacterPhysics* physics = nullptr;
};

TEST_F(CharacterPhysicsTests, DisabledBodyFreezesAndTouchesNothing) {
    // Lets the runner pick up falling speed first, so Disable has motion to stop.
    StepFrames(5);
    physics->Disable();
    const engine::Vector3 frozen = physics->Position();
    EXPECT_TRUE(physics->Rigidbody()->IsKinematic());
    EXPECT_FALSE(physics->Rigidbody()->DetectCollisions());
    // A crate dropped from 3 m above the frozen runner would land on it if collisions were still
    // on.
    engine::GameObject& crate = CreateBox("Crate", frozen + engine::Vector3(0, 3, 0));
    StepSeconds(1);
    EXPECT_EQ(physics->Position(), frozen);
    EXPECT_LT(crate.GetTransform().Position().y, frozen.y);  // fell through the frozen body
    // Removed so that the runner lands on the floor and not on the crate.
    crate.SetActive(false);
    physics->Enable();
    StepSeconds(2);
    EXPECT_NEAR(physics->Position().y, 1, 0.05f);  // simulated again: fell onto the floor
}

TEST_F(CharacterPhysicsTests, PositionIsTheBodysOwnNotTheTransforms) {
    // No step follows, so the body is already at x = 4 while the transform still shows the old
    // position.
    physics->Rigidbody()->SetPosition({4, 3, 0});
    EXPECT_EQ(physics->Position(), engine::Vector3(4, 3, 0));
    EXPECT_EQ(physics->Rigidbody()->GetTransform().Position(), engine::Vector3(0, 3, 0));
}

}  // namespace
}  // namespace Rework::testing
