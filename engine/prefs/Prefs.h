#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"

namespace engine {

/// The preference store of one engine: "prefs.sqlite3" in the data folder, or in memory when the
/// engine has no data folder (tests). Created on first use.
class PrefsService : public Service {
public:
    explicit PrefsService(Engine& engine);
    PrefsStore& Store() { return *_store; }
    /// Whether the engine has a data folder but its store cannot be written (read-only, or
    /// nothing usable there and the store lives in memory).
    bool CannotSave() const { return _store->ReadOnly() || (_wantsFile && _store->Path().empty()); }

private:
    std::unique_ptr<PrefsStore> _store;
    bool _wantsFile = false;
};

/// The preference calls game code makes, on the current engine's store. Reads come from memory;
/// writes are stored by a writer off the main thread, in order, so no call waits on the disk (see
/// PrefsStore). Main thread only; without a running engine every call throws
/// InvalidOperationError.
class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    /// Read back at once, stored in one commit; failures are logged, kept and retried, not thrown.
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    /// As SetInt.
    static void DeleteKey(std::string_view key);
    /// Removes every key, in one commit.
    static void DeleteAll();
    /// Removes every key beginning with `prefix`, in one commit.
    static void DeleteKeysStartingWith(std::string_view prefix);
    /// Whether writes reach the disk (false while writes fail; they are kept and retried).
    static bool Saving();
    /// Empties the store's write-ahead log once what is written so far is stored (after a race).
    static void Checkpoint();
    /// Whether the data folder's store could not be opened for writing: nothing will be saved.
    static bool CannotSave();
    /// Whether another game holds the store (on the web: the page open in another tab); this one
    /// then writes nothing.
    static bool HeldElsewhere();
};

/// Makes the preference writes of its lifetime one commit on the current engine's store: they
/// reach the disk together or not at all (a win's reward and next level, a purchase's skin and
/// price). Reads see the writes at once. Nests. Main thread only.
class PrefsTransaction {
public:
    PrefsTransaction();
    ~PrefsTransaction();
    PrefsTransaction(const PrefsTransaction&) = delete;
    PrefsTransaction& operator=(const PrefsTransaction&) = delete;

private:
    PrefsStore& _store;
};

}  // namespace engine
