#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Integer preferences by string key, kept in an SQLite file (or in memory).
/// Durability: every write is committed and synced (WAL, synchronous=FULL) before the call returns,
/// so it survives a process kill or power loss. A write that fails (full disk, read-only file) is
/// kept in memory, read back as written and retried with the next write and at destruction, so
/// nothing written is lost while the object lives. Threading: main thread only; not thread-safe.
class PrefsStore {
public:
    /// Opens or creates the store at `path`. A corrupt or unusable file (and its -wal/-shm/-journal
    /// companions) is renamed to `<path>.corrupt-<UTC time>[-N]` with a warning and a fresh store
    /// starts at `path`. A sound file that can be read but not written (read-only file or folder,
    /// full disk) is opened read-only: its values are read, writes stay in memory (`ReadOnly`).
    /// If no file can be used at all, returns an in-memory store that saves nothing (warned).
    /// Never throws for bad files. Main thread only.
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
    /// an error naming the key and keeps the value in memory (see `Saving`). Main thread only.
    void SetInt(std::string_view key, int value);
    /// Whether `key` has a stored value (of any type). Main thread only.
    bool HasKey(std::string_view key) const;
    /// Removes `key`; durable when it returns, failures logged and kept as for SetInt. Main thread only.
    void DeleteKey(std::string_view key);
    /// Removes every key; durable when it returns, failures logged and kept as for SetInt.
    void DeleteAll();
    /// Removes every key that begins with `prefix` (compared byte for byte, no patterns), in one
    /// write. Main thread only.
    void DeleteKeysStartingWith(std::string_view prefix);

    /// Opens a transaction: the writes until the matching `CommitTransaction` reach the disk
    /// together in one commit, or not at all. Transactions nest; only the outermost commits.
    void BeginTransaction() { ++_transactionDepth; }
    /// Ends the transaction `BeginTransaction` opened; the outermost one writes its changes.
    void CommitTransaction();

    /// Writes what failed to be written before; true when everything written is on disk.
    bool Flush();
    /// Whether everything written so far is on disk (false while writes fail or, after a write,
    /// in a read-only store).
    bool Saving() const { return _unsaved.empty() && !_unsavedClear; }
    /// Whether the file could be read but not written when it was opened; writes stay in memory.
    bool ReadOnly() const { return _readOnly; }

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
        Statement keysWithPrefix;
    };
    struct Attempt;

    PrefsStore(Db db, Statements statements, std::string path, bool readOnly = false);
    static Attempt TryOpen(const std::string& path);
    static Attempt TryOpenReadOnly(const std::string& path);
    static bool Prepare(sqlite3* db, Statements& statements, std::string& error);
    static std::unique_ptr<PrefsStore> FallbackToMemory(const std::string& why);
    std::optional<int> Unsaved(std::string_view key, bool& found) const;
    // The backend's part (the SQLite file on the desktop, the browser's storage on the web).
    std::optional<int> ReadStored(std::string_view key, bool& present) const;
    std::vector<std::string> StoredKeysStartingWith(std::string_view prefix) const;
    /// Writes every unsaved value at once; "" or what failed.
    std::string WriteUnsaved();

    // Declared before the statements so it is closed after they are finalized.
    Db _db;
    Statements _statements;
    std::string _path;
    bool _readOnly = false;
    // Writes not on disk yet, in memory until a retry succeeds: a value, or none for a deletion.
    std::map<std::string, std::optional<int>, std::less<>> _unsaved;
    bool _unsavedClear = false;  // DeleteAll not on disk yet: stored values are hidden
    bool _writesFailing = false;
    int _transactionDepth = 0;
};

}  // namespace engine
