/*
 * Checks two behaviours of the whole game by stepping a headless engine over the shipped content.
 * Race boots a new engine, waits for the first level, starts it, optionally interrupts it by a
 * loss of window focus, and returns the racers' positions. The pause test calls it without and
 * with an interruption and compares the results exactly, so both calls must simulate the same
 * steps. The splash test follows the boot scene frame by frame until the same level appears.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Application.h"
#include "engine/prefs/Prefs.h"
#include "game/GameTypes.h"
#include "game/frame/LevelLoader.h"
#include "game/frame/StartGame.h"
#include "game/menu/PauseMenu.h"
#include "game/race/WinnableCharacter.h"
#include "tests/support/SceneLookup.h"

namespace {

constexpr const char* FirstLevel = "scenes/levels/level1.scene.json";

/// Where every racer of the level stands, in scene order.
std::vector<engine::Vector3> RacerPositions(const engine::Scene& level) {
    std::vector<engine::Vector3> positions;
    // The std::function lets the lambda call itself. A parent is recorded before its children, so
    // the order follows the hierarchy alone and an index means the same racer in two runs of one
    // level.
    std::function<void(const engine::GameObject&)> visit = [&](const engine::GameObject& object) {
        if (object.GetComponent<Rework::WinnableCharacter>() != nullptr) {
            positions.push_back(object.GetTransform().Position());
        }
        const engine::Transform& transform = object.GetTransform();
        for (std::size_t i = 0; i < transform.ChildCount(); ++i) {
            visit(transform.GetChild(i).GetGameObject());
        }
    };
    for (const auto& root : level.RootObjects()) {
        visit(*root);
    }
    return positions;
}

struct RaceRun {
    std::vector<engine::Vector3> positions;
    // Counted from captured log lines between the pause and the resume; stays 0 in a run without a
    // pause.
    int pingsWhilePaused = 0;
};

/// Boots the shipped game headless, starts the first level and runs `raceSeconds` of race time;
/// with `pauseSeconds` > 0 the window loses focus halfway and the race resumes after that long.
RaceRun Race(double raceSeconds, double pauseSeconds) {
    engine::EngineConfig config;
    config.contentDir = KNOCKABOUT_CONTENT_DIR;
    engine::Engine engine(config);
    engine::InstallModules(engine);
    RegisterGameTypes(engine.Types());
    engine::Log::SetConsole(false);
    engine::LogCapture log;
    engine::Prefs::SetInt(LevelLoader::LevelIndexPref, 0);
    engine.Scenes().LoadSceneAsync("scenes/boot.scene.json");
    // The load advances with the frames, so the level is polled for. The cap of 300 frames ends
    // the wait if it never appears.
    for (int i = 0; i < 300 && engine.Scenes().GetSceneByPath(FirstLevel) == nullptr; ++i) {
        engine.StepFrames(1);
    }
    engine::Scene* level = engine.Scenes().GetSceneByPath(FirstLevel);
    if (level == nullptr) {
        // Thrown because gtest's ASSERT macros can't be used in a function that returns a value.
        throw std::runtime_error("the first level did not load");
    }
    engine.StepSeconds(0.5);
    engine::testing::ComponentIn<StartGame>(*level, "StartGame").StartLevel();
    RaceRun run;
    engine.StepSeconds(raceSeconds / 2);
    // The notice arrives at the start of the next frame, which still runs at full speed: both
    // runs step it, so both see the same race time.
    if (pauseSeconds > 0) {
        engine::Application::SetFocused(false);
    }
    engine.StepFrames(1);
    if (pauseSeconds > 0) {
        auto& menu = engine::testing::ComponentIn<Rework::PauseMenu>(*level, "PauseMenu");
        EXPECT_TRUE(menu.IsPaused());
        // Drops everything logged up to and including the frame that paused, so the count covers
        // the paused stretch alone.
        log.Clear();
        engine.StepSeconds(pauseSeconds);
        for (const auto& line : log.Lines()) {
            run.pingsWhilePaused += line.text == "Mallow sending events" ? 1 : 0;
        }
        // Focus is set without reference to an engine instance, so it is put back here rather than
        // left false for whatever runs next.
        engine::Application::SetFocused(true);
        menu.Resume();
    }
    engine.StepSeconds(raceSeconds / 2);
    // Copied out now, because the local engine that owns the level is destroyed on return.
    run.positions = RacerPositions(*level);
    engine::Log::SetConsole(true);
    return run;
}

TEST(PauseRaceTests, ARacePausedOnFocusLossGoesOnAsIfNeverPausedWhileSessionPingsGoOn) {
    const RaceRun straight = Race(8, 0);
    // 21 paused seconds hold two full 10 s ping intervals, which is where the lower bound of 2
    // comes from.
    const RaceRun paused = Race(8, 21);
    ASSERT_EQ(straight.positions.size(), 6u);  // the player and five opponents
    ASSERT_EQ(paused.positions.size(), straight.positions.size());
    for (std::size_t i = 0; i < straight.positions.size(); ++i) {
        const engine::Vector3 a = paused.positions[i], b = straight.positions[i];
        // Compared without a tolerance, so even one extra or missing simulation step shows up.
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z)
            << "racer " << i << " drifted: " << a.x << "," << a.y << "," << a.z << " vs " << b.x << "," << b.y
            << "," << b.z;
    }
    // Focus loss sends the session once, then the 10 s pings go on in real time.
    EXPECT_GE(paused.pingsWhilePaused, 2);
}

}  // namespace

namespace {

TEST(BootSplash, CoversTheStartFromTheBootSceneUntilTheFirstLevelIsLoaded) {
    engine::EngineConfig config;
    config.contentDir = KNOCKABOUT_CONTENT_DIR;
    engine::Engine engine(config);
    engine::InstallModules(engine);
    RegisterGameTypes(engine.Types());
    engine::Log::SetConsole(false);
    const auto boot = engine.Scenes().LoadSceneAsync("scenes/boot.scene.json");
    engine.StepFrames(1);
    ASSERT_TRUE(boot->IsDone());
    engine::Scene* bootScene = engine.Scenes().GetSceneByPath("scenes/boot.scene.json");
    ASSERT_NE(bootScene, nullptr);
    ASSERT_NE(bootScene->Find("Splash"), nullptr);
    EXPECT_TRUE(bootScene->Find("Splash")->ActiveInHierarchy());
    for (int i = 0; i < 300 && engine.Scenes().GetSceneByPath(FirstLevel) == nullptr; ++i) {
        // Checked before each step, while the level is still absent; the frame that brings the
        // level in is not checked.
        EXPECT_NE(bootScene->Find("Splash"), nullptr) << "gone before the level, at frame " << i;
        engine.StepFrames(1);
    }
    // Two more frames are allowed for the splash to go once the level is there.
    engine.StepFrames(2);
    EXPECT_EQ(bootScene->Find("Splash"), nullptr);
    engine::Log::SetConsole(true);
}

}  // namespace
