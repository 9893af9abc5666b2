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

/// The preference calls game code makes, on the current engine's store. Each write is committed
/// and synced before it returns. Main thread only; without a running engine every call throws
/// InvalidOperationError.
class Prefs {
public:
    static int GetInt(std::string_view key, int defaultValue = 0);
    /// Committed and synced before it returns; failures are logged, not thrown.
    static void SetInt(std::string_view key, int value);
    static bool HasKey(std::string_view key);
    /// Committed and synced before it returns; failures are logged, not thrown.
    static void DeleteKey(std::string_view key);
    /// Removes every key; committed and synced before it returns.
    static void DeleteAll();
    /// Removes every key beginning with `prefix`; committed and synced before it returns.
    static void DeleteKeysStartingWith(std::string_view prefix);
    /// Whether everything written so far is on disk (false while writes fail; they are kept).
    static bool Saving();
    /// Whether the data folder's store could not be opened for writing: nothing will be saved.
    static bool CannotSave();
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
