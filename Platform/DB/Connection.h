#pragma once

// The thread's connection to the database, one per thread (and one more for the counters), with
// its prepared-statement cache and its stack of open transactions. Written once for every back
// end: what differs lives in the session behind it (Backend.h). Only the table layer uses this
// class; nothing above Platform/DB sees it.
//
// Transaction model (what the production server gives and the data-access code relies on):
//  1. A statement given no transaction runs on the thread's connection, so it sees what the
//     thread's open transaction wrote (isolation types 3 and 4 need nothing more).
//  2. A thread never waits on its own write lock: the outermost transaction begins (on the
//     embedded database, taking the write lock) with a savepoint; a transaction started while
//     one is open is a nested savepoint; a write given no transaction joins the open one.
//  3. Writes given no transaction, and nested transactions once committed, were independent on
//     the production server and survive a rollback of the outer transaction. They are recorded
//     (each SQL statement with its values) and re-run after the rollback, before the lock is
//     released.
//  5. Other connections never see uncommitted rows.
//  6. Writers of other threads and processes wait for the lock for busyTimeoutMs, then answer
//     1012 (the embedded database queues them, a server locks rows; see the sessions).
//  7. A transaction whose statement answers 1025 (a deadlock victim) or whose connection is lost
//     (1209) is over, as the production server rolls a deadlock victim back whole: its frames
//     are rolled back, the writes that must survive are re-run (on a new connection when the
//     old one is gone), and its DBtran answers the failure to a commit and to its statements.
//
// A thread's connection is never replaced while a statement of it is leased or a transaction
// is open on it, whoever opens another database meanwhile: it goes at the thread's next
// statement after both.
//
// After fork(), the child's thread has connections of its own, opened at its next statement:
// the ones it inherited are its parent's sessions, which it never uses, ends or closes (see
// setAsideInForkedChild()).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Platform/DB/Backend.h"
#include "Platform/DB/PlannedText.h"
#include "Platform/DB/Sql/SqlToSqlite.h"
#include "Platform/DB/SqlText.h"
#include "Platform/DB/SqlValue.h"
#include "Platform/DB/StatementLease.h"
#include "Platform/DB/TableDesc.h"
#include "Platform/DB/TextMemo.h"

class DBtran;

namespace mmdb::db {

// A statement of a connection's cache.
struct CachedStatement {
    std::unique_ptr<BackendStatement> stmt;
    bool inUse = false;
    // The literal texts the statement is bound to where they are: kept here until its next use
    // binds again.
    std::string boundTexts;
};

// Binds the values in order from `index` on; values beyond the statement's parameters are left
// out, and parameters beyond the values are NULL.
void bindParameters(BackendStatement& stmt, std::span<const SqlValue> parameters, int index = 1);

class Connection {
public:
    using Target = DatabaseTarget;

    // The calling thread's connection to the main database, or to the counters; opened on first
    // use. Null with rc set when no database is open.
    static Connection* forThread(Target target, int& rc);
    // The calling thread's connection as it is, without opening or replacing it; null when none.
    static Connection* current(Target target);

    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs a statement in the back end's dialect (the callers' fragments already translated, see
    // Dialect.h), prepared from the cache and bound. `tran` is the transaction the statement
    // belongs to, or null; a write is recorded for re-running as the model above says.
    // `replay` replaces the statement in that record (an insert re-runs with its serial value).
    int executeNative(const SqlText& text, DBtran* tran, const SqlText* replay = nullptr);
    // Prepares and binds a statement for stepping by the caller; values beyond the statement's
    // parameters are left out. The lease resets the statement when it goes away.
    int prepareNative(const SqlText& text, StatementLease& out);
    int prepareNative(std::string_view sql, std::span<const SqlValue> parameters, StatementLease& out);

