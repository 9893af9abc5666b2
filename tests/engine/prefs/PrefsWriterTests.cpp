// The writer off the main thread: a store that another process holds locked costs the frames
// nothing, and what was written lands once the lock goes.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

using testing::TempDir;

/// The value under `key` as another connection reads it from the file; -1 when absent.
int OnDisk(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(db, 2000);
    sqlite3_stmt* query = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &query, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(query, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(query) == SQLITE_ROW) {
            value = sqlite3_column_int(query, 0);
        }
    }
    sqlite3_finalize(query);
    sqlite3_close(db);
    return value;
}

// Before, every save of such a frame waited out the one-second busy timeout on the main thread.
TEST(PrefsWriter, AStoreLockedByAnotherProcessCostsNoFrameAndTheWritesLandWhenTheLockGoes) {
    TempDir dir;
    EngineConfig config;
    config.dataDir = dir.Path().string();
    const std::string path = dir.File("prefs.sqlite3");
    Engine engine(config);
    Prefs::SetInt("PlayerCoins", 0);
    ASSERT_TRUE(engine.GetService<PrefsService>().Store().Flush());

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('other', 1)", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    using Clock = std::chrono::steady_clock;
    double worstMs = 0;
    const auto locked = Clock::now();
    constexpr int Frames = 40;
    for (int frame = 1; frame <= Frames; ++frame) {
        const auto start = Clock::now();
        Prefs::SetInt("PlayerCoins", frame * 10);  // a save every frame, as a count-up would
        EXPECT_EQ(Prefs::GetInt("PlayerCoins"), frame * 10) << "read from memory";
        engine.Step();
        worstMs = std::max(worstMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    const double lockedMs = std::chrono::duration<double, std::milli>(Clock::now() - locked).count();
    std::cout << "locked store: " << Frames << " frames with a save each in " << lockedMs
              << " ms, worst frame " << worstMs << " ms\n";
    EXPECT_LT(worstMs, 200) << "a frame waited on the lock";
    EXPECT_EQ(OnDisk(path, "PlayerCoins"), 0) << "nothing can land while the lock is held";

    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(engine.GetService<PrefsService>().Store().Flush());
    EXPECT_EQ(OnDisk(path, "PlayerCoins"), Frames * 10);
    EXPECT_EQ(OnDisk(path, "other"), 1);
}

}  // namespace
}  // namespace engine
