// The web backend of PrefsStore: each preference is one entry of the page's local storage, named
// by the store's path and the key, holding the value in decimal. The browser has taken every write
// when the call returns and keeps it across reloads and closed tabs. SQLite is not part of the web
// build, so the database members stay empty.
#include "engine/prefs/PrefsStore.h"

#include <charconv>
#include <map>
#include <unordered_map>

#include "engine/core/detail/web/BrowserStorage.h"

namespace engine {

namespace {

using detail::BrowserStorage;
using Values = std::map<std::string, std::string, std::less<>>;

// In-memory stores (the fallback when the browser refuses storage) keep their values here; the
// web build opens at most one per run.
Values& MemoryValues(const PrefsStore* store) {
    static std::unordered_map<const PrefsStore*, Values> values;
    return values[store];
}

std::string EntryPrefix(const std::string& path) {
    return path + "#";
}

std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

void PrefsStore::DbCloser::operator()(sqlite3*) const {}
void PrefsStore::StatementFinalizer::operator()(sqlite3_stmt*) const {}

std::unique_ptr<PrefsStore> PrefsStore::OpenMemory() {
    std::unique_ptr<PrefsStore> store(new PrefsStore(Db(), Statements(), std::string()));
    MemoryValues(store.get()).clear();
    return store;
}

std::unique_ptr<PrefsStore> PrefsStore::OpenFile(const std::string& path) {
    if (path.empty()) {
        return FallbackToMemory("no store path was given");
    }
    // A probe write tells whether the browser keeps anything for this page at all.
    const std::string probe = EntryPrefix(path);
    if (!BrowserStorage::Set(probe, "") || !BrowserStorage::Remove(probe)) {
        return FallbackToMemory("the browser refuses local storage for " + path);
    }
    return std::unique_ptr<PrefsStore>(new PrefsStore(Db(), Statements(), path));
}

std::optional<int> PrefsStore::ReadStored(std::string_view key, bool& present) const {
    std::optional<std::string> text;
    if (_path.empty()) {
        const Values& values = MemoryValues(this);
        if (const auto it = values.find(key); it != values.end()) {
            text = it->second;
        }
    } else {
        text = BrowserStorage::Get(EntryPrefix(_path) + std::string(key));
    }
    present = text.has_value();
    return text ? ParseInt(*text) : std::nullopt;
}

std::vector<std::string> PrefsStore::StoredKeysStartingWith(std::string_view prefix) const {
    std::vector<std::string> keys;
    if (_path.empty()) {
        for (const auto& [key, value] : MemoryValues(this)) {
            if (key.starts_with(prefix)) {
                keys.push_back(key);
            }
        }
        return keys;
    }
    const std::string entryPrefix = EntryPrefix(_path);
    for (const std::string& entry : BrowserStorage::KeysWithPrefix(entryPrefix + std::string(prefix))) {
        keys.push_back(entry.substr(entryPrefix.size()));
    }
    return keys;
}

std::string PrefsStore::WriteUnsaved() {
    if (_path.empty()) {
        Values& values = MemoryValues(this);
        if (_unsavedClear) {
            values.clear();
        }
        for (const auto& [key, value] : _unsaved) {
            if (value) {
                values.insert_or_assign(key, std::to_string(*value));
            } else {
                values.erase(key);
            }
        }
        return {};
    }
    const std::string entryPrefix = EntryPrefix(_path);
    if (_unsavedClear) {
        for (const std::string& entry : BrowserStorage::KeysWithPrefix(entryPrefix)) {
            if (!BrowserStorage::Remove(entry)) {
                return "the browser refused to delete " + entry;
            }
        }
    }
    for (const auto& [key, value] : _unsaved) {
        const std::string entry = entryPrefix + key;
        if (value ? !BrowserStorage::Set(entry, std::to_string(*value)) : !BrowserStorage::Remove(entry)) {
            return "the browser refused the write (storage full or blocked)";
        }
    }
    return {};
}

}  // namespace engine