    // The same for a statement in SQL Server's dialect with its values as `?` and ?1…?n (inputs
    // numbered from 1): a stand-in's, a fixture's. Translated for the back end once per text on
    // this connection; inputs the text does not name are left out, those it names beyond
    // `inputs` are NULL.
    int executeStatement(std::string_view sql, std::span<const SqlValue> inputs, DBtran* tran);
    int prepareStatement(std::string_view sql, std::span<const SqlValue> inputs, StatementLease& out);
    // The native statement and values that such a statement ran as, for recording a write.
    SqlText statementAsRun(std::string_view sql, std::span<const SqlValue> inputs);

    // The same for a statement of the table layer, planned once per key on this connection.
    int executePlanned(PlannedText& text, DBtran* tran, const SqlText* replay = nullptr);
    int preparePlanned(PlannedText& text, StatementLease& out);

    // Where a caller keeps the cache entry of a statement whose text never changes, so that the
    // next run on the same connection finds it without a look-up. Starts empty.
    class EntryMemo {
        friend class Connection;
        std::uint64_t connection_ = 0;  // the serial of the connection it belongs to
        CachedStatement* entry_ = nullptr;
    };
    // Runs a write of `sql` (the back end's dialect, every parameter one of the record's fields: every
    // column of `desc` but `skip`, in order, then the columns of `then`) with the record's fields
    // bound where they are. For a write that is not recorded for re-running (see wouldRecord()).
    // `given`: the write gives one row, whose first column is stored there (an insert giving its
    // serial value, see BackendSession::insertGivingSerial()).
    int executeFields(std::string_view sql, EntryMemo& memo, const TableDesc& desc, const void* row,
                      const ColumnDesc* skip, std::span<const ColumnDesc* const> then = {},
                      std::int64_t* given = nullptr);

    // Steps a leased statement that reads; maps the result to a table-layer code
    // (0 = a row is there, 100 = no more rows).
    int step(StatementLease& statement);
    // Whether a read that stands on the row it just gave has no further row, so that the row's
    // reader may give the statement back instead of stepping to its end.
    bool endsAfterRow(const StatementLease& statement);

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
    // Ends `tran` and the transactions nested in it after a statement of it answered 1025
    // (point 7); nothing when it is not open.
    void endAfterDeadlock(DBtran* tran);
    // Takes the lock `key` for the open transactions (TransactionLock.h), held until the outermost
    // one has ended: committed, or rolled back with the writes that survive it re-run. 0 at once
    // when no transaction is open, when the back end needs no such lock, or when this transaction
    // holds it already; otherwise the statement's code (1012 after the busy time-out).
    int holdUntilTransactionEnds(std::uint64_t key);

    std::int64_t lastInsertRowId() const { return session_->lastInsertId(); }
    int changes() const { return session_->changes(); }

    // The text of the last failure: the database's message and the statement (secret values
    // redacted, so the text may reach any log).
    const std::string& lastError() const { return session_->lastError(); }
    void setLastError(std::string text) { session_->setLastError(std::move(text)); }

    BackendSession& session() const { return *session_; }
    std::uint64_t generation() const { return generation_; }

private:
    friend class StatementLease;
    Connection(std::unique_ptr<BackendSession> session, std::uint64_t generation);
    // In the child of fork(), run by the thread that forked (the child's only one): sets that
    // thread's connections aside, unused and never closed, for as long as the child lives.
    static void setAsideInForkedChild();
    static const bool followsForks_;  // setAsideInForkedChild() is registered with pthread_atfork()
    // Set aside in a forked child: its session is the parent's. What still points at it (a
    // parent's transaction or statement) finds it so: a transaction is not live, a statement
    // answers 1209 and is given back untouched.
    bool inherited_ = false;
    // The planned form of a statement of the table layer (see PlannedText).
    struct Plan {
        std::string sql;
        std::vector<sql::LiteralPlan> fragments;
        CachedStatement* entry = nullptr;  // its statement in the cache, once prepared there
    };
    void giveBack(StatementLease& lease);
    // Whether replacing the connection now would pull it from under a statement or a transaction.
    bool busy() const { return leases_ > 0 || !frames_.empty(); }
    // After a failure: a lost connection ends every open transaction (point 7).
    int noteFailure(int rc);
    // Steps a statement until it gives no further row; answers the last code (100: it ran to
    // its end).
    int stepToEnd(StatementLease& statement);
    // Leases the statement of `sql` from the cache (entering it when there is room), or prepares
    // one for this use when the cached one is in use. The caller binds every parameter.
    int lease(std::string_view sql, CachedStatement*& entry, StatementLease& out);
    // The plan of a statement, or null when the text is not planned (then it runs as
    // PlannedText::build() makes it).
    Plan* plan(const PlannedText& text);
    // Binds a planned statement: the text's own values, then its literals, as toNative() would
    // give them all as values.
    void bindPlanned(const StatementLease& statement, const PlannedText& text, const Plan& plan);
    // The same values in a list, for a write recorded for re-running.
    std::vector<SqlValue> plannedValues(const PlannedText& text, const Plan& plan);
    // Calls `take(literal, stamp, layerValue)` for each value a plan binds, in the order of its
    // parameters: a literal of the text, or (literal null) a value the layer gives.
    template <class Take>
    static void forEachPlannedLiteral(const PlannedText& text, const Plan& plan, Take&& take);

