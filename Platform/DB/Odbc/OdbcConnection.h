#pragma once

// One connection to a database server through the ODBC driver manager: connect, plain SQL,
// autocommit and transactions, and the error of the last call. Statements run through
// OdbcStatement (OdbcStatement.h).
//
//   OdbcConnection connection;
//   if (connection.connect(settings.connectionString, password) != kOk) log(connection.lastError());
//   connection.execute("SET lock_timeout = 5000");
//
// Answers are the table layer's return codes (ReturnCodes.h, mapped from the SQLSTATE by
// ServerErrors.h): kOk, or a code whose text lastError() gives. Never throws.
// Not thread-safe: one thread at a time uses a connection and its statements.
//
// Secrets: the password given to connect() goes to the driver only and is wiped from memory
// afterwards; describe() and every error text show the connection string with it hidden.

#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/Odbc/AnswerWatch.h"

namespace mmdb::db::odbc {

// The calling process's id, without a system call: kept from the library's load and set anew in
// the child of every fork(). A connection is checked on every call of its statements.
pid_t thisProcess();

class OdbcConnection {
public:
    OdbcConnection() = default;
    ~OdbcConnection();  // disconnects
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // ---- Connecting
    // Connects (disconnecting first if connected). The text must pass checkConnectionString()
    // (ConnectionString.h: no key twice, no password in it, not longer than the ODBC call
    // takes), or the call answers kConnectionFailed and connects nothing. `password`, when
    // given, goes to the driver as PWD={…}; otherwise the driver's own configuration supplies
    // one (a DSN, the server's password file). The library adds TCP keepalive and a time-out
    // for unacknowledged data (in pqopt; not to a DSN's, which keeps its own), and gives up an
    // attempt after `loginTimeoutSeconds` (at least 2), so a server that stops answering cannot
    // hold the call for ever. A failure answers kConnectionFailed with a text that names the
    // server and database, never the password.
    int connect(std::string_view connectionString, std::string_view password = {},
                int loginTimeoutSeconds = kDefaultLoginTimeoutSeconds);
    static constexpr int kDefaultLoginTimeoutSeconds = 10;
    // A call the server has not answered after `limit` (0: no limit) is ended: its socket is
    // shut down, and it answers kConnectionFailed with a text that says so (AnswerWatch.h). A
    // connection whose socket cannot be proved to be its session's (ConnectionSocket.h) is not
    // watched: the server's statement time-out and TCP keepalive end its calls.
    void setAnswerTimeout(std::chrono::milliseconds limit) { watch_.setLimit(limit); }
    // Disconnects; the statements of this connection can no longer run (they answer kMisuse).
    // In a child process that inherited the connection, only forgets it: the connection is its
    // parent's, which goes on using it.
    void disconnect();
    bool connected() const { return dbc_ != nullptr && owner_ == thisProcess(); }
    // Whether a statement failed because the connection is gone (kConnectionFailed): the
    // caller connects again before its next statement outside a transaction.
    bool lost() const { return lost_; }
    // The connection string given to connect(), with any password hidden.
    const std::string& describe() const { return shown_; }

    // ---- Running plain SQL
    // Runs SQL without parameters (SET lock_timeout = 100, DDL); any rows it gives are discarded.
    int execute(std::string_view sql);
    // Runs one of the layer's own savepoint commands inside a transaction (SAVEPOINT x, RELEASE
    // SAVEPOINT x, ROLLBACK TO SAVEPOINT x) as written, with no statement point before it.
    int transactionCommand(std::string_view sql);

    // ---- Transactions
    // Autocommit is on after connect(); off, every statement joins the open transaction until
    // commit() or rollback().
    int setAutocommit(bool on);
    bool autocommit() const { return autocommit_; }
    int commit();
    int rollback();

