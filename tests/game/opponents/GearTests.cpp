/*
 * Checks how the gear box sets the agent's speed from a base speed and a boost, first by direct
 * calls and then with trigger zones that change the base speed as an opponent runs through them.
 * Both inputs persist until replaced, so the order of calls matters within a test.
 */
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/opponents/GearChangingZone.h"
#include "tests/game/opponents/OpponentFixture.h"

namespace Rework::testing {
namespace {

/// Two gear zones across the course: 3 m/s at z = -8 and 6 m/s at z = 4.
const char* const Zones = R"(,
  {"id": "slowZone", "position": [0, 1, -8], "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [10, 2, 1]}},
    {"type": "Rework.GearChangingZone", "fields": {"_agentsSpeed": 3, "_boxCollider": {"ref": "slowZone"}}}]},
  {"id": "fastZone", "position": [0, 1, 4], "components": [
    {"type": "engine.BoxCollider", "fields": {"_isTrigger": true, "_size": [10, 2, 1]}},
    {"type": "Rework.GearChangingZone", "fields": {"_agentsSpeed": 6}}]},
  {"id": "ball", "position": [3, 3, 4], "components": [
    {"type": "engine.Rigidbody"}, {"type": "engine.SphereCollider", "fields": {"_radius": 0.3}}]})";

using GearTests = OpponentFixture;

TEST_F(GearTests, SpeedIsTheGearPlusTheBoostTimesTheFactor) {
    LoadCourse();
    struct Step {
        bool speed;  // SetSpeed, else SetBoost
        float value;
        float expected;
    };
    // Each step builds on the one before, with a factor of 10 on the boost: 5 + 0 = 5, then 5 + 10
    // = 15, then 3 + 10 = 13, then 3 + 5 = 8.
    const Step steps[] = {{true, 5, 5}, {false, 0, 5}, {false, 1, 15}, {true, 3, 13}, {false, 0.5f, 8}};
    for (const Step& step : steps) {
        step.speed ? GearBox().SetSpeed(step.value) : GearBox().SetBoost(step.value);
        EXPECT_FLOAT_EQ(Agent().Speed(), step.expected)
            << (step.speed ? "SetSpeed " : "SetBoost ") << step.value;
    }
    EXPECT_FALSE(Agent().Enabled() && Mover().Enabled()) << "written while the mover is off too";
}

TEST_F(GearTests, AnEnabledAgentRunsAtTheNewSpeedAtOnce) {
    LoadCourse();
    Mover().SetDestination({0, 0, 18});
    Mover().Enable();
    GearBox().SetSpeed(2);
    // The agent needs frames to reach its speed, so velocity is measured after it settles: 2 m/s
    // here, and 2 + 0.3 * 10 = 5 below.
    StepFrames(60);
    EXPECT_NEAR(Agent().Velocity().Magnitude(), 2.0f, 0.05f);
    GearBox().SetBoost(0.3f);
    StepFrames(30);
    EXPECT_NEAR(Agent().Velocity().Magnitude(), 5.0f, 0.05f);
}

// The first zone names its `_boxCollider` and the second leaves it unset, so both forms are
// covered.
TEST_F(GearTests, EachZoneEnteredReplacesTheBaseSpeedAndLeavingChangesNothing) {
    LoadCourse(Zones);
    GearBox().SetBoost(0.1f);  // +1 m/s on top of every gear
    Mover().SetDestination({0, 0, 15});
    Mover().Enable();
    EXPECT_EQ(GearBox().CurrentSpeed(), 0.0f);
    auto z = [&] { return Enemy().GetTransform().Position().z; };
    // Runs past the first zone, which ends at z = -7.5. Both time limits count from the engine's
    // start, not from their own loop.
    while (z() < -6 && GetEngine().GetTime().unscaledTime < 10) {
        StepFrames(1);
    }
    EXPECT_FLOAT_EQ(GearBox().CurrentSpeed(), 3);
    EXPECT_FLOAT_EQ(Agent().Speed(), 4);
    while (z() < 7 && GetEngine().GetTime().unscaledTime < 20) {
        StepFrames(1);
    }
    EXPECT_FLOAT_EQ(GearBox().CurrentSpeed(), 6) << "the second zone replaced the first";
    StepFrames(60);  // well out of the zone
    EXPECT_FLOAT_EQ(Agent().Speed(), 7);
}

TEST_F(GearTests, BodiesWithoutAGearBoxAreIgnored) {
    LoadCourse(Zones);
    // The opponent's mover stays off, so only the ball meets a zone. Ending below y = 1 proves
    // that it entered the trigger, which reaches from 0 to 2.
    StepFrames(60);  // the ball falls through the fast zone
    EXPECT_LT(
        GetEngine().Scenes().GetSceneByPath("course.scene.json")->Find("ball")->GetTransform().Position().y,
        1.0f);
    EXPECT_EQ(Logged().Errors(), "");
    EXPECT_EQ(GearBox().CurrentSpeed(), 0.0f);
}

}  // namespace
}  // namespace Rework::testing
