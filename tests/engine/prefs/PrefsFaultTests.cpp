// Storage faults under the real store: a file layer that fails writes, syncs and space at a chosen
// call, and one that refuses every write. The store must never be corrupt, never lose a value
// it acknowledged, and keep every value written while it lives.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"
#include "tests/support/FaultyVfs.h"

namespace engine {
namespace {

using testing::FaultyVfs;
using testing::QuickCheck;
using testing::TempDir;
using Values = std::map<std::string, int>;

// What a player earns across a few races and a purchase, as the game writes it.
struct Step {
    const char* key;
    int value;  // < 0: the key is deleted
};
// Consecutive entries change one key each, and no two of the resulting states are equal. The state
// found in a file therefore tells how many steps reached it.
constexpr Step Progress[] = {
    {"PlayerCoins", 120},   {"level_index", 3},  {"PlayerCoins", 185},
    {"skin_7_bought", 1},   {"PlayerCoins", 35}, {"selected_skin", 7},
    {"tutorial_shown", -1}, {"level_index", 4},  {"PlayerCoins", 90},
};
const Values Start = {{"PlayerCoins", 100}, {"level_index", 2}, {"tutorial_shown", 1}};

// The store is a local, so it is closed on return and the faults injected later meet a finished
// file.
void Seed(const std::string& path) {
    auto store = PrefsStore::OpenFile(path);
    for (const auto& [key, value] : Start) {
        store->SetInt(key, value);
    }
}

// Only the keys of `shape` matter here, its values are ignored. A missing key is left out rather
// than read as 0, so a deletion that failed to happen shows up in a comparison.
Values ReadAll(const PrefsStore& store, const Values& shape) {
    Values read;
    for (const auto& [key, value] : shape) {
        if (store.HasKey(key)) {
            read[key] = store.GetInt(key);
        }
    }
    return read;
}

// Every key the script touches, for reading a store back.
Values AllKeys() {
    Values keys = Start;
    for (const Step& step : Progress) {
        keys[step.key] = 0;
    }
    return keys;
}

// The states after each step (index 0: before the first).
std::vector<Values> ExpectedStates() {
    // Nine steps give ten states. After step 3, for example, states[3] holds PlayerCoins 185,
    // level_index 3 and tutorial_shown 1.
    std::vector<Values> states{Start};
    for (const Step& step : Progress) {
        Values next = states.back();
        if (step.value < 0) {
            next.erase(step.key);
        } else {
            next[step.key] = step.value;
        }
        states.push_back(next);
    }
    return states;
}

// Space-taking calls of the whole script on a healthy disk.
int CallsOfTheScript(FaultyVfs& vfs, const std::string& path) {
    auto store = PrefsStore::OpenFile(path);
    const int before = vfs.Calls();
    for (const Step& step : Progress) {
        step.value < 0 ? store->DeleteKey(step.key) : store->SetInt(step.key, step.value);
        store->Flush();
    }
    return vfs.Calls() - before;
}

struct Fault {
    const char* name;
    std::function<void(FaultyVfs&, int n)> inject;
    bool healBeforeExit;
};

TEST(PrefsFaults, AtEveryCallOfAProgressScriptNothingAcknowledgedIsLostAndTheFileStaysSound) {
    FaultyVfs& vfs = FaultyVfs::Install();
    const std::vector<Values> states = ExpectedStates();
    int calls = 0;
    {
        TempDir dir;
        Seed(dir.File("prefs.db"));
        calls = CallsOfTheScript(vfs, dir.File("prefs.db"));
    }
    ASSERT_GT(calls, 0);
    const Fault faults[] = {
        {"disk fills for good", [](FaultyVfs& v, int n) { v.FailFrom(n); }, false},
        {"disk fills, then space is freed", [](FaultyVfs& v, int n) { v.FailFrom(n); }, true},
        {"one call fails", [](FaultyVfs& v, int n) { v.FailOnly(n); }, false},
    };
    int unsavedSessions = 0;
    for (const Fault& fault : faults) {
        for (int n = 1; n <= calls + 1; ++n) {
            SCOPED_TRACE(std::string(fault.name) + ", call " + std::to_string(n));
            TempDir dir;
            const std::string path = dir.File("prefs.db");
            Seed(path);
            std::size_t acknowledged = 0;
            {
                LogCapture quiet;
                auto store = PrefsStore::OpenFile(path);
                fault.inject(vfs, n);
                for (std::size_t i = 0; i < std::size(Progress); ++i) {
                    const Step& step = Progress[i];
                    step.value < 0 ? store->DeleteKey(step.key) : store->SetInt(step.key, step.value);
                    ASSERT_EQ(ReadAll(*store, AllKeys()), states[i + 1]) << "the session lost a value";
                    if (store->Flush()) {
                        acknowledged = i + 1;
                    }
                }
                if (acknowledged < std::size(Progress)) {
                    ++unsavedSessions;
                }
                if (fault.healBeforeExit) {
                    vfs.Heal();
                }
            }  // the store retries at exit
            vfs.Heal();
            EXPECT_EQ(QuickCheck(path), "ok");
            const Values stored = ReadAll(*PrefsStore::OpenFile(path), AllKeys());
            bool matchesALaterState = false;
            for (std::size_t i = acknowledged; i < states.size(); ++i) {
                matchesALaterState = matchesALaterState || stored == states[i];
            }
            EXPECT_TRUE(matchesALaterState) << "an acknowledged value was lost";
            if (fault.healBeforeExit) {
                EXPECT_EQ(stored, states.back());
            }
        }
    }
    // Every session of a disk that fills within the script ends unsaved; a passing fault is
    // retried when the step is flushed and may leave nothing unsaved.
    EXPECT_GE(unsavedSessions, 2 * calls) << "the faults did not reach the store";
}

TEST(PrefsFaults, AFailedWriteIsKeptAndSavedWithTheNextOne) {
    FaultyVfs& vfs = FaultyVfs::Install();
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    Seed(path);
    auto store = PrefsStore::OpenFile(path);
    vfs.FailFrom(1);
    LogCapture log;
    store->SetInt("PlayerCoins", 250);  // the coins of the race just won
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(log.Contains("'PlayerCoins'", LogLevel::Error));
    EXPECT_FALSE(store->Saving());
    EXPECT_EQ(store->GetInt("PlayerCoins"), 250);
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("level_index"));
    store->SetInt("level_index", 5);

