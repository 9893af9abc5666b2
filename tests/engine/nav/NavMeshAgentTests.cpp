#include <DetourCrowd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/nav/detail/NavigationSystem.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/engine/nav/NavFixture.h"
#include "tests/support/AllocationCounter.h"

namespace engine::testing {
namespace {

float Flat(Vector3 a, Vector3 b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

const dtCrowdAgent* CrowdAgentOf(const NavMesh& mesh, const NavMeshAgent& agent) {
    for (int i = 0; i < mesh.Crowd().getAgentCount(); ++i) {
        const dtCrowdAgent* candidate = mesh.Crowd().getAgent(i);
        if (candidate->active && candidate->params.userData == &agent) {
            return candidate;
        }
    }
    return nullptr;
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
            return agent.HasPath() && agent.Velocity().Magnitude() < 0.01f &&
                   agent.RemainingDistance() <= 1.1f;
        },
        20);
    ASSERT_TRUE(arrived) << "at z " << agent.GetTransform().Position().z;
    EXPECT_GT(widest, 2.0f) << "went through the passage";
    const float left = Flat(agent.GetTransform().Position(), goal);
    EXPECT_LE(left, 1.1f);
    EXPECT_GE(left, 0.8f) << "braked at the stopping distance instead of running on";
    EXPECT_TRUE(agent.HasPath()) << "the path stays after arrival";
}

// Braking asks for it every frame near the end of a path.
TEST_F(NavMeshAgentTests, TheRemainingDistanceIsThePathsLengthAndAllocatesNothing) {
    NavMeshAgent& agent = AddAgent("Agent", {-2, 0, -10});
    ASSERT_TRUE(agent.SetDestination({-2, 0, 10}));
    StepSeconds(0.5);
    const std::vector<Vector3> corners = agent.PathCorners();
    ASSERT_GE(corners.size(), 3u) << "around the wall";
    float length = 0;
    for (std::size_t i = 1; i < corners.size(); ++i) {
        length += Vector3::Distance(corners[i - 1], corners[i]);
    }
    const knockabout::AllocationScope scope;
    const float remaining = agent.RemainingDistance();
    EXPECT_EQ(scope.Tally().count, 0u);
    EXPECT_EQ(remaining, length);
}

TEST_F(NavMeshAgentTests, KeepsToItsSpeedAndHaltsWhenStoppedKeepingThePath) {
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -12});
    agent.SetSpeed(2);
    agent.SetDestination({3.5f, 0, 12});
    float fastest = 0;
    RunUntil([&] { return (fastest = std::max(fastest, agent.Velocity().Magnitude())), false; }, 1.5);
    EXPECT_NEAR(fastest, 2.0f, 0.05f);

    agent.SetStopped(true);
    StepSeconds(1.0);
    EXPECT_LT(agent.Velocity().Magnitude(), 0.01f);
    const Vector3 halted = agent.GetTransform().Position();
    StepSeconds(0.5);
    EXPECT_LT(Flat(agent.GetTransform().Position(), halted), 0.01f);
    EXPECT_TRUE(agent.HasPath());

    agent.SetStopped(false);
    agent.SetSpeed(4);  // takes effect at once
    StepSeconds(1.0);
    EXPECT_NEAR(agent.Velocity().Magnitude(), 4.0f, 0.1f);
}

TEST_F(NavMeshAgentTests, SpeedZeroStandsStillWithItsPath) {
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -12});
    agent.SetSpeed(0);
    ASSERT_TRUE(agent.SetDestination({3.5f, 0, 12}));
    StepSeconds(1.0);
    const Vector3 p = agent.GetTransform().Position();
    EXPECT_FALSE(std::isnan(p.x) || std::isnan(p.z));
    EXPECT_LT(Flat(p, {3.5f, 0, -12}), 0.01f);
    EXPECT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.Velocity().Magnitude(), 0.0f);
}

TEST_F(NavMeshAgentTests, ValuesThatAreNotFiniteAreRefused) {
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -10});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    agent.SetSpeed(nan);
    agent.SetAcceleration(std::numeric_limits<float>::infinity());
    agent.SetAngularSpeed(nan);
    EXPECT_EQ(agent.Speed(), 3.5f);
    EXPECT_EQ(agent.Acceleration(), 8.0f);
    EXPECT_EQ(agent.AngularSpeed(), 120.0f);
    EXPECT_FALSE(agent.SetDestination({nan, 0, 0}));
    EXPECT_FALSE(agent.Warp({0, nan, 0}));
    EXPECT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({3.5f, 0, 10}));
    StepSeconds(0.5);
    EXPECT_TRUE(std::isfinite(agent.GetTransform().Position().z));
    EXPECT_GT(agent.GetTransform().Position().z, -10.0f);
}

