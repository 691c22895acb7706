#include "Platform/DB/Connection.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

#include "Platform/DB/ColumnRules.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Dialect.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/RowCodec.h"
#include "Platform/DB/SingleValue.h"
#include "Platform/DB/StandIns.h"
#include "Platform/DB/TableDirectory.h"
#include "Platform/DB/TextCollation.h"
#include "Platform/DB/WriterQueue.h"

namespace mmdb::db {
namespace {

constexpr std::size_t kMaxCachedStatements = 512;
constexpr std::size_t kMaxPlans = 1024;
// A commit that leaves this many pages in the write-ahead log checkpoints it (SQLite's own
// automatic checkpoint, run by the writer once it has handed its turn on). Past the second
// figure the checkpoint runs before the turn passes: no writer adds to the log meanwhile, so
// the checkpoint can take in all of it and the next writer starts the log over.
constexpr int kCheckpointFrames = 1000;
constexpr int kCheckpointInTurnFrames = 4 * kCheckpointFrames;

// ---- The files in force -------------------------------------------------------------------

std::mutex filesMutex;
std::optional<DatabaseFiles> files;
std::atomic<std::uint64_t> filesGeneration{1};

std::filesystem::path beside(const std::filesystem::path& main, const char* suffix) {
    return main.parent_path() / (main.stem().string() + suffix + main.extension().string());
}

// Binds one value (a SqlValue, or a literal's value) to the parameter at `index`.
template <class Value>
void bindValue(sqlite3_stmt* stmt, int index, const Value& value) {
    std::visit([&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) sqlite3_bind_null(stmt, index);
        else if constexpr (std::is_same_v<T, std::int64_t>) sqlite3_bind_int64(stmt, index, v);
        else if constexpr (std::is_same_v<T, double>) sqlite3_bind_double(stmt, index, v);
        else sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }, value);
}

// Binds the values from `index` on, as far as the statement's `wanted` parameters go; answers
// the index after the last one bound.
int bindValues(sqlite3_stmt* stmt, std::span<const SqlValue> values, int index, int wanted) {
    for (const SqlValue& value : values) {
        if (index > wanted) break;
        bindValue(stmt, index++, value);
    }
    return index;
}

// Binds NULL to the parameters from `index` to `wanted`. Every parameter is bound on every use,
// so a statement given back keeps its bindings until the next use replaces them all.
void bindNullsFrom(sqlite3_stmt* stmt, int index, int wanted) {
    for (; index <= wanted; ++index) sqlite3_bind_null(stmt, index);
}

// Binds the values in order from `index` on; values beyond the statement's parameters are left
// out, and parameters beyond the values are NULL.
void bindParameters(sqlite3_stmt* stmt, std::span<const SqlValue> parameters, int index = 1) {
    const int wanted = sqlite3_bind_parameter_count(stmt);
    bindNullsFrom(stmt, bindValues(stmt, parameters, index, wanted), wanted);
}

WriterQueue& writerQueue(Connection::Target target) {
    static WriterQueue queues[2];
    return queues[target == Connection::Target::Main ? 0 : 1];
}

// Held by the connection of this process that checkpoints a database. SQLite lets one
// checkpoint run at a time and answers any other one busy at once.
std::mutex& checkpointGate(Connection::Target target) {
    static std::mutex gates[2];
    return gates[target == Connection::Target::Main ? 0 : 1];
}

// The thread's connection to the main database, also reached through a plain pointer: a
// thread-local object with a destructor costs a guard check and a second look-up on every use.
thread_local Connection* mainOfThread = nullptr;

struct ThreadConnections {
    std::unique_ptr<Connection> main;
    std::unique_ptr<Connection> counters;
    ~ThreadConnections() { mainOfThread = nullptr; }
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
    : owner_(other.owner_), stmt_(other.stmt_), cached_(other.cached_), turn_(other.turn_) {
    other.stmt_ = nullptr;
    other.turn_ = false;
}

StatementLease& StatementLease::operator=(StatementLease&& other) noexcept {
    if (this != &other) {
        release();
        owner_ = other.owner_;
        stmt_ = other.stmt_;
        cached_ = other.cached_;
        turn_ = other.turn_;
        other.stmt_ = nullptr;
        other.turn_ = false;
    }
    return *this;
}

StatementLease::~StatementLease() { release(); }

void StatementLease::release() {
    if (stmt_ != nullptr) owner_->giveBack(stmt_, cached_, turn_);
    stmt_ = nullptr;
    turn_ = false;
}

// ---- Connection -----------------------------------------------------------------------------

Connection::Connection(sqlite3* db, std::uint64_t generation, Target target, int busyTimeoutMs)
    : db_(db), generation_(generation), target_(target), busyTimeoutMs_(busyTimeoutMs) {
    static std::atomic<std::uint64_t> serials{0};
    serial_ = serials.fetch_add(1, std::memory_order_relaxed) + 1;
}

Connection* Connection::forThread(Target target, int& rc) {
    const std::uint64_t generation = filesGeneration.load(std::memory_order_acquire);
    if (Connection* known = mainOfThread; target == Target::Main && known != nullptr && known->generation_ == generation)
        return known;
    thread_local ThreadConnections connections;
    std::unique_ptr<Connection>& slot = target == Target::Main ? connections.main : connections.counters;
    if (target == Target::Main) mainOfThread = nullptr;
    if (slot && slot->generation_ == generation) {
        if (target == Target::Main) mainOfThread = slot.get();
        return slot.get();
    }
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
    slot.reset(new Connection(db, generation, target, current->busyTimeoutMs));
    sqlite3_busy_timeout(db, current->busyTimeoutMs);
    sqlite3_wal_hook(db, &Connection::walCommitted, slot.get());  // in place of the automatic checkpoint
    sqlite3_extended_result_codes(db, 1);
    sqlite3_create_collation(db, "MMTEXT", SQLITE_UTF8, nullptr, compareText);
    registerSingleValue(db);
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
        mainOfThread = slot.get();
    }
    return slot.get();
}

Connection::~Connection() {
    // An open transaction of a thread that goes away is rolled back by closing.
    for (auto& [sql, entry] : cache_) sqlite3_finalize(entry.stmt);
    sqlite3_close_v2(db_);
    if (hasTurn_) writerQueue(target_).leave();
}

bool Connection::takeTurn(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!writerQueue(target_).enter(deadline)) return false;
    hasTurn_ = true;
    return true;
}

