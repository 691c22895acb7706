#include "Platform/DB/Connection.h"

#include <sqlite3.h>

#include <atomic>
#include <cctype>
#include <mutex>
#include <optional>

#include "Platform/DB/Database.h"
#include "Platform/DB/Dialect.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Sql/SqlTokenizer.h"
#include "Platform/DB/StandIns.h"

namespace mmdb::db {
namespace {

constexpr std::size_t kMaxCachedStatements = 512;

// ---- The files in force -------------------------------------------------------------------

std::mutex filesMutex;
std::optional<DatabaseFiles> files;
std::atomic<std::uint64_t> filesGeneration{1};

std::filesystem::path beside(const std::filesystem::path& main, const char* suffix) {
    return main.parent_path() / (main.stem().string() + suffix + main.extension().string());
}

// ---- Text comparison as on the production server: case and trailing blanks ignored -------

int compareText(void*, int lengthA, const void* a, int lengthB, const void* b) {
    auto* x = static_cast<const unsigned char*>(a);
    auto* y = static_cast<const unsigned char*>(b);
    while (lengthA > 0 && x[lengthA - 1] == ' ') --lengthA;
    while (lengthB > 0 && y[lengthB - 1] == ' ') --lengthB;
    const int common = lengthA < lengthB ? lengthA : lengthB;
    for (int i = 0; i < common; ++i) {
        const int cx = std::tolower(x[i]);
        const int cy = std::tolower(y[i]);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

// Binds the values in order; values beyond the statement's parameters are left out.
void bindParameters(sqlite3_stmt* stmt, const std::vector<SqlValue>& parameters) {
    const int wanted = sqlite3_bind_parameter_count(stmt);
    int index = 1;
    for (const SqlValue& value : parameters) {
        if (index > wanted) break;
        std::visit([&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) sqlite3_bind_null(stmt, index);
            else if constexpr (std::is_same_v<T, std::int64_t>) sqlite3_bind_int64(stmt, index, v);
            else if constexpr (std::is_same_v<T, double>) sqlite3_bind_double(stmt, index, v);
            else sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        }, value);
        ++index;
    }
}

// The table an INSERT (or REPLACE) statement writes to, as written ("history.T" or "T"); none
// for any other statement.
std::optional<std::string> insertTarget(std::string_view sql) {
    std::vector<sql::Token> words;
    for (const sql::Token& token : sql::tokenize(sql)) {
        if (sql::isTrivia(token)) continue;
        words.push_back(token);
        if (words.size() == 7) break;
    }
    auto word = [&](std::size_t k, std::string_view w) {
        return k < words.size() && words[k].kind == sql::TokenKind::Identifier && sql::equalsIgnoreCase(words[k].text, w);
    };
    auto name = [&](std::size_t k) {
        return k < words.size() &&
               (words[k].kind == sql::TokenKind::Identifier || words[k].kind == sql::TokenKind::QuotedIdentifier);
    };
    std::size_t k = 0;
    if (word(0, "INSERT")) {
        k = 1;
        if (word(1, "OR")) k = 3;
    } else if (!word(0, "REPLACE")) {
        return std::nullopt;
    } else {
        k = 1;
    }
    if (!word(k, "INTO") || !name(k + 1)) return std::nullopt;
    std::string table(words[k + 1].text);
    if (k + 3 < words.size() && words[k + 2].kind == sql::TokenKind::Operator && words[k + 2].text == "." && name(k + 3)) {
        table += '.';
        table += words[k + 3].text;
    }
    return table;
}

struct ThreadConnections {
    std::unique_ptr<Connection> main;
    std::unique_ptr<Connection> counters;
};

}  // namespace

// ---- Database files -------------------------------------------------------------------------

void openDatabase(DatabaseFiles requested) {
    if (requested.history.empty()) requested.history = beside(requested.main, "-history");
    if (requested.counters.empty()) requested.counters = beside(requested.main, "-counters");
    {
        std::lock_guard lock(filesMutex);
        files = std::move(requested);
        filesGeneration.fetch_add(1, std::memory_order_acq_rel);
    }
    installBuiltIns();
}

std::optional<DatabaseFiles> currentDatabase() {
    std::lock_guard lock(filesMutex);
    return files;
}

void closeDatabase() {
    std::lock_guard lock(filesMutex);
    files.reset();
    filesGeneration.fetch_add(1, std::memory_order_acq_rel);
}

// ---- Statement leases -----------------------------------------------------------------------

StatementLease::StatementLease(StatementLease&& other) noexcept
    : owner_(other.owner_), stmt_(other.stmt_), cached_(other.cached_) {
    other.stmt_ = nullptr;
}

StatementLease& StatementLease::operator=(StatementLease&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = other.owner_;
        stmt_ = other.stmt_;
        cached_ = other.cached_;
        other.stmt_ = nullptr;
    }
    return *this;
}

StatementLease::~StatementLease() { release(); }

void StatementLease::release() {
    if (stmt_ != nullptr) owner_->giveBack(stmt_, cached_);
    stmt_ = nullptr;
}

// ---- Connection -----------------------------------------------------------------------------

Connection* Connection::forThread(Target target, int& rc) {
    thread_local ThreadConnections connections;
    std::unique_ptr<Connection>& slot = target == Target::Main ? connections.main : connections.counters;
    const std::uint64_t generation = filesGeneration.load(std::memory_order_acquire);
    if (slot && slot->generation_ == generation) return slot.get();
    slot.reset();

    std::optional<DatabaseFiles> current = currentDatabase();
    if (!current && openDatabaseFromSettings()) current = currentDatabase();
    if (!current) {
        rc = kNotOpen;
        return nullptr;
    }
    const std::filesystem::path& path = target == Target::Main ? current->main : current->counters;
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        rc = kDatabaseErrorBase + SQLITE_CANTOPEN;
        return nullptr;
    }
    slot.reset(new Connection(db, generation));
    sqlite3_busy_timeout(db, current->busyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_create_collation(db, "MMTEXT", SQLITE_UTF8, nullptr, compareText);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=OFF"}) {
        if (sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) {
            rc = slot->fail(sqlite3_errcode(db), pragma);
            slot.reset();
            return nullptr;
        }
    }
    if (target == Target::Main) {
        rc = slot->executeNative(SqlText{"ATTACH DATABASE ? AS history", {current->history.string()}}, nullptr);
        if (rc != kOk) {
            slot.reset();
            return nullptr;
        }
    }
    return slot.get();
}

