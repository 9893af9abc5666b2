// The web backend of PrefsStore: each preference is one entry of the page's local storage, named
// by the store's path and the key, holding the value in decimal. The browser has taken every write
// when the call returns and keeps it across reloads and closed tabs, so this backend writes at
// once, on the main thread; a write the browser refuses is kept and tried again with the next.
#include "engine/prefs/PrefsStore.h"

#include <charconv>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/detail/web/BrowserStorage.h"

namespace engine {

namespace {

using detail::BrowserStorage;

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

class LocalStorageBackend final : public detail::PrefsBackend {
public:
    explicit LocalStorageBackend(std::string path) : _prefix(EntryPrefix(path)) {}

    detail::PrefsValues ReadAll() const {
        detail::PrefsValues values;
        for (const std::string& entry : BrowserStorage::KeysWithPrefix(_prefix)) {
            if (const std::optional<std::string> text = BrowserStorage::Get(entry)) {
                values.insert_or_assign(entry.substr(_prefix.size()), ParseInt(*text));
            }
        }
        return values;
    }

    void Write(detail::PrefsChanges changes) override {
        const bool fresh = !changes.Empty();
        _pending.Append(std::move(changes));
        Store(fresh);
    }
    bool Flush() override {
        Store(false);
        return _pending.Empty();
    }
    bool Saving() const override { return _pending.Empty(); }

private:
    void Store(bool fresh) {
        if (_pending.Empty()) {
            return;
        }
        const bool wasFailing = _failing;
        const std::string error = TryStore();
        _failing = !error.empty();
        if (_failing && fresh) {
            Log::Error("prefs: cannot save " + _pending.Describe() + ": " + error +
                       "; kept in memory and retried with the next write");
        } else if (!_failing) {
            _pending = {};
            if (wasFailing) {
                Log::Info("prefs: the values kept in memory are saved again");
            }
        }
    }

    std::string TryStore() const {
        if (_pending.clearAll) {
            for (const std::string& entry : BrowserStorage::KeysWithPrefix(_prefix)) {
                if (!BrowserStorage::Remove(entry)) {
                    return "the browser refused to delete " + entry;
                }
            }
        }
        for (const auto& [key, value] : _pending.values) {
            const std::string entry = _prefix + key;
            if (value ? !BrowserStorage::Set(entry, std::to_string(*value))
                      : !BrowserStorage::Remove(entry)) {
                return "the browser refused the write (storage full or blocked)";
            }
        }
        return {};
    }

    std::string _prefix;
    detail::PrefsChanges _pending;
    bool _failing = false;
};

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::OpenMemory() {
    return std::unique_ptr<PrefsStore>(
        new PrefsStore(std::make_unique<detail::MemoryBackend>(), detail::PrefsValues(), {}));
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
    auto backend = std::make_unique<LocalStorageBackend>(path);
    detail::PrefsValues values = backend->ReadAll();
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::move(backend), std::move(values), path));
}

}  // namespace engine
