/*
 * Tests jumping with a box that stands on a floor. GroundChecker looks for ground around the Feet
 * object once per frame, and BodyJumper, tied to it by Init, uses the answer to allow a jump and
 * to notice the landing. Counters on the events of both components show what happened and how
 * often.
 */
#include <gtest/gtest.h>

#include "game/player/BodyJumper.h"
#include "game/player/GroundChecker.h"
#include "tests/game/player/MoverFixture.h"

namespace Rework::testing {
namespace {

// A box on a Ground-layer floor; the checker's sphere sits at the box's bottom face.
std::string JumperScene(const std::string& mask) {
    // The box is centred at y = 0.5 and Feet lies 0.5 below that, so the check is made at y = 0,
    // the floor's top face.
    return R"({"objects": [
  {"id": "floor", "layer": "Ground", "position": [0, -0.5, 0], "components": [
    {"type": "engine.BoxCollider", "fields": {"_size": [20, 1, 20]}}]},
  {"id": "player", "layer": "Player", "position": [0, 0.5, 0], "components": [
    {"type": "engine.BoxCollider"},
    {"type": "engine.Rigidbody", "fields": {"_constraints": ["FreezeRotation"]}},
    {"type": "Rework.GroundChecker", "fields": {"_characterPivot": {"ref": "player/Feet"}, "_groundMask": )" +
           mask + R"(}},
    {"type": "Rework.BodyJumper", "fields": {"_movingBody": {"ref": "player"}}}
  ], "children": [{"name": "Feet", "position": [0, -0.5, 0]}]}
]})";
}

class BodyJumperTests : public MoverFixture {
protected:
    // Listeners are attached before the first frames run, otherwise the first StandOnGround would
    // be missed. The jumper is left off, so each test enables it when needed.
    void Load(const std::string& mask = R"(["Ground"])") {
        LoadScene(JumperScene(mask));
        jumper = &Find<BodyJumper>();
        checker = &Find<GroundChecker>();
        body = &Find<engine::Rigidbody>();
        jumper->Init(*checker);
        jumped.Listen(jumper->Jumped());
        landed.Listen(jumper->Landed());
        stand.Listen(checker->StandOnGround);
        left.Listen(checker->LeftGround);
        StepFrames(5);
    }
    BodyJumper* jumper = nullptr;
    GroundChecker* checker = nullptr;
    engine::Rigidbody* body = nullptr;
    Counter jumped, landed, stand, left;
};

// The box rests on the floor as usual, but no layer is in the mask, so the jump is refused for
// lack of ground.
TEST_F(BodyJumperTests, EmptyGroundMaskNeverFindsGround) {
    Load("[]");
    jumper->Enable();
    jumper->Jump();
    EXPECT_FALSE(checker->OnGround());
    EXPECT_EQ(jumped.count, 0);
    EXPECT_EQ(stand.count, 0);
}

TEST_F(BodyJumperTests, JumpsOnceFromGroundAndLands) {
    Load();
    EXPECT_TRUE(checker->OnGround());
    EXPECT_EQ(stand.count, 1);  // the first frame with ground
    jumper->Enable();
    jumper->Jump();
    // No frame has run since the first call and the box still touches the floor, so it is the jump
    // in progress that blocks this one.
    jumper->Jump();
    EXPECT_EQ(jumped.count, 1);
    EXPECT_NEAR(body->Velocity().y, 10, 1e-3f);
    StepFrames(10);
    EXPECT_EQ(left.count, 1);
    jumper->Jump();  // in the air
    EXPECT_EQ(jumped.count, 1);
    // At a gravity of 9.81 a jump at 10 m/s lasts about 2 * 10 / 9.81 = 2.04 s, so the box is down
    // again by then.
    StepSeconds(2.5);
    EXPECT_EQ(landed.count, 1);
    EXPECT_FALSE(jumper->InJump());
    jumper->Jump();
    EXPECT_EQ(jumped.count, 2);
}

// Being off blocks new jumps only. A jump already under way when the jumper is switched off still
// ends with Landed.
TEST_F(BodyJumperTests, SwitchedOffJumperDoesNothingButStillLands) {
    Load();
    jumper->Jump();
    EXPECT_EQ(jumped.count, 0);
    jumper->Enable();
    jumper->Jump();
    jumper->Disable();
    StepSeconds(3);
    EXPECT_EQ(landed.count, 1);
}

// Touching ground is not enough to land, since the box still touches it just after take-off. An
// upward speed of 0.001 counts as rising and 0.0009 does not. Gravity is off so that the speed
// stays as set.
TEST_F(BodyJumperTests, LandsOnlyWhenNoLongerRising) {
    Load();
    body->SetUseGravity(false);
    jumper->Enable();
    jumper->Jump();
    body->SetVelocity({0, 0.001f, 0});  // checked before the world step moves the body
    StepFrames(1);
    EXPECT_EQ(landed.count, 0);
    // Back to the starting height, so that only the speed differs from the first check.
    body->GetTransform().SetPosition({0, 0.5f, 0});
    body->SetVelocity({0, 0.0009f, 0});
    StepFrames(1);
    EXPECT_EQ(landed.count, 1);
}

TEST_F(BodyJumperTests, GroundIsSampledOncePerFrame) {
    Load();
    engine::Transform& feet = *body->GetTransform().Find("Feet");
    // Between two frames the feet go far above the floor and return. Only the position at the next
    // frame counts, so no event is raised.
    feet.SetLocalPosition({0, 5, 0});
    feet.SetLocalPosition({0, -0.5f, 0});
    StepFrames(1);
    EXPECT_EQ(left.count, 0);
    EXPECT_EQ(stand.count, 1);
}

}  // namespace
}  // namespace Rework::testing
