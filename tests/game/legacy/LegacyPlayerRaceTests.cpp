#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/Instantiate.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/AnalyticsSdk.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/puppet/PuppetController.h"
#include "game/hazards/FruitBomb.h"
#include "game/hazards/FruitPrefabs.h"
#include "game/legacy/characters/Enemy.h"
#include "game/legacy/characters/Player.h"
#include "game/race/RunnerPlace.h"
#include "game/race/WinLoseSetup.h"
#include "game/race/WinnableCharacter.h"
#include "game/shop/SkinChanger.h"
#include "tests/game/legacy/DemoRaceFixture.h"
#include "tests/support/SceneLookup.h"

namespace legacy::testing {
namespace {

using engine::Vector3;

// Serves both as the entry in the level list and as the key by which the loaded scene is found
// again, so the two have to match exactly.
constexpr const char* DemoPath = "scenes/demo/legacy-player-race.scene.json";

/// The shipped race whose player is the first-generation Player, against both generations.
class LegacyPlayerRaceTest : public DemoRaceFixture {
protected:
    void LoadDemo() {
        DemoRaceFixture::LoadDemo(DemoPath);
        _player = &engine::testing::ComponentIn<Player>(Demo(), "Player/Body");
        _player->Losing.Add([this] { ++_losing; });
    }
    Player& ThePlayer() { return *_player; }
    /// Where `character`'s limp ragdoll lies (its root body).
    static Vector3 RagdollOf(const Character& character) {
        return character.GetGameObject().GetComponentInChildren<RagdollBody>()->RootPosition();
    }
    Rework::WinLoseSetup& Outcome() { return *GetEngine().Scenes().FindAll<Rework::WinLoseSetup>().front(); }
    bool LoseScreenShown() { return engine::testing::ObjectIn(Demo(), "EndScreens/Lose").ActiveSelf(); }
    /// The level results reported to the game-analytics SDK.
    static std::vector<engine::ProgressionStatus> Results() {
        std::vector<engine::ProgressionStatus> results;
        for (const auto& event : engine::AnalyticsSdk::Get().ProgressionEvents()) {
            if (event.status != engine::ProgressionStatus::Start) {
                results.push_back(event.status);
            }
        }
        return results;
    }

