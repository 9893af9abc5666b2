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

private:
    std::unique_ptr<PrefsStore> _store;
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
};

}  // namespace engine
