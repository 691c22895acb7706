#pragma once

// What the server session asks of PostgreSQL besides the translated texts and the schema
// (PostgresSchema.h): its settings, the serial values of inserts, the counter draw, the
// transaction's id and its lock.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/DB/Postgres/PostgresSchema.h"

namespace mmdb::db::postgres {

// What a session runs before its first statement, in order: the search path, then how long a
// statement waits for a lock and how long it may run (milliseconds; 0: no limit).
inline std::vector<std::string> sessionStartSql(int lockTimeoutMs, int statementTimeoutMs) {
    return {postgresSessionSql(), "SET lock_timeout = " + std::to_string(lockTimeoutMs),
            "SET statement_timeout = " + std::to_string(statementTimeoutMs)};
}

// One row, one column: how many of the session's prepared statements have this query's own text,
// more than none when the driver prepares statements on the server.
inline constexpr std::string_view kPreparedOnServerSql =
    "SELECT count(*) FROM pg_prepared_statements WHERE statement LIKE 'SELECT count(*) FROM pg_prepared_statements%'";

// One row: where the session's socket ends, as the server sees it (ConnectionSocket.h): the
// server's address (NULL over a Unix socket), its port and the client's, and the name of the
// server's socket file (in whichever of its directories; those are for administrators to read).
inline constexpr std::string_view kSessionEndpointSql =
    "SELECT host(inet_server_addr()), inet_server_port(), inet_client_port(), '.s.PGSQL.' || current_setting('port')";

// The serial value the session's last insert drew.
inline constexpr std::string_view kLastSerialSql = "SELECT lastval()";

// The insert of one row in a form that gives the serial value it drew as its result: the insert
// draws that one value from the table's identity, and its trigger draws none (it only moves the
// identity on past an explicit value).
inline std::string insertGivingSerialSql(std::string_view insert, std::string_view serialColumn) {
    return std::string(insert) + " RETURNING " + postgresIdentifier(serialColumn);
}

// Gives the row that the session's last insert made the serial value held by the one parameter;
// `column` is the table's insertion-order column as the DDL writes it.
inline std::string pinInsertedRowSql(std::string_view table, std::string_view column) {
    return "UPDATE " + std::string(table) + " SET " + std::string(column) + " = ? WHERE " + std::string(column) +
           " = lastval()";
}

// The identity column (other than rowid) of the table named by the one parameter, if it has one.
inline constexpr std::string_view kIdentityColumnSql =
    "SELECT attname FROM pg_attribute WHERE attrelid = to_regclass(lower(?)) AND attidentity <> '' "
    "AND attname <> 'rowid'";

// The counter draw, one statement, atomic on the server: the row holds the next value in two
// 32-bit halves; a counter without a row starts at 1.
//
// Every draw of a counter updates its one row, and the row stays locked until the draw's commit
// has ended. A commit that waited for the server's log to reach the disk would make each drawer
// of the counter wait, in turn, for every earlier drawer's disk write: under load the drawers
// queue behind one another's flushes. So the draw's own transaction commits without waiting
// (synchronous_commit off for it alone), and the row is locked only while it is updated.
//
// Durability: a number is handed out only once its draw is durable. After the draw the drawer
// commits a transaction that writes to the log, synchronously (kMakeDrawsDurableSql); the log
// is one sequence, so the server's flush up to that commit record puts every earlier record on
// disk (and on synchronous standbys) too: this draw's commit, and those of the draws before it
// (a draw reads the row its predecessor committed, so its commit record comes after theirs).
// A server that stops before that flush may lose the draw, but the drawer then answers a
// failure and hands the number to no one; after recovery the counter resumes from its last
// durable draw, and the numbers it draws again were never handed out. The statement tells
// whether the session commits synchronously: where it does not (synchronous_commit off, so no
// commit of it waits for the disk), no step is added.
//
// With `unlessLocked`, the draw runs only while no session holds the named lock keyed by the
// first parameter (PostgresNamedLocks.cpp: the one-number key) exclusively: it takes that lock
// shared for its own transaction, which gives it back at its commit. The lock's check and the
// draw are one round trip, and the lock is never held by a session between two of them.
//
// Parameters: the lock's key (with `unlessLocked`), the name. One row: whether the session
// commits synchronously (1 or 0), and the value drawn, NULL when the lock kept the draw out.
inline const std::string& drawCounterSql(bool unlessLocked) {
    const auto text = [](std::string_view lockCheck) {
        // The setting is read in a sub-query of its own, so that it is read before it is changed.
        return "WITH gate AS (SELECT " + std::string(lockCheck) +
               " AS open, durable, set_config('synchronous_commit', 'off', true) AS commits "
               "FROM (SELECT current_setting('synchronous_commit') <> 'off' AS durable OFFSET 0) AS session), "
               "drawn AS (INSERT INTO ztcounter AS c (name, next_h, next_l) "
               "SELECT CAST(? AS varchar), 0, 2 FROM gate WHERE open "
               "ON CONFLICT (name) DO UPDATE SET "
               "next_h = ((((c.next_h::bigint << 32) | (c.next_l::bigint & 4294967295)) + 1) >> 32)::integer, "
               "next_l = ((((c.next_h::bigint << 32) | (c.next_l::bigint & 4294967295)) + 1)::bit(32))::integer "
               "RETURNING ((next_h::bigint << 32) | (next_l::bigint & 4294967295)) - 1 AS value) "
               "SELECT CASE WHEN durable THEN 1 ELSE 0 END, value FROM gate LEFT JOIN drawn ON true";
    };
    static const std::string checked = text("pg_try_advisory_xact_lock_shared(CAST(? AS bigint))");
    static const std::string unchecked = text("true");
    return unlessLocked ? checked : unchecked;
}
// Makes every draw committed before it durable: a transaction of its own that writes a record
// to the log (a message that no table keeps, seen only by a logical decoding client that asks
// for messages) and commits as the session commits, synchronously, so its commit waits for the
// log up to it. It locks no row: the drawers of a counter wait for the disk side by side, as
// writers of different rows do.
inline constexpr std::string_view kMakeDrawsDurableSql =
    "SELECT 1 FROM pg_logical_emit_message(true, 'mmdb.counter-draw', '')";
// Its restart: hands out 1 and leaves 2, only while the counter is still above the limit; it
// commits as the session does (restarts are rare). Parameters: the name, the limit; a row only
// when it restarted.
inline constexpr std::string_view kRestartCounterSql =
    "UPDATE ztcounter SET next_h = 0, next_l = 2 "
    "WHERE name = ? AND ((next_h::bigint << 32) | (next_l::bigint & 4294967295)) > ? RETURNING 1";

// The id of the session's open transaction (one row, one column), read before its commit; and
// whether the transaction of the id given as the one parameter committed (1) or not (0), asked
// when the commit's answer was lost with the connection.
inline constexpr std::string_view kTransactionIdSql = "SELECT txid_current()";
inline constexpr std::string_view kTransactionCommittedSql =
    "SELECT CASE WHEN txid_status(?) = 'committed' THEN 1 ELSE 0 END";

// Takes the lock that the open transaction holds until it ends (TransactionLock.h), keyed by the
// two 32-bit parameters, waiting at most the session's lock time-out. It is the session's advisory
// lock, not the transaction's own: a rollback to a savepoint (the outermost transaction's rollback
// is one, followed by the re-run of the writes that survive it) must not give it back. The
// connection gives it back once the outermost transaction has ended (kTransactionUnlockSql); the
// main session holds no other advisory lock. (The named locks use the one-number form of the key,
// a key space of their own, on the counters session.)
inline constexpr std::string_view kTransactionLockSql =
    "SELECT 1 FROM pg_advisory_lock(CAST(? AS integer), CAST(? AS integer))";
inline constexpr std::string_view kTransactionUnlockSql = "SELECT pg_advisory_unlock_all()";

}  // namespace mmdb::db::postgres
