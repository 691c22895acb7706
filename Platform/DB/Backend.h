#pragma once

// The seam between the table layer and the database it runs on. The layer's own logic is written
// once, above this seam: the transaction model (a connection per thread, savepoints, writes
// recorded and re-run after a rollback), the statement cache and the plans that turn literals
// into parameters, the row codec by column layout, the stand-in registry, the return codes. A
// back end gives what differs: connecting, preparing, binding, stepping and reading statements,
// the transaction commands, its error mapping, its schema DDL and its counter draw.
//
// Two back ends implement it side by side: Sqlite/ (the embedded default) and Odbc/ (a server
// reached through ODBC, with what is PostgreSQL's own in Postgres/). BackendFactory.h opens their
// sessions; only Connection (Connection.h) talks to a session; nothing above Platform/DB knows
// which back end runs, and no other file of the layer's core names one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/BoundText.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Sql/SqlTranslator.h"
#include "Platform/DB/SqlValue.h"
#include "Platform/DB/TableDesc.h"

namespace mmdb::db {

class BackendSession;

// The database a session reaches: the main one (with the history tables), or the counters
// (on a connection of its own that never joins a caller's transaction).
enum class DatabaseTarget { Main, Counters };

// A statement prepared by a back end, bound and run through the connection that prepared it.
// Parameters are numbered from 1, columns from 0.
class BackendStatement {
public:
    virtual ~BackendStatement() = default;

    virtual std::string_view sql() const = 0;
    virtual int parameterCount() const = 0;
    // Whether running it changes no rows.
    virtual bool readOnly() const = 0;

    virtual void bindNull(int index) = 0;
    virtual void bindInteger(int index, std::int64_t value) = 0;
    virtual void bindReal(int index, double value) = 0;
    // `stable`: the bytes stay where they are until the statement is bound again or reset.
    virtual void bindText(int index, std::string_view text, bool stable) = 0;
    // The record's fields in column order from `first` on, leaving out `skip`, bound where they
    // are (the record outlives the run); answers the index after the last one bound.
    virtual int bindFields(int first, const TableDesc& desc, const void* row, const ColumnDesc* skip) = 0;
    virtual void bindField(int index, const ColumnDesc& column, const void* row) = 0;

    // Runs the statement or moves to its next row: kOk (a row is there), kNoData (no further
    // row), or a failure code, whose text the session keeps.
    virtual int step() = 0;
    // Ends a run: the next step() starts over; bindings stay until replaced.
    virtual void reset() = 0;
    // Whether a read standing on the row it just gave has no further row, so that its reader may
    // give it back instead of stepping to its end. False when the back end cannot tell.
    virtual bool endsAfterRow() { return false; }

    // The columns of the rows: known once step() has given one (a server's statement learns
    // them when it runs).
    virtual int columnCount() const = 0;
    virtual std::int64_t columnInteger(int column) const = 0;
    virtual void readValue(int column, SqlValue& into) const = 0;
    // Fills a record from the current row by its column layout (RowFill.h); `asCopied`: as
    // readRowAsCopied() does (RowCodec.h).
    virtual void readRow(const TableDesc& desc, void* row, long long* indicators, bool asCopied) const = 0;

protected:
    // ---- The layer's rule for texts (BoundText.h), for the back ends' bindText(), step() and reset()
    // The bytes to bind for `text` at parameter `index`. A text the rule refuses is noted (its
    // place is bound empty), and the statement fails instead of running until it is reset.
    std::string_view admitText(int index, std::string_view text) {
        const TextCheck check = checkText(text);
        if (check.refusedAt == TextCheck::kNone) return text.substr(0, check.length);
        if (refusal_.empty()) refusal_ = refusedTextMessage(index, text, check.refusedAt, sql());
        return {};
    }
    // kOk, or kInvalidText with the refusal's text kept as the session's last error.
    int refusal(BackendSession& session) const;
    void clearRefusal() { refusal_.clear(); }

private:
    std::string refusal_;  // the text of a refused parameter, empty when none was
};

// One connection of a back end, used by one thread.
class BackendSession {
public:
    virtual ~BackendSession() = default;

    // The dialect the SQL texts are translated to for this back end.
    virtual sql::Target dialect() const = 0;
    // Prepares a statement in the back end's dialect; a failure code with the text kept.
    virtual int prepare(std::string_view sql, std::unique_ptr<BackendStatement>& out) = 0;
    // Called before every statement is leased: a session brings its SQL functions up to date.
    virtual void beforeStatement() {}

    // The outermost transaction (taking the write lock where the database has one), savepoints
    // within it, and its end. A rollback of the outermost transaction never fails.
    virtual int beginTransaction() = 0;
    virtual int command(std::string_view sql) = 0;
    virtual int commitTransaction() = 0;
    virtual void rollbackTransaction() = 0;

