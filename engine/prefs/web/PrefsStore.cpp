#include "engine/prefs/PrefsStore.h"

#include <charconv>
#include <map>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/detail/web/BrowserStorage.h"

// The web build's store: each preference is one entry of the page's local storage, named by the
// store's path and the key, holding the value in decimal. The browser has taken every write when
// the call returns and keeps it across reloads and closed tabs. SQLite is not part of the web
// build, so the database members stay empty.
namespace engine {

namespace {

using detail::BrowserStorage;

// In-memory stores (tests, or storage the browser refuses) keep their values here, by store.
std::unordered_map<const PrefsStore*, std::map<std::string, std::string, std::less<>>>& MemoryValues() {
    static std::unordered_map<const PrefsStore*, std::map<std::string, std::string, std::less<>>> values;
    return values;
}

std::string Quoted(std::string_view key) {
    return "'" + std::string(key) + "'";
}

std::string EntryPrefix(const std::string& path) {
    return path + "#";
}

}  // namespace

void PrefsStore::DbCloser::operator()(sqlite3*) const {}
void PrefsStore::StatementFinalizer::operator()(sqlite3_stmt*) const {}

PrefsStore::PrefsStore(Db db, Statements statements, std::string path)
    : _db(std::move(db)), _statements(std::move(statements)), _path(std::move(path)) {}

PrefsStore::~PrefsStore() {
    MemoryValues().erase(this);
}

std::unique_ptr<PrefsStore> PrefsStore::OpenMemory() {
    std::unique_ptr<PrefsStore> store(new PrefsStore(Db(), Statements(), std::string()));
    MemoryValues()[store.get()];
    return store;
}

std::unique_ptr<PrefsStore> PrefsStore::FallbackToMemory(const std::string& why) {
    Log::Warning("prefs: " + why + "; using an in-memory store, so preferences will not be saved");
    return OpenMemory();
}

std::unique_ptr<PrefsStore> PrefsStore::OpenFile(const std::string& path) {
    // A probe write tells whether the browser keeps anything for this page at all.
    const std::string probe = EntryPrefix(path);
    if (!BrowserStorage::Set(probe, "") || !BrowserStorage::Remove(probe)) {
        return FallbackToMemory("the browser refuses local storage for " + path);
    }
    return std::unique_ptr<PrefsStore>(new PrefsStore(Db(), Statements(), path));
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    std::optional<std::string> text;
    if (_path.empty()) {
        const auto& values = MemoryValues()[this];
        if (const auto it = values.find(key); it != values.end()) {
            text = it->second;
        }
    } else {
        text = BrowserStorage::Get(EntryPrefix(_path) + std::string(key));
    }
    if (!text) {
        return defaultValue;
    }
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end || text->empty()) {
        Log::Warning("prefs: key " + Quoted(key) + " holds a value that is not an int; using the default");
        return defaultValue;
    }
    return value;
}

bool PrefsStore::HasKey(std::string_view key) const {
    if (_path.empty()) {
        const auto& values = MemoryValues()[this];
        return values.find(key) != values.end();
    }
    return BrowserStorage::Get(EntryPrefix(_path) + std::string(key)).has_value();
}

void PrefsStore::SetInt(std::string_view key, int value) {
    if (_path.empty()) {
        MemoryValues()[this][std::string(key)] = std::to_string(value);
        return;
    }
    if (!BrowserStorage::Set(EntryPrefix(_path) + std::string(key), std::to_string(value))) {
        Log::Error("prefs: cannot set key " + Quoted(key) + ": the browser refused the write");
    }
}

void PrefsStore::DeleteKey(std::string_view key) {
    if (_path.empty()) {
        auto& values = MemoryValues()[this];
        if (const auto it = values.find(key); it != values.end()) {
            values.erase(it);
        }
        return;
    }
    if (!BrowserStorage::Remove(EntryPrefix(_path) + std::string(key))) {
        Log::Error("prefs: cannot delete key " + Quoted(key) + ": the browser refused the write");
    }
}

void PrefsStore::DeleteAll() {
    if (_path.empty()) {
        MemoryValues()[this].clear();
        return;
    }
    for (const std::string& entry : BrowserStorage::KeysWithPrefix(EntryPrefix(_path))) {
        if (!BrowserStorage::Remove(entry)) {
            Log::Error("prefs: cannot delete every key: the browser refused the write");
            return;
        }
    }
}

}  // namespace engine