Connection::~Connection() {
    // An open transaction of a thread that goes away is rolled back by closing.
    for (auto& [sql, entry] : cache_) sqlite3_finalize(entry.stmt);
    sqlite3_close_v2(db_);
}

void Connection::refreshFunctions() {
    const std::uint64_t version = functionsVersion();
    if (version == functionsVersion_) return;
    installFunctions(*this);
    functionsVersion_ = version;
}

int Connection::fail(int sqliteCode, std::string_view statement) {
    lastError_ = sqlite3_errstr(sqliteCode);
    if (db_ != nullptr && sqlite3_errcode(db_) == sqliteCode) lastError_ = sqlite3_errmsg(db_);
    lastError_ += " [";
    lastError_ += redactForLog(statement);
    lastError_ += "]";
    switch (sqliteCode) {
        case SQLITE_BUSY_SNAPSHOT:
        case SQLITE_LOCKED:
        case SQLITE_LOCKED_SHAREDCACHE:
            return kDeadlock;
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_ROWID:
            return kDuplicateKey;
        default:
            break;
    }
    if ((sqliteCode & 0xFF) == SQLITE_BUSY) return kLockTimeout;
    return kDatabaseErrorBase + (sqliteCode & 0xFF);
}

int Connection::prepareNative(const SqlText& text, StatementLease& out) {
    refreshFunctions();
    out.release();
    sqlite3_stmt* stmt = nullptr;
    auto found = cache_.find(text.sql);
    bool cached = false;
    if (found != cache_.end() && !found->second.inUse) {
        stmt = found->second.stmt;
        found->second.inUse = true;
        cached = true;
    } else {
        const int code = sqlite3_prepare_v3(db_, text.sql.c_str(), static_cast<int>(text.sql.size() + 1),
                                            SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (code != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return fail(code, text.sql);
        }
        if (found == cache_.end() && cache_.size() < kMaxCachedStatements) {
            cache_.emplace(text.sql, CacheEntry{stmt, true});
            cached = true;
        }
    }
    bindParameters(stmt, text.parameters);
    out = StatementLease(this, stmt, cached);
    return kOk;
}

void Connection::giveBack(sqlite3_stmt* stmt, bool cached) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (!cached) {
        sqlite3_finalize(stmt);
        return;
    }
    auto found = cache_.find(std::string_view(sqlite3_sql(stmt)));
    if (found != cache_.end() && found->second.stmt == stmt) found->second.inUse = false;
}

int Connection::step(StatementLease& statement) {
    const int code = sqlite3_step(statement.get());
    if (code == SQLITE_ROW) return kOk;
    if (code == SQLITE_DONE) return kNoData;
    return fail(sqlite3_reset(statement.get()), sqlite3_sql(statement.get()));
}

int Connection::executeNative(const SqlText& text, DBtran* tran, const SqlText* replay) {
    lastRecorded_ = nullptr;
    StatementLease statement;
    int rc = prepareNative(text, statement);
    if (rc != kOk) return rc;
    do {
        rc = step(statement);
    } while (rc == kOk);
    if (rc != kNoData) return rc;
    if (!sqlite3_stmt_readonly(statement.get())) record(replay ? *replay : text, tran, replay == nullptr);
    return kOk;
}

