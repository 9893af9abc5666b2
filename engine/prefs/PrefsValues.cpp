// What every backend of PrefsStore shares: the values in memory, answered at once, and the changes
// handed to the backend in order, one commit per write or transaction.
#include <utility>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/detail/Quoted.h"

namespace engine {

using detail::Quoted;

std::string detail::PrefsChanges::Describe() const {
    std::string keys;
    for (const auto& [key, value] : values) {
        keys += (keys.empty() ? "" : ", ") + Quoted(key);
    }
    return keys.empty() ? std::string("the deletion of all keys") : keys;
}

PrefsStore::PrefsStore(std::unique_ptr<detail::PrefsBackend> backend, detail::PrefsValues values,
                       std::string path, bool readOnly)
    : _backend(std::move(backend)), _values(std::move(values)), _path(std::move(path)), _readOnly(readOnly) {}

PrefsStore::~PrefsStore() {
    // An open transaction would make HandOver hold its changes back, so the depth is zeroed and
    // whatever has been gathered still goes to the backend.
    _transactionDepth = 0;
    HandOver();
    _backend.reset();  // waits for the writer
}

std::unique_ptr<PrefsStore> PrefsStore::OpenMemory() {
    return std::unique_ptr<PrefsStore>(
        new PrefsStore(std::make_unique<detail::MemoryBackend>(), detail::PrefsValues(), {}));
}

std::unique_ptr<PrefsStore> PrefsStore::FallbackToMemory(const std::string& why) {
    Log::Warning("prefs: " + why + "; using an in-memory store, so preferences will not be saved");
    return OpenMemory();
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    const auto it = _values.find(key);
    if (it == _values.end()) {
        return defaultValue;
    }
    // The key is present but holds no int, so HasKey answers true while this returns the default.
    if (!it->second) {
        Log::Warning("prefs: key " + Quoted(key) + " holds a value that is not an int; using the default");
    }
    return it->second.value_or(defaultValue);
}

bool PrefsStore::HasKey(std::string_view key) const {
    return _values.find(key) != _values.end();
}

void PrefsStore::Change(std::string_view key, std::optional<int> value) {
    if (value) {
        _values.insert_or_assign(std::string(key), value);
    } else if (const auto it = _values.find(key); it != _values.end()) {
        _values.erase(it);
    }
    // A deletion is recorded as an entry without a value, even for a key not in memory. Within a
    // transaction the last change to a key wins: setting 1, then 2, hands over just 2.
    _changes.values.insert_or_assign(std::string(key), value);
    HandOver();
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Change(key, value);
}

void PrefsStore::DeleteKey(std::string_view key) {
    Change(key, std::nullopt);
}

void PrefsStore::DeleteAll() {
    _values.clear();
    // Clearing comes before the values when stored, so changes gathered earlier are dropped and
    // later ones survive: set a, DeleteAll, set b leaves only b.
    _changes.clearAll = true;
    _changes.values.clear();
    HandOver();
}

void PrefsStore::DeleteKeysStartingWith(std::string_view prefix) {
    // Keys sharing a prefix sit side by side in the map.
    for (auto it = _values.lower_bound(prefix); it != _values.end() && it->first.starts_with(prefix);) {
        // Copies the key before the erase below destroys it. An empty prefix matches every key.
        _changes.values.insert_or_assign(it->first, std::nullopt);
        it = _values.erase(it);
    }
    HandOver();
}

void PrefsStore::CommitTransaction() {
    // With two nested transactions the first commit only lowers the depth to 1; the second reaches
    // 0 and hands over. An unmatched commit does nothing.
    if (_transactionDepth > 0 && --_transactionDepth == 0) {
        HandOver();
    }
}

void PrefsStore::HandOver() {
    if (_transactionDepth == 0 && !_changes.Empty()) {
        // The exchange also resets clearAll, which a plain move would leave set, wiping the store
        // again with the next write.
        _backend->Write(std::exchange(_changes, {}));
    }
}

bool PrefsStore::Flush() {
    HandOver();
    // Inside a transaction that has changes this is false, since they are still held here.
    return _backend->Flush() && _changes.Empty();
}

}  // namespace engine
