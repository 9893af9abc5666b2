// The desktop backend of PrefsStore: an SQLite file (or an in-memory database).
#include "engine/prefs/PrefsStore.h"

#include <sqlite3.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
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
    for (const char* sql : {"PRAGMA synchronous=FULL", CreateSchemaSql}) {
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

}  // namespace

struct PrefsStore::Attempt {
    Outcome outcome = Outcome::Unavailable;
    std::string error;
    Db db;
    Statements statements;
};

void PrefsStore::DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}
void PrefsStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

bool PrefsStore::Prepare(sqlite3* db, Statements& statements, std::string& error) {
    const std::pair<Statement*, const char*> sources[] = {
        {&statements.get, "SELECT value FROM prefs WHERE key = ?1"},
        {&statements.set,
         "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
         "excluded.value"},
        {&statements.remove, "DELETE FROM prefs WHERE key = ?1"},
        {&statements.removeAll, "DELETE FROM prefs"},
        {&statements.keysWithPrefix, "SELECT key FROM prefs WHERE substr(key, 1, length(?1)) = ?1"},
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

PrefsStore::Attempt PrefsStore::TryOpen(const std::string& path) {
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

// For a file that cannot be written: the checks of TryOpen without any write. A WAL file whose
// folder cannot take the shared-memory file is read as immutable when no write-ahead log exists
// (so no connection is writing it).
PrefsStore::Attempt PrefsStore::TryOpenReadOnly(const std::string& path) {
    Attempt attempt;
    for (const bool immutable : {false, true}) {
        if (immutable && !IsIdleWalFile(path)) {
            break;
        }
        sqlite3* raw = nullptr;
        const std::string name = immutable ? "file:" + UriPath(path) + "?immutable=1" : SqliteFileName(path);
        const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
        int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
        attempt.db.reset(raw);
        if (rc != SQLITE_OK) {
            attempt.error = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
            attempt.db.reset();
            continue;
        }
        sqlite3* db = attempt.db.get();
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BusyTimeoutMs);
        std::optional<Failure> failure = CheckFile(db);
        if (failure) {
            attempt.outcome = failure->outcome;
            attempt.error = failure->error;
            if (failure->outcome == Outcome::Unusable) {
                break;
            }
            continue;
        }
        if (!Prepare(db, attempt.statements, attempt.error)) {
            attempt.outcome = Outcome::Unavailable;  // no prefs table, and none can be made
            break;
        }
        attempt.outcome = Outcome::Ok;
        return attempt;
    }
    attempt.statements = {};
    attempt.db.reset();
    return attempt;
}

std::unique_ptr<PrefsStore> PrefsStore::OpenMemory() {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Db db(raw);
    Statements statements;
    std::string error = sqlite3_errstr(rc);
    if (rc != SQLITE_OK || sqlite3_exec(raw, CreateSchemaSql, nullptr, nullptr, nullptr) != SQLITE_OK ||
        !Prepare(raw, statements, error)) {
        // Only out of memory gets here; there is nothing sensible left to fall back to.
        throw Error("prefs: cannot create an in-memory store: " + error);
    }
    return std::unique_ptr<PrefsStore>(new PrefsStore(std::move(db), std::move(statements), {}));
}

std::unique_ptr<PrefsStore> PrefsStore::OpenFile(const std::string& path) {
    if (path.empty()) {
        return FallbackToMemory("no store path was given");
    }
    std::string error;
    {
        Attempt first = TryOpen(path);
        if (first.outcome == Outcome::Ok) {
            return std::unique_ptr<PrefsStore>(
                new PrefsStore(std::move(first.db), std::move(first.statements), path));
        }
        error = first.error;
        std::error_code ec;
        if (first.outcome == Outcome::Unavailable && fs::is_regular_file(path, ec)) {
            Attempt reading = TryOpenReadOnly(path);
            if (reading.outcome == Outcome::Ok) {
                Log::Warning("prefs: store " + path + " cannot be written (" + error +
                             "); its values are read, and changes last for this run only");
                return std::unique_ptr<PrefsStore>(
                    new PrefsStore(std::move(reading.db), std::move(reading.statements), path, true));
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
    return std::unique_ptr<PrefsStore>(
        new PrefsStore(std::move(fresh.db), std::move(fresh.statements), path));
}

// The value on disk; `present` tells a row of another type from no row.
std::optional<int> PrefsStore::ReadStored(std::string_view key, bool& present) const {
    present = false;
    sqlite3_stmt* statement = _statements.get.get();
    StatementUse use(statement);
    int rc = BindText(statement, 1, key);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
    }
    if (rc == SQLITE_DONE) {
        return std::nullopt;
    }
    if (rc != SQLITE_ROW) {
        Log::Error("prefs: cannot read key " + Quoted(key) + ": " + sqlite3_errmsg(_db.get()));
        return std::nullopt;
    }
    present = true;
    sqlite3_int64 value = sqlite3_column_int64(statement, 0);
    if (sqlite3_column_type(statement, 0) != SQLITE_INTEGER || value < INT_MIN || value > INT_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::vector<std::string> PrefsStore::StoredKeysStartingWith(std::string_view prefix) const {
    std::vector<std::string> keys;
    sqlite3_stmt* statement = _statements.keysWithPrefix.get();
    StatementUse use(statement);
    int rc = BindText(statement, 1, prefix);
    while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        keys.emplace_back(text ? text : "");
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) {
        Log::Error("prefs: cannot list keys starting with " + Quoted(prefix) + ": " +
                   sqlite3_errmsg(_db.get()));
    }
    return keys;
}

// Everything unsaved in one transaction, committed and synced; "" or SQLite's error.
std::string PrefsStore::WriteUnsaved() {
    sqlite3* db = _db.get();
    auto step = [](sqlite3_stmt* statement, int bindResult) {
        StatementUse use(statement);
        return bindResult == SQLITE_OK ? sqlite3_step(statement) : bindResult;
    };
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && _unsavedClear) {
        rc = step(_statements.removeAll.get(), SQLITE_OK) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    for (auto it = _unsaved.begin(); rc == SQLITE_OK && it != _unsaved.end(); ++it) {
        sqlite3_stmt* statement = it->second ? _statements.set.get() : _statements.remove.get();
        int bound = BindText(statement, 1, it->first);
        if (bound == SQLITE_OK && it->second) {
            bound = sqlite3_bind_int64(statement, 2, *it->second);
        }
        rc = step(statement, bound) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
    }
    std::string error;
    if (rc == SQLITE_OK) {
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        if (sqlite3_get_autocommit(db) == 0) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    return error;
}

}  // namespace engine
