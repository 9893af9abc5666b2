/*
 * Plays the crowd demo scene with its eight opponents until all of them are in the finish area or
 * game time reaches 90 seconds, once per seed. While the frames run it records the highest boost
 * and agent speed seen, because the final state no longer shows those peaks. The loop may end by
 * timeout, so the expectations after it decide the result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Random.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSettings.h"
#include "game/GameTypes.h"
#include "game/opponents/NavMeshAgentGearBox.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "tests/support/GameContentFixture.h"

namespace Rework::testing {
namespace {

/// Parameter: the seed of the shared generator, which picks each opponent's finish point.
class CrowdDemoTests : public GameContentFixture, public ::testing::WithParamInterface<int> {};

// The bounds are strict and span 9 x 7 m around (32, 91); the height limit rejects an opponent
// that is over the area but at 0.3 or higher.
bool InFinishArea(engine::Vector3 p) {
    return p.x > 27.5f && p.x < 36.5f && p.z > 87.5f && p.z < 94.5f && p.y < 0.3f;
}

TEST_P(CrowdDemoTests, EightOpponentsRunTheCourseToTheFinishArea) {
    // Seeded before the load, so that draws made while the scene starts up already depend on the
    // parameter.
    engine::Random::InitState(static_cast<std::uint64_t>(GetParam()));
    auto load = GetEngine().Scenes().LoadSceneAsync("scenes/demo/crowd.scene.json");
    StepFrames(3);
    ASSERT_TRUE(load->IsDone());
    ASSERT_FALSE(load->Failed()) << load->Error();
    auto settings = GetEngine().Scenes().FindAll<engine::NavMeshSettings>();
    ASSERT_EQ(settings.size(), 1u);
    ASSERT_NE(settings[0]->Mesh(), nullptr) << settings[0]->Error();
    auto movers = GetEngine().Scenes().FindAll<NavMeshAgentMover>();
    ASSERT_EQ(movers.size(), 8u);

    float strongestBoost = 0;
    float fastest = 0;
    auto allArrived = [&] {
        return std::all_of(movers.begin(), movers.end(),
                           [](NavMeshAgentMover* m) { return InFinishArea(m->GetTransform().Position()); });
    };
    while (!allArrived() && GetEngine().GetTime().gameTime < 90) {
        StepFrames(1);
        for (NavMeshAgentMover* mover : movers) {
            strongestBoost =
                std::max(strongestBoost, mover->GetComponent<NavMeshAgentGearBox>()->CurrentBoost());
            fastest = std::max(fastest, mover->GetComponent<engine::NavMeshAgent>()->Speed());
        }
    }
    for (NavMeshAgentMover* mover : movers) {
        const engine::Vector3 p = mover->GetTransform().Position();
        EXPECT_TRUE(InFinishArea(p)) << mover->Name() << " stuck at " << p.x << ", " << p.y << ", " << p.z;
        // Checked apart from the position, which tells a badly drawn finish point from an opponent
        // that never reached a good one.
        EXPECT_TRUE(InFinishArea(mover->Destination())) << mover->Name();
    }
    EXPECT_GT(strongestBoost, 0.3f) << "the marker ran ahead and pulled the boost up";
    EXPECT_GT(fastest, 8.0f) << "gear plus boost beyond the fastest gear";
    EXPECT_EQ(Logged().Errors(), "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, CrowdDemoTests, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace Rework::testing
