/*
 * Runs LevelLoader in a real engine over a temporary content folder and checks which scenes end up
 * loaded, which events are raised and what is stored under "level_index". A test first changes
 * content files or the stored index if it needs to, then boots, which subscribes to the loader's
 * events and steps frames until the first level is in. After that it calls the loader and steps
 * again, since loading takes effect only as frames run. Failed loads, the error screen with its
 * text wrapping and the validation of level lists are covered too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/SceneManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Errors.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderService.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTypes.h"
#include "game/frame/ErrorScreen.h"
#include "game/frame/LevelLoader.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Prefs;

// A content folder with a boot scene, one preload scene, three levels and a shop. Each level
// scene holds one object named after it, so tests can see what is loaded.
class LevelLoaderTest : public ::testing::Test {
protected:
    // Only files are written here. The engine starts later, so a test can still replace a scene
    // before anything reads it.
    LevelLoaderTest() {
        Write("scenes/preload.scene.json", R"({"objects": [{"name": "Shared"}]})");
        for (const char* level : {"level1", "level2", "level3", "shop"}) {
            Write(std::string("scenes/") + level + ".scene.json",
                  std::string(R"({"objects": [{"name": "Marker-)") + level + R"("}]})");
        }
        WriteLevels("levels.asset.json", R"(["scenes/preload.scene.json"])");
        WriteLevels("levels-nopreload.asset.json", "[]");
        Write("scenes/boot.scene.json", BootScene("levels.asset.json"));
        Write("scenes/boot-nopreload.scene.json", BootScene("levels-nopreload.asset.json"));
        Write("shop.asset.json",
              R"({"type": "LevelsContainer", "fields": {"_levels": ["scenes/shop.scene.json"]}})");
        engine::Log::SetConsole(false);
    }
    ~LevelLoaderTest() override {
        // The loader's handlers append to the lists below, which are declared after the engine and
        // would be destroyed before it. Resetting it here lets it shut down while they still exist
        // and while the console is still off.
        _engine.reset();
        engine::Log::SetConsole(true);
    }

    // Creates the folders on the way and replaces a file that is already there; tests use this to
    // swap a good scene for a broken one.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((_content.Path() / path).parent_path());
        std::ofstream(_content.Path() / path) << text;
    }
    // `preload` goes into the JSON as it stands, so it has to be a complete array such as "[]".
    void WriteLevels(const std::string& path, const std::string& preload) {
        Write(path, R"({"type": "LevelsContainer", "fields": {"_scenesForPreload": )" + preload +
                        R"(, "_levels": ["scenes/level1.scene.json", "scenes/level2.scene.json",
                         "scenes/level3.scene.json"]}})");
    }
    static std::string BootScene(const std::string& levels) {
        return R"({"objects": [{"name": "Loader", "components": [{"type": "LevelLoader",
                  "fields": {"_levelsContainer": {"asset": ")" +
               levels + R"("}}}]}]})";
    }

    // Registers the game types before any load, since the scenes name LevelLoader and
    // LevelsContainer. Tests that set the stored index call this first, then Boot, which keeps the
    // running engine.
    engine::Engine& StartEngine() {
        engine::EngineConfig config;
        config.contentDir = _content.Path().string();
        _engine = std::make_unique<engine::Engine>(config);
        RegisterGameTypes(_engine->Types());
        return *_engine;
    }

    // Boots from `bootScene` and runs frames until the loader has finished its first scene change.
    LevelLoader& Boot(const std::string& bootScene = "scenes/boot.scene.json") {
        if (!_engine) {
            StartEngine();
        }
        _engine->Scenes().LoadSceneAsync(bootScene);
        // The boot scene wakes in the first frame and the loader starts in the second. The preload
        // is then still under way, so Watch comes in time to record the "loading" of the first
        // level.
        _engine->StepFrames(2);
        LevelLoader* loader = LevelLoader::Instance();
        EXPECT_NE(loader, nullptr);
        Watch(*loader);
        WaitForLoaded();
        return *loader;
    }

    void Watch(LevelLoader& loader) {
        loader.LevelLoading.Add([this] { _events.push_back("loading"); });
        loader.LevelLoaded.Add([this] { _events.push_back("loaded"); });
        loader.LoadingProgressUpdated.Add([this](float p) { _progress.push_back(p); });
        loader.LevelLoadFailed.Add([this](const std::string& error) {
            _events.push_back("failed");
            _errors.push_back(error);
        });
    }

    // Waits for one more "loaded" than there was on entry, so a load that finished before the call
    // does not count. It gives up quietly after `maxFrames`, and the caller's own checks then show
    // what went wrong.
    void WaitForLoaded(int maxFrames = 20) {
        const auto loadedCount = [this] { return std::count(_events.begin(), _events.end(), "loaded"); };
        const auto before = loadedCount();
        for (int i = 0; i < maxFrames && loadedCount() == before; ++i) {
            _engine->Step();
        }
    }

    bool IsLoaded(const std::string& name) const { return _engine->Scenes().GetSceneByName(name) != nullptr; }
    std::string ActiveScene() const { return _engine->Scenes().ActiveScene()->Name(); }

    engine::testing::TempDir _content;
    std::unique_ptr<engine::Engine> _engine;
    // "loading", "loaded" and "failed" in the order raised, from the moment Watch was called.
    std::vector<std::string> _events;
    std::vector<float> _progress;
    std::vector<std::string> _errors;
};

TEST_F(LevelLoaderTest, FirstBootLoadsTheFirstLevelAfterThePreloadAndStoresItsIndex) {
    LevelLoader& loader = Boot();
    EXPECT_TRUE(IsLoaded("preload"));
    EXPECT_TRUE(IsLoaded("level1"));
    EXPECT_EQ(ActiveScene(), "level1");
    EXPECT_EQ(loader.CurrentLevelIndex(), 0);
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 0);
    EXPECT_EQ(_events, (std::vector<std::string>{"loading", "loaded"}));
}

TEST_F(LevelLoaderTest, BootLoadsTheStoredLevel) {
    StartEngine();
    Prefs::SetInt("level_index", 2);
    LevelLoader& loader = Boot();
    EXPECT_TRUE(IsLoaded("level3"));
    EXPECT_EQ(loader.CurrentLevelIndex(), 2);
}

TEST_F(LevelLoaderTest, AStoredIndexOutsideTheListStartsAtTheFirstLevelAndStoresIt) {
    StartEngine();
    // The list has three levels, so valid indices run from 0 to 2.
    Prefs::SetInt("level_index", 7);
    engine::LogCapture log;
    LevelLoader& loader = Boot();
    EXPECT_TRUE(IsLoaded("level1"));
    EXPECT_EQ(loader.CurrentLevelIndex(), 0);
    EXPECT_EQ(Prefs::GetInt("level_index"), 0);
    EXPECT_TRUE(log.Contains("stored level index 7", engine::LogLevel::Warning));
}

TEST_F(LevelLoaderTest, NextLevelUnloadsTheCurrentOneAndWrapsAfterTheLast) {
    LevelLoader& loader = Boot();
    // The index goes 0, 1, 2 and back to 0.
    const std::vector<std::string> expected = {"level2", "level3", "level1"};
    for (const std::string& level : expected) {
        loader.StartNextLevel();
        WaitForLoaded();
        EXPECT_EQ(ActiveScene(), level);
    }
    // A full round leaves no earlier level behind, while the preload scene stays through all the
    // changes.
    EXPECT_FALSE(IsLoaded("level2"));
    EXPECT_FALSE(IsLoaded("level3"));
    EXPECT_TRUE(IsLoaded("preload"));
    EXPECT_EQ(loader.CurrentLevelIndex(), 0);
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 0);
}

TEST_F(LevelLoaderTest, AWonLevelIsBankedAsTheNextOneWithoutLoadingIt) {
    StartEngine();
    Prefs::SetInt("level_index", 2);
    LevelLoader& loader = Boot();
    // Index 2 is the last of three, so the stored value wraps to 0 while the loader still reports
    // the level being played.
    loader.StoreNextLevelIndex();
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 0) << "after the last level the first";
    EXPECT_EQ(loader.CurrentLevelIndex(), 2);
    EXPECT_EQ(_events, (std::vector<std::string>{"loading", "loaded"})) << "nothing loads";
    // The win has already moved the stored index on, so starting the next level must not advance
    // it a second time: level1 loads, not level2.
    loader.StartNextLevel();
    WaitForLoaded();
    EXPECT_EQ(ActiveScene(), "level1");
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 0);
}

// A replay of a won level plays it again without moving the player on: neither its load, its
// restart, a shop visit from it nor its win touches "level_index", and NEXT goes on with the
// stored level, after which levels advance as before.
TEST_F(LevelLoaderTest, AReplayNeverChangesTheStoredLevelAndNextGoesOnWithIt) {
    StartEngine();
    Prefs::SetInt("level_index", 2);
    LevelLoader& loader = Boot();
    // Level 0 is played while 2 stays stored, so the two indices differ and a write of the wrong
    // one would show.
    loader.ReplayLevel(0);
    WaitForLoaded();
    EXPECT_EQ(ActiveScene(), "level1");
    EXPECT_EQ(loader.CurrentLevelIndex(), 0) << "reported as the level it is";
    EXPECT_TRUE(loader.Replaying());
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 2);
    loader.StoreNextLevelIndex();  // the replay is won
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 2);
    // A restart must stay a replay, or it would store index 0 over the player's 2.
    loader.RestartLevel();
    WaitForLoaded();
    EXPECT_TRUE(loader.Replaying());
    const auto shop = engine::Engine::Current().Assets().LoadAs<LevelsContainer>("shop.asset.json");
    // The shop is not in the loader's list, so CurrentLevelIndex still names the replayed level,
    // which the way back uses.
    loader.LoadScene(shop->GetLevel(0));
    WaitForLoaded();
    EXPECT_TRUE(loader.Replaying()) << "the shop from a replay";
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 2);
    loader.ReplayLevel(loader.CurrentLevelIndex());  // back from the shop
    WaitForLoaded();
    EXPECT_EQ(ActiveScene(), "level1");
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 2);

    loader.StartNextLevel();
    WaitForLoaded();
    EXPECT_EQ(ActiveScene(), "level3") << "the stored level, not the one after the replay";
    EXPECT_FALSE(loader.Replaying());
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 2);
    loader.StoreNextLevelIndex();  // a win of the stored level moves on as ever
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 0);
    // One past the last index is refused for replays too.
    EXPECT_THROW(loader.ReplayLevel(3), engine::ArgumentOutOfRangeError);
}

TEST_F(LevelLoaderTest, ASceneOutsideTheListKeepsTheIndexAndRestartReloadsThatScene) {
    LevelLoader& loader = Boot();
    loader.StartLevel(1);
    WaitForLoaded();
    const auto shop = engine::Engine::Current().Assets().LoadAs<LevelsContainer>("shop.asset.json");
    loader.LoadScene(shop->GetLevel(0));
    WaitForLoaded();
    EXPECT_EQ(ActiveScene(), "shop");
    EXPECT_FALSE(IsLoaded("level2"));
    // The shop has no index of its own, so the loader keeps that of level2, the level it was
    // opened from.
    EXPECT_EQ(loader.CurrentLevelIndex(), 1);
    // A marker value: the index stored so far is already 1, so only overwriting the 99 proves that
    // the restart writes it.
    Prefs::SetInt("level_index", 99);
    loader.RestartLevel();
    WaitForLoaded();
    EXPECT_EQ(ActiveScene(), "shop");
    EXPECT_EQ(_engine->Scenes().LoadedScenes().size(), 4u);  // persistent, boot, preload, shop
    EXPECT_EQ(Prefs::GetInt("level_index"), 1);              // rewritten with the unchanged index
}

TEST_F(LevelLoaderTest, StartLevelOutsideTheListFailsBeforeAnythingLoads) {
    LevelLoader& loader = Boot();
    // Forgets the events of the boot, so that the list below shows only what the refused calls
    // raise.
    _events.clear();
    EXPECT_THROW(loader.StartLevel(3), engine::ArgumentOutOfRangeError);
    // Both ends are checked: 3 is one past the last level, -1 one before the first.
    EXPECT_THROW(loader.StartLevel(-1), engine::ArgumentOutOfRangeError);
    EXPECT_TRUE(_events.empty());
    EXPECT_EQ(ActiveScene(), "level1");
}

TEST_F(LevelLoaderTest, ProgressIsTheMeanOverTheBatchAndNeverAboveOne) {
    LevelLoader& loader = Boot();
    // The reports from the boot belong to another batch and would break the rising order checked
    // below.
    _progress.clear();
    loader.StartNextLevel();
    WaitForLoaded();
    ASSERT_FALSE(_progress.empty());
    for (std::size_t i = 0; i < _progress.size(); ++i) {
        EXPECT_LE(_progress[i], 1.0f);
        EXPECT_GE(_progress[i], 0.0f);
        if (i > 0) {
            // Progress may stand still between frames but must not fall back.
            EXPECT_GE(_progress[i], _progress[i - 1]);
        }
    }
    // Two operations (unload, load) not yet done: each counts half.
    EXPECT_LT(_progress.back(), 0.5f);
}

// An operation that is already done counts as 1 in the mean and is not left out of it.
TEST_F(LevelLoaderTest, ProgressCountsOperationsAlreadyDoneInTheMean) {
    LevelLoader& loader = Boot();
    loader.StartLevel(1);
    _engine->Step();  // the unload and the load take effect; the batch completes next frame
    _progress.clear();
    loader.StartLevel(2);  // supersedes it: its two done operations stay in the new batch
    // The new batch reports once inside StartLevel, before any frame runs. With two operations
    // done and two just added the mean is at least (1 + 1 + 0 + 0) / 4 = 0.5, and it stays below 1
    // while the new ones are pending.
    ASSERT_EQ(_progress.size(), 1u);
    EXPECT_GE(_progress.front(), 0.5f);
    EXPECT_LT(_progress.front(), 1.0f);
}

TEST_F(LevelLoaderTest, ANewLoadSupersedesTheBatchInProgress) {
    LevelLoader& loader = Boot();
    _events.clear();
    loader.StartLevel(1);
    loader.StartLevel(2);
    // A fixed number of frames instead of WaitForLoaded, which would stop at the first "loaded"
    // and miss a second one from the superseded batch.
    for (int i = 0; i < 10; ++i) {
        _engine->Step();
    }
    EXPECT_EQ(_events, (std::vector<std::string>{"loading", "loading", "loaded"}));
    EXPECT_EQ(ActiveScene(), "level3");
    EXPECT_EQ(Prefs::GetInt("level_index"), 2);
}

TEST_F(LevelLoaderTest, WithoutPreloadScenesBootSelectsTheFirstLevelInTheSameStep) {
    StartEngine();
    _engine->Scenes().LoadSceneAsync("scenes/boot-nopreload.scene.json");
    _engine->Step();  // the boot scene wakes at the end of the frame after the request
    LevelLoader* loader = LevelLoader::Instance();
    ASSERT_NE(loader, nullptr);
    bool loading = false;
    // Subscribed between the frame in which the loader wakes and the one in which it starts; after
    // the second step the event would already be gone.
    loader->LevelLoading.Add([&] { loading = true; });
    _engine->Step();  // Start runs: the preload batch is empty, so the level load begins at once
    EXPECT_TRUE(loading);
    EXPECT_TRUE(_progress.empty());
}

TEST_F(LevelLoaderTest, ALoaderPlacedInAListedLevelLoadsNothing) {
    // Replaces the plain level2 with a scene that holds a loader itself, and starts from that
    // scene instead of the boot scene.
    Write("scenes/level2.scene.json", BootScene("levels.asset.json"));
    StartEngine();
    // The stored index points at level3, so a loader that followed it would load a scene the test
    // can see.
    Prefs::SetInt("level_index", 2);
    _engine->Scenes().LoadSceneAsync("scenes/level2.scene.json");
    _engine->StepFrames(2);
    LevelLoader* loader = LevelLoader::Instance();
    ASSERT_NE(loader, nullptr);
    Watch(*loader);
    WaitForLoaded();
    // Finishing the preload still raises "loaded", but there is no "loading" since no level is
    // started.
    EXPECT_EQ(_events, (std::vector<std::string>{"loaded"}));
    EXPECT_TRUE(IsLoaded("preload"));
    EXPECT_FALSE(IsLoaded("level3"));
    EXPECT_EQ(loader->CurrentLevelIndex(), 0);
    EXPECT_EQ(Prefs::GetInt("level_index"), 2);  // nothing written
    loader->RestartLevel();                      // the level the loader sits in is the one loaded last
    WaitForLoaded();
    EXPECT_TRUE(IsLoaded("level2"));
}

TEST_F(LevelLoaderTest, ASecondLoaderRemovesItsComponentAndKeepsItsObject) {
    LevelLoader& first = Boot();
    Write("scenes/extra.scene.json", BootScene("levels.asset.json"));
    _engine->Scenes().LoadSceneAsync("scenes/extra.scene.json");
    _engine->StepFrames(3);
    // The loader that was there first stays the instance; the newcomer gives way.
    EXPECT_EQ(LevelLoader::Instance(), &first);
    EXPECT_EQ(_engine->Scenes().FindAll<LevelLoader>().size(), 1u);
    // The persistent scene comes first in the list of loaded scenes.
    const auto& persistent = _engine->Scenes().LoadedScenes().front()->RootObjects();
    EXPECT_EQ(persistent.size(), 2u);  // both loader objects survive unloads; one has no loader left
}

TEST_F(LevelLoaderTest, ALevelThatFailsToLoadIsReportedAndTheLevelBeforeComesBack) {
    // The JSON is cut off, so the file exists but cannot be parsed.
    Write("scenes/level2.scene.json", R"({"objects": [)");
    LevelLoader& loader = Boot();
    _events.clear();
    engine::LogCapture log;
    loader.StartNextLevel();
    // No "loaded" will come here, so the test steps a fixed number of frames and then looks at
    // what was raised.
    for (int i = 0; i < 10; ++i) {
        _engine->Step();
    }
    EXPECT_EQ(_events, (std::vector<std::string>{"loading", "failed"}));
    ASSERT_EQ(_errors.size(), 1u);
    EXPECT_NE(_errors[0].find("scenes/level2.scene.json"), std::string::npos) << _errors[0];
    // The index moves only with a level that really loaded, which is what lets the loader go back
    // to level1 below.
    EXPECT_EQ(loader.CurrentLevelIndex(), 0);
    EXPECT_EQ(Prefs::GetInt("level_index", -1), 0) << "the failed level is not stored";

    loader.ReturnAfterFailure();
    WaitForLoaded();
    EXPECT_EQ(ActiveScene(), "level1");
    EXPECT_EQ(_events.back(), "loaded");
}

TEST_F(LevelLoaderTest, TheErrorScreenShowsTheFailureAndItsButtonGoesBack) {
    Write("scenes/level2.scene.json", R"({"objects": [)");
    StartEngine();
    engine::InstallRender(*_engine);
    engine::InstallUi(*_engine);
    // Created before the boot, so the screen exists while there is no loader yet and must still
    // pick up its failure later.
    ErrorScreen& screen = ErrorScreen::Create(*_engine);
    LevelLoader& loader = Boot();
    EXPECT_FALSE(screen.Showing());
    engine::LogCapture log;
    loader.StartNextLevel();
    _engine->StepFrames(10);
    ASSERT_TRUE(screen.Showing());
    EXPECT_NE(screen.Message().find("scenes/level2.scene.json"), std::string::npos) << screen.Message();

    const auto buttons = _engine->Scenes().FindAll<engine::Button>();
    // The screen's own button is the only one, so front() is sure to be it.
    ASSERT_EQ(buttons.size(), 1u);
    // Pressing must do both: hide the screen and bring back the level before.
    buttons.front()->Press();
    WaitForLoaded();
    EXPECT_FALSE(screen.Showing());
    EXPECT_EQ(ActiveScene(), "level1");
}

// A faulty list is refused when the asset loads, not when a level is chosen. The error names the
// file and the field, down to the entry: the null is second in the list, hence '_levels[1]'.
TEST_F(LevelLoaderTest, ALevelListWithANullEntryIsRefusedByName) {
    Write("bad.asset.json", R"({"type": "LevelsContainer", "fields": {"_scenesForPreload": [],
        "_levels": ["scenes/level1.scene.json", null]}})");
    Write("empty.asset.json", R"({"type": "LevelsContainer", "fields": {"_levels": []}})");
    StartEngine();
    engine::LogCapture log;
    for (const auto& [path, reason] :
         std::vector<std::pair<std::string, std::string>>{{"bad.asset.json", "field '_levels[1]' is null"},
                                                          {"empty.asset.json", "field '_levels' is empty"}}) {
        // Load reports a failure in its result, with a null asset and an error text, so nothing
        // has to be caught here.
        const auto result = _engine->Assets().Load(path);
        EXPECT_EQ(result.asset, nullptr);
        EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
        EXPECT_NE(result.error.find(reason), std::string::npos) << result.error;
    }
}

TEST(WrapText, BreaksAtSpacesOrAfterSlashesAndCutsWhatCannotBreak) {
    struct Case {
        const char* text;
        std::size_t width;
        const char* wrapped;
    };
    // "one two" fills the width of 7 exactly and the space at the break is dropped, while a slash
    // stays on its line: "scenes/levels/" has 14 characters. "level2.scene.json" has neither
    // within reach and is cut after 14, leaving "son". A line break already in the text starts a
    // new count, so "b c" fits a width of 3.
    for (const Case& c : {Case{"short", 10, "short"}, Case{"one two three", 7, "one two\nthree"},
                          Case{"scenes/levels/level2.scene.json", 14, "scenes/levels/\nlevel2.scene.j\nson"},
                          Case{"abcdefghij", 4, "abcd\nefgh\nij"}, Case{"a\nb c", 3, "a\nb c"}}) {
        EXPECT_EQ(WrapText(c.text, c.width), c.wrapped) << c.text;
    }
}

TEST_F(LevelLoaderTest, AFailedPreloadSceneIsReportedAndTheFirstLevelIsOfferedAgain) {
    Write("scenes/preload.scene.json", "not json");
    engine::LogCapture log;
    StartEngine();
    _engine->Scenes().LoadSceneAsync("scenes/boot.scene.json");
    // One step wakes the loader but does not start it, so Watch is in place before the preload can
    // fail.
    _engine->Step();
    LevelLoader* loader = LevelLoader::Instance();
    ASSERT_NE(loader, nullptr);
    Watch(*loader);
    for (int i = 0; i < 10; ++i) {
        _engine->Step();
    }
    // There is no "loading": the first level is not begun after a failed preload.
    EXPECT_EQ(_events, (std::vector<std::string>{"failed"}));
    ASSERT_EQ(_errors.size(), 1u);
    EXPECT_NE(_errors[0].find("scenes/preload.scene.json"), std::string::npos) << _errors[0];
    // No level was loaded before, so there is none to go back to and the first one is loaded
    // instead.
    loader->ReturnAfterFailure();
    WaitForLoaded();
    EXPECT_EQ(ActiveScene(), "level1");
}

}  // namespace
