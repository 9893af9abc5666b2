/*
 * Checks that the static Prefs calls work on the engine that is alive at that moment: they throw
 * without one, forget their values with an engine that has no data folder, and keep them in
 * prefs.sqlite3 with one that has. Inner scopes end the first engine before the next starts.
 */
#include <gtest/gtest.h>

#include "PrefsTestSupport.h"
#include "engine/core/Errors.h"
#include "engine/prefs/Prefs.h"

namespace engine {
namespace {

using testing::TempDir;

TEST(PrefsFacade, WithoutARunningEngineIsAProgrammerError) {
    EXPECT_THROW(Prefs::GetInt("volume"), InvalidOperationError);
    EXPECT_THROW(Prefs::SetInt("volume", 1), InvalidOperationError);
}

TEST(PrefsFacade, AnEngineWithoutDataFolderKeepsPrefsInMemory) {
    {
        Engine engine;
        Prefs::SetInt("volume", 6);
        EXPECT_TRUE(Prefs::HasKey("volume"));
        EXPECT_EQ(Prefs::GetInt("volume"), 6);
        EXPECT_EQ(Prefs::GetInt("missing", 2), 2);
        Prefs::DeleteKey("volume");
        EXPECT_FALSE(Prefs::HasKey("volume"));
    }
    Engine fresh;
    EXPECT_FALSE(Prefs::HasKey("volume"));
}

TEST(PrefsFacade, AnEngineWithDataFolderKeepsPrefsInItsFile) {
    TempDir dir;
    EngineConfig config;
    config.dataDir = dir.Path().string();
    {
        Engine engine(config);
        Prefs::SetInt("level_index", 3);
    }
    // The value can only come from the file, as the first engine is gone.
    Engine again(config);
    EXPECT_EQ(Prefs::GetInt("level_index"), 3);
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(dir.Path()) / "prefs.sqlite3"));
}

}  // namespace
}  // namespace engine
