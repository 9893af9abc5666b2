/*
 * Checks when the save notice appears and goes away: hidden while writes succeed, shown once for a
 * limited time when no store can be made, and shown until a write succeeds when writes start to
 * fail midway. Each test builds a NoticeRun over a temporary directory, changes Prefs, steps the
 * engine and reads the notice. Prefs is reached statically, so the run must exist before a value
 * is set.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/RenderService.h"
#include "engine/ui/EventSystem.h"
#include "game/frame/SaveNotice.h"
#include "tests/support/FaultyVfs.h"
#include "tests/support/TempDir.h"

namespace {

using engine::Prefs;

// A headless engine whose preference store lives in `dataDir`, with the notice.
struct NoticeRun {
    explicit NoticeRun(const std::string& dataDir) {
        engine::EngineConfig config;
        config.dataDir = dataDir;
        engine = std::make_unique<engine::Engine>(config);
        engine::InstallRender(*engine);
        engine::InstallUi(*engine);
        notice = &SaveNotice::Create(*engine);
        // One frame runs here, so a test can read the notice right after construction.
        engine->Step();
    }
    // Declared before the engine, so it is built first and destroyed last.
    engine::LogCapture quiet;
    std::unique_ptr<engine::Engine> engine;
    SaveNotice* notice = nullptr;
};

TEST(SaveNotice, StaysHiddenWhileEverythingIsSaved) {
    engine::testing::TempDir dir;
    NoticeRun run(dir.Path().string());
    Prefs::SetInt("PlayerCoins", 10);
    run.engine->StepFrames(3);
    EXPECT_FALSE(run.notice->Showing());
}

TEST(SaveNotice, AStoreThatCannotBeWrittenIsToldOnceForAFewSeconds) {
    engine::testing::TempDir dir;
    std::ofstream(dir.File("file")) << "x";
    NoticeRun run(dir.File("file/data"));  // no store can be made below a file
    EXPECT_EQ(run.notice->Shown(), SaveNotice::CannotSaveText);
    // The cast drops a partial frame, and the 2 extra carry the run past the end: 1 s at 0.25 s a
    // frame would give 4 + 2 = 6.
    const int frames = static_cast<int>(SaveNotice::CannotSaveSeconds / run.engine->Config().frameTime) + 2;
    run.engine->StepFrames(frames);
    EXPECT_FALSE(run.notice->Showing());
    Prefs::SetInt("PlayerCoins", 10);
    run.engine->StepFrames(3);
    EXPECT_FALSE(run.notice->Showing()) << "told once";
    // The value still reads back, though no store could be made.
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), 10);
}

TEST(SaveNotice, FailingWritesAreShownUntilAWriteSucceeds) {
    engine::testing::FaultyVfs& vfs = engine::testing::FaultyVfs::Install();
    engine::testing::TempDir dir;
    NoticeRun run(dir.Path().string());
    Prefs::SetInt("PlayerCoins", 10);
    vfs.FailFrom(1);
    Prefs::SetInt("PlayerCoins", 60);  // the coins of the race just won
    engine::Engine::Current().GetService<engine::PrefsService>().Store().Flush();  // the writer has tried
    run.engine->Step();
    EXPECT_EQ(run.notice->Shown(), SaveNotice::NotSavingText);
    EXPECT_EQ(Prefs::GetInt("PlayerCoins"), 60);
    vfs.Heal();
    // Healing alone writes nothing; this new value gives the store a write that can succeed.
    Prefs::SetInt("level_index", 2);
    engine::Engine::Current().GetService<engine::PrefsService>().Store().Flush();
    run.engine->Step();
    EXPECT_FALSE(run.notice->Showing());
}

}  // namespace
