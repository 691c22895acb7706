#include "Platform/DB/Sqlite/SqliteSession.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <mutex>

#include "Platform/DB/ColumnRules.h"
#include "Platform/DB/Dialect.h"
#include "Platform/DB/FunctionRegistry.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/RowFill.h"
#include "Platform/DB/Sqlite/InheritedConnections.h"
#include "Platform/DB/Sqlite/SingleValue.h"
#include "Platform/DB/Sqlite/SqliteFunctions.h"
#include "Platform/DB/Sqlite/SqliteSchema.h"
#include "Platform/DB/Sqlite/TextCollation.h"
#include "Platform/DB/Sqlite/WriterQueue.h"
#include "Platform/DB/TimeText.h"

namespace mmdb::db {
namespace {

// A commit that leaves this many pages in the write-ahead log checkpoints it (SQLite's own
// automatic checkpoint, run by the writer once it has handed its turn on). Past the second
// figure the checkpoint runs before the turn passes: no writer of the process adds to the log
// meanwhile, so the checkpoint takes in all of it and starts the log over itself (truncated),
// whichever writer comes next. A reader that still holds a snapshot in the log keeps it from
// starting over (SQLite cannot overwrite frames a reader may need): the log then grows while
// that reader lasts, and the next commit past the figure tries again.
constexpr int kCheckpointFrames = 1000;
constexpr int kCheckpointInTurnFrames = 4 * kCheckpointFrames;

class SqliteSession;

class SqliteStatement final : public BackendStatement {
public:
    SqliteStatement(SqliteSession& session, sqlite3_stmt* stmt) : session_(session), stmt_(stmt) {}
    ~SqliteStatement() override;

    std::string_view sql() const override { return sqlite3_sql(stmt_); }
    int parameterCount() const override { return sqlite3_bind_parameter_count(stmt_); }
    bool readOnly() const override { return sqlite3_stmt_readonly(stmt_) != 0; }

    void bindNull(int index) override { sqlite3_bind_null(stmt_, index); }
    void bindInteger(int index, std::int64_t value) override { sqlite3_bind_int64(stmt_, index, value); }
    void bindReal(int index, double value) override { sqlite3_bind_double(stmt_, index, value); }
    void bindText(int index, std::string_view text, bool stable) override {
        const std::string_view bound = admitText(index, text);
        sqlite3_bind_text(stmt_, index, bound.data(), static_cast<int>(bound.size()), stable ? SQLITE_STATIC : SQLITE_TRANSIENT);
    }
    // Time stamps are stored in their canonical text form, which sorts and compares correctly.
    void bindTimeStamp(int index, const tagTIMESTAMP_STRUCT& stamp) {
        const std::string text = timeText(stamp);
        bindText(index, text, false);
    }
    int bindFields(int first, const TableDesc& desc, const void* row, const ColumnDesc* skip) override {
        return rowfill::bindRecordFields(*this, first, desc, row, skip);
    }
    void bindField(int index, const ColumnDesc& column, const void* row) override {
        rowfill::bindRecordField(*this, index, column, row);
    }

    int step() override;
    void reset() override;
    bool endsAfterRow() override;

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    std::int64_t columnInteger(int column) const override { return sqlite3_column_int64(stmt_, column); }
    void readValue(int column, SqlValue& into) const override;
    void readRow(const TableDesc& desc, void* row, long long* indicators, bool asCopied) const override;

private:
    bool programEndsAfterRow();

    SqliteSession& session_;
    sqlite3_stmt* stmt_;
    bool turn_ = false;              // a write outside a transaction: holds the writers' turn until reset
    signed char endsAfterRow_ = -1;  // see endsAfterRow(); -1: not read yet
};

class SqliteSession final : public BackendSession {
public:
    SqliteSession(sqlite3* db, DatabaseTarget target, int busyTimeoutMs)
        : db_(db), target_(target), busyTimeoutMs_(busyTimeoutMs) {
        noteOpened(db_, target_ == DatabaseTarget::Main);
    }
    ~SqliteSession() override {
        if (!noteClosing(db_)) {
            // The parent's connection, inherited across fork(): left as it is, never closed
            // (InheritedConnections.h).
            for (auto& statement : counterStatements_) static_cast<void>(statement.release());
            return;
        }
        counterStatements_ = {};  // finalized before the connection closes
        // An open transaction of a thread that goes away is rolled back by closing.
        sqlite3_close_v2(db_);
        if (hasTurn_) writerQueue(target_).leave();
    }

    int setUp(const DatabaseFiles& files);

