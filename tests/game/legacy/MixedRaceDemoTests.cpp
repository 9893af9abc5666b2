/*
 * Runs the mixed race and checks that characters of both generations share one start, one finish
 * and one outcome. The finish trigger raises a separate event for each generation, so tests
 * subscribe to both before opening the gate and then step frames until someone crosses. One test
 * lets the race run freely and accepts any winner, one moves a chosen opponent near the line to
 * fix the winner, and one leaves the gate closed to study a single sweeper hit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AnalyticsSdk.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"
#include "game/legacy/characters/AnimationParameters.h"
#include "game/legacy/characters/DiscardingCharacter.h"
#include "game/legacy/characters/Enemy.h"
#include "game/race/FinishTrigger.h"
#include "game/race/WinLoseSetup.h"
#include "game/race/WinnableCharacter.h"
#include "tests/game/legacy/DemoRaceFixture.h"
#include "tests/support/SceneLookup.h"

namespace legacy::testing {
namespace {

constexpr const char* DemoPath = "scenes/demo/mixed-race.scene.json";

/// The shipped mixed race: second-generation racers and first-generation opponents.
class MixedRaceDemoTest : public DemoRaceFixture {
protected:
    // Hides the base method so that tests need not pass the path.
    void LoadDemo() { DemoRaceFixture::LoadDemo(DemoPath); }
};

TEST_F(MixedRaceDemoTest, TheGateStartsBothGenerationsAndTheFirstFinisherOfEitherDefeatsTheRest) {
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    const std::vector<Enemy*> legacy = GetEngine().Scenes().FindAll<Enemy>();
    ASSERT_EQ(legacy.size(), 4u);
    for (Enemy* enemy : legacy) {
        // Asserted first, since an agent off the navigation mesh could not race and the later
        // checks would mean little.
        ASSERT_TRUE(enemy->GetComponent<engine::NavMeshAgent>()->IsOnNavMesh());
        EXPECT_TRUE(enemy->GetComponent<engine::NavMeshAgent>()->IsStopped()) << "held until the start";
    }
    // Both kinds of finisher convert to ICharacter, so one list keeps the order of crossing across
    // the two events. The handlers hold a reference to this local, which is why frames are stepped
    // only while it is alive.
    std::vector<const ICharacter*> finishers;
    FinishTrigger& finish = *GetEngine().Scenes().FindAll<FinishTrigger>().front();
    finish.CharacterFinished.Add([&finishers](Rework::WinnableCharacter& who) { finishers.push_back(&who); });
    finish.FirstGenerationFinished.Add([&finishers](ICharacter& who) { finishers.push_back(&who); });

    GetEngine().Scenes().FindAll<StartGame>().front()->StartLevel();
    for (Enemy* enemy : legacy) {
        EXPECT_FALSE(enemy->GetComponent<engine::NavMeshAgent>()->IsStopped()) << "the gate started it";
    }
    // 1800 frames are 30 seconds at 60 frames per second; the loop stops on the frame of the first
    // finish.
    for (int frame = 0; frame < 60 * 30 && finishers.empty(); ++frame) {
        StepFrames(1);
    }
    ASSERT_FALSE(finishers.empty()) << "someone finished within 30 s";
    // A few frames for the result to reach the other racers before they are checked.
    StepFrames(5);
    EXPECT_TRUE(GetEngine().Scenes().FindAll<Rework::WinLoseSetup>().front()->FinishedOnce());
    for (Enemy* enemy : legacy) {
        SCOPED_TRACE(enemy->GetGameObject().Name());
        EXPECT_GT(enemy->GetTransform().Position().z, 30) << "it raced";
        // Holds whoever wins: if a second-generation racer came first, the comparison is false for
        // all four opponents and none of them may report a win.
        EXPECT_EQ(enemy->IsWin(), finishers.front() == enemy) << "only the first finisher wins";
        EXPECT_TRUE(enemy->GetComponent<engine::NavMeshAgent>()->IsStopped()) << "held still";
        // The winner is included here: finishing takes its collider out just as defeat does for
        // the others.
        EXPECT_FALSE(enemy->GetComponent<engine::Collider>()->Enabled()) << "out of the race";
    }
    EXPECT_EQ(Errors(), "");
}

TEST_F(MixedRaceDemoTest, AFirstGenerationOpponentFirstThroughTheFinishWinsAndThePlayerLoses) {
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    std::vector<std::string> firstGeneration;
    int secondGeneration = 0;
    FinishTrigger& finish = *GetEngine().Scenes().FindAll<FinishTrigger>().front();
    // Names are recorded for this generation, but a plain count is enough for the other, which is
    // expected to stay at zero.
    finish.FirstGenerationFinished.Add([&firstGeneration](ICharacter& who) {
        firstGeneration.push_back(dynamic_cast<engine::Component&>(who).GetGameObject().Name());
    });
    finish.CharacterFinished.Add([&secondGeneration](Rework::WinnableCharacter&) { ++secondGeneration; });
    GetEngine().Scenes().FindAll<StartGame>().front()->StartLevel();
    // One opponent starts its run a few metres before the line; it walks through on its own.
    Enemy& leader = engine::testing::ComponentIn<Enemy>(Demo(), "LegacyEnemy0");
    auto& agent = *leader.GetComponent<engine::NavMeshAgent>();
    const engine::Vector3 line = finish.GetTransform().Position();
    // 6 units before the line leaves a real stretch to run, so the finish is reached by moving
    // through the trigger. The destination is set again after the warp so that the agent continues
    // from its new place.
    ASSERT_TRUE(agent.Warp({line.x, leader.GetTransform().Position().y, line.z - 6}));
    ASSERT_TRUE(agent.SetDestination(agent.Destination()));
    for (int frame = 0; frame < 60 * 5 && firstGeneration.empty(); ++frame) {
        StepFrames(1);
    }
    // Compares the whole list, so a second opponent crossing on the same frame would fail the test
    // too.
    ASSERT_EQ(firstGeneration, std::vector<std::string>{"LegacyEnemy0"});
    StepFrames(5);

    EXPECT_TRUE(leader.IsWin());
    EXPECT_TRUE(agent.IsStopped()) << "the winner stands";
    // Checked five frames after the finish, by which time the animator's layer 0 has to be in the
    // victory state.
    EXPECT_TRUE(leader.GetGameObject()
                    .GetComponentInChildren<engine::Animator>()
                    ->GetCurrentAnimatorStateInfo(0)
                    .IsName(AnimationParameters::VictoryAnimation));
    for (Enemy* enemy : GetEngine().Scenes().FindAll<Enemy>()) {
        if (enemy != &leader) {
            SCOPED_TRACE(enemy->GetGameObject().Name());
            EXPECT_FALSE(enemy->IsWin());
            EXPECT_FALSE(enemy->GetComponent<engine::Collider>()->Enabled()) << "defeated";
        }
    }
    auto* outcome = GetEngine().Scenes().FindAll<Rework::WinLoseSetup>().front();
    EXPECT_TRUE(outcome->FinishedOnce());
    // The player is among these racers, so its defeat and that of the other second-generation
    // racers are checked together.
    for (Rework::WinnableCharacter* racer : GetEngine().Scenes().FindAll<Rework::WinnableCharacter>()) {
        EXPECT_TRUE(racer->TriggeredOnce()) << racer->Describe() << " lost";
    }
    EXPECT_TRUE(engine::testing::ObjectIn(Demo(), "EndScreens/Lose").ActiveSelf());
    EXPECT_FALSE(engine::testing::ObjectIn(Demo(), "EndScreens/Win").ActiveSelf());
    // Read after the extra frames, so a racer that kept rolling over the line after the defeat
    // would be noticed.
    EXPECT_EQ(secondGeneration, 0) << "the second generation was stopped before the line";
    EXPECT_EQ(Errors(), "");
}

// The course's sweeper throws a first-generation opponent with DiscardingCharacter, by how fast
// the arm meets it: harder than the arm's own punch, which the throw's immunity then turns away.
TEST_F(MixedRaceDemoTest, TheSweeperThrowsAFirstGenerationOpponentByHowFastItsArmMeetsIt) {
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    const std::vector<DiscardingCharacter*> discarding = GetEngine().Scenes().FindAll<DiscardingCharacter>();
    ASSERT_EQ(discarding.size(), 1u);
    const engine::Vector3 hub = discarding.front()->GetTransform().Position();
    Enemy& enemy = engine::testing::ComponentIn<Enemy>(Demo(), "LegacyEnemy0");
    // StartLevel is not called in this test, so the opponent is still held and waits where it is
    // put: 3.4 units to the side of the hub, in the way of the turning arm.
    ASSERT_TRUE(enemy.GetComponent<engine::NavMeshAgent>()->Warp({hub.x + 3.4f, hub.y - 0.95f, hub.z}));
    // The first rigid body found under the puppet stands for the whole ragdoll when the throw is
    // measured.
    const engine::Rigidbody& hips =
        *enemy.Puppet()->GetGameObject().GetComponentInChildren<engine::Rigidbody>();
    float thrown = 0;
    // The condition also takes the measurement: it stores the horizontal speed on each frame
    // before asking whether the opponent lies, so `thrown` ends up with the speed of the first
    // lying frame. StepUntil calls it once more before returning, but no frame passes in between,
    // so the value stays the same.
    ASSERT_TRUE(StepUntil(
        [&] {
            // Height is dropped so that an upward kick or the fall does not add to the speed being
            // compared.
            thrown = engine::Vector3(hips.Velocity().x, 0, hips.Velocity().z).Magnitude();
            return enemy.IsLying();
        },
        5))
        << "the arm came round";
    // 4.5 lies between the two possible causes: 1 above the punch's 3.5, and 0.5 below the throw's
    // minimum of 5 to allow for speed lost before the sample.
    EXPECT_GT(thrown, 4.5f) << "thrown by the meeting speed (at least 5 m/s), not by the 3.5 m/s punch";
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace legacy::testing