    // After a write: the rows it changed, the serial value the last insert received.
    virtual int changes() const = 0;
    virtual std::int64_t lastInsertId() const = 0;
    // The insert of one row (`insert`, which leaves the serial column to the database) in a form
    // that gives the serial value it drew as its one result row, the same value lastInsertId()
    // would answer; empty where lastInsertId() costs nothing (then the insert runs as it is).
    virtual std::string insertGivingSerial(std::string_view insert, const ColumnDesc& serial) const {
        (void)insert, (void)serial;
        return {};
    }
    // A statement that gives the row the last insert into `table` made the serial value held by
    // its one parameter: a re-run insert keeps the id its first run handed out. Empty when the
    // back end cannot (the insert then re-runs as recorded).
    virtual std::string pinInsertedRow(std::string_view table) const = 0;

    // The text of the last failure: the database's message and the statement, secrets hidden.
    const std::string& lastError() const { return lastError_; }
    void setLastError(std::string text) { lastError_ = std::move(text); }

    // What the schema call runs for a table of this back end.
    virtual std::vector<std::string> tableDdl(const TableDesc& desc) = 0;
    // CREATE INDEX IF NOT EXISTS of a secondary index (SecondaryIndex.h) of a table that no row
    // record describes.
    virtual std::string indexDdl(std::string_view table, int database, std::string_view columns) const = 0;
    // A statement of the embedded database's schema in this back end's form.
    virtual std::string schemaText(std::string_view embeddedDdl) const { return std::string(embeddedDdl); }
    // The statements that make a function of the stand-in registry whose body is one query
    // (StandIns.h) in the database: `columns` names a table function's columns and is empty for
    // a scalar one. None where the back end makes the registry's functions on each connection
    // itself (the embedded database).
    virtual std::vector<std::string> functionDdl(std::string_view name, int argumentCount, std::string_view query,
                                                 const std::vector<std::string>& columns) const {
        (void)name, (void)argumentCount, (void)query, (void)columns;
        return {};
    }
    // What the schema call runs last, once every table exists.
    virtual std::vector<std::string> schemaEndDdl() const { return {}; }
    // Whether the counters' table lives in a database of its own (made on the counters'
    // connection), not among the others.
    virtual bool countersApart() const { return false; }
    // Draws a counter's next value (see Counters.h): atomic, on a statement of its own. With
    // `restartAbove`, the draw restarts the counter instead (its first value, 1), if its next
    // value is above *restartAbove; if it is not, nothing changes and the answer is kNoData.
    virtual int drawCounter(const std::string& name, const long long* restartAbove, long long& value) = 0;
    // Whether a draw can check a named lock itself (drawCounterUnlessLocked): where the named
    // locks are the database's own. The embedded database's are files.
    virtual bool drawsCheckNamedLocks() const { return false; }
    // Draws as drawCounter() does, but only while no session holds the named lock `lockKey`
    // (Platform/Locks/ServerLocks.h) exclusively, as if the lock were taken shared around the
    // draw; kNoData, nothing drawn, when a holder has it so.
    virtual int drawCounterUnlessLocked(const std::string& name, std::uint64_t lockKey, long long& value) {
        (void)name, (void)lockKey, (void)value;
        return kNoData;
    }

    // Whether the connection was lost: the thread connects again before its next statement
    // outside a transaction.
    bool lost() const { return lost_; }
    // A new session to the same database and target, for the writes a lost one must pass on;
    // null with the reason in `failure` when it cannot be made (a session that is never lost
    // makes none).
    virtual std::unique_ptr<BackendSession> openAnother(std::string& failure) const {
        failure = "the database keeps its connections";
        return nullptr;
    }
    // The statement that takes a lock the open transaction holds until it ends (TransactionLock.h),
    // keyed by its two 32-bit integer parameters; empty where a transaction holds the database's
    // one write lock, which orders such writers already. The lock outlives rollbacks to savepoints;
    // transactionUnlockSql() gives back every such lock of the session once the outermost
    // transaction has ended.
    virtual std::string_view transactionLockSql() const { return {}; }
    virtual std::string_view transactionUnlockSql() const { return {}; }
    // A mark of the open transaction by which another session can tell, after this one was lost
    // in its commit, whether it committed; nothing where a commit's outcome is never in doubt.
    virtual std::optional<std::int64_t> transactionMark() { return std::nullopt; }
    // Whether the transaction of `mark` (another session's) committed.
    virtual bool committed(std::int64_t mark) {
        (void)mark;
        return false;
    }

protected:
    // kOk, or kInvalidText with its text kept, for a statement's own text that the layer's rule
    // for texts refuses (BoundText.h): what prepare() answers before the database sees it.
    int refusedStatement(std::string_view sql) {
        const std::size_t at = refusedStatementByte(sql);
        if (at == TextCheck::kNone) return kOk;
        lastError_ = refusedStatementMessage(sql, at);
        return kInvalidText;
    }

    std::string lastError_;
    bool lost_ = false;
};

inline int BackendStatement::refusal(BackendSession& session) const {
    if (refusal_.empty()) return kOk;
    session.setLastError(refusal_);
    return kInvalidText;
}

}  // namespace mmdb::db