void Connection::giveTurn() {
    if (walFrames_ >= kCheckpointInTurnFrames) checkpoint(true);
    hasTurn_ = false;
    writerQueue(target_).leave();
    if (walFrames_ > 0) checkpoint(false);
}

int Connection::walCommitted(void* connection, sqlite3*, const char*, int frames) {
    if (frames >= kCheckpointFrames) static_cast<Connection*>(connection)->walFrames_ = frames;
    return SQLITE_OK;
}

void Connection::checkpoint(bool inTurn) {
    walFrames_ = 0;
    // In turn, the checkpoint waits for one that another writer is still running out of turn:
    // answered busy, it would leave the log growing for as long as writers keep committing. Out
    // of turn it gives way, as SQLite would: the running one copies the log, and later commits
    // ask again.
    std::unique_lock gate(checkpointGate(target_), std::defer_lock);
    if (inTurn) {
        gate.lock();
    } else if (!gate.try_lock()) {
        return;
    }
    // Passive, as the automatic one: it copies what no reader still needs and waits for nobody.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void Connection::endTransactionTurn() {
    if (!turnOfTransaction_) return;
    turnOfTransaction_ = false;
    giveTurn();
}

void Connection::refreshFunctions() {
    const std::uint64_t version = functionsVersion();
    if (version == functionsVersion_) return;
    installFunctions(*this);
    functionsVersion_ = version;
}

