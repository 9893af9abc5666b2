// The desktop backend of PrefsStore: an SQLite file (or an in-memory database).
#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/prefs/detail/Quoted.h"

namespace engine {

namespace fs = std::filesystem;
using detail::Quoted;

namespace {

// Long enough to ride out another process's write or WAL recovery, short enough not to hang a frame.
constexpr int BusyTimeoutMs = 1000;
constexpr const char* CreateSchemaSql =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";
constexpr const char* Companions[] = {"-wal", "-shm", "-journal"};

// Unusable means the file's content is bad and it may be set aside; Unavailable means it could not
// be used right now (locked, read-only, out of handles...) and must be left alone.
enum class Outcome { Ok, Unusable, Unavailable };

Outcome Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_FORMAT:
        case SQLITE_ERROR:  // our SQL is fixed, so an error here is a schema clash in the file
            return Outcome::Unusable;
        default:
            return Outcome::Unavailable;
    }
}

// Resets the statement and drops its bindings once a call is done with it.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : _statement(statement) {}
    ~StatementUse() {
        sqlite3_reset(_statement);
        sqlite3_clear_bindings(_statement);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* _statement;
};

int BindText(sqlite3_stmt* statement, int index, std::string_view text) {
    // A null pointer would bind SQL NULL, which a TEXT primary key accepts; bind "" instead.
    const char* data = text.data() != nullptr ? text.data() : "";
    return sqlite3_bind_text64(statement, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Runs `sql` and collects the first column of every row as text.
int QueryTexts(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    if (rc != SQLITE_OK) {
        return rc;
    }
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(raw, 0);
        rows.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(raw);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool IsNamed(const unsigned char* text, std::string_view expected) {
    if (text == nullptr) {
        return false;
    }
    std::string_view actual(reinterpret_cast<const char*>(text));
    if (actual.size() != expected.size()) {
        return false;
    }
    for (size_t i = 0; i < actual.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(actual[i])) != expected[i]) {
            return false;
        }
    }
    return true;
}

// The table must be exactly prefs(key TEXT PRIMARY KEY, value INTEGER ...), or upserts and reads
// would silently misbehave.
bool ColumnsMatch(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &raw, nullptr) != SQLITE_OK) {
        return false;
    }
    bool keyOk = false;
    bool valueOk = false;
    int columns = 0;
    while (sqlite3_step(raw) == SQLITE_ROW) {
        ++columns;
        const unsigned char* name = sqlite3_column_text(raw, 1);
        const unsigned char* type = sqlite3_column_text(raw, 2);
        int primaryKey = sqlite3_column_int(raw, 5);
        keyOk = keyOk || (IsNamed(name, "key") && IsNamed(type, "text") && primaryKey == 1);
        valueOk = valueOk || (IsNamed(name, "value") && IsNamed(type, "integer") && primaryKey == 0);
    }
    sqlite3_finalize(raw);
    return columns == 2 && keyOk && valueOk;
}

struct Failure {
    Outcome outcome;
    std::string error;
};

Failure SqliteFailure(sqlite3* db, int rc) {
    return {Classify(rc), sqlite3_errmsg(db)};
}

