#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/nav/NavFixture.h"

namespace engine::testing {
namespace {

float Flat(Vector3 a, Vector3 b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

/// A 10 x 30 m floor with a wall across the middle that leaves a passage on the right.
class NavMeshAgentTests : public NavFixture {
protected:
    NavMeshAgentTests() {
        AddFloor({0, 0, 0}, 10, 30);
        AddBox("Wall", {-1.5f, 1, 0}, {7, 2, 1});  // from x = -5 to 2: the passage is at x 2..5
        _settings = &BuildMesh();
    }
    NavMeshSettings* _settings = nullptr;
};

TEST_F(NavMeshAgentTests, GoesAroundTheWallAndStopsWithinTheStoppingDistance) {
    NavMeshAgent& agent = AddAgent("Agent", {-2, 0, -10});
    agent.SetStoppingDistance(1.0f);
    ASSERT_TRUE(agent.IsOnNavMesh());
    const Vector3 goal{-2, 0, 10};
    ASSERT_TRUE(agent.SetDestination(goal));
    EXPECT_TRUE(agent.HasPath()) << "planned at once";
    EXPECT_FALSE(agent.PathPending());
    EXPECT_GT(agent.RemainingDistance(), 21.0f) << "longer than the straight line of 20 m";

    float widest = -10;
    const bool arrived = RunUntil(
        [&] {
            widest = std::max(widest, agent.GetTransform().Position().x);
            return agent.HasPath() && agent.RemainingDistance() <= 1.05f && agent.Velocity().Magnitude() < 0.01f;
        },
        20);
    ASSERT_TRUE(arrived) << "at " << agent.GetTransform().Position().z;
    EXPECT_GT(widest, 2.0f) << "went through the passage";
    const float left = Flat(agent.GetTransform().Position(), goal);
    EXPECT_LE(left, 1.1f);
    EXPECT_GE(left, 0.8f) << "braked at the stopping distance instead of running on";
    EXPECT_TRUE(agent.HasPath()) << "the path stays after arrival";
}

TEST_F(NavMeshAgentTests, TurnsTowardsItsVelocityAtTheAngularSpeed) {
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -10});
    agent.SetAngularSpeed(90);
    agent.SetDestination({3.5f, 0, 10});  // straight ahead (+z); the object faces +z already
    GetEngine().GetTransform: ;
}

}  // namespace
}  // namespace engine::testing