TEST_F(NavMeshAgentTests, TurnsTowardsItsVelocityAtTheAngularSpeed) {
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -10});
    agent.GetTransform().SetEulerAngles({0, 180, 0});  // facing away from the goal
    agent.SetAngularSpeed(90);
    agent.SetDestination({3.5f, 0, 10});
    StepSeconds(1.0);
    const float turned = 180 - Vector3::Angle(agent.GetTransform().Forward(), Vector3::Forward());
    EXPECT_NEAR(turned, 90.0f, 3.0f);
    StepSeconds(1.5);
    EXPECT_LT(Vector3::Angle(agent.GetTransform().Forward(), Vector3::Forward()), 1.0f);
    EXPECT_NEAR(agent.GetTransform().Up().y, 1.0f, 1e-4f);
}

TEST_F(NavMeshAgentTests, WarpedOffTheMeshItIsOffUntilWarpedBack) {
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -10});
    agent.SetDestination({3.5f, 0, 10});
    EXPECT_FALSE(agent.Warp({50, 0, 50}));
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.GetTransform().Position(), Vector3(50, 0, 50));
    EXPECT_FALSE(agent.SetDestination({3, 0, 5}));
    EXPECT_EQ(agent.Destination(), Vector3(3, 0, 5)) << "kept";
    StepSeconds(0.5);
    EXPECT_EQ(agent.GetTransform().Position(), Vector3(50, 0, 50))
        << "an agent off the mesh leaves its object";
    EXPECT_EQ(agent.Velocity(), Vector3::Zero());

    EXPECT_TRUE(agent.Warp({3, 0.3f, -5}));
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath()) << "a warp drops the path";
    EXPECT_NEAR(agent.GetTransform().Position().y, 0.0f, 0.15f) << "placed on the surface";
}

TEST_F(NavMeshAgentTests, DisablingLeavesTheCrowdAndEnablingJoinsWhereTheObjectStands) {
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -10});
    agent.SetDestination({3.5f, 0, 10});
    StepSeconds(0.5);
    agent.SetEnabled(false);
    EXPECT_FALSE(agent.IsOnNavMesh());
    const Vector3 parked = agent.GetTransform().Position();
    StepSeconds(0.5);
    EXPECT_EQ(agent.GetTransform().Position(), parked);

    agent.GetTransform().SetPosition({-3, 0, -12});
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_FALSE(agent.HasPath());
    EXPECT_LT(Flat(agent.GetTransform().Position(), {-3, 0, -12}), 0.01f);
}

TEST_F(NavMeshAgentTests, AKinematicBodyFollowsItsObject) {
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -10});
    agent.GetGameObject().AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
    auto& body = agent.GetGameObject().AddComponent<Rigidbody>();
    body.SetKinematic(true);
    agent.SetDestination({3.5f, 0, 10});
    StepSeconds(1.0);
    EXPECT_GT(agent.GetTransform().Position().z, -8.0f);
    // Placed at the next physics step: at most one frame of motion behind (3.5 m/s for 1/60 s).
    EXPECT_LT(Vector3::Distance(body.Position(), agent.GetTransform().Position()), 0.07f);
    EXPECT_GT(body.Position().z, -8.1f);
}

TEST_F(NavMeshAgentTests, AgentsAvoidEachOtherHeadOn) {
    NavMeshAgent& a = AddAgent("A", {3.5f, 0, -10});
    NavMeshAgent& b = AddAgent("B", {3.5f, 0, 10});
    a.SetDestination({3.5f, 0, 10});
    b.SetDestination({3.5f, 0, -10});
    float closest = 100;
    const bool passed = RunUntil(
        [&] {
            closest = std::min(closest, Flat(a.GetTransform().Position(), b.GetTransform().Position()));
            return a.GetTransform().Position().z > 8 && b.GetTransform().Position().z < -8;
        },
        20);
    EXPECT_TRUE(passed);
    EXPECT_GT(closest, 0.7f) << "two agents of radius 0.5 kept apart";
}

TEST_F(NavMeshAgentTests, ARebuiltMeshTakesOverTheAgentsAndTheirGoals) {
    NavMeshSettings& second = *_settings;
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -10});
    agent.SetDestination({3.5f, 0, 10});
    ASSERT_TRUE(second.Rebuild());  // a new mesh: agents move over, keeping their goals
    EXPECT_TRUE(agent.IsOnNavMesh());
    EXPECT_TRUE(agent.HasPath());
    StepSeconds(1.0);
    EXPECT_GT(agent.GetTransform().Position().z, -8.0f);
}