// Read-only checks, so a bad file is set aside with its bytes untouched.
std::optional<Failure> CheckFile(sqlite3* db) {
    std::vector<std::string> check;
    int rc = QueryTexts(db, "PRAGMA quick_check", check);
    if (rc != SQLITE_OK) {
        return SqliteFailure(db, rc);
    }
    if (check.size() != 1 || check[0] != "ok") {
        return Failure{Outcome::Unusable, "integrity check failed: " + (check.empty() ? "" : check[0])};
    }
    std::vector<std::string> types;
    rc = QueryTexts(db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", types);
    if (rc != SQLITE_OK) {
        return SqliteFailure(db, rc);
    }
    bool absent = types.empty();  // created by Configure
    if (!absent && (types != std::vector<std::string>{"table"} || !ColumnsMatch(db))) {
        return Failure{Outcome::Unusable, "prefs has an unexpected layout"};
    }
    return std::nullopt;
}

std::optional<Failure> Configure(sqlite3* db, const std::string& path) {
    std::vector<std::string> mode;
    int rc = QueryTexts(db, "PRAGMA journal_mode=WAL", mode);
    if (rc != SQLITE_OK) {
        return SqliteFailure(db, rc);
    }
    if (mode.empty() || mode[0] != "wal") {
        // Still durable with a rollback journal and synchronous=FULL, so keep going.
        Log::Warning("prefs: " + path + " cannot use WAL journaling; using " +
                     (mode.empty() ? "?" : mode[0]));
    }
    // The log is copied into the database every few commits and cut back to a small size after,
    // so that it never grows to fill a small disk between the checkpoints after races.
    for (const char* sql : {"PRAGMA synchronous=FULL", "PRAGMA wal_autocheckpoint=16",
                            "PRAGMA journal_size_limit=65536", CreateSchemaSql}) {
        rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            return SqliteFailure(db, rc);
        }
    }
    return std::nullopt;
}

// SQLite gives ":memory:" and "file:" names a special meaning; a prefs path is always a plain file.
std::string SqliteFileName(const std::string& path) {
    bool special = path.starts_with(':') || path.starts_with("file:");
    return special ? "./" + path : path;
}

// `path` as the path of a "file:" URI: every byte but unreserved ones and '/' percent-encoded.
std::string UriPath(const std::string& path) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += c;
        } else {
            uri += '%';
            uri += Hex[byte >> 4];
            uri += Hex[byte & 15];
        }
    }
    return uri;
}

// A file in WAL mode (header bytes 18 and 19 are 2) with no log beside it, or an empty one.
bool IsIdleWalFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char header[20] = {};
    if (!file.read(header, sizeof header) || header[18] != 2 || header[19] != 2) {
        return false;
    }
    std::error_code ec;
    const std::string wal = path + "-wal";
    return !fs::exists(fs::symlink_status(wal, ec)) || fs::file_size(wal, ec) == 0;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

bool AnyExists(const std::string& base) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(base, ec))) {
        return true;
    }
    for (const char* suffix : Companions) {
        if (fs::exists(fs::symlink_status(base + suffix, ec))) {
            return true;
        }
    }
    return false;
}

std::string FreeAsideName(const std::string& path) {
    std::string base = path + ".corrupt-" + UtcStamp();
    std::string candidate = base;
    for (int counter = 1; AnyExists(candidate); ++counter) {
        candidate = base + "-" + std::to_string(counter);
    }
    return candidate;
}

// Moves the file and its companions to `aside` without overwriting anything. Companions go first:
// a stale WAL or hot journal left at `path` would be replayed into the fresh store.
bool SetAside(const std::string& path, const std::string& aside, std::string& error) {
    std::vector<std::pair<std::string, std::string>> moved;
    std::vector<std::pair<std::string, std::string>> moves;
    for (const char* suffix : Companions) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(path + suffix, ec))) {
            moves.emplace_back(path + suffix, aside + suffix);
        }
    }
    moves.emplace_back(path, aside);
    for (const auto& [from, to] : moves) {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) {
            error = "cannot rename " + from + ": " + ec.message();
            for (const auto& [back, current] : moved) {
                fs::rename(current, back, ec);
            }
            return false;
        }
        moved.emplace_back(from, to);
    }
    return true;
}

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

struct Statements {
    Statement set;
    Statement remove;
    Statement removeAll;
};

struct Attempt {
    Outcome outcome = Outcome::Unavailable;
    std::string error;
    Db db;
    Statements statements;
    detail::PrefsValues values;
};

