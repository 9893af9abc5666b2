#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine::detail {

/// Key to value; none for a value that is stored but is not an int (or, in a change, a deletion).
using PrefsValues = std::map<std::string, std::optional<int>, std::less<>>;

/// Writes that land together in one commit, or not at all.
struct PrefsChanges {
    bool clearAll = false;  ///< every stored key goes first
    PrefsValues values;     ///< then these are set (a value) or deleted (none)

    bool Empty() const { return !clearAll && values.empty(); }
    /// Folds `later` in after these: its values win, its clearing drops what came before.
    void Append(PrefsChanges later) {
        if (later.clearAll) {
            clearAll = true;
            values.clear();
        }
        for (auto& [key, value] : later.values) {
            values.insert_or_assign(key, value);
        }
    }
    /// The keys, for log lines ("the deletion of all keys" when there are none).
    std::string Describe() const;
};

/// Where a PrefsStore's changes go: the SQLite file (a writer thread) on the desktop, the page's
/// storage on the web, nowhere for a store in memory. Called from the main thread.
class PrefsBackend {
public:
    virtual ~PrefsBackend() = default;
    /// Takes changes to store after every change taken before.
    virtual void Write(PrefsChanges changes) = 0;
    /// Waits until every change taken so far has been tried; true when all are stored.
    virtual bool Flush() = 0;
    /// False while stored changes fail (they are kept and tried again).
    virtual bool Saving() const = 0;
    /// Empties the write-ahead log into the database, where there is one.
    virtual void Checkpoint() {}
    /// Once a frame: a backend that waits for something (the web's tab lock) catches up.
    virtual void Poll() {}
    /// Whether another game (another tab of the page) holds the store: nothing is written.
    virtual bool HeldElsewhere() const { return false; }
};

/// A store in memory: changes are kept by the PrefsStore only.
class MemoryBackend : public PrefsBackend {
public:
    void Write(PrefsChanges) override {}
    bool Flush() override { return true; }
    bool Saving() const override { return true; }
};

/// A store that could be read but not written: changes stay in memory, and saving stops.
class ReadOnlyBackend : public PrefsBackend {
public:
    void Write(PrefsChanges changes) override { _refused = _refused || !changes.Empty(); }
    bool Flush() override { return !_refused; }
    bool Saving() const override { return !_refused; }

private:
    bool _refused = false;
};

}  // namespace engine::detail