    // A statement of executeStatement() as the back end runs it.
    struct Translated {
        std::string sql;
        std::vector<int> order;            // for each `?` of `sql`, its input (sql::kClockParameter: the clock)
        CachedStatement* entry = nullptr;  // its statement in the cache, once prepared there
    };
    Translated& translated(std::string_view sql, std::span<const SqlValue> inputs);
    void bindInputs(BackendStatement& stmt, const Translated& t, std::span<const SqlValue> inputs);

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

    std::unique_ptr<BackendSession> session_;
    std::uint64_t generation_ = 0;
    std::uint64_t serial_;  // unique in the process: never that of a connection closed before
    int leases_ = 0;        // statements leased out and not yet given back
    std::vector<Frame> frames_;
    void record(const SqlText& text, DBtran* tran, bool pinInsert);
    // Commits the outermost transaction, once its frame is gone, and gives back its locks.
    int commitOutermost();
    // Rolls back and ends every open transaction of a lost connection; the writes that must
    // survive are committed on a new connection to the same database.
    void endLostTransactions(int rc);
    // After the transaction that held them was rolled back, or lost in its commit: commits the
    // writes answered 0 in a transaction of their own, on a new connection when this one is
    // lost (unless the transaction of `mark` committed after all). Logs what it cannot commit.
    void commitOnTheirOwn(const std::vector<RecordedWrite>& writes, std::optional<std::int64_t> mark);
    // Tells the owners of frames_[first…] that their transaction ended with `rc`.
    void noteEnded(std::size_t first, int rc);
    // Once the outermost transaction has ended: gives back the locks it held
    // (holdUntilTransactionEnds); a lost session's went with it.
    void giveBackTransactionLocks();
    // Re-runs recorded writes through `run` (answers whether it changed one row): a pin runs only
    // after its insert re-ran one row.
    template <class Run>
    static void rerun(const std::vector<RecordedWrite>& writes, Run&& run);

    std::vector<RecordedWrite> survivors_;  // writes that must survive a rollback of the open frames
    std::vector<std::uint64_t> transactionLocks_;  // held until the outermost transaction ends
    SqlText* lastRecorded_ = nullptr;        // valid only until the next statement
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, CachedStatement, TextHash, std::equal_to<>> cache_;
    // The cached statements last leased, by the address of their text (a stand-in's constant,
    // most often): a repeated text is not hashed.
    TextMemo<std::pair<const std::string, CachedStatement>, 16> recentTexts_;
    std::unordered_map<std::string, Translated, TextHash, std::equal_to<>> translations_;
    TextMemo<std::pair<const std::string, Translated>, 16> recentTranslations_;
    Translated oneUseTranslation_;  // when translations_ is full
    std::string translationKey_;    // the text and its inputs' kinds (server), room kept
    std::unordered_map<std::string, Plan> plans_;
    std::uint64_t plansVersion_ = 0;  // the table directory's version the plans were made under
    int savepointSerial_ = 0;
};

}  // namespace mmdb::db