    // Not owned: it is null until LoadDemo and points into the loaded scene afterwards.
    Player* _player = nullptr;
    // A count rather than a flag, so that a second Losing for the same defeat makes a test fail.
    int _losing = 0;
};

TEST_F(LegacyPlayerRaceTest, ThePlayerWearsTheWornSkinAndRacesBothGenerationsFromTheStart) {
    engine::Prefs::SetInt(SkinChanger::PlayerSkinPref, 3);
    engine::Prefs::SetInt("Skin_3", 1);
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    EXPECT_EQ(ThePlayer().GetGameObject().GetComponentInChildren<PlayerSkinChanger>()->ShownSkin(), 3);
    EXPECT_EQ(Outcome().Enemies().size(), 5u) << "four of the second generation, one of the first";
    const RunnerPlace& place = *GetEngine().Scenes().FindAll<RunnerPlace>().front();
    EXPECT_EQ(place.Player(), static_cast<const Rework::IRacerBody*>(&ThePlayer()));
    EXPECT_EQ(place.Enemies().size(), 5u) << "the placing ranks both generations";

    EXPECT_FALSE(ThePlayer().IsMoving()) << "held until the start";
    const float startZ = ThePlayer().Position().z;
    StartRace();
    StepSeconds(1);
    EXPECT_TRUE(ThePlayer().IsMoving());
    EXPECT_GT(ThePlayer().Position().z, startZ + 5) << "runs forward on its own";
    EXPECT_EQ(Errors(), "");
}

// A fruit bomb of the level's own templates meets the running player: it goes down with one
// light pulse, lies, gets up and runs on.
TEST_F(LegacyPlayerRaceTest, ABombOnTheRunningPlayerKnocksItOverWithOneLightPulse) {
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    StartRace();
    StepSeconds(0.5);
    ASSERT_FALSE(FruitPrefabs::FruitBombs().empty()) << "the level publishes its bombs";
    // Taken before the bomb exists, so pulses from the first half second of running do not count.
    const int pulsesBefore = HapticPulses(engine::HapticKind::LightImpact);
    const Vector3 at = ThePlayer().Position();
    // The bomb starts 4 units ahead and comes back at 10 per second while the player runs towards
    // it, so they meet in under 0.4 s, well inside the one second allowed below.
    engine::GameObject& bomb = engine::Instantiate(FruitPrefabs::FruitBombs().front()->GetGameObject(),
                                                   at + Vector3(0, 1, 4), engine::Quaternion::Identity());
    bomb.GetComponent<engine::Rigidbody>()->SetVelocity({0, 0, -10});
    ASSERT_TRUE(StepUntil([this] { return ThePlayer().IsLying(); }, 1)) << "the bomb hit";
    // The extra half second gives a repeated pulse from the same contact time to show up.
    StepSeconds(0.5);
    EXPECT_EQ(HapticPulses(engine::HapticKind::LightImpact) - pulsesBefore, 1);
    EXPECT_FALSE(ThePlayer().IsMoving()) << "held while it lies";

    ASSERT_TRUE(StepUntil([this] { return ThePlayer().IsMoving(); }, 5)) << "got up";
    const float z = ThePlayer().Position().z;
    StepSeconds(0.5);
    // 2 units in half a second means above 4 per second: it is running again, not just sliding.
    EXPECT_GT(ThePlayer().Position().z, z + 2) << "runs on";
    EXPECT_EQ(HapticPulses(engine::HapticKind::LightImpact) - pulsesBefore, 1) << "one pulse for one hit";
    EXPECT_EQ(Errors(), "");
}

// A hit throws the limp ragdoll metres away from where the character stood; it gets up where the
// ragdoll came to rest, not back at the hit (the model the root used to follow never moves with
// the ragdoll), for the runner and for the navigating opponent alike.
TEST_F(LegacyPlayerRaceTest, AKnockedDownCharacterGetsUpWhereItsRagdollCameToRest) {
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    StartRace();
    StepSeconds(0.5);
    Character* const characters[] = {&ThePlayer(),
                                     &engine::testing::ComponentIn<Enemy>(Demo(), "LegacyEnemy0")};
    for (Character* character : characters) {
        SCOPED_TRACE(character->Describe());
        const Vector3 hit = character->Position();
        // From behind and a little to the side: thrown forward along the course.
        character->OnActiveObstacleCollision(hit + Vector3(-0.4f, 0.9f, -1.5f), 7);
        Vector3 rest;
        ASSERT_TRUE(StepUntil(
            [&] {
                if (character->IsLying()) {
                    rest = RagdollOf(*character);  // as it lay the frame before the get-up
                }
                return !character->IsLying();
            },
            5));
        const Vector3 up = character->Position();
        const auto flat = [](Vector3 a, Vector3 b) {
            return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
        };
        ASSERT_GT(flat(rest, hit), 1.5f) << "the throw carried the ragdoll away";
        EXPECT_LT(flat(up, rest), 0.5f) << "up where the ragdoll lay";
        EXPECT_NEAR(up.y, hit.y, 0.3f) << "on the course's floor";
    }
    EXPECT_EQ(Errors(), "");
}

// The runner's controller is kinematic and the bumper wall static, so the two never report a
// contact: the wall's reach knocks the runner over as a touch knocks over a body.
TEST_F(LegacyPlayerRaceTest, ABumperWallKnocksTheRunningPlayerOver) {
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    StartRace();
    StepSeconds(0.5);
    const Vector3 wall = engine::testing::ObjectIn(Demo(), "BumperWall").GetTransform().Position();
    const Vector3 at = ThePlayer().Position();
    ThePlayer().GetTransform().SetPosition({wall.x, at.y, wall.z - 3});  // runs straight at it
    ASSERT_TRUE(StepUntil([this] { return ThePlayer().IsLying(); }, 2)) << "knocked over by the wall";
    EXPECT_LT(ThePlayer().Position().z, wall.z) << "hit in front of it";
    EXPECT_EQ(Errors(), "");
}

// The player runs through the finish first: it wins once (one Wined, one success pulse), every
// opponent of both generations loses, the placing stops at "1st" and the win screen shows.
TEST_F(LegacyPlayerRaceTest, ThePlayerFirstThroughTheFinishWinsOverBothGenerations) {
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    int wined = 0;
    ThePlayer().Wined.Add([&wined] { ++wined; });
    StartRace();
    StepSeconds(0.5);
    const int successesBefore = HapticPulses(engine::HapticKind::Success);
    const Vector3 line = engine::testing::ObjectIn(Demo(), "Finish").GetTransform().Position();
    // Put 3 units before the line and in its middle, so the player still has to run through the
    // trigger itself; the two seconds allowed need just 1.5 units per second.
    ThePlayer().GetTransform().SetPosition({line.x, ThePlayer().Position().y + 0.05f, line.z - 3});
    ASSERT_TRUE(StepUntil([this] { return Outcome().FinishedOnce(); }, 2)) << "ran through the line";
    // Time for a second win event, pulse or report to arrive before the counts are checked.
    StepSeconds(0.5);

    EXPECT_TRUE(ThePlayer().IsWin());
    EXPECT_EQ(wined, 1);
    EXPECT_EQ(HapticPulses(engine::HapticKind::Success) - successesBefore, 1);
    EXPECT_EQ(_losing, 0);
    for (const auto& enemy : Outcome().Enemies()) {
        // The opponents are held through an interface, so the cast reaches the component that can
        // describe itself in the failure message.
        EXPECT_TRUE(enemy->RaceOver()) << dynamic_cast<engine::Component&>(*enemy).Describe() << " lost";
    }
    const RunnerPlace& place = *GetEngine().Scenes().FindAll<RunnerPlace>().front();
    EXPECT_TRUE(place.RaceOver());
    EXPECT_EQ(place.LastPlace(), 1);
    EXPECT_TRUE(engine::testing::ObjectIn(Demo(), "EndScreens/Win").ActiveSelf());
    EXPECT_FALSE(LoseScreenShown());
    EXPECT_EQ(Results(), std::vector<engine::ProgressionStatus>{engine::ProgressionStatus::Complete});
    EXPECT_EQ(Errors(), "");
}

// A second-generation opponent first through the finish beats the first-generation player: one
// failure pulse and one Losing (the player hears the finish itself), its defeat, the lose screen.
TEST_F(LegacyPlayerRaceTest, AnOpponentFirstThroughTheFinishBeatsThePlayerOnce) {
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    StartRace();
    StepSeconds(0.5);
    const int failuresBefore = HapticPulses(engine::HapticKind::Failure);
    auto& agent = engine::testing::ComponentIn<engine::NavMeshAgent>(Demo(), "Opponent0/Body");
    const Vector3 line = engine::testing::ObjectIn(Demo(), "Finish").GetTransform().Position();
    // Warp moves the agent to 4 units before the line, and its destination is then set again so
    // that it runs on from the new place. Setting it before the warp would ask for a route from
    // the old position.
    ASSERT_TRUE(agent.Warp({line.x, agent.GetTransform().Position().y, line.z - 4}));
    ASSERT_TRUE(agent.SetDestination(agent.Destination()));
    ASSERT_TRUE(StepUntil([this] { return Outcome().FinishedOnce(); }, 3)) << "the opponent crossed";
    StepSeconds(0.5);

    EXPECT_TRUE(engine::testing::ComponentIn<Rework::WinnableCharacter>(Demo(), "Opponent0/Body").RaceOver());
    EXPECT_FALSE(ThePlayer().IsWin());
    EXPECT_TRUE(ThePlayer().RaceOver());
    EXPECT_FALSE(ThePlayer().IsMoving());
    // The opponent's finish reaches the player by more than one way, so this count guards against
    // the defeat being handled twice.
    EXPECT_EQ(_losing, 1);
    EXPECT_EQ(HapticPulses(engine::HapticKind::Failure) - failuresBefore, 1);
    EXPECT_TRUE(LoseScreenShown());
    EXPECT_EQ(Results(), std::vector<engine::ProgressionStatus>{engine::ProgressionStatus::Fail});
    EXPECT_EQ(Errors(), "");
}

// A first-generation opponent that falls off leaves the race and decides nothing; the player
// running off the edge goes limp and loses, once.
TEST_F(LegacyPlayerRaceTest, AFallOffTheCourseRemovesAnOpponentAndLosesForThePlayer) {
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    StartRace();
    StepSeconds(0.5);
    Enemy& enemy = engine::testing::ComponentIn<Enemy>(Demo(), "LegacyEnemy0");
    const Vector3 fall = engine::testing::ObjectIn(Demo(), "Fall").GetTransform().Position();
    // The agent is switched off first so that it does not steer the body back while it is moved
    // into the fall volume.
    enemy.GetComponent<engine::NavMeshAgent>()->SetEnabled(false);
    enemy.GetComponent<engine::Rigidbody>()->MovePosition(fall);
    // The move is carried out by the following frames, so the fall cannot be checked at once.
    StepFrames(5);
    EXPECT_TRUE(enemy.HasFallen());
    EXPECT_TRUE(enemy.RaceOver());
    EXPECT_EQ(enemy.Puppet()->State(), engine::PuppetState::Dead);
    EXPECT_FALSE(enemy.GetComponent<engine::Collider>()->Enabled());
    EXPECT_FALSE(LoseScreenShown()) << "an opponent's fall decides nothing";
    EXPECT_TRUE(ThePlayer().IsMoving());

    // Counted after the opponent's fall, so what follows is the player's loss alone.
    const int failuresBefore = HapticPulses(engine::HapticKind::Failure);
    const Vector3 at = ThePlayer().Position();
    // Height and z stay the same and just x changes, so the player drops beside the track and
    // enters the volume by falling.
    ThePlayer().GetTransform().SetPosition({at.x + 5.5f, at.y, at.z});  // beside the track, in the air
    ASSERT_TRUE(StepUntil([this] { return ThePlayer().HasFallen(); }, 4)) << "fell into the volume";
    StepSeconds(0.5);
    EXPECT_EQ(ThePlayer().Puppet()->State(), engine::PuppetState::Dead);
    EXPECT_FALSE(ThePlayer().IsMoving());
    EXPECT_EQ(_losing, 1);
    EXPECT_EQ(HapticPulses(engine::HapticKind::Failure) - failuresBefore, 1);
    EXPECT_TRUE(LoseScreenShown());
    EXPECT_EQ(Results(), std::vector<engine::ProgressionStatus>{engine::ProgressionStatus::Fail});
    // The loss is reported although nobody crossed the line: a fall ends the level by another
    // route than the finish.
    EXPECT_FALSE(Outcome().FinishedOnce());
    EXPECT_EQ(Errors(), "");
}

}  // namespace
}  // namespace legacy::testing
