#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/detail/PrefsBackend.h"

namespace engine {

/// Integer preferences by string key, kept in an SQLite file (the browser's storage on the web)
/// or in memory. Reads are answered from memory: every value is read once when the store opens.
/// Writes change memory at once and go, in order, to a writer that stores them off the main
/// thread, each write (or transaction) in one commit, synced (WAL, synchronous=FULL); so no call
/// waits on the disk or on another process's lock. A write that fails (full disk, locked or
/// read-only file) is kept and tried again, with the next write and after a pause, and at
/// destruction, which waits for the writer. A crash may lose the last writes, each whole; a
/// transaction is stored whole or not at all. Threading: main thread only; not thread-safe.
/// The web backend stores every write before the call returns.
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

    /// Waits for the writer to store what it holds (a failing write is tried once more).
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    /// The value, or `defaultValue` when the key is absent or holds something that is not an int
    /// (warned). From memory. Main thread only.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    /// Stores `value` under `key`: read back at once, written by the writer. A failed write is
    /// logged as an error naming the key and tried again (see `Saving`). Main thread only.
    void SetInt(std::string_view key, int value);
    /// Whether `key` has a value (of any type). Main thread only.
    bool HasKey(std::string_view key) const;
    /// Removes `key`; written and retried as for SetInt. Main thread only.
    void DeleteKey(std::string_view key);
    /// Removes every key, in one write.
    void DeleteAll();
    /// Removes every key that begins with `prefix` (compared byte for byte, no patterns), in one
    /// write. Main thread only.
    void DeleteKeysStartingWith(std::string_view prefix);

    /// Opens a transaction: the writes until the matching `CommitTransaction` reach the disk
    /// together in one commit, or not at all. Transactions nest; only the outermost commits.
    void BeginTransaction() { ++_transactionDepth; }
    /// Ends the transaction `BeginTransaction` opened; the outermost one hands its changes over.
    void CommitTransaction();

    /// Waits until every write made so far has been tried; true when everything is stored.
    bool Flush();
    /// Whether writes reach the disk: false while a write fails (kept and retried) and, after a
    /// write, in a read-only store. A write still on its way counts as saving.
    bool Saving() const { return _backend->Saving(); }
    /// Whether the file could be read but not written when it was opened; writes stay in memory.
    bool ReadOnly() const { return _readOnly; }
    /// Asks the writer to empty the write-ahead log into the database once what it holds is
    /// written, so that the log stays small (after each race).
    void Checkpoint() { _backend->Checkpoint(); }

    /// Once a frame (the preference service does it): see PrefsBackend::Poll.
    void Poll() { _backend->Poll(); }
    /// Whether another game holds the store, so that this one writes nothing: on the web, another
    /// tab of the page (the desktop refuses a second game on a data folder before it starts).
    bool HeldElsewhere() const { return _backend->HeldElsewhere(); }

    /// The file backing the store; empty for an in-memory store (including the fallback).
    const std::string& Path() const { return _path; }

private:
    PrefsStore(std::unique_ptr<detail::PrefsBackend> backend, detail::PrefsValues values, std::string path,
               bool readOnly = false);
    static std::unique_ptr<PrefsStore> FallbackToMemory(const std::string& why);
    void Change(std::string_view key, std::optional<int> value);
    void HandOver();

    std::unique_ptr<detail::PrefsBackend> _backend;
    detail::PrefsValues _values;    // what the store holds, as far as this process knows
    detail::PrefsChanges _changes;  // not handed to the backend yet (an open transaction)
    std::string _path;
    bool _readOnly = false;
    int _transactionDepth = 0;
};

}  // namespace engine
