/*
 * Drives the mover through Enable, Disable and SetDestination and counts the Moving and NotMoving
 * reports it raises. While on, it raises exactly one of the two in each frame; Enable and Disable
 * each add one report of their own at once. Tests therefore attach or clear the recorder at the
 * point where their count has to start.
 */
#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "tests/game/opponents/OpponentFixture.h"

namespace Rework::testing {
namespace {

using NavMeshAgentMoverTests = OpponentFixture;

TEST_F(NavMeshAgentMoverTests, StartsOffAndKeepsTheAgentsUpAxisAlone) {
    LoadCourse();
    EXPECT_FALSE(Mover().Enabled());
    EXPECT_FALSE(Agent().UpdateUpAxis());
    ReportRecorder reports;
    reports.Listen(Mover());
    StepFrames(5);
    EXPECT_EQ(reports.moving + reports.notMoving, 0) << "no reports while off";
}

TEST_F(NavMeshAgentMoverTests, ReportsEveryFrameMovingThenNotMovingOnceArrived) {
    LoadCourse();
    Mover().SetDestination({0, 0, -5});
    ReportRecorder reports;
    // Listening has to start before Enable, because the first report is raised inside that call.
    reports.Listen(Mover());
    Mover().Enable();
    EXPECT_EQ(reports.moving, 1) << "Moving at once on Enable";
    EXPECT_TRUE(Agent().HasPath());
    // Drops the report from Enable, so that the next 30 frames account for exactly 30 reports.
    reports.Clear();
    StepFrames(30);
    EXPECT_EQ(reports.notMoving + reports.moving, 30) << "one report per frame";
    EXPECT_GE(reports.moving, 29) << "running (the first frame may still stand)";

    StepFrames(300);  // 10 m at 4 m/s: long arrived
    reports.Clear();
    StepFrames(20);
    EXPECT_EQ(reports.notMoving, 20);
    EXPECT_EQ(reports.moving, 0);
    EXPECT_NEAR(Enemy().GetTransform().Position().z, -5.0f, 0.2f);
}

// The floor ends at z = 20, so z = 80 is 60 m beyond it. Enable reports Moving without regard to
// the path, and the per-frame check then reports NotMoving because there is none.
TEST_F(NavMeshAgentMoverTests, EnableWithoutAPathSaysMovingOnceThenTheFrameCorrectsIt) {
    LoadCourse();
    Mover().SetDestination({0, 0, 80});  // nowhere near the surface: no path
    ReportRecorder reports;
    reports.Listen(Mover());
    Mover().Enable();
    EXPECT_EQ(reports.moving, 1);
    EXPECT_FALSE(Agent().HasPath());
    reports.Clear();
    StepFrames(3);
    EXPECT_EQ(reports.notMoving, 3);
    EXPECT_EQ(reports.moving, 0);
}

// An unset destination acts as (0, 0, 0). That is 15 m from the start, just under 4 s at 4 m/s.
TEST_F(NavMeshAgentMoverTests, EnableBeforeAnyDestinationHeadsForTheOrigin) {
    LoadCourse();
    Mover().Enable();
    ASSERT_TRUE(Agent().HasPath());
    StepFrames(250);
    EXPECT_NEAR(Enemy().GetTransform().Position().z, 0.0f, 0.2f);
}

TEST_F(NavMeshAgentMoverTests, DisableSaysNotMovingOnceThenSilenceAndTheAgentStops) {
    LoadCourse();
    Mover().SetDestination({0, 0, 15});
    Mover().Enable();
    StepFrames(20);
    // Attached only after the run has begun, so the single NotMoving counted below comes from
    // Disable itself.
    ReportRecorder reports;
    reports.Listen(Mover());
    Mover().Disable();
    EXPECT_EQ(reports.notMoving, 1);
    EXPECT_EQ(reports.moving, 0);
    EXPECT_FALSE(Agent().Enabled());
    EXPECT_FALSE(Mover().Enabled());
    // Disable switches the agent off too, so the enemy stays where it was instead of coasting on.
    const engine::Vector3 stopped = Enemy().GetTransform().Position();
    StepFrames(20);
    EXPECT_EQ(reports.notMoving, 1);
    EXPECT_EQ(reports.moving, 0);
    EXPECT_EQ(Enemy().GetTransform().Position(), stopped);
}

// SetDestination stores its value even when no path can be made from it. Enable reads the stored
// value again, so switching off and on after the return to the course is enough to get a path.
TEST_F(NavMeshAgentMoverTests, ADestinationGivenOffTheMeshIsUsedAtTheNextEnableOnTheMesh) {
    LoadCourse();
    auto& body = *Enemy().GetComponent<engine::Rigidbody>();
    // The floor is only 5 m wide on either side of x = 0, so x = 40 is far off the mesh.
    body.SetPosition({40, 0, 40});  // knocked off the course
    StepFrames(1);
    Mover().Enable();
    EXPECT_FALSE(Agent().IsOnNavMesh());
    Mover().SetDestination({2, 0, 10});
    EXPECT_EQ(Mover().Destination(), engine::Vector3(2, 0, 10));
    EXPECT_FALSE(Agent().HasPath());

    Mover().Disable();
    body.SetPosition({0, 0, 5});  // back on the course
    StepFrames(1);
    Mover().Enable();
    ASSERT_TRUE(Agent().IsOnNavMesh());
    EXPECT_TRUE(Agent().HasPath());
    StepFrames(150);
    EXPECT_NEAR(Enemy().GetTransform().Position().x, 2.0f, 0.2f);
    EXPECT_NEAR(Enemy().GetTransform().Position().z, 10.0f, 0.2f);
}

TEST_F(NavMeshAgentMoverTests, TheExactMinimumVelocityCountsAsMoving) {
    // A minimum of 0 and an agent at rest with a path: a velocity of exactly the minimum.
    LoadCourse("", R"(, "_movingMinVelocity": 0)");
    Mover().SetDestination({0, 0, 10});
    Mover().Enable();
    // Stopping keeps the path but takes the speed to zero, which separates the velocity condition
    // from the path condition. The ten frames that follow let the agent come to rest.
    Agent().SetStopped(true);
    StepFrames(10);
    ASSERT_EQ(Agent().Velocity().Magnitude(), 0.0f);
    ReportRecorder reports;
    reports.Listen(Mover());
    StepFrames(3);
    EXPECT_EQ(reports.moving, 3);
    EXPECT_EQ(reports.notMoving, 0);
}

// Same standstill with a path as in the test before, but with the default minimum. That one is
// above 0, so a velocity of 0 falls short of it.
TEST_F(NavMeshAgentMoverTests, AStandingAgentBelowTheMinimumIsNotMoving) {
    LoadCourse();
    Mover().SetDestination({0, 0, 10});
    Mover().Enable();
    Agent().SetStopped(true);
    StepFrames(10);
    ReportRecorder reports;
    reports.Listen(Mover());
    StepFrames(3);
    EXPECT_EQ(reports.notMoving, 3);
}

}  // namespace
}  // namespace Rework::testing
