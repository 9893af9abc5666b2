/*
 * Checks an integer key-value store kept in an SQLite table, through its public calls and through
 * SQL run on the same file from outside. A write goes to the store, Flush pushes it to the file
 * and reports whether that worked, and a second store opened on the path shows what really landed.
 * Tests on a file each own a temporary directory, so no state passes between them. Where failures
 * or odd values are expected, a LogCapture must be alive before the call that logs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

using testing::ExecSql;
using testing::TempDir;

// Needs a store without the keys used here, since the first checks expect "volume" to be missing.
// It leaves only "after" = 1 behind, which shows that a store still accepts writes after
// DeleteAll; the file test looks for that key again after reopening.
void ExpectRoundTrip(PrefsStore& store) {
    EXPECT_FALSE(store.HasKey("volume"));
    EXPECT_EQ(store.GetInt("volume"), 0);
    EXPECT_EQ(store.GetInt("volume", 42), 42);

    store.SetInt("volume", 7);
    EXPECT_TRUE(store.HasKey("volume"));
    EXPECT_EQ(store.GetInt("volume", 42), 7);
    store.SetInt("volume", -3);
    EXPECT_EQ(store.GetInt("volume"), -3);

    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    store.SetInt("zero", 0);
    EXPECT_EQ(store.GetInt("min"), INT_MIN);
    EXPECT_EQ(store.GetInt("max"), INT_MAX);
    EXPECT_TRUE(store.HasKey("zero"));
    // A stored 0 must not be taken for a missing key, so the default 5 must not come back.
    EXPECT_EQ(store.GetInt("zero", 5), 0);

    store.DeleteKey("volume");
    EXPECT_FALSE(store.HasKey("volume"));
    EXPECT_EQ(store.GetInt("volume", 9), 9);
    store.DeleteKey("volume");  // deleting a missing key is harmless
    EXPECT_TRUE(store.HasKey("max"));

    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("min"));
    EXPECT_FALSE(store.HasKey("max"));
    store.SetInt("after", 1);
    EXPECT_EQ(store.GetInt("after"), 1);
}

TEST(PrefsStore, RoundTripInMemory) {
    auto store = PrefsStore::OpenMemory();
    EXPECT_TRUE(store->Path().empty());
    ExpectRoundTrip(*store);
}

TEST(PrefsStore, RoundTripOnFileAndReopen) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    // Declared before the first open so that it covers opening, writing, closing and reopening;
    // the last check expects all of that to log nothing.
    LogCapture log;
    {
        auto store = PrefsStore::OpenFile(path);
        EXPECT_EQ(store->Path(), path);
        ExpectRoundTrip(*store);
        store->SetInt("kept", 11);
        store->SetInt("dropped", 12);
        store->DeleteKey("dropped");
        // Flushed writes are on disk while the store lives: another store opened now reads them.
        ASSERT_TRUE(store->Flush());
        auto other = PrefsStore::OpenFile(path);
        EXPECT_EQ(other->GetInt("kept"), 11);
        // Not flushed explicitly: the value has to reach the file by the time both stores are
        // destroyed at the end of this scope.
        other->SetInt("fromOther", 5);
    }
    auto reopened = PrefsStore::OpenFile(path);
    EXPECT_EQ(reopened->GetInt("kept"), 11);
    EXPECT_EQ(reopened->GetInt("after"), 1);
    EXPECT_EQ(reopened->GetInt("fromOther"), 5);
    EXPECT_FALSE(reopened->HasKey("dropped"));
    EXPECT_FALSE(reopened->HasKey("max"));
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
}

TEST(PrefsStore, KeysAreOpaqueText) {
    const std::vector<std::string> keys = {
        "it's",
        "\"double\"",
        "'; DROP TABLE prefs; --",
        "x' OR '1'='1",
        "%",
        "_",
        "",
        " padded ",
        "Case",
        "case",
        "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87",
        std::string("nul\0inside", 10),
        "nul",
        std::string(4096, 'k'),
    };
    TempDir dir;
    std::string path = dir.File("prefs.db");
    {
        auto store = PrefsStore::OpenFile(path);
        for (size_t i = 0; i < keys.size(); ++i) {
            // Each key gets its own number, so keys that were merged would show. If text were cut
            // at the NUL byte, "nul\0inside" (111) and "nul" (112) would share one row and the
            // first would read 112.
            store->SetInt(keys[i], static_cast<int>(i) + 100);
        }
        store->DeleteKey("%");  // must not act as a pattern
    }
    auto store = PrefsStore::OpenFile(path);
    for (size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(i);
        if (keys[i] == "%") {
            EXPECT_FALSE(store->HasKey(keys[i]));
        } else {
            EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i) + 100);
        }
    }
    EXPECT_FALSE(store->HasKey("x"));
}

TEST(PrefsStore, EditedValuesThatAreNotIntsReadAsDefault) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    // The temporary store is destroyed at the end of this statement, leaving a file with the prefs
    // table in place for the raw INSERT.
    PrefsStore::OpenFile(path)->SetInt("seed", 1);
    // 1099511627776 is 2^40, whose low 32 bits are zero: plain narrowing would return 0 instead of
    // the default 77. 2147483648 is one past INT_MAX, while 2147483647 still fits and must be read
    // as it is.
    ExecSql(path,
            "INSERT INTO prefs VALUES('big', 1099511627776), ('small', -1099511627776), "
            "('justAbove', 2147483648), ('edge', 2147483647), ('text', 'abc'), ('real', 1.5), "
            "('blob', x'00')");

    auto store = PrefsStore::OpenFile(path);
    for (const char* key : {"big", "small", "justAbove", "text", "real", "blob"}) {
        SCOPED_TRACE(key);
        // A new capture for each key means the warning must come from these reads, not from
        // opening the store or from an earlier key.
        LogCapture log;
        EXPECT_TRUE(store->HasKey(key));
        EXPECT_EQ(store->GetInt(key, 77), 77);
        EXPECT_TRUE(log.Contains("'" + std::string(key) + "'", LogLevel::Warning));
    }
    EXPECT_EQ(store->GetInt("edge"), INT_MAX);
    store->SetInt("big", 3);  // an int written over a bad value repairs it
    EXPECT_EQ(store->GetInt("big"), 3);
}

TEST(PrefsStore, FailedWriteIsLoggedAndKeptUntilAWriteSucceeds) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    auto store = PrefsStore::OpenFile(path);
    store->SetInt("before", 1);
    // "before" must be in the file before the triggers exist, so that its later deletion has a row
    // to be refused on.
    ASSERT_TRUE(store->Flush());
    // Another connection makes every write fail, as a full disk would.
    ExecSql(
        path,
        "CREATE TRIGGER refuseInsert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'disk is full'); END;"
        "CREATE TRIGGER refuseDelete BEFORE DELETE ON prefs BEGIN SELECT RAISE(ABORT, 'disk is full'); END;");

    LogCapture log;
    store->SetInt("blocked", 2);
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(log.Contains("'blocked'", LogLevel::Error));
    EXPECT_TRUE(log.Contains("disk is full", LogLevel::Error));
    store->DeleteKey("before");
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(log.Contains("'before'", LogLevel::Error));
    EXPECT_FALSE(store->HasKey("before"));
    // Reads follow the writes still waiting, not the file: "blocked" reads 2 and "before" is gone
    // although neither change was saved.
    EXPECT_EQ(store->GetInt("blocked"), 2);
    EXPECT_FALSE(store->Saving());
    EXPECT_EQ(PrefsStore::OpenFile(path)->GetInt("before"), 1);  // the file is as it was

    ExecSql(path, "DROP TRIGGER refuseInsert; DROP TRIGGER refuseDelete;");
    // This one new write, once the triggers are gone, must carry the two earlier refused changes
    // to the file with it.
    store->SetInt("after", 3);
    EXPECT_TRUE(store->Flush());
    EXPECT_TRUE(store->Saving());
    auto reopened = PrefsStore::OpenFile(path);
    EXPECT_EQ(reopened->GetInt("blocked"), 2);
    EXPECT_EQ(reopened->GetInt("after"), 3);
    EXPECT_FALSE(reopened->HasKey("before"));
}

TEST(PrefsStore, DeletingByPrefixRemovesStoredAndPendingKeysOnly) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    auto store = PrefsStore::OpenFile(path);
    store->SetInt("Skin_0", 1);
    store->SetInt("Skin_12", 1);
    // Near misses that must survive: "Skin" lacks the underscore of the prefix, and "PlayerSkin"
    // contains "Skin" but does not start with it.
    store->SetInt("Skin", 4);
    store->SetInt("PlayerSkin", 3);
    ASSERT_TRUE(store->Flush());
    // A write that fails stays pending; the prefix deletion must reach it too.
    ExecSql(path,
            "CREATE TRIGGER refuseInsert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'full'); END;");
    LogCapture log;
    store->SetInt("Skin_5", 1);
    EXPECT_FALSE(store->Flush());
    ExecSql(path, "DROP TRIGGER refuseInsert;");

    // Were the waiting "Skin_5" missed here, the next successful flush could write it to the file
    // after the deletion.
    store->DeleteKeysStartingWith("Skin_");
    EXPECT_TRUE(store->Flush());
    auto reopened = PrefsStore::OpenFile(path);
    for (const char* gone : {"Skin_0", "Skin_12", "Skin_5"}) {
        EXPECT_FALSE(store->HasKey(gone)) << gone;
        EXPECT_FALSE(reopened->HasKey(gone)) << gone;
    }
    EXPECT_EQ(reopened->GetInt("Skin"), 4);
    EXPECT_EQ(reopened->GetInt("PlayerSkin"), 3);
}

}  // namespace
}  // namespace engine