int Connection::fail(int sqliteCode, std::string_view statement) {
    std::string message = sqlite3_errstr(sqliteCode);
    if (db_ != nullptr && sqlite3_errcode(db_) == sqliteCode) message = sqlite3_errmsg(db_);
    int rc = kDatabaseErrorBase + (sqliteCode & 0xFF);
    switch (sqliteCode) {
        case SQLITE_BUSY_SNAPSHOT:
        case SQLITE_LOCKED:
        case SQLITE_LOCKED_SHAREDCACHE:
            rc = kDeadlock;
            break;
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_ROWID:
            rc = kDuplicateKey;
            break;
        case SQLITE_CONSTRAINT_CHECK:
            if (const auto check = findWidthCheck(message)) {
                message = textTooLongMessage(*check);
                rc = kTextTooLong;
            }
            break;
        default:
            if ((sqliteCode & 0xFF) == SQLITE_BUSY) rc = kLockTimeout;
            if (message.ends_with(kSubqueryRowsMessage)) {
                message = kSubqueryRowsMessage;
                rc = kSubqueryRows;
            }
            break;
    }
    lastError_ = std::move(message) + " [" + redactForLog(statement) + "]";
    return rc;
}

int Connection::prepareNative(const SqlText& text, StatementLease& out) {
    return prepareNative(text.sql, text.parameters, out);
}

int Connection::prepareNative(std::string_view sql, std::span<const SqlValue> parameters, StatementLease& out) {
    CachedStatement* entry = nullptr;
    const int rc = lease(sql, entry, out);
    if (rc == kOk) bindParameters(out.get(), parameters);
    return rc;
}

int Connection::lease(std::string_view sql, CachedStatement*& entry, StatementLease& out) {
    refreshFunctions();
    if (out) out.release();
    const bool lookedUp = entry == nullptr;
    if (lookedUp) {
        if (auto* known = recentTexts_.find(sql)) {
            entry = &known->second;
        } else if (const auto found = cache_.find(sql); found != cache_.end()) {
            entry = &found->second;
            recentTexts_.remember(sql, &*found);
        }
    }
    sqlite3_stmt* stmt = nullptr;
    CachedStatement* cached = nullptr;
    if (entry != nullptr && !entry->inUse) {
        stmt = entry->stmt;
    } else {
        const int code = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                            &stmt, nullptr);
        if (code != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return fail(code, sql);
        }
        if (entry == nullptr && cache_.size() < kMaxCachedStatements) {
            auto& cached = *cache_.emplace(std::string(sql), CachedStatement{stmt, false, -1, {}}).first;
            entry = &cached.second;
            if (lookedUp) recentTexts_.remember(sql, &cached);
        }
    }
    if (entry != nullptr && entry->stmt == stmt) {
        entry->inUse = true;
        cached = entry;
    }
    // `out` was released above: it takes the statement as it is.
    out.owner_ = this;
    out.stmt_ = stmt;
    out.cached_ = cached;
    return kOk;
}

void Connection::giveBack(sqlite3_stmt* stmt, CachedStatement* cached, bool turn) {
    sqlite3_reset(stmt);
    if (turn) giveTurn();
    if (cached != nullptr)
        cached->inUse = false;
    else
        sqlite3_finalize(stmt);
}

// ---- Planned statements -----------------------------------------------------------------------

Connection::Plan* Connection::plan(const PlannedText& text) {
    if (!text.plannable_) return nullptr;
    // A plan knows which literals meet time-stamp columns, as the table directory says.
    const std::uint64_t version = tableDirectoryVersion();
    if (version != plansVersion_) {
        plans_.clear();
        plansVersion_ = version;
    }
    const PlannedText::Room& room = *text.room_;
    auto found = plans_.find(room.key);
    if (found == plans_.end()) {
        if (plans_.size() >= kMaxPlans) return nullptr;
        Plan made;
        for (const PlannedText::Piece& piece : room.pieces) {
            if (!piece.fragment) {
                made.sql += piece.text;
                continue;
            }
            made.fragments.push_back(sql::planLiterals(piece.text, sql::TimeColumns{text.own_, &findTable}));
            made.sql += made.fragments.back().sql;
        }
        found = plans_.emplace(room.key, std::move(made)).first;
    }
    Plan& made = found->second;
    const std::span<const sql::Token> literals(room.literals);
    std::size_t f = 0;
    for (const PlannedText::Piece& piece : room.pieces)
        if (piece.fragment &&
            !made.fragments[f++].fits(literals.subspan(piece.firstLiteral, piece.endLiteral - piece.firstLiteral)))
            return nullptr;
    return &made;
}