    sql::Target dialect() const override { return sql::Target::Sqlite; }
    int prepare(std::string_view sql, std::unique_ptr<BackendStatement>& out) override;
    void beforeStatement() override;
    int beginTransaction() override;
    int command(std::string_view sql) override;
    int commitTransaction() override;
    void rollbackTransaction() override;
    int changes() const override { return sqlite3_changes(db_); }
    std::int64_t lastInsertId() const override { return sqlite3_last_insert_rowid(db_); }
    std::string pinInsertedRow(std::string_view table) const override {
        return "UPDATE " + std::string(table) + " SET rowid = ? WHERE rowid = last_insert_rowid()";
    }
    std::vector<std::string> tableDdl(const TableDesc& desc) override { return sqliteTableDdl(desc); }
    std::string indexDdl(std::string_view table, int database, std::string_view columns) const override {
        return sqliteIndexDdl(table, database, columns);
    }
    bool countersApart() const override { return true; }
    int drawCounter(const std::string& name, const long long* restartAbove, long long& value) override;

    // Maps a SQLite result code to the table layer's code and keeps the error text.
    int fail(int sqliteCode, std::string_view statement);
    sqlite3* handle() const { return db_; }
    bool hasTurn() const { return hasTurn_; }
    int busyTimeoutMs() const { return busyTimeoutMs_; }
    // The writers' queue of this connection's database: waits for this writer's turn, at most
    // `timeoutMs`; false when the time ran out first.
    bool takeTurn(int timeoutMs);
    // Gives the turn to the next writer, then runs the checkpoint this writer's commit made due
    // (before, when the log has grown so long that it must start over).
    void giveTurn();

private:
    void endTransactionTurn();  // gives the turn back if the outermost transaction took it
    // Called by SQLite after each commit to a write-ahead log of `frames` pages.
    static int walCommitted(void* session, sqlite3* db, const char* database, int frames);
    // Checkpoints the log; `inTurn`: run while this writer still holds the turn.
    void checkpoint(bool inTurn);
    // One of the counter draw's statements, prepared on its first use and kept for the next.
    enum CounterStatement { kReadCounter, kUpdateCounter, kInsertCounter, kCounterStatements };
    BackendStatement* counterStatement(CounterStatement which, int& rc);

