#pragma once

#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Integer preferences by string key, kept in an SQLite file (or in memory).
/// Durability: every write is committed and synced (WAL, synchronous=FULL) before the call returns,
/// so it survives a process kill or power loss. Threading: main thread only; not thread-safe.
class PrefsStore {
public:
    /// Opens or creates the store at `path`. A corrupt or unusable file (and its -wal/-shm/-journal
    /// companions) is renamed to `<path>.corrupt-<UTC time>[-N]` with a warning and a fresh store
    /// starts at `path`; if no file can be used at all, returns an in-memory store that saves nothing
    /// (warned). Never throws for bad files. Main thread only.
    static std::unique_ptr<PrefsStore> OpenFile(const std::string& path);
    /// A store that lives only as long as the object; nothing is written to disk. Main thread only.
    static std::unique_ptr<PrefsStore> OpenMemory();

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// The stored value, or `defaultValue` when the key is absent, unreadable, or holds something
    /// that is not an int (warned). Main thread only.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    /// Stores `value` under `key`; committed and durable when it returns. A failed write is logged as
    /// an error naming the key and leaves the store usable. Main thread only.
    void SetInt(std::string_view key, int value);
    /// Whether `key` has a stored value (of any type). Main thread only.
    bool HasKey(std::string_view key) const;
    /// Removes `key`; durable when it returns, failures logged. Main thread only.
    void DeleteKey(std::string_view key);
    /// Removes every key; durable when it returns, failures logged. Main thread only.
    void DeleteAll();
    /// Removes every key that begins with `prefix` (compared byte for byte, no patterns), in one
    /// write. Main thread only.
    void DeleteKeysStartingWith(std::string_view prefix);

    /// The file backing the store; empty for an in-memory store (including the fallback).
    const std::string& Path() const { return _path; }

private:
    struct DbCloser {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Db = std::unique_ptr<sqlite3, DbCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    struct Statements {
        Statement get;
        Statement set;
        Statement remove;
        Statement removeAll;
        Statement removePrefix;
    };
    struct Attempt;

    PrefsStore(Db db, Statements statements, std::string path);
    static Attempt TryOpen(const std::string& path);
    static bool Prepare(sqlite3* db, Statements& statements, std::string& error);
    static std::unique_ptr<PrefsStore> FallbackToMemory(const std::string& why);
    void RunWrite(sqlite3_stmt* statement, int bindResult, const std::string& what);

    // Declared before the statements so it is closed after they are finalized.
    Db _db;
    Statements _statements;
    std::string _path;
};

}  // namespace engine