bool Connection::isOpen(const DBtran* tran) const {
    if (tran == nullptr) return false;
    for (const Frame& frame : frames_)
        if (frame.owner == tran) return true;
    return false;
}

void Connection::recordWrite(const SqlText& text, DBtran* tran) { record(text, tran, true); }

void Connection::record(const SqlText& text, DBtran* tran, bool pinInsert) {
    lastRecorded_ = nullptr;
    if (frames_.empty()) return;  // autocommit: nothing to undo, nothing to re-run
    std::vector<RecordedWrite>* list = &survivors_;  // given no (live) transaction: independent of the open ones
    for (std::size_t k = 0; k < frames_.size(); ++k) {
        if (frames_[k].owner != tran) continue;
        if (k == 0) return;  // the outermost transaction's write
        list = &frames_[k].pending;  // a nested transaction's own write
        break;
    }
    list->push_back(RecordedWrite{text, false});
    // An insert re-run after the rollback would draw a new row id; the pin moves the re-run row
    // to the id the insert got now, which rows and callers may already hold. Pinning never
    // collides: the rows present after the re-run all held their ids together before it.
    std::optional<std::string> table = pinInsert ? insertTarget(text.sql) : std::nullopt;
    if (table && sqlite3_changes(db_) == 1) {
        const std::int64_t rowId = sqlite3_last_insert_rowid(db_);
        list->push_back(RecordedWrite{SqlText{"UPDATE " + *table + " SET rowid = ? WHERE rowid = last_insert_rowid()", {rowId}}, true});
    }
    lastRecorded_ = &(*list)[list->size() - (table ? 2 : 1)].text;
}

void Connection::patchLastRecordedSerial(std::int64_t serial) {
    if (lastRecorded_ != nullptr && !lastRecorded_->parameters.empty()) lastRecorded_->parameters.front() = serial;
    lastRecorded_ = nullptr;
}

int Connection::runSavepointCommand(const std::string& sql) {
    const int code = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
    return code == SQLITE_OK ? kOk : fail(sqlite3_extended_errcode(db_), sql);
}

int Connection::begin(DBtran* tran) {
    if (isOpen(tran)) return kMisuse;
    if (frames_.empty()) {
        const int rc = runSavepointCommand("BEGIN IMMEDIATE");
        if (rc != kOk) return rc;
    }
    std::string savepoint = "mmdb_sp_" + std::to_string(++savepointSerial_);
    const int rc = runSavepointCommand("SAVEPOINT " + savepoint);
    if (rc != kOk) {
        if (frames_.empty()) runSavepointCommand("ROLLBACK");
        return rc;
    }
    frames_.push_back(Frame{tran, std::move(savepoint), survivors_.size(), {}});
    return kOk;
}

int Connection::commit(DBtran* tran) {
    if (frames_.empty() || frames_.back().owner != tran) return kMisuse;
    Frame& frame = frames_.back();
    int rc = runSavepointCommand("RELEASE " + frame.savepoint);
    if (rc != kOk) return rc;
    if (frames_.size() > 1) {
        // A nested transaction was independent on the production server: once committed, its
        // writes survive a rollback of the transactions around it.
        for (RecordedWrite& write : frame.pending) survivors_.push_back(std::move(write));
        frames_.pop_back();
        return kOk;
    }
    frames_.pop_back();
    survivors_.clear();
    rc = runSavepointCommand("COMMIT");
    if (rc != kOk) runSavepointCommand("ROLLBACK");
    return rc;
}

void Connection::rollback(DBtran* tran) {
    std::size_t k = 0;
    while (k < frames_.size() && frames_[k].owner != tran) ++k;
    if (k == frames_.size()) return;
    const Frame frame = std::move(frames_[k]);
    frames_.resize(k);  // the frames nested in it go with it
    runSavepointCommand("ROLLBACK TO " + frame.savepoint);
    // Re-run the independent writes that the rollback undid, before the lock is released.
    // Recording is off while they run: frames_ no longer holds the rolled-back frame, and the
    // survivors stay listed for an outer rollback.
    std::vector<RecordedWrite> keep(survivors_.begin() + static_cast<long>(frame.survivorsMark), survivors_.end());
    survivors_.resize(frame.survivorsMark);
    std::vector<Frame> outer = std::move(frames_);
    frames_.clear();
    bool insertedOne = false;
    for (const RecordedWrite& write : keep) {
        if (write.pinsPrevious && !insertedOne) continue;  // never move a row this re-run did not make
        insertedOne = executeNative(write.text, nullptr, nullptr) == kOk && changes() == 1;
    }
    frames_ = std::move(outer);
    for (RecordedWrite& write : keep) survivors_.push_back(std::move(write));
    runSavepointCommand("RELEASE " + frame.savepoint);
    if (k == 0) {
        survivors_.clear();
        runSavepointCommand("COMMIT");
    }
}

std::int64_t Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int Connection::changes() const { return sqlite3_changes(db_); }

}  // namespace mmdb::db