    sqlite3* db_;
    DatabaseTarget target_;
    int busyTimeoutMs_;
    bool hasTurn_ = false;            // this connection is the writer at the head of the queue
    bool turnOfTransaction_ = false;  // ... for its outermost transaction
    int walFrames_ = 0;               // pages in the log after a commit that made a checkpoint due
    std::uint64_t functionsVersion_ = 0;
    std::array<std::unique_ptr<BackendStatement>, kCounterStatements> counterStatements_;
};

// ---- SqliteStatement ----------------------------------------------------------------------------

SqliteStatement::~SqliteStatement() {
    if (turn_) session_.giveTurn();
    sqlite3_finalize(stmt_);
}

int SqliteStatement::step() {
    if (const int refused = refusal(session_); refused != kOk) return refused;
    // A write outside any transaction takes its turn among the writers first; its lock, and
    // the turn, last until the statement is reset.
    if (!session_.hasTurn() && !sqlite3_stmt_readonly(stmt_) && sqlite3_get_autocommit(session_.handle()) &&
        !sqlite3_stmt_busy(stmt_)) {
        if (!session_.takeTurn(session_.busyTimeoutMs())) return session_.fail(SQLITE_BUSY, sqlite3_sql(stmt_));
        turn_ = true;
    }
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) return kOk;
    if (code == SQLITE_DONE) return kNoData;
    return session_.fail(sqlite3_reset(stmt_), sqlite3_sql(stmt_));
}

void SqliteStatement::reset() {
    clearRefusal();
    sqlite3_reset(stmt_);
    if (turn_) session_.giveTurn();
    turn_ = false;
}

bool SqliteStatement::endsAfterRow() {
    // Once prepared again (schema changed, or a plan made for the values bound), the program
    // that runs may not be the one read.
    if (sqlite3_stmt_status(stmt_, SQLITE_STMTSTATUS_REPREPARE, 0) != 0) return false;
    if (endsAfterRow_ < 0) endsAfterRow_ = programEndsAfterRow() ? 1 : 0;
    return endsAfterRow_ == 1;
}

// Reads the program of a statement that stands on a row (so its schema is the one loaded) from
// its EXPLAIN listing: a read whose every ResultRow is followed by a plain Halt gives no row
// after one it gave. A statement that writes or explains, or a listing that cannot be read,
// counts as going on.
bool SqliteStatement::programEndsAfterRow() {
    if (!sqlite3_stmt_readonly(stmt_) || sqlite3_stmt_isexplain(stmt_) != 0) return false;
    const std::string listing = std::string("EXPLAIN ") + sqlite3_sql(stmt_);
    sqlite3_stmt* program = nullptr;
    int code = sqlite3_prepare_v2(session_.handle(), listing.c_str(), static_cast<int>(listing.size()), &program, nullptr);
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

void SqliteStatement::readValue(int column, SqlValue& into) const {
    readSqliteValue(into, sqlite3_column_value(stmt_, column));
}

// The row a statement stands on, as a source of fillRow().
struct StatementSource {
    // A column of the row. Read through its value: one look-up of the column instead of one per
    // question. (The value is unprotected, which only matters for a connection shared between
    // threads; a connection of this layer belongs to one thread.)
    struct Column {
        sqlite3_value* value;
        bool isNull() const { return sqlite3_value_type(value) == SQLITE_NULL; }
        std::int64_t integer() const { return sqlite3_value_int64(value); }
        double real() const { return sqlite3_value_double(value); }
        std::string_view text() const {
            auto* p = reinterpret_cast<const char*>(sqlite3_value_text(value));
            return {p ? p : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
        }
    };
    sqlite3_stmt* stmt;
    Column at(int i) const { return Column{sqlite3_column_value(stmt, i)}; }
    int size() const { return sqlite3_column_count(stmt); }
};

void SqliteStatement::readRow(const TableDesc& desc, void* row, long long* indicators, bool asCopied) const {
    if (asCopied) rowfill::fillRow<true>(StatementSource{stmt_}, desc, row, indicators);
    else rowfill::fillRow<false>(StatementSource{stmt_}, desc, row, indicators);
}

// ---- SqliteSession ------------------------------------------------------------------------------

int SqliteSession::setUp(const DatabaseFiles& files) {
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    sqlite3_wal_hook(db_, &SqliteSession::walCommitted, this);  // in place of the automatic checkpoint
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_create_collation(db_, "MMTEXT", SQLITE_UTF8, nullptr, compareText);
    registerSingleValue(db_);
    for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", "PRAGMA foreign_keys=OFF"})
        if (sqlite3_exec(db_, pragma, nullptr, nullptr, nullptr) != SQLITE_OK) return fail(sqlite3_errcode(db_), pragma);
    if (target_ != DatabaseTarget::Main) return kOk;
    const std::string attach = "ATTACH DATABASE ? AS history";
    sqlite3_stmt* stmt = nullptr;
    int code = sqlite3_prepare_v2(db_, attach.c_str(), -1, &stmt, nullptr);
    if (code == SQLITE_OK) {
        const std::string path = files.history.string();
        sqlite3_bind_text(stmt, 1, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
        code = sqlite3_step(stmt) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
    }
    sqlite3_finalize(stmt);
    return code == SQLITE_OK ? kOk : fail(code, attach);
}

int SqliteSession::fail(int sqliteCode, std::string_view statement) {
    std::string message = sqlite3_errstr(sqliteCode);
    if (sqlite3_errcode(db_) == sqliteCode) message = sqlite3_errmsg(db_);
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

int SqliteSession::prepare(std::string_view sql, std::unique_ptr<BackendStatement>& out) {
    if (const int refused = refusedStatement(sql); refused != kOk) return refused;
    sqlite3_stmt* stmt = nullptr;
    const int code =
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (code != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return fail(code, sql);
    }
    out = std::make_unique<SqliteStatement>(*this, stmt);
    return kOk;
}

void SqliteSession::beforeStatement() {
    const std::uint64_t version = functionsVersion();
    if (version == functionsVersion_) return;
    installFunctions(db_);
    functionsVersion_ = version;
}

bool SqliteSession::takeTurn(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!writerQueue(target_).enter(deadline)) return false;
    hasTurn_ = true;
    return true;
}

void SqliteSession::giveTurn() {
    if (walFrames_ >= kCheckpointInTurnFrames) checkpoint(true);
    hasTurn_ = false;
    writerQueue(target_).leave();
    if (walFrames_ > 0) checkpoint(false);
}

int SqliteSession::walCommitted(void* session, sqlite3*, const char*, int frames) {
    // Called for each database the commit wrote (the main one, the history): the longest log
    // decides.
    int& due = static_cast<SqliteSession*>(session)->walFrames_;
    if (frames >= kCheckpointFrames) due = std::max(due, frames);
    return SQLITE_OK;
}

void SqliteSession::checkpoint(bool inTurn) {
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
    if (!inTurn) {
        // Passive, as the automatic one: it copies what no reader still needs and waits for nobody.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return;
    }
    // In turn, the checkpoint starts the log over itself instead of leaving that to the next
    // writer (which starts it over only if its read began after the whole log was copied, and no
    // other connection held a read lock of the log just then). It waits for nobody (the busy
    // handler off): a reader or another process's writer in the way makes it passive, and the
    // writers queued behind this one never wait on a reader.
    sqlite3_busy_timeout(db_, 0);
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
}

void SqliteSession::endTransactionTurn() {
    if (!turnOfTransaction_) return;
    turnOfTransaction_ = false;
    giveTurn();
}

int SqliteSession::command(std::string_view sql) {
    const std::string text(sql);
    const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    return code == SQLITE_OK ? kOk : fail(sqlite3_extended_errcode(db_), sql);
}

int SqliteSession::beginTransaction() {
    // The outermost transaction waits for its turn among this process's writers, then for the
    // lock (held by another process at most) within what is left of the time-out.
    const auto asked = std::chrono::steady_clock::now();
    if (!hasTurn_) {
        if (!takeTurn(busyTimeoutMs_)) return fail(SQLITE_BUSY, "BEGIN IMMEDIATE");
        turnOfTransaction_ = true;
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    sqlite3_busy_timeout(db_, std::max(0, busyTimeoutMs_ - static_cast<int>(waited.count())));
    const int rc = command("BEGIN IMMEDIATE");
    sqlite3_busy_timeout(db_, busyTimeoutMs_);
    if (rc != kOk) endTransactionTurn();
    return rc;
}

int SqliteSession::commitTransaction() {
    const int rc = command("COMMIT");
    if (rc != kOk) command("ROLLBACK");
    endTransactionTurn();
    return rc;
}

void SqliteSession::rollbackTransaction() {
    command("ROLLBACK");
    endTransactionTurn();
}

BackendStatement* SqliteSession::counterStatement(CounterStatement which, int& rc) {
    static constexpr std::array<std::string_view, kCounterStatements> kTexts = {
        "SELECT next_h, next_l FROM ZTCounter WHERE name = ?",
        "UPDATE ZTCounter SET next_h = ?1, next_l = ?2 WHERE name = ?3",
        "INSERT INTO ZTCounter (next_h, next_l, name) VALUES (?1, ?2, ?3)",
    };
    std::unique_ptr<BackendStatement>& kept = counterStatements_[which];
    if (kept == nullptr) rc = prepare(kTexts[which], kept);
    return kept.get();
}

int SqliteSession::drawCounter(const std::string& name, const long long* restartAbove, long long& value) {
    // The write lock is taken first, so two drawers never read the same value.
    int rc = beginTransaction();
    if (rc != kOk) return rc;
    std::int64_t current = 1;
    bool exists = false;
    if (BackendStatement* read = counterStatement(kReadCounter, rc)) {
        read->bindText(1, name, false);
        rc = read->step();
        if (rc == kOk) {
            exists = true;
            const auto high = static_cast<std::uint64_t>(static_cast<std::uint32_t>(read->columnInteger(0)));
            const auto low = static_cast<std::uint64_t>(static_cast<std::uint32_t>(read->columnInteger(1)));
            current = static_cast<std::int64_t>((high << 32) | low);
        } else if (rc == kNoData) {
            rc = kOk;
        }
        read->reset();
    }
    if (rc == kOk && restartAbove != nullptr) {
        // The restart and the first draw after it are one step: no other drawer draws in
        // between, so the restarting drawer gets 1. A counter that another drawer has restarted
        // already is left as it is, so it restarts once however many drawers met its top.
        if (!exists || current <= *restartAbove) rc = kNoData;
        current = 1;
    }
    if (rc == kOk) {
        const auto next = static_cast<std::uint64_t>(current + 1);
        if (BackendStatement* write = counterStatement(exists ? kUpdateCounter : kInsertCounter, rc)) {
            write->bindInteger(1, static_cast<std::int32_t>(next >> 32));
            write->bindInteger(2, static_cast<std::int32_t>(next & 0xFFFFFFFFu));
            write->bindText(3, name, false);
            rc = write->step();
            if (rc == kNoData) rc = kOk;
            write->reset();
        }
    }
    if (rc != kOk) {
        rollbackTransaction();
        return rc;
    }
    if ((rc = commitTransaction()) != kOk) return rc;
    value = current;
    return kOk;
}

}  // namespace

void readSqliteValue(SqlValue& to, sqlite3_value* value) {
    switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: to = std::int64_t{sqlite3_value_int64(value)}; break;
        case SQLITE_FLOAT: to = sqlite3_value_double(value); break;
        case SQLITE_NULL: to = std::monostate{}; break;
        default: {
            auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
            setText(to, std::string_view(text ? text : "", static_cast<std::size_t>(sqlite3_value_bytes(value))));
        }
    }
}

std::unique_ptr<BackendSession> openSqliteSession(const DatabaseFiles& files, DatabaseTarget target, int& rc) {
    setInheritedConnectionsAside();  // a forked child's first open (InheritedConnections.h)
    const std::filesystem::path& path = target == DatabaseTarget::Main ? files.main : files.counters;
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        rc = kDatabaseErrorBase + SQLITE_CANTOPEN;
        return nullptr;
    }
    auto session = std::make_unique<SqliteSession>(db, target, files.busyTimeoutMs);
    rc = session->setUp(files);
    if (rc != kOk) return nullptr;
    return session;
}

}  // namespace mmdb::db
