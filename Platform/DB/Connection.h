#pragma once

// One SQLite connection per thread, with its prepared-statement cache and the thread's stack of
// open transactions. Only the table layer uses this class; nothing above Platform/DB sees it.
//
// Transaction model (what the production server gives and the data-access code relies on):
//  1. A statement given no transaction runs on the thread's connection, so it sees what the
//     thread's open transaction wrote (isolation types 3 and 4 need nothing more).
//  2. A thread never waits on its own write lock: the outermost transaction begins immediately
//     (taking the write lock) with a savepoint; a transaction started while one is open is a
//     nested savepoint; a write given no transaction joins the open SQLite transaction.
//  3. Writes given no transaction, and nested transactions once committed, were independent on
//     the production server and survive a rollback of the outer transaction. They are recorded
//     (each SQL statement with its values) and re-run after the rollback, before the lock is
//     released.
//  5. Other connections never see uncommitted rows (WAL snapshots).
//  6. Writers of other threads and processes queue for busyTimeoutMs, then answer 1012.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/SqlText.h"
#include "Platform/DB/SqlValue.h"

struct sqlite3;
struct sqlite3_stmt;
class DBtran;

namespace mmdb::db {

// A prepared statement checked out of the cache; reset and returned on destruction, so no
// statement keeps a read snapshot open after it is done.
class StatementLease {
public:
    StatementLease() = default;
    StatementLease(StatementLease&& other) noexcept;
    StatementLease& operator=(StatementLease&& other) noexcept;
    ~StatementLease();

    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }
    void release();

private:
    friend class Connection;
    StatementLease(class Connection* owner, sqlite3_stmt* stmt, bool cached)
        : owner_(owner), stmt_(stmt), cached_(cached) {}
    class Connection* owner_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool cached_ = false;
};

class Connection {
public:
    enum class Target { Main, Counters };

    // The calling thread's connection to the main (and attached history) database, or to the
    // counters database; opened on first use. Null with rc set when no database is open.
    static Connection* forThread(Target target, int& rc);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a statement in SQLite's dialect (the callers' fragments already translated, see
    // Dialect.h), prepared from the cache and bound. `tran` is the transaction the statement
    // belongs to, or null; a write is recorded for re-running as the model above says.
    // `replay` replaces the statement in that record (an insert re-runs with its serial value).
    int executeNative(const SqlText& text, DBtran* tran, const SqlText* replay = nullptr);

    // Prepares and binds a statement for stepping by the caller; values beyond the statement's
    // parameters are left out. The lease resets the statement when it goes away.
    int prepareNative(const SqlText& text, StatementLease& out);

    // Steps a leased statement that reads; maps the result to a table-layer code
    // (0 = a row is there, 100 = no more rows).
    int step(StatementLease& statement);

    // Records a write that ran through a leased statement, as executeNative() would. An insert
    // of one row recorded in its own form is followed by a pin that gives the re-run row the
    // row id it got now, so ids handed out stay right after a rollback.
    void recordWrite(const SqlText& text, DBtran* tran);
    // Whether a write of this transaction (or of none) would be recorded for re-running.
    bool wouldRecord(const DBtran* tran) const { return !frames_.empty() && frames_.front().owner != tran; }
    // Gives the write just recorded (an insert's replay form) the serial value it received.
    void patchLastRecordedSerial(std::int64_t serial);

    // Transactions (used by DBtran).
    int begin(DBtran* tran);
    int commit(DBtran* tran);
    void rollback(DBtran* tran);
    bool inTransaction() const { return !frames_.empty(); }
    bool isOpen(const DBtran* tran) const;

    std::int64_t lastInsertRowId() const;
    int changes() const;

    // The text of the last failure: the database's message and the statement (secret values
    // redacted, so the text may reach any log).
    const std::string& lastError() const { return lastError_; }
    void setLastError(std::string text) { lastError_ = std::move(text); }

    sqlite3* handle() const { return db_; }
    std::uint64_t generation() const { return generation_; }

    // Maps a SQLite result code to the table layer's code and records the error text.
    int fail(int sqliteCode, std::string_view statement);

private:
    friend class StatementLease;
    Connection(sqlite3* db, std::uint64_t generation) : db_(db), generation_(generation) {}
    void giveBack(sqlite3_stmt* stmt, bool cached);
    int runSavepointCommand(const std::string& sql);
    void refreshFunctions();

    struct RecordedWrite {
        SqlText text;
        bool pinsPrevious = false;  // re-run only when the insert before it re-ran one row
    };
    struct Frame {
        DBtran* owner;
        std::string savepoint;
        std::size_t survivorsMark;            // survivors recorded before this frame began
        std::vector<RecordedWrite> pending;   // writes of a nested frame, kept if it commits
    };
    struct CacheEntry {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };

    sqlite3* db_ = nullptr;
    std::uint64_t generation_ = 0;
    std::uint64_t functionsVersion_ = 0;
    std::vector<Frame> frames_;
    void record(const SqlText& text, DBtran* tran, bool pinInsert);

    std::vector<RecordedWrite> survivors_;  // writes that must survive a rollback of the open frames
    SqlText* lastRecorded_ = nullptr;        // valid only until the next statement
    std::map<std::string, CacheEntry, std::less<>> cache_;
    std::string lastError_;
    int savepointSerial_ = 0;
};

}  // namespace mmdb::db
