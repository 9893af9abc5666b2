/*
 * Drives a player body through a small scene and checks the steering it gets from pointer input.
 * Input adds up a sideways offset, frame steps then move the body towards it while it runs
 * forward, and the two counters record the events raised on the way. Input and stepping follow
 * Enable, since Disable drops whatever is pending.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "game/player/ViscousMovement.h"
#include "tests/game/player/MoverFixture.h"

namespace Rework::testing {
namespace {

class ViscousMovementTests : public MoverFixture {
protected:
    ViscousMovementTests() {
        LoadScene(R"({"objects": [
  {"id": "player", "components": [
    {"type": "engine.BoxCollider"},
    {"type": "engine.Rigidbody", "fields": {"_useGravity": false}},
    {"type": "Rework.ViscousMovement", "fields": {"_movingBody": {"ref": "player"}}}]}
]})");
        mover = &Find<ViscousMovement>();
        body = &Find<engine::Rigidbody>();
        moved.Listen(mover->Moved());
        stopped.Listen(mover->Stopped());
    }
    ViscousMovement* mover = nullptr;
    engine::Rigidbody* body = nullptr;
    Counter moved, stopped;
};

TEST_F(ViscousMovementTests, EndsAtTheFedOffsetWithoutSwinging) {
    mover->Enable();
    // The two inputs sum to 0.25, which the body turns into 2 m, or 8 m for each unit.
    mover->Input({0.1f, 0});
    mover->Input({0.15f, 0});  // 2 m in all
    float widest = 0;
    // The peak is taken after every frame, because the end position alone would not reveal an
    // overshoot that had settled again.
    for (int i = 0; i < 150; ++i) {
        StepFrames(1);
        widest = std::max(widest, body->Position().x);
    }
    EXPECT_NEAR(body->Position().x, 2, 0.01f);
    EXPECT_LT(widest, 2.01f);
}

TEST_F(ViscousMovementTests, TravelsStraightAtForwardSpeedWithoutInput) {
    mover->Enable();
    mover->Input({0, 3});  // vertical pointer movement only
    StepSeconds(1);
    // Fifty moves in one second cover 9 m, so each advances the body 0.18 m.
    EXPECT_EQ(moved.count, 50);
    EXPECT_NEAR(body->Position().z, 9, 1e-3f);
    EXPECT_NEAR(body->Position().x, 0, 1e-6f);
}

TEST_F(ViscousMovementTests, DisableStopsDiscardsTheOffsetAndAlwaysRaisesStopped) {
    mover->Disable();
    EXPECT_EQ(stopped.count, 1);
    mover->Enable();
    mover->Input({0.5f, 0});
    mover->Disable();
    mover->Disable();
    // Each of the three calls counts, including the one before Enable and the repeated one.
    EXPECT_EQ(stopped.count, 3);
    EXPECT_EQ(mover->PendingOffset(), 0);
    StepFrames(5);
    EXPECT_EQ(moved.count, 0);
    EXPECT_EQ(body->Position(), engine::Vector3::Zero());
}

}  // namespace
}  // namespace Rework::testing
