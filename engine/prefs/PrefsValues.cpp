// What every backend of PrefsStore shares: writes go through the unsaved values, read back from
// there until the backend has them, and are retried with the next write and at destruction.
#include <utility>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/detail/Quoted.h"

namespace engine {

using detail::Quoted;

PrefsStore::PrefsStore(Db db, Statements statements, std::string path, bool readOnly)
    : _db(std::move(db)), _statements(std::move(statements)), _path(std::move(path)), _readOnly(readOnly) {}

PrefsStore::~PrefsStore() {
    _transactionDepth = 0;
    if (!Flush()) {
        Log::Error("prefs: " + std::to_string(_unsaved.size() + (_unsavedClear ? 1 : 0)) +
                   " change(s) could not be saved to " + (_path.empty() ? "memory" : _path));
    }
}

std::unique_ptr<PrefsStore> PrefsStore::FallbackToMemory(const std::string& why) {
    Log::Warning("prefs: " + why + "; using an in-memory store, so preferences will not be saved");
    return OpenMemory();
}

std::optional<int> PrefsStore::Unsaved(std::string_view key, bool& found) const {
    found = true;
    if (auto it = _unsaved.find(key); it != _unsaved.end()) {
        return it->second;
    }
    found = _unsavedClear;
    return std::nullopt;
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    bool found = false;
    if (std::optional<int> value = Unsaved(key, found); found) {
        return value.value_or(defaultValue);
    }
    bool present = false;
    std::optional<int> value = ReadStored(key, present);
    if (present && !value) {
        Log::Warning("prefs: key " + Quoted(key) + " holds a value that is not an int; using the default");
    }
    return value.value_or(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) const {
    bool found = false;
    if (std::optional<int> value = Unsaved(key, found); found) {
        return value.has_value();
    }
    bool present = false;
    ReadStored(key, present);
    return present;
}

void PrefsStore::SetInt(std::string_view key, int value) {
    _unsaved.insert_or_assign(std::string(key), value);
    Flush();
}

void PrefsStore::DeleteKey(std::string_view key) {
    _unsaved.insert_or_assign(std::string(key), std::nullopt);
    Flush();
}

void PrefsStore::DeleteAll() {
    _unsaved.clear();
    _unsavedClear = true;
    Flush();
}

void PrefsStore::DeleteKeysStartingWith(std::string_view prefix) {
    for (auto& [key, value] : _unsaved) {
        if (key.starts_with(prefix)) {
            value = std::nullopt;
        }
    }
    if (!_unsavedClear) {
        for (std::string& key : StoredKeysStartingWith(prefix)) {
            _unsaved.insert_or_assign(std::move(key), std::nullopt);
        }
    }
    Flush();
}

void PrefsStore::CommitTransaction() {
    if (_transactionDepth > 0 && --_transactionDepth == 0) {
        Flush();
    }
}

bool PrefsStore::Flush() {
    if (_transactionDepth > 0) {
        return false;  // the open transaction writes when it ends
    }
    if (Saving()) {
        return true;
    }
    const std::string error = _readOnly ? "the store is read-only" : WriteUnsaved();
    if (error.empty()) {
        if (_writesFailing) {
            Log::Info("prefs: the values kept in memory are saved again");
        }
        _writesFailing = false;
        _unsaved.clear();
        _unsavedClear = false;
        return true;
    }
    if (!_readOnly) {
        std::string keys;
        for (const auto& [key, value] : _unsaved) {
            keys += (keys.empty() ? "" : ", ") + Quoted(key);
        }
        Log::Error("prefs: cannot save " + (keys.empty() ? std::string("the deletion of all keys") : keys) +
                   ": " + error + "; kept in memory and retried with the next write and at exit");
    }
    _writesFailing = true;
    return false;
}

}  // namespace engine