bool Prepare(sqlite3* db, Statements& statements, std::string& error) {
    const std::pair<Statement*, const char*> sources[] = {
        {&statements.set,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
         "excluded.value"},
        {&statements.remove, "DELETE FROM prefs WHERE key = ?1"},
        {&statements.removeAll, "DELETE FROM prefs"},
    };
    for (const auto& [target, sql] : sources) {
        sqlite3_stmt* raw = nullptr;
        // Persistent: these live as long as the store.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db);
            return false;
        }
        target->reset(raw);
    }
    return true;
}

// Every row: an int, or none for a value of another type or out of the int range.
std::optional<Failure> ReadAll(sqlite3* db, detail::PrefsValues& values) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &raw, nullptr);
    if (rc != SQLITE_OK) {
        return SqliteFailure(db, rc);
    }
    Statement statement(raw);
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        const auto keySize = static_cast<std::size_t>(sqlite3_column_bytes(raw, 0));  // keys may hold NULs
        const sqlite3_int64 value = sqlite3_column_int64(raw, 1);
        const bool isInt =
            sqlite3_column_type(raw, 1) == SQLITE_INTEGER && value >= INT_MIN && value <= INT_MAX;
        values.insert_or_assign(key != nullptr ? std::string(key, keySize) : std::string(),
                                isInt ? std::optional<int>(static_cast<int>(value)) : std::nullopt);
    }
    return rc == SQLITE_DONE ? std::nullopt : std::optional<Failure>(SqliteFailure(db, rc));
}