template <class Take>
void Connection::forEachPlannedLiteral(const PlannedText& text, const Plan& plan, Take&& take) {
    const PlannedText::Room& room = *text.room_;
    std::size_t f = 0;
    for (const PlannedText::Piece& piece : room.pieces) {
        if (!piece.fragment) continue;
        for (const sql::LiteralPlan::Source& source : plan.fragments[f++].sources)
            take(room.literals[piece.firstLiteral + source.literal], source.stamp);
    }
}

std::vector<SqlValue> Connection::plannedValues(const PlannedText& text, const Plan& plan) {
    std::vector<SqlValue> values = text.values_;
    forEachPlannedLiteral(text, plan, [&](const sql::Token& literal, bool stamp) {
        std::visit([&](auto&& v) { values.emplace_back(std::move(v)); }, sql::literalParameter(literal, stamp).value);
    });
    return values;
}

void Connection::bindPlanned(const StatementLease& statement, const PlannedText& text, const Plan& plan) {
    sqlite3_stmt* stmt = statement.get();
    const int wanted = sqlite3_bind_parameter_count(stmt);
    int index = bindValues(stmt, text.values_, 1, wanted);
    // The cached statement's literal texts are kept with it and bound where they are (its room
    // made ready at the first text); a statement prepared for one use has SQLite copy them.
    std::string* kept = plan.entry != nullptr && statement.cached_ == plan.entry ? &plan.entry->boundTexts : nullptr;
    auto keep = [&, ready = false](std::string_view plain) mutable {
        if (!ready) {
            std::size_t room = 0;  // the literals are parts of the fragments: no copy moves once made
            for (const PlannedText::Piece& piece : text.room_->pieces)
                if (piece.fragment) room += piece.text.size();
            kept->clear();
            kept->reserve(room);
            ready = true;
        }
        const char* at = kept->data() + kept->size();
        kept->append(plain);
        return at;
    };
    // The literals bound as toSqlite() gives them; a text that needs no change is not copied first.
    forEachPlannedLiteral(text, plan, [&](const sql::Token& literal, bool stamp) {
        if (index > wanted) return;
        if (const auto integer = sql::plainLiteralInteger(literal)) {
            sqlite3_bind_int64(stmt, index, *integer);
        } else if (const auto plain = sql::plainLiteralText(literal, stamp)) {
            const int size = static_cast<int>(plain->size());
            if (kept != nullptr) sqlite3_bind_text(stmt, index, keep(*plain), size, SQLITE_STATIC);
            else sqlite3_bind_text(stmt, index, plain->data(), size, SQLITE_TRANSIENT);
        } else {
            bindValue(stmt, index, sql::literalParameter(literal, stamp).value);
        }
        ++index;
    });
    bindNullsFrom(stmt, index, wanted);
}

int Connection::preparePlanned(PlannedText& text, StatementLease& out) {
    Plan* planned = plan(text);
    if (planned == nullptr) return prepareNative(text.build(), out);
    const int rc = lease(planned->sql, planned->entry, out);
    if (rc == kOk) bindPlanned(out, text, *planned);
    return rc;
}

int Connection::executePlanned(PlannedText& text, DBtran* tran, const SqlText* replay) {
    Plan* planned = plan(text);
    if (planned == nullptr) return executeNative(text.build(), tran, replay);
    lastRecorded_ = nullptr;
    StatementLease statement;
    int rc = lease(planned->sql, planned->entry, statement);
    if (rc != kOk) return rc;
    bindPlanned(statement, text, *planned);
    rc = stepToEnd(statement);
    if (rc != kNoData) return rc;
    // Only a write that record() keeps is copied into a record of its own.
    if (wouldRecord(tran) && !sqlite3_stmt_readonly(statement.get()))
        record(replay != nullptr ? *replay : SqlText{planned->sql, plannedValues(text, *planned)}, tran,
               replay == nullptr);
    return kOk;
}

