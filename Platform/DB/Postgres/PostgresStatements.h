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
// 32-bit halves. Parameter: the name; result: the value drawn.
inline constexpr std::string_view kDrawCounterSql =
    "INSERT INTO ztcounter AS c (name, next_h, next_l) VALUES (?, 0, 2) "
    "ON CONFLICT (name) DO UPDATE SET "
    "next_h = ((((c.next_h::bigint << 32) | (c.next_l::bigint & 4294967295)) + 1) >> 32)::integer, "
    "next_l = ((((c.next_h::bigint << 32) | (c.next_l::bigint & 4294967295)) + 1)::bit(32))::integer "
    "RETURNING ((next_h::bigint << 32) | (next_l::bigint & 4294967295)) - 1";
// Its restart: hands out 1 and leaves 2, only while the counter is still above the limit.
// Parameters: the name, the limit; a row only when it restarted.
inline constexpr std::string_view kRestartCounterSql =
    "UPDATE ztcounter SET next_h = 0, next_l = 2 "
    "WHERE name = ? AND ((next_h::bigint << 32) | (next_l::bigint & 4294967295)) > ? RETURNING 1";

// The id of the session's open transaction (one row, one column), read before its commit; and
// whether the transaction of the id given as the one parameter committed (1) or not (0), asked
// when the commit's answer was lost with the connection.
inline constexpr std::string_view kTransactionIdSql = "SELECT txid_current()";
inline constexpr std::string_view kTransactionCommittedSql =
    "SELECT CASE WHEN txid_status(?) = 'committed' THEN 1 ELSE 0 END";

// Takes the advisory lock of the transaction keyed by the two 32-bit parameters, waiting at most
// the session's lock time-out; the server gives it back when the transaction ends. (The named
// locks use the one-number form of the key, a key space of its own.)
inline constexpr std::string_view kTransactionLockSql =
    "SELECT 1 FROM pg_advisory_xact_lock(CAST(? AS integer), CAST(? AS integer))";

}  // namespace mmdb::db::postgres
