#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/puppet/PuppetController.h"
#include "engine/render/FollowCamera.h"
#include "engine/ui/Text.h"
#include "game/opponents/NavMeshAgentGearBox.h"
#include "game/opponents/NavMeshAgentMover.h"
#include "game/race/FallTrigger.h"
#include "game/race/FinishBox.h"
#include "game/race/FinishEffects.h"
#include "game/race/RunnerPlace.h"
#include "game/race/WinLoseSetup.h"
#include "tests/game/race/RaceFixture.h"

namespace Rework::testing {
namespace {

using engine::ProgressionStatus;
using Calls = std::vector<std::string>;

class RaceOutcomeTests : public RaceFixture {
protected:
    WinLoseSetup& Outcome() { return On<WinLoseSetup>("outcome"); }
    bool ScreenPlays(const char* state) {
        return On<engine::Animator>("screens").GetCurrentAnimatorStateInfo(0).IsName(state);
    }
    std::string Label() { return On<engine::Text>("placeLabel").GetText(); }
    bool Frozen(const std::string& id) {
        const engine::Rigidbody& body = On<engine::Rigidbody>(id);
        // Both conditions are needed: opponents are kinematic from the start, so that alone would
        // not show that they were stopped.
        return body.IsKinematic() && !body.DetectCollisions();
    }
    /// Lost with the defeat animation: frozen, puppet alive again, defeat state.
    void ExpectDefeated(const std::string& id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Character(id).TriggeredOnce());
        EXPECT_TRUE(Frozen(id));
        EXPECT_EQ(Puppet(id).Mode(), engine::PuppetMode::Active);
        EXPECT_EQ(Puppet(id).State(), engine::PuppetState::Alive);
        EXPECT_TRUE(Plays(id, "DefeatStart"));
    }
    /// Defeated on the course: also put down on the floor under its puppet.
    void ExpectDefeatedOnTheFloor(const std::string& id) {
        ExpectDefeated(id);
        // The floor is 1 m thick around y = -0.5, so its top is at 0. Racers start at 0.05, which
        // makes the move down to the floor visible.
        EXPECT_NEAR(Object(id).GetTransform().Position().y, 0, 1e-3f) << id;
    }
};

TEST_F(RaceOutcomeTests, SetUpHandsTheBodiesToThePlacingAndTheBoosts) {
    LoadCourse(2);
    ASSERT_EQ(Outcome().Enemies().size(), 2u);
    EXPECT_EQ(Outcome().Enemies()[0].Get(), &Character("enemy0"));
    EXPECT_EQ(Outcome().Enemies()[1].Get(), &Character("enemy1"));
    EXPECT_FALSE(Outcome().FinishedOnce());

    // Level with both: placed behind them.
    On<RunnerPlace>("place").EnableInGame();
    // All three stand at z = -10, and a tie counts against the player: two opponents level with it
    // make it 3rd.
    EXPECT_EQ(Label(), "3rd");
    // The boosts already follow the player's body, every frame.
    Carry("player", {0, 0.05f, 5});
    EXPECT_EQ(Label(), "1st");
    // At z = 5 the player is 15 m ahead, which gives the opponents the full boost; drawing level
    // again brings it back to 0.
    EXPECT_EQ(On<NavMeshAgentGearBox>("enemy0").CurrentBoost(), 1.0f);
    EXPECT_EQ(On<NavMeshAgentGearBox>("enemy1").CurrentBoost(), 1.0f);
    Carry("player", {0, 0.05f, -10});
    EXPECT_EQ(On<NavMeshAgentGearBox>("enemy1").CurrentBoost(), 0.0f);
}

TEST_F(RaceOutcomeTests, ThePlayerFirstThroughTheFinishWins) {
    LoadCourseThroughLoader(2);
    On<RunnerPlace>("place").EnableInGame();
    // Crossing away from the middle tells effects lined up with the winner at x = 1.5 from effects
    // left at their initial x = 0.
    Carry("player", {1.5f, 0.05f, 20});
    StepFrames(1);

    EXPECT_TRUE(Outcome().FinishedOnce());
    EXPECT_EQ(Reported(), std::vector<ProgressionStatus>{ProgressionStatus::Complete});
    // The reported name counts from one, so the stored index 1 appears as level_2.
    EXPECT_EQ(engine::AnalyticsSdk::Get().ProgressionEvents().back().progression02, "level_2");
    // Index 1 is the last of the two levels, so the next one wraps round to 0.
    EXPECT_EQ(engine::Prefs::GetInt("level_index", -1), 0)
        << "the win banks the next level (after the last, the first)";
    EXPECT_EQ(Shown(), Calls{"win"});
    EXPECT_TRUE(ScreenPlays("WinScreenShow"));
    EXPECT_EQ(Label(), "1st");
    EXPECT_TRUE(Plays("player", "VictoryAnimation"));
    // The winner's body stays simulated, unlike those of the defeated.
    EXPECT_FALSE(Frozen("player"));
    ExpectDefeatedOnTheFloor("enemy0");
    ExpectDefeatedOnTheFloor("enemy1");

    // Lined up with the winner; the camera looks back at the finish from behind.
    EXPECT_FLOAT_EQ(Object("effects").GetTransform().Position().x, 1.5f);
    EXPECT_TRUE(Object("effects/Confetti").ActiveSelf());
    const engine::FollowCamera& camera = On<engine::FollowCamera>("camera");
    EXPECT_EQ(camera.Follow(), &Object("cameraTarget").GetTransform());
    EXPECT_EQ(camera.LookAt(), &Object("cameraTarget").GetTransform());
    EXPECT_FLOAT_EQ(Object("cameraTarget").GetTransform().Position().x, 1.5f);

    // The placing stopped: an opponent carried past the player changes nothing.
    Carry("enemy0", {2, 0.05f, 30});
    EXPECT_EQ(Label(), "1st");
}

TEST_F(RaceOutcomeTests, AnOpponentFirstThroughTheFinishBeatsEveryoneElse) {
    LoadCourseThroughLoader(3);
    // The lane of enemy1 is x = -2, the position expected of the effects below.
    CarryThroughFinish("enemy1");
    StepFrames(1);

    EXPECT_EQ(Reported(), std::vector<ProgressionStatus>{ProgressionStatus::Fail});
    EXPECT_EQ(engine::Prefs::GetInt("level_index", -1), 1) << "a loss keeps the current level";
    EXPECT_EQ(Shown(), Calls{"lose"});
    EXPECT_TRUE(Plays("enemy1", "VictoryAnimation"));
    EXPECT_EQ(Puppet("enemy1").Mode(), engine::PuppetMode::Kinematic);
    ExpectDefeatedOnTheFloor("enemy0");
    ExpectDefeatedOnTheFloor("enemy2");
    ExpectDefeatedOnTheFloor("player");
    EXPECT_FLOAT_EQ(Object("effects").GetTransform().Position().x, -2.0f);

    // The player crossing afterwards still shows a win but decides nothing.
    CarryThroughFinish("enemy0");
    EXPECT_EQ(Shown(), Calls{"lose"});
    EXPECT_EQ(Reported().size(), 1u);
}

TEST_F(RaceOutcomeTests, ThePlayerFallingOutLosesWhileOpponentsRunOn) {
    LoadCourseThroughLoader(1);
    NavMeshAgentMover& opponent = On<NavMeshAgentMover>("enemy0");
    On<NavMeshAgentGearBox>("enemy0").SetSpeed(6);
    opponent.Enable();
    opponent.SetDestination(On<FinishBox>("finishBox").GetRandomPoint());
    PushOffCourse("player");
    StepSeconds(2);

    EXPECT_EQ(Puppet("player").State(), engine::PuppetState::Dead);
    EXPECT_TRUE(Frozen("player"));
    EXPECT_EQ(Reported(), std::vector<ProgressionStatus>{ProgressionStatus::Fail});
    EXPECT_EQ(Shown(), Calls{"lose"});
    EXPECT_FALSE(Outcome().FinishedOnce());
    EXPECT_FALSE(Character("enemy0").TriggeredOnce());
    Object("screens/Lose").SetActive(false);  // to see whether it is shown again
    EXPECT_GT(Object("enemy0").GetTransform().Position().z, -5) << "runs on towards the finish";

    // The opponent then runs through the finish itself: the player shows the defeat animation on
    // the ground under its ragdoll, but the race had its result: no second report, no second
    // lose screen.
    for (int frame = 0; frame < 600 && !Outcome().FinishedOnce(); ++frame) {
        StepFrames(1);
    }
    ASSERT_TRUE(Outcome().FinishedOnce());
    StepFrames(1);
    EXPECT_TRUE(Plays("enemy0", "VictoryAnimation"));
    EXPECT_EQ(Puppet("player").State(), engine::PuppetState::Alive);
    EXPECT_TRUE(Plays("player", "DefeatStart"));
    EXPECT_EQ(Reported(), std::vector<ProgressionStatus>{ProgressionStatus::Fail});
    EXPECT_TRUE(Shown().empty());
}

// An opponent finishes while the player, off the course, is still on the way down: the player
// stays limp and falls on (no defeat animation standing in mid-air); the fall volume then takes
// it without a second result.
TEST_F(RaceOutcomeTests, APlayerStillFallingWhenTheRaceIsDecidedStaysLimpAndLosesOnce) {
    LoadCourseThroughLoader(1);
    PushOffCourse("player");
    CarryThroughFinish("enemy0");
    ASSERT_TRUE(Outcome().FinishedOnce());
    const float decidedAt = Object("player").GetTransform().Position().y;
    ASSERT_GT(decidedAt, -8) << "still above the fall volume";
    EXPECT_EQ(Reported(), std::vector<ProgressionStatus>{ProgressionStatus::Fail});
    EXPECT_EQ(Shown(), Calls{"lose"});
    EXPECT_EQ(Puppet("player").State(), engine::PuppetState::Dead);
    EXPECT_FALSE(Plays("player", "DefeatStart"));

    StepSeconds(2);
    EXPECT_LT(Object("player").GetTransform().Position().y, decidedAt - 2) << "fell on";
    EXPECT_TRUE(Character("player").Fell()) << "the fall volume took it";
    EXPECT_EQ(Puppet("player").State(), engine::PuppetState::Dead);
    EXPECT_EQ(Reported(), std::vector<ProgressionStatus>{ProgressionStatus::Fail});
    EXPECT_EQ(Shown(), Calls{"lose"});
}

// A winner who then drops into the fall volume (off the course past the finish) keeps the win.
TEST_F(RaceOutcomeTests, AWinnerWhoThenFallsOffKeepsTheWin) {
    LoadCourseThroughLoader(0);
    CarryThroughFinish("player");
    StepFrames(1);
    ASSERT_EQ(Shown(), Calls{"win"});
    PushOffCourse("player");
    StepSeconds(2);
    EXPECT_TRUE(Character("player").Fell());
    EXPECT_EQ(Reported(), std::vector<ProgressionStatus>{ProgressionStatus::Complete});
    EXPECT_EQ(Shown(), Calls{"win"});
}

// A player who was leading when thrown off is out of the race: the label stops behind every
// opponent still running (ahead of one that fell before), not at the place held on the way down.
TEST_F(RaceOutcomeTests, APlayerWhoFallsOutIsPlacedBehindTheOpponentsStillRunning) {
    LoadCourse(3);
    auto& place = On<RunnerPlace>("place");
    place.EnableInGame();
    PushOffCourse("enemy1");
    Carry("enemy1", {8, -10, -10});
    Carry("player", {0, 0.05f, 5});
    ASSERT_EQ(Label(), "1st");

    PushOffCourse("player");
    for (int frame = 0; frame < 300 && Shown().empty(); ++frame) {
        StepFrames(1);
    }
    ASSERT_EQ(Shown(), Calls{"lose"});
    EXPECT_EQ(Label(), "3rd");
    EXPECT_EQ(On<LabelAtShow>("screens/Lose").seen, "3rd") << "the lose screen comes on with the place";
    EXPECT_EQ(place.LastPlace(), 3);
    StepSeconds(1);
    EXPECT_EQ(Label(), "3rd") << "the placing stopped";
}

TEST_F(RaceOutcomeTests, AnOpponentThatFellEarlierIsAlsoDefeatedAtTheFinish) {
    LoadCourse(2);
    PushOffCourse("enemy1");
    Carry("enemy1", {8, -10, -10});  // kinematic: it falls only when carried
    EXPECT_EQ(Puppet("enemy1").State(), engine::PuppetState::Dead);
    EXPECT_TRUE(Shown().empty()) << "an opponent's fall decides nothing";
    EXPECT_TRUE(Reported().empty());
    EXPECT_FALSE(Outcome().FinishedOnce());

    CarryThroughFinish("player");
    StepFrames(1);
    // Dead since its fall, the puppet is brought back to life to play the defeat like any other
    // loser.
    EXPECT_EQ(Puppet("enemy1").State(), engine::PuppetState::Alive);
    EXPECT_TRUE(Plays("enemy1", "DefeatStart"));
    EXPECT_EQ(Shown(), Calls{"win"});
}

TEST_F(RaceOutcomeTests, WithoutOpponentsThePlayerWinsByFinishing) {
    LoadCourse(0);
    EXPECT_TRUE(Outcome().Enemies().empty());
    // With nobody to beat, the finish still has to lead to a win and a first place.
    CarryThroughFinish("player");
    EXPECT_EQ(Shown(), Calls{"win"});
    EXPECT_EQ(Label(), "1st");
    // A level opened without the level loader: the result is not reported for a made-up level.
    EXPECT_TRUE(Reported().empty());
    EXPECT_TRUE(Logged().ContainsAny("no level loader runs"));
}

TEST_F(RaceOutcomeTests, EffectsWithoutCameraStillLineUpAndShow) {
    // This second FinishEffects sets neither a camera nor a camera target.
    LoadCourse(0, R"(,
  {"id": "bare", "position": [0, 0, 20], "components": [
    {"type": "FinishEffects", "fields": {"_effects": [{"ref": "sparks"}]}}],
   "children": [{"id": "sparks", "name": "Sparks", "active": false, "components": [{"type": "engine.ParticleSystem"}]}]})");
    const engine::Quaternion cameraBefore = Object("camera").GetTransform().Rotation();
    On<FinishEffects>("bare").ShowEffects({-3, 7, 99});
    // Only x is taken from the given position: {-3, 7, 99} moves the object from (0, 0, 20) to
    // (-3, 0, 20).
    EXPECT_EQ(Object("bare").GetTransform().Position(), engine::Vector3(-3, 0, 20));
    EXPECT_TRUE(
        Object("bare").GetTransform().GetGameObject().GetComponentInChildren<engine::ParticleSystem>());
    EXPECT_EQ(Object("camera").GetTransform().Rotation(), cameraBefore);

    On<FinishEffects>("effects").ShowEffects({-3, 7, 99});
    const engine::Vector3 forward = Object("camera").GetTransform().Forward();
    // The old rotation applied to the forward axis gives the former view direction. After half a
    // turn its z part has the opposite sign.
    EXPECT_NEAR(forward.z, -(cameraBefore * engine::Vector3::Forward()).z, 1e-4f) << "turned half round";
}

TEST_F(RaceOutcomeTests, ADestroyedRootNoLongerListensToTheTriggers) {
    LoadCourse(1);
    engine::Destroy(Object("outcome"));
    // Destruction takes effect as frames run, so the listeners are checked after one.
    StepFrames(1);
    EXPECT_TRUE(On<FinishTrigger>("finish").CharacterFinished.Empty());
    EXPECT_TRUE(On<FinishTrigger>("finish").FirstGenerationFinished.Empty());
    EXPECT_TRUE(On<FallTrigger>("fall").CharacterFall.Empty());
    CarryThroughFinish("enemy0");  // reported to nobody: no decision, no screen
    // The trigger itself makes the entering racer win, so this works without the outcome object.
    // Defeating the others is that object's part, and the player stays untouched.
    EXPECT_TRUE(Character("enemy0").TriggeredOnce());
    EXPECT_FALSE(Character("player").TriggeredOnce());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RaceOutcomeTests, AMissingReferenceStopsTheSetUpWithAClearError) {
    WriteCourse(1, "");
    std::string scene;
    {
        std::ifstream in(scratch.File("race.scene.json"));
        scene.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string field = R"("_runnerPlace": {"ref": "place"},)";
    scene.erase(scene.find(field), field.size());
    std::ofstream(scratch.File("race.scene.json")) << scene;
    auto load = GetEngine().Scenes().LoadSceneAsync("race.scene.json");
    StepFrames(5);
    ASSERT_TRUE(load->IsDone());
    EXPECT_TRUE(load->Failed()) << "a scene the race cannot run in does not load";
    EXPECT_NE(load->Error().find("race.scene.json: object 'outcome': component 'Rework.WinLoseSetup': field "
                                 "'_runnerPlace': is required and not set"),
              std::string::npos)
        << load->Error();
}

}  // namespace
}  // namespace Rework::testing