Attempt TryOpen(const std::string& path) {
    Attempt attempt;
    auto fail = [&](Outcome outcome, std::string error) {
        attempt.outcome = outcome;
        attempt.error = std::move(error);
        attempt.statements = {};
        attempt.db.reset();
        return std::move(attempt);
    };
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(SqliteFileName(path).c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    attempt.db.reset(raw);
    if (rc != SQLITE_OK) {
        return fail(Outcome::Unavailable, raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    sqlite3* db = attempt.db.get();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // Until the file checks out, closing must not checkpoint or delete a WAL that may be set aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    if (sqlite3_db_readonly(db, "main") == 1) {
        return fail(Outcome::Unavailable, "the file is read-only");
    }
    std::optional<Failure> failure = CheckFile(db);
    if (!failure) {
        failure = Configure(db, path);
    }
    if (!failure) {
        failure = ReadAll(db, attempt.values);
    }
    if (failure) {
        return fail(failure->outcome, failure->error);
    }
    std::string error;
    if (!Prepare(db, attempt.statements, error)) {
        return fail(Outcome::Unusable, error);
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    attempt.outcome = Outcome::Ok;
    return attempt;
}

// For a file that cannot be written: the checks of TryOpen without any write, then every value.
// A WAL file whose folder cannot take the shared-memory file is read as immutable when no
// write-ahead log exists (so no connection is writing it).
Attempt TryOpenReadOnly(const std::string& path) {
    Attempt attempt;
    for (const bool immutable : {false, true}) {
        if (immutable && !IsIdleWalFile(path)) {
            break;
        }
        sqlite3* raw = nullptr;
        const std::string name = immutable ? "file:" + UriPath(path) + "?immutable=1" : SqliteFileName(path);
        const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        Db db(raw);
        if (rc != SQLITE_OK) {
            attempt.error = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
            continue;
        }
        sqlite3_extended_result_codes(raw, 1);
        sqlite3_busy_timeout(raw, BusyTimeoutMs);
        std::optional<Failure> failure = CheckFile(raw);
        if (!failure) {
            attempt.values.clear();
            failure = ReadAll(raw, attempt.values);
        }
        if (failure) {
            attempt.outcome = failure->outcome;
            attempt.error = failure->error;
            if (failure->outcome == Outcome::Unusable) {
                break;
            }
            continue;
        }
        attempt.outcome = Outcome::Ok;
        return attempt;
    }
    if (attempt.outcome == Outcome::Unusable && attempt.error.find("no such table") != std::string::npos) {
        attempt.outcome = Outcome::Unavailable;  // no prefs table, and none can be made
    }
    return attempt;
}

// Resets the statement and steps it once bound; SQLITE_DONE on success.
int Step(sqlite3_stmt* statement, int bindResult) {
    StatementUse use(statement);
    return bindResult == SQLITE_OK ? sqlite3_step(statement) : bindResult;
}

/// The desktop store's writer: a thread that owns the connection once the file is open and
/// stores the changes it is given in order, each batch in one transaction, committed and synced.
/// A batch that fails is kept and tried again, together with what came after it, when the next
/// changes come and after a pause that grows while the failure lasts; a full disk first has the
/// write-ahead log emptied (its space may be what is missing).
class SqliteWriter final : public detail::PrefsBackend {
public:
    SqliteWriter(Db db, Statements statements, std::string path)
        : _db(std::move(db)),
          _statements(std::move(statements)),
          _path(std::move(path)),
          _thread([this] { Run(); }) {}

    ~SqliteWriter() override {
        {
            const std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _wake.notify_all();
        _thread.join();
    }

    void Write(detail::PrefsChanges changes) override {
        {
            const std::lock_guard lock(_mutex);
            _queued.Append(std::move(changes));
            ++_handedOver;
        }
        _wake.notify_all();
    }

    bool Flush() override {
        std::unique_lock lock(_mutex);
        const std::uint64_t target = ++_handedOver;  // a request to try again now
        _tryNow = true;
        _wake.notify_all();
        _tried.wait(lock, [&] { return _triedUpTo >= target; });
        return !_failing;
    }

    bool Saving() const override { return !_failing; }

    void Checkpoint() override {
        {
            const std::lock_guard lock(_mutex);
            _checkpoint = true;
        }
        _wake.notify_all();
    }

private:
    static constexpr std::chrono::milliseconds FirstPause{250};
    static constexpr std::chrono::milliseconds LongestPause{4000};

    void Run() {
        EmptyLog();  // what an earlier run left in the log goes into the database, which takes its pages
        detail::PrefsChanges failed;
        std::chrono::milliseconds pause = FirstPause;
        std::unique_lock lock(_mutex);
        for (bool stopping = false; !stopping;) {
            const auto ready = [&] { return !_queued.Empty() || _tryNow || _checkpoint || _stopping; };
            if (failed.Empty()) {
                _wake.wait(lock, ready);
            } else {
                _wake.wait_for(lock, pause, ready);
            }
            const bool fresh = !_queued.Empty();
            detail::PrefsChanges work = std::exchange(failed, {});
            work.Append(std::exchange(_queued, {}));
            const std::uint64_t upTo = _handedOver;
            const bool checkpoint = std::exchange(_checkpoint, false);
            _tryNow = false;
            stopping = _stopping;
            lock.unlock();

            const std::string error = work.Empty() ? std::string() : StoreWithSpace(work);
            if (error.empty() && checkpoint) {
                EmptyLog();
            }
            if (!error.empty() && (fresh || stopping)) {
                Log::Error("prefs: cannot save " + work.Describe() + ": " + error +
                           (stopping ? "; these changes are lost" : "; kept in memory and retried"));
            } else if (error.empty() && !work.Empty() && _failing) {
                Log::Info("prefs: the values kept in memory are saved again");
            }

            lock.lock();
            if (!error.empty()) {
                failed = std::move(work);
                pause = std::min(pause * 2, LongestPause);
            } else {
                pause = FirstPause;
            }
            _failing = !failed.Empty();
            _triedUpTo = upTo;
            _tried.notify_all();
        }
    }

    // Stores `changes`; on a full disk empties the log and tries once more. "" or what failed.
    std::string StoreWithSpace(const detail::PrefsChanges& changes) {
        int rc = SQLITE_OK;
        std::string error = Store(changes, rc);
        if (!error.empty() && (rc & 0xff) == SQLITE_FULL) {
            EmptyLog();
            error = Store(changes, rc);
        }
        return error;
    }

    // `changes` in one transaction, committed and synced; "" or SQLite's error (its code in `rc`).
    std::string Store(const detail::PrefsChanges& changes, int& rc) {
        sqlite3* db = _db.get();
        rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && changes.clearAll) {
            rc = Step(_statements.removeAll.get(), SQLITE_OK);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        for (auto it = changes.values.begin(); rc == SQLITE_OK && it != changes.values.end(); ++it) {
            sqlite3_stmt* statement = it->second ? _statements.set.get() : _statements.remove.get();
            int bound = BindText(statement, 1, it->first);
            if (bound == SQLITE_OK && it->second) {
                bound = sqlite3_bind_int64(statement, 2, *it->second);
            }
            rc = Step(statement, bound);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        if (rc == SQLITE_OK) {
            rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK) {
            return {};
        }
        std::string error = sqlite3_errmsg(db);
        rc = sqlite3_extended_errcode(db);
        if (sqlite3_get_autocommit(db) == 0) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return error;
    }

    // Copies the write-ahead log into the database and truncates it to nothing.
    void EmptyLog() {
        const int rc =
            sqlite3_wal_checkpoint_v2(_db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            Log::Info(std::string("prefs: the write-ahead log of ") + _path +
                      " could not be emptied now: " + sqlite3_errmsg(_db.get()));
        }
    }

    // Owned by the writer thread once it runs.
    Db _db;
    Statements _statements;
    const std::string _path;

    std::mutex _mutex;  // guards what follows, up to the thread
    std::condition_variable _wake;
    std::condition_variable _tried;
    detail::PrefsChanges _queued;
    std::uint64_t _handedOver = 0;  // Write and Flush calls so far
    std::uint64_t _triedUpTo = 0;   // every call up to this one has been tried
    bool _tryNow = false;
    bool _checkpoint = false;
    bool _stopping = false;
    std::atomic<bool> _failing{false};

    std::thread _thread;  // last: starts once everything it uses exists
};

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::OpenFile(const std::string& path) {
    if (path.empty()) {
        return FallbackToMemory("no store path was given");
    }
    const auto writable = [&path](Attempt& opened) {
        return std::unique_ptr<PrefsStore>(new PrefsStore(
            std::make_unique<SqliteWriter>(std::move(opened.db), std::move(opened.statements), path),
            std::move(opened.values), path));
    };
    std::string error;
    {
        Attempt first = TryOpen(path);
        if (first.outcome == Outcome::Ok) {
            return writable(first);
        }
        error = first.error;
        std::error_code ec;
        if (first.outcome == Outcome::Unavailable && fs::is_regular_file(path, ec)) {
            Attempt reading = TryOpenReadOnly(path);
            if (reading.outcome == Outcome::Ok) {
                Log::Warning("prefs: store " + path + " cannot be written (" + error +
                             "); its values are read, and changes last for this run only");
                return std::unique_ptr<PrefsStore>(new PrefsStore(std::make_unique<detail::ReadOnlyBackend>(),
                                                                  std::move(reading.values), path, true));
            }
        }
        if (first.outcome == Outcome::Unavailable || !fs::is_regular_file(path, ec)) {
            return FallbackToMemory("cannot open store " + path + " (" + error + ")");
        }
    }  // the failed connection is closed here, before its file is moved
    std::string aside = FreeAsideName(path);
    std::string moveError;
    if (!SetAside(path, aside, moveError)) {
        return FallbackToMemory("store " + path + " is unusable (" + error +
                                ") and could not be set aside (" + moveError + ")");
    }
    Log::Warning("prefs: store " + path + " was unusable (" + error + "); moved it to " + aside +
                 " and started a fresh store");
    Attempt fresh = TryOpen(path);
    if (fresh.outcome != Outcome::Ok) {
        return FallbackToMemory("cannot create a fresh store at " + path + " (" + fresh.error + ")");
    }
    return writable(fresh);
}

}  // namespace engine