TEST_F(NavMeshAgentTests, CrowdSettingsReachEveryMeshAndItsAgentsWithinTheirLimits) {
    auto& system = detail::NavigationSystem::Of(_settings->GetGameObject());
    NavMeshAgent& agent = AddAgent("Agent", {3.5f, 0, -10});
    agent.SetRadius(0.4f);
    system.SetCrowdSettings({0, 9, 2, 0.5f});  // divisions and rings out of range, range too short
    const CrowdSettings expected{1, 4, 2, 2};
    EXPECT_EQ(system.GetCrowdSettings(), expected);
    ASSERT_TRUE(_settings->Rebuild());  // a mesh made later takes them too
    NavMesh& mesh = *system.MeshOf(*_settings);
    EXPECT_EQ(mesh.GetCrowdSettings(), expected);
    const dtObstacleAvoidanceParams& avoidance = *mesh.Crowd().getObstacleAvoidanceParams(0);
    EXPECT_EQ(avoidance.adaptiveDivs, 1);
    EXPECT_EQ(avoidance.adaptiveRings, 4);
    EXPECT_EQ(avoidance.adaptiveDepth, 2);
    StepFrames(1);
    const dtCrowdAgent* crowdAgent = CrowdAgentOf(mesh, agent);
    ASSERT_NE(crowdAgent, nullptr);
    EXPECT_FLOAT_EQ(crowdAgent->params.collisionQueryRange, 0.8f) << "two radii of 0.4 m";

    system.SetCrowdSettings({7, 2, 3, std::numeric_limits<float>::quiet_NaN()});
    EXPECT_EQ(mesh.GetCrowdSettings(), CrowdSettings{}) << "a range that is not a number: the default";
}

TEST_F(NavFixture, AgentEnabledBeforeTheMeshJoinsWhenItIsBuilt) {
    AddFloor({0, 0, 0}, 10, 10);
    NavMeshAgent& agent = AddAgent("Agent", {0, 0, 0});
    EXPECT_FALSE(agent.IsOnNavMesh());
    BuildMesh();
    EXPECT_TRUE(agent.IsOnNavMesh());
}

/// Two platforms with a 2 m gap between them.
class OffMeshLinkTests : public NavFixture {
protected:
    OffMeshLinkTests() {
        AddFloor({0, 0, 0}, 6, 10);
        AddFloor({0, 0, 12}, 6, 10);  // the first ends at z 5, the second starts at 7
    }
};

TEST_F(OffMeshLinkTests, WithoutALinkThePathEndsAtTheGap) {
    BuildMesh();
    NavMeshAgent& agent = AddAgent("Agent", {0, 0, -3});
    ASSERT_TRUE(agent.SetDestination({0, 0, 14}));
    EXPECT_TRUE(agent.PathPartial());
}

TEST_F(OffMeshLinkTests, AgentsCrossTheGapOverALink) {
    BuildMesh({OffMeshLink{{0, 0, 4.2f}, {0, 0, 7.8f}, 0.6f, true}});
    NavMeshAgent& agent = AddAgent("Agent", {0, 0, -3});
    ASSERT_TRUE(agent.SetDestination({0, 0, 14}));
    EXPECT_FALSE(agent.PathPartial());
    float fastestOnLink = 0;
    float highestOverTheGap = 0;
    bool onLink = false;
    const bool arrived = RunUntil(
        [&] {
            const Vector3 at = agent.GetTransform().Position();
            if (at.z > 5.2f && at.z < 6.8f) {
                fastestOnLink = std::max(fastestOnLink, agent.Velocity().Magnitude());
                highestOverTheGap = std::max(highestOverTheGap, at.y);
            }
            onLink = onLink || agent.IsOnOffMeshLink();
            return Flat(at, {0, 0, 14}) < 0.2f;
        },
        15);
    EXPECT_TRUE(arrived) << "at z " << agent.GetTransform().Position().z;
    EXPECT_GT(fastestOnLink, 0.5f) << "moving while on the link";
    // It hops: a 3.6 m link rises 0.9 m at its middle over the surface (0.1 m above the floor), and
    // the agent lands back on it.
    EXPECT_TRUE(onLink);
    EXPECT_GT(highestOverTheGap, 0.8f);
    EXPECT_LT(highestOverTheGap, 1.1f);
    EXPECT_NEAR(agent.GetTransform().Position().y, 0.1f, 0.05f);
}

}  // namespace
}  // namespace engine::testing