int Connection::executeFields(std::string_view sql, EntryMemo& memo, const TableDesc& desc, const void* row,
                              const ColumnDesc* skip, std::span<const ColumnDesc* const> then) {
    lastRecorded_ = nullptr;
    CachedStatement* entry = memo.connection_ == serial_ ? memo.entry_ : nullptr;
    StatementLease statement;
    int rc = lease(sql, entry, statement);
    if (rc != kOk) return rc;
    if (entry != nullptr) {
        memo.connection_ = serial_;
        memo.entry_ = entry;
    }
    sqlite3_stmt* stmt = statement.get();
    const int wanted = sqlite3_bind_parameter_count(stmt);
    int index = bindFields(stmt, 1, desc, row, skip);
    for (const ColumnDesc* column : then)
        if (index <= wanted) bindField(stmt, index++, *column, row);
    bindNullsFrom(stmt, index, wanted);
    rc = stepToEnd(statement);
    return rc == kNoData ? kOk : rc;
}

int Connection::step(StatementLease& statement) {
    sqlite3_stmt* stmt = statement.get();
    // A write outside any transaction takes its turn among the writers first; its lock, and
    // the turn, last until the statement is reset.
    if (!hasTurn_ && !sqlite3_stmt_readonly(stmt) && sqlite3_get_autocommit(db_) && !sqlite3_stmt_busy(stmt)) {
        if (!takeTurn(busyTimeoutMs_)) return fail(SQLITE_BUSY, sqlite3_sql(stmt));
        statement.turn_ = true;
    }
    const int code = sqlite3_step(stmt);
    if (code == SQLITE_ROW) return kOk;
    if (code == SQLITE_DONE) return kNoData;
    return fail(sqlite3_reset(statement.get()), sqlite3_sql(statement.get()));
}

int Connection::stepToEnd(StatementLease& statement) {
    int rc = kOk;
    do {
        rc = step(statement);
    } while (rc == kOk);
    return rc;
}

bool Connection::endsAfterRow(const StatementLease& statement) {
    CachedStatement* cached = statement.cached_;
    // Once prepared again (schema changed, or a plan made for the values bound), the program
    // that runs may not be the one read.
    if (cached == nullptr || sqlite3_stmt_status(statement.get(), SQLITE_STMTSTATUS_REPREPARE, 0) != 0) return false;
    if (cached->endsAfterRow < 0) cached->endsAfterRow = programEndsAfterRow(statement.get()) ? 1 : 0;
    return cached->endsAfterRow == 1;
}

// Reads the program of a statement that stands on a row (so its schema is the one loaded) from
// its EXPLAIN listing: a read whose every ResultRow is followed by a plain Halt gives no row
// after one it gave. A statement that writes or explains, or a listing that cannot be read,
// counts as going on.
bool Connection::programEndsAfterRow(sqlite3_stmt* stmt) {
    if (!sqlite3_stmt_readonly(stmt) || sqlite3_stmt_isexplain(stmt) != 0) return false;
    const std::string listing = std::string("EXPLAIN ") + sqlite3_sql(stmt);
    sqlite3_stmt* program = nullptr;
    int code = sqlite3_prepare_v2(db_, listing.c_str(), static_cast<int>(listing.size()), &program, nullptr);
    bool ends = code == SQLITE_OK && program != nullptr;
    bool afterRow = false;  // the instruction before is a ResultRow
    while (ends && (code = sqlite3_step(program)) == SQLITE_ROW) {
        const auto* opcode = reinterpret_cast<const char*>(sqlite3_column_text(program, 1));
        const std::string_view op = opcode != nullptr ? opcode : "";
        if (afterRow && !(op == "Halt" && sqlite3_column_int(program, 2) == 0)) ends = false;
        afterRow = op == "ResultRow";
    }
    sqlite3_finalize(program);
    return ends && code == SQLITE_DONE && !afterRow;
}

int Connection::executeNative(const SqlText& text, DBtran* tran, const SqlText* replay) {
    lastRecorded_ = nullptr;
    StatementLease statement;
    int rc = prepareNative(text, statement);
    if (rc != kOk) return rc;
    rc = stepToEnd(statement);
    if (rc != kNoData) return rc;
    if (!sqlite3_stmt_readonly(statement.get())) record(replay ? *replay : text, tran, replay == nullptr);
    return kOk;
}

std::int64_t Connection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int Connection::changes() const { return sqlite3_changes(db_); }

}  // namespace mmdb::db