    vfs.Heal();
    store->SetInt("PlayerCoins", 260);
    EXPECT_TRUE(store->Flush());
    const Values stored = ReadAll(*PrefsStore::OpenFile(path), AllKeys());
    EXPECT_EQ(stored, (Values{{"PlayerCoins", 260}, {"level_index", 5}}));
}

// A write that finds the disk full has the write-ahead log emptied into the database (its space
// may be what is missing) and is tried again at once: nothing is lost, nothing waits for a retry.
TEST(PrefsFaults, AWriteThatFindsTheDiskFullEmptiesTheLogAndGoesThrough) {
    FaultyVfs& vfs = FaultyVfs::Install();
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    Seed(path);
    auto store = PrefsStore::OpenFile(path);
    ASSERT_TRUE(store->Flush());
    LogCapture log;
    vfs.FailOnly(1);
    store->SetInt("PlayerCoins", 250);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(log.Contains("cannot save", LogLevel::Error));
    store.reset();
    EXPECT_EQ(PrefsStore::OpenFile(path)->GetInt("PlayerCoins"), 250);
}

struct Unwritable {
    const char* name;
    std::function<void(FaultyVfs&)> inject;
};

TEST(PrefsFaults, AStoreThatCanBeReadButNotWrittenIsReadAndKeepsItsFile) {
    FaultyVfs& vfs = FaultyVfs::Install();
    const Unwritable cases[] = {
        {"read-only file and folder", [](FaultyVfs& v) { v.SetReadOnly(true); }},
        {"full disk at start", [](FaultyVfs& v) { v.FailFrom(1); }},
    };
    for (const Unwritable& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("prefs.db");
        Seed(path);
        {
            c.inject(vfs);
            LogCapture log;
            auto store = PrefsStore::OpenFile(path);
            EXPECT_EQ(store->Path(), path);
            EXPECT_EQ(ReadAll(*store, AllKeys()), Start);
            store->SetInt("PlayerCoins", 175);
            EXPECT_EQ(store->GetInt("PlayerCoins"), 175);
            EXPECT_FALSE(store->Flush());
            EXPECT_FALSE(store->Saving());
            EXPECT_TRUE(log.Contains(path, LogLevel::Warning) || log.Contains(path, LogLevel::Error));
        }
        vfs.Heal();
        EXPECT_EQ(QuickCheck(path), "ok");
        EXPECT_EQ(PrefsStore::OpenFile(path)->GetInt("PlayerCoins"), 100);
        EXPECT_TRUE(testing::NamesStartingWith(dir.Path(), "prefs.db.corrupt-").empty());
    }
}

}  // namespace
}  // namespace engine
