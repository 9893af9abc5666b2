#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/platform/AnalyticsSdk.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"
#include "game/legacy/characters/Enemy.h"
#include "game/race/FinishTrigger.h"
#include "game/race/WinnableCharacter.h"
#include "tests/support/GameContentFixture.h"

namespace legacy::testing {
namespace {

/// The shipped mixed race: second-generation racers and first-generation opponents.
class MixedRaceDemoTest : public Rework::testing::GameContentFixture {};

TEST_F(MixedRaceDemoTest, TheGateStartsBothGenerationsAndTheFirstFinisherDefeatsTheFirstGeneration) {
    CreateObject("Loader").AddComponent<LevelLoader>().SetEnabled(false);  // receives the level start
    engine::AnalyticsSdk::Get().Initialize();
    auto load = GetEngine().Scenes().LoadSceneAsync("scenes/demo/mixed-race.scene.json");
    for (int i = 0; i < 120 && !load->IsDone(); ++i) {
        StepFrames(1);
    }
    ASSERT_TRUE(load->IsDone());
    StepFrames(2);
    ASSERT_FALSE(Logged().ContainsAny("rror")) << "the demo loads cleanly";
    const std::vector<Enemy*> legacy = GetEngine().Scenes().FindAll<Enemy>();
    ASSERT_EQ(legacy.size(), 4u);
    for (Enemy* enemy : legacy) {
        ASSERT_TRUE(enemy->GetComponent<engine::NavMeshAgent>()->IsOnNavMesh());
        EXPECT_TRUE(enemy->GetComponent<engine::NavMeshAgent>()->IsStopped()) << "held until the start";
    }
    std::vector<std::string> finishers;
    FinishTrigger& finish = *GetEngine().Scenes().FindAll<FinishTrigger>().front();
    finish.CharacterFinished.Add(
        [&finishers](Rework::WinnableCharacter& who) { finishers.push_back(who.GetGameObject().Name()); });

    GetEngine().Scenes().FindAll<StartGame>().front()->StartLevel();
    for (Enemy* enemy : legacy) {
        EXPECT_FALSE(enemy->GetComponent<engine::NavMeshAgent>()->IsStopped()) << "the gate started it";
    }
    for (int frame = 0; frame < 60 * 30 && finishers.empty(); ++frame) {
        StepFrames(1);
    }
    ASSERT_FALSE(finishers.empty()) << "someone finished within 30 s";
    StepFrames(5);
    // The finish reports second-generation racers only: every first-generation one is defeated.
    for (Enemy* enemy : legacy) {
        SCOPED_TRACE(enemy->GetGameObject().Name());
        EXPECT_GT(enemy->GetTransform().Position().z, 30) << "it raced";
        EXPECT_FALSE(enemy->IsWin());
        EXPECT_TRUE(enemy->GetComponent<engine::NavMeshAgent>()->IsStopped()) << "held still";
        EXPECT_FALSE(enemy->GetComponent<engine::Collider>()->Enabled()) << "out of the race";
    }
    EXPECT_FALSE(Logged().ContainsAny("rror"));
}

}  // namespace
}  // namespace legacy::testing