    // ---- A failed statement undoes only itself
    // The server ends a whole transaction at the first statement that fails; the production
    // server and the embedded database undo only that statement, and callers go on in the
    // transaction. So inside a transaction each statement runs after a savepoint of the
    // connection's own ("statement point"), and one that fails is rolled back to it. The driver's
    // own statement rollback is turned off (connect()): in some of its modes it sets no savepoint
    // before a transaction's first statement, in others it rolls the whole transaction back.
    // OdbcStatement calls these around each call that may reach the server; outside a
    // transaction they do nothing. See StatementPoint.cpp.
    //
    // Before a call of `statement`: sets the point unless the newest savepoint is one after
    // which only `statement`'s calls ran without changing anything. Answers a failure to set it.
    int beforeStatement(const void* statement);
    // After `statement` ran: what it did stands, so the next statement needs a point of its own.
    void statementRan(const void* statement);
    // After a call of `statement` failed: rolls back to the point when only `statement` ran since
    // it. Otherwise (a fetch that failed after other statements ran) nothing can be undone alone:
    // the server's transaction stays failed, its later statements fail, and commit() rolls it
    // back and answers kServerError with the first failure's text.
    void statementFailed(const void* statement);

    // ---- Result descriptions
    // Whether a prepared statement's result columns keep their types from one run to the next:
    // true when the driver prepares statements on the server, which refuses to run one whose
    // result would change (the session finds out after connecting). Otherwise a statement
    // describes its columns anew after every run.
    bool resultsKeepTheirShape() const { return resultsKeepTheirShape_; }
    void setResultsKeepTheirShape(bool kept) { resultsKeepTheirShape_ = kept; }
    // Whether the driver gives a column bound to room of the caller's again, whole, to SQLGetData
    // (SQL_GD_BOUND): a text longer than its room is then read that way. Asked once per connect.
    bool readsBoundColumnsAgain();

    // ---- Diagnostics
    // The text of the last failure: the driver's message and the statement (secret values
    // redacted, so the text may reach any log); and its SQLSTATE.
    const std::string& lastError() const { return lastError_; }
    const std::string& lastSqlState() const { return lastSqlState_; }

    // ---- For OdbcStatement
    void* handle() const { return dbc_; }
    // Watches a call to the server for as long as the answer lives (see setAnswerTimeout()).
    AnswerWatch::Call watched() { return AnswerWatch::Call(watch_); }
    // Counts connects, so that a statement knows whether its handle still belongs to this one.
    std::uint64_t generation() const { return generation_; }
    // Records the failure of the last call on `handle` (of ODBC handle type `handleType`) while
    // running `statement`, and answers its return code.
    int failOn(short handleType, void* handle, std::string_view statement);
    // Records a failure of the caller's own (no SQLSTATE, or the one given).
    int fail(int code, std::string text, std::string sqlState = {});

private:
    int endTransaction(bool commit);
    // Runs plain SQL as execute() does, leaving the statement point as it is.
    int run(std::string_view sql);
    // The layer began or ended a transaction, or set, released or rolled back to a savepoint of
    // its own: the statement point is no longer the newest savepoint.
    void forgetStatementPoint() {
        pointIsNewest_ = false;
        pointOwner_ = nullptr;
    }
    // The texts of the columns of the one row a query gives (nothing for NULL); false when it
    // gives no row.
    bool queryRow(std::string_view sql, std::vector<std::optional<std::string>>& columns);
    // A descriptor of its own of the session's socket (ConnectionSocket.h), when the server's
    // account of the session proves which of the sockets opened since `before` it is; -1 otherwise.
    int sessionSocket(const std::map<std::uint64_t, int>& before);  // SocketTable.h's SocketInodes

    std::shared_ptr<void> environment_;
    AnswerWatch watch_;  // the session's socket, when it could be proved
    void* dbc_ = nullptr;
    pid_t owner_ = 0;  // the process that connected
    void* plain_ = nullptr;  // the statement handle execute() reuses
    std::uint64_t generation_ = 0;
    bool autocommit_ = true;
    bool pointIsNewest_ = false;          // the newest savepoint is the statement point
    const void* pointOwner_ = nullptr;    // the one statement whose calls ran since it (none yet)
    bool pointOwnerRan_ = false;          // and it ran (changed what the transaction holds)
    std::string transactionFailure_;      // why the open transaction can no longer commit
    bool lost_ = false;
    bool resultsKeepTheirShape_ = false;
    int readsBoundColumnsAgain_ = -1;  // -1: not asked yet
    std::string shown_;
    std::u16string wideSql_;  // execute()'s text for the driver, its room reused
    std::string lastError_;
    std::string lastSqlState_;
};

}  // namespace mmdb::db::odbc
