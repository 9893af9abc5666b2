/*
 * Tests the start gate of a race, which swaps the waiting UI for the race UI, starts the listed
 * participants, raises Started and then sends a progression report. Scenes are built from JSON,
 * and participants and the Started listener all write into one log, so a single comparison proves
 * the order of the steps. The fixture registers the participant type and creates the level loader
 * before a scene is built, because the gate's report depends on that loader. The last test covers
 * the adapter that enables a unit when the gate starts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Errors.h"
#include "engine/platform/AnalyticsSdk.h"
#include "game/frame/GameStartToToggle.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"
#include "tests/game/frame/RecordingToggleable.h"
#include "tests/game/player/GameUiFixture.h"

namespace {

// Participants are created by type name from the scene JSON, so they can't be handed the log
// through a constructor and reach it here instead. It is null outside a StartGameTest.
std::vector<std::string>* startLog = nullptr;

/// A race participant that writes its starts and stops into the shared log.
class LoggingStartable : public engine::Component, public IStartable {
public:
    void EnableInGame() override {
        // The throw comes before the log entry, so a participant that fails leaves no trace in the
        // log.
        if (failOnStart) {
            throw engine::InvalidOperationError(Name() + " cannot start");
        }
        startLog->push_back(Name() + " started");
    }
    void DisableInGame() override { startLog->push_back(Name() + " stopped"); }
    bool failOnStart = false;
};

class StartGameTest : public engine::testing::GameUiFixture {
protected:
    StartGameTest() {
        startLog = &log;
        GetEngine().Types().Register<LoggingStartable>("Test.LoggingStartable");
        // The report needs the live loader; a switched-off one never loads anything.
        auto& loader = CreateObject("Loader").AddComponent<LevelLoader>();
        loader.SetEnabled(false);
        engine::AnalyticsSdk::Get().Initialize();
    }
    // The log member is destroyed right after this body, so the pointer must not outlive it.
    ~StartGameTest() override { startLog = nullptr; }

    // Object B stands before A in the scene while the default list names A first, so a log that
    // reads A, B can only come from the list order. A test passes "[]" for a gate with no
    // participants.
    StartGame& MakeGate(const std::string& startables = R"([{"ref": "a"}, {"ref": "b"}])") {
        Build(R"({"objects": [
          {"id": "closed", "name": "PreRace"},
          {"id": "opened", "name": "Race", "active": false},
          {"id": "b", "name": "B", "components": [{"type": "Test.LoggingStartable"}]},
          {"id": "a", "name": "A", "components": [{"type": "Test.LoggingStartable"}]},
          {"id": "plain", "name": "Plain"},
          {"id": "gate", "name": "Gate", "components": [{"type": "StartGame", "fields": {
            "_closedUI": [{"ref": "closed"}], "_openedUI": [{"ref": "opened"}],
            "_startablesGameObjects": )" +
              startables + R"(}}]}]})");
        StepFrames(1);
        StartGame& gate = Find<StartGame>("Gate");
        // Writes the number of reports at the moment Started is raised. A first start logs 0 and a
        // second logs 1, which shows that each report is sent only after the listeners have run.
        gate.Started.Add([this] { log.push_back("Started, reports so far: " + std::to_string(Reports())); });
        return gate;
    }
    std::size_t Reports() const { return engine::AnalyticsSdk::Get().ProgressionEvents().size(); }
    bool Active(const std::string& name) { return GetScene().Find(name)->ActiveSelf(); }

    std::vector<std::string> log;
};

TEST_F(StartGameTest, StartsTheListedParticipantsInListOrderThenRaisesStartedThenReports) {
    StartGame& gate = MakeGate();
    Find<LoggingStartable>("A");
    EXPECT_TRUE(Active("PreRace"));
    EXPECT_FALSE(Active("Race"));
    gate.StartLevel();
    EXPECT_EQ(log, (std::vector<std::string>{"A started", "B started", "Started, reports so far: 0"}));
    EXPECT_FALSE(Active("PreRace"));
    EXPECT_TRUE(Active("Race"));
    // Stops the test here on a wrong count, because the next line reads element 0.
    ASSERT_EQ(Reports(), 1u);
    const auto& report = engine::AnalyticsSdk::Get().ProgressionEvents()[0];
    EXPECT_EQ(report.status, engine::ProgressionStatus::Start);
    EXPECT_EQ(report.progression01, "world_1");
    EXPECT_EQ(report.progression02, "level_1");
}

TEST_F(StartGameTest, ASecondStartLevelRepeatsEveryStep) {
    StartGame& gate = MakeGate();
    gate.StartLevel();
    // The first start has already closed PreRace, so it is opened again to make the second closing
    // visible.
    GetScene().Find("PreRace")->SetActive(true);
    gate.StartLevel();
    EXPECT_EQ(log, (std::vector<std::string>{"A started", "B started", "Started, reports so far: 0",
                                             "A started", "B started", "Started, reports so far: 1"}));
    EXPECT_FALSE(Active("PreRace"));
    EXPECT_EQ(Reports(), 2u);
}

TEST_F(StartGameTest, WithNothingListedItOnlyRaisesStartedAndReports) {
    StartGame& gate = MakeGate("[]");
    gate.StartLevel();
    EXPECT_EQ(log, (std::vector<std::string>{"Started, reports so far: 0"}));
    EXPECT_EQ(Reports(), 1u);
}

TEST_F(StartGameTest, AFailingParticipantEndsTheStartThere) {
    StartGame& gate = MakeGate();
    // A is first in the list, so its failure must keep B from starting as well as Started and the
    // report from following. That is why the log stays empty.
    Find<LoggingStartable>("A").failOnStart = true;
    EXPECT_THROW(gate.StartLevel(), engine::InvalidOperationError);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Reports(), 0u);
}

TEST_F(StartGameTest, ToggleActiveArrayStopsParticipantsInOrder) {
    StartGame& gate = MakeGate();
    auto& a = Find<LoggingStartable>("A");
    auto& b = Find<LoggingStartable>("B");
    // The units are passed as an explicit array with B first, the reverse of the gate's own list,
    // so the order in the log must come from the argument.
    gate.ToggleActiveArray(
        false, {{engine::Ref<engine::Component>(&b), &b}, {engine::Ref<engine::Component>(&a), &a}});
    EXPECT_EQ(log, (std::vector<std::string>{"B stopped", "A stopped"}));
}

// The error comes out of Build, so a wrong entry is found while the scene loads and not at the
// first StartLevel.
TEST_F(StartGameTest, ListingAnObjectWithoutAStartableFailsTheSceneNamingIt) {
    try {
        Build(R"({"objects": [{"id": "plain", "name": "Plain"},
          {"id": "gate", "name": "Gate", "components": [{"type": "StartGame",
            "fields": {"_startablesGameObjects": [{"ref": "plain"}]}}]}]})");
        FAIL() << "the scene was accepted";
    } catch (const engine::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("'Plain'"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("IStartable"), std::string::npos) << e.what();
    }
}

TEST_F(StartGameTest, LoadLevelAndTheReportNeedTheLoader) {
    // With no participants listed, the exception from StartLevel can't come from one of them.
    StartGame& gate = MakeGate("[]");
    engine::Destroy(*LevelLoader::Instance());
    // Steps a frame after the destroy request so that the loader is gone before the gate looks for
    // it.
    StepFrames(1);
    EXPECT_THROW(gate.StartLevel(), engine::InvalidOperationError);
    EXPECT_THROW(gate.LoadLevel(0), engine::InvalidOperationError);
}

TEST_F(StartGameTest, GameStartToToggleEnablesItsUnitOnlyWhileSubscribed) {
    StartGame& gate = MakeGate("[]");
    std::vector<std::string> calls;
    Rework::Testing::RecordingToggleable watched(calls, "unit");
    Rework::Testing::RecordingToggleable other(calls, "other");
    Rework::GameStartToToggle subscribed(gate, watched);
    Rework::GameStartToToggle unsubscribed(gate, other);
    subscribed.Enable();
    subscribed.Enable();  // twice: the unit is enabled twice per start
    // Each Enable adds one subscription and each Disable removes one. Two minus one leaves a
    // single subscription, so the start below calls the unit once.
    subscribed.Disable();
    unsubscribed.Enable();
    unsubscribed.Disable();
    gate.StartLevel();
    EXPECT_EQ(calls, (std::vector<std::string>{"unit.Enable"}));
    // Removes the last subscription without calling Disable on the unit, so neither this line nor
    // the second start adds to the calls.
    subscribed.Disable();  // after the start: the unit stays as it is
    gate.StartLevel();
    EXPECT_EQ(calls, (std::vector<std::string>{"unit.Enable"}));
}

}  // namespace
