/*
 * Puts damaged, foreign, empty, locked or unreachable files where PrefsStore expects its own,
 * opens the store over them and checks which outcome follows. The file is either set aside under a
 * "prefs.db.corrupt-" name with a fresh store in its place, used as it is, or left alone while the
 * store works in memory with an empty Path(). Each LogCapture is created before the open it
 * observes, because the warnings are raised during OpenFile. Raw bytes are compared to show that a
 * player's file is moved or left, but not altered.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

namespace engine {
namespace {

using testing::ExecSql;
using testing::NamesStartingWith;
using testing::QuickCheck;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

// The same size and seed give the same bytes, so a caller can rebuild the expected content later
// instead of keeping it.
std::string Garbage(size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(rng() & 0xff);
    }
    return bytes;
}

// The bytes of a real SQLite file built by `sql` in a scratch folder.
std::string DatabaseBytes(const std::string& sql) {
    TempDir scratch;
    std::string path = scratch.File("scratch.db");
    ExecSql(path, sql);
    return ReadBytes(path);
}

// The 300 keys have 45 to 47 characters, about 14 KB in all, so at 1024 bytes a page the database
// spans many pages and cutting it in half removes real content. The page size has to be set before
// the first table is created.
std::string ManyPrefsSql() {
    std::string sql =
        "PRAGMA page_size=1024; CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);";
    for (int i = 0; i < 300; ++i) {
        sql += "INSERT INTO prefs VALUES('key-" + std::to_string(i) + std::string(40, 'x') + "', " +
               std::to_string(i) + ");";
    }
    return sql;
}

struct BadFile {
    const char* name;
    std::string bytes;
    std::string walBytes;  // a companion that must travel with the file, when not empty
};

// Three of the cases are sound SQLite files whose `prefs` has the wrong shape, so a file check
// alone would accept them. The last two are cut from a valid database. Half its size plus 100
// bytes ends inside a page for an odd or even page count, and 100 bytes is exactly the SQLite
// header.
std::vector<BadFile> BadFiles() {
    std::string full = DatabaseBytes(ManyPrefsSql());
    return {
        {"garbage", Garbage(8192, 1), Garbage(512, 2)},
        {"foreign prefs table",
         DatabaseBytes("CREATE TABLE prefs(name TEXT, data BLOB); INSERT INTO prefs VALUES('a', x'01');"),
         ""},
        {"prefs table without a key", DatabaseBytes("CREATE TABLE prefs(key TEXT, value INTEGER NOT NULL);"),
         ""},
        {"prefs is a view", DatabaseBytes("CREATE VIEW prefs AS SELECT 'k' AS key, 1 AS value;"), ""},
        {"truncated database", full.substr(0, full.size() / 2 + 100), ""},
        {"header only", full.substr(0, 100), ""},
    };
}

TEST(PrefsRecovery, UnusableFilesAreSetAsideAndAFreshStoreStarts) {
    for (const BadFile& bad : BadFiles()) {
        SCOPED_TRACE(bad.name);
        TempDir dir;
        std::string path = dir.File("prefs.db");
        WriteBytes(path, bad.bytes);
        if (!bad.walBytes.empty()) {
            WriteBytes(path + "-wal", bad.walBytes);
        }

        LogCapture log;
        auto store = PrefsStore::OpenFile(path);
        EXPECT_EQ(store->Path(), path);

        // The set-aside name is the shortest one; companions carry it plus their suffix.
        std::vector<std::string> aside = NamesStartingWith(dir.Path(), "prefs.db.corrupt-");
        ASSERT_FALSE(aside.empty());
        // The list is sorted, and a name sorts before the same name with a suffix, so the first
        // entry is the database and not its "-wal" companion.
        std::string asidePath = dir.File(aside[0]);
        EXPECT_TRUE(ReadBytes(asidePath) == bad.bytes);  // no dump of binary bytes
        if (!bad.walBytes.empty()) {
            EXPECT_TRUE(ReadBytes(asidePath + "-wal") == bad.walBytes);
        }
        EXPECT_TRUE(log.Contains(path, LogLevel::Warning));
        EXPECT_TRUE(log.Contains(asidePath, LogLevel::Warning));

        store->SetInt("fresh", 5);
        // Closing the store first makes the next open read the value from the file.
        store.reset();
        LogCapture reopenLog;
        EXPECT_EQ(PrefsStore::OpenFile(path)->GetInt("fresh"), 5);
        // A silent reopening shows that the fresh store is a normal one and is not set aside in
        // its turn.
        EXPECT_TRUE(reopenLog.Lines().empty());
        EXPECT_EQ(QuickCheck(path), "ok");
    }
}

TEST(PrefsRecovery, EmptyFileIsAnEmptyStoreNotACorruptOne) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    // SQLite takes a file of zero bytes for a new, empty database, so there is nothing to rescue
    // or report.
    WriteBytes(path, "");
    LogCapture log;
    auto store = PrefsStore::OpenFile(path);
    EXPECT_EQ(store->Path(), path);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_TRUE(NamesStartingWith(dir.Path(), "prefs.db.corrupt-").empty());
    store->SetInt("a", 1);
    store.reset();
    EXPECT_EQ(PrefsStore::OpenFile(path)->GetInt("a"), 1);
}

TEST(PrefsRecovery, RepeatedSetAsidesNeverOverwriteEachOther) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    for (unsigned round = 0; round < 3; ++round) {
        WriteBytes(path, Garbage(4096, 10 + round));
        // The temporary store is closed at the end of the statement, so the next round can
        // overwrite the file it leaves behind.
        PrefsStore::OpenFile(path);
    }
    std::vector<std::string> aside = NamesStartingWith(dir.Path(), "prefs.db.corrupt-");
    ASSERT_EQ(aside.size(), 3u);
    std::vector<std::string> contents;
    contents.reserve(aside.size());
    for (const std::string& name : aside) {
        contents.push_back(ReadBytes(dir.File(name)));
    }
    for (unsigned round = 0; round < 3; ++round) {
        // Seeds 10, 11 and 12 give three different contents. They are looked up in any position,
        // as the names need not sort in the order of the rounds.
        EXPECT_TRUE(std::find(contents.begin(), contents.end(), Garbage(4096, 10 + round)) != contents.end());
    }
}

TEST(PrefsRecovery, UncreatableFileFallsBackToMemory) {
    TempDir dir;
    WriteBytes(dir.File("notAFolder"), "x");
    std::string path = dir.File("notAFolder/prefs.db");  // fails even for root
    LogCapture log;
    auto store = PrefsStore::OpenFile(path);
    EXPECT_TRUE(store->Path().empty());
    EXPECT_TRUE(log.Contains(path, LogLevel::Warning));
    EXPECT_TRUE(log.Contains("not be saved", LogLevel::Warning));
    EXPECT_EQ(ReadBytes(dir.File("notAFolder")), "x");
    store->SetInt("a", 3);
    EXPECT_EQ(store->GetInt("a"), 3);
}

TEST(PrefsRecovery, FolderInPlaceOfTheFileIsLeftAlone) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    // A folder cannot be opened as a database, but it may hold someone's data, so it must be
    // neither renamed nor replaced.
    std::filesystem::create_directory(path);
    LogCapture log;
    auto store = PrefsStore::OpenFile(path);
    EXPECT_TRUE(store->Path().empty());
    EXPECT_TRUE(log.Contains("not be saved", LogLevel::Warning));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_TRUE(NamesStartingWith(dir.Path(), "prefs.db.corrupt-").empty());
}

TEST(PrefsRecovery, LockedStoreIsNotMistakenForACorruptOne) {
    TempDir dir;
    std::string path = dir.File("prefs.db");
    ExecSql(path,
            "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); INSERT INTO prefs VALUES('k', "
            "4);");
    std::string before = ReadBytes(path);

    // Another process holding an exclusive lock on a rollback-journal file blocks even reads.
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture log;
    auto store = PrefsStore::OpenFile(path);
    // The lock is released only after OpenFile has returned, so the store had to decide while the
    // file was blocked.
    sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(locker);

    EXPECT_TRUE(store->Path().empty());
    EXPECT_TRUE(log.Contains("not be saved", LogLevel::Warning));
    EXPECT_TRUE(NamesStartingWith(dir.Path(), "prefs.db.corrupt-").empty());
    EXPECT_TRUE(ReadBytes(path) == before);
    // With the lock gone the same file opens normally, which shows that the fallback to memory
    // cost no stored value.
    EXPECT_EQ(PrefsStore::OpenFile(path)->GetInt("k"), 4);
}

}  // namespace
}  // namespace engine
