// The web backend of PrefsStore: each preference is one entry of the page's local storage, named
// by the store's path and the key, holding the value in decimal. The browser has taken every write
// when the call returns and keeps it across reloads and closed tabs, so this backend writes at
// once, on the main thread; a write the browser refuses is kept and tried again with the next.
// Tabs of one page share that storage: the store writes only while its tab holds the browser's
// lock named after the store (Web Locks). A second tab never gets it and writes nothing.
#include "engine/prefs/PrefsStore.h"

#include <emscripten/emscripten.h>

#include <charconv>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/detail/web/BrowserStorage.h"

// 0: asked for, 1: this tab holds it (until the page goes), 2: another tab holds it. The lock is
// waited for a little, so that a reloaded page gets it once the page it replaces has let it go; a
// tab still without it then is the second one for good (its values would be stale if it took the
// lock later). A browser without Web Locks gets 1: the store writes as it always did.
EM_JS(void, knockabout_request_tab_lock, (const char* name), {
    Module.knockaboutTabLock = 0;
    if (!navigator.locks) {
        Module.knockaboutTabLock = 1;
        return;
    }
    var decided = false;
    setTimeout(
        function() {
            if (!decided) {
                decided = true;
                Module.knockaboutTabLock = 2;
            }
        },
        2000);
    navigator.locks.request(
        UTF8ToString(name), function(lock) {
            if (decided) {
                return undefined;  // too late for this page: let it go again
            }
            decided = true;
            Module.knockaboutTabLock = 1;
            return new Promise(function(){});
        });
});
EM_JS(int, knockabout_tab_lock_state, (), { return Module.knockaboutTabLock | 0; });

namespace engine {

namespace {

using detail::BrowserStorage;

enum class TabLock { Asked = 0, Held = 1, Elsewhere = 2 };

TabLock TabLockState() {
    return static_cast<TabLock>(knockabout_tab_lock_state());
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

class LocalStorageBackend final : public detail::PrefsBackend {
public:
    explicit LocalStorageBackend(std::string path) : _prefix(EntryPrefix(path)) {
        knockabout_request_tab_lock(("knockabout:" + path).c_str());
    }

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
    bool Saving() const override { return !_failing && TabLockState() != TabLock::Elsewhere; }
    // The lock is granted a moment after the page asks; what was written meanwhile goes now.
    void Poll() override { Store(false); }
    bool HeldElsewhere() const override { return TabLockState() == TabLock::Elsewhere; }

private:
    void Store(bool fresh) {
        const TabLock lock = TabLockState();
        if (lock == TabLock::Elsewhere && !_pending.Empty()) {
            Log::Warning("prefs: the page is open in another tab, which keeps the progress; " +
                         _pending.Describe() + " not saved");
            _pending = {};
        }
        if (_pending.Empty() || lock != TabLock::Held) {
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
