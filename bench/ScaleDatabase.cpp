/*
 * Builds one benchmark site on either back end and reports what building it cost. The embedded
 * path has the library open a new file and make the schema, then fills the tables with set-based
 * SQL over a second sqlite3 connection in one transaction. The server path opens the server
 * database once, empties the filled tables, then fills them over a raw ODBC connection with
 * autocommit off. Both paths time each table's statement through fillTables, time the settling
 * step after the commit separately, and finish by querying the catalogs for database and index
 * sizes. SQLite errors, a failed schema call and a failed server commit end the process with
 * status 2.
 */
#include "ScaleDatabase.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "BenchDatabase.h"
#include "BenchServer.h"
#include "Db/Embedded/Schema.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ServerDatabase.h"

namespace bench::scale {
namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Uses the steady clock, so a change to the wall clock during a fill cannot distort the seconds.
double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Prints a prefixed message and exits with status 2; since it never returns, callers need no
// return path after it.
[[noreturn]] void fail(const std::string& text) {
    std::fprintf(stderr, "mmdb-scale: %s\n", text.c_str());
    std::exit(2);
}

void makeSchema() {
    // Both callers reach this only after the library's database has been opened.
    if (const int rc = mmdb::embedded::createSchema(); rc != 0)
        fail("the schema call answered " + std::to_string(rc));
}

// Runs each table's fill through `execute`, timed, in the order given.
template <class Execute>
void fillTables(const SiteSize& site, Backend backend, FillReport& report, Execute&& execute) {
    // Each statement is timed on its own and recorded as a table/seconds pair, in the order
    // fillStatements gives.
    for (const TableFill& fill : fillStatements(site, backend)) {
        const auto start = Clock::now();
        execute(fill.sql);
        report.tableSeconds.emplace_back(fill.table, secondsSince(start));
    }
}

// ---- The embedded file ----------------------------------------------------------------------------

void sqliteExecute(sqlite3* db, const std::string& sql) {
    char* message = nullptr;
    // sqlite3_exec allocates `message` only on error; when it is still null, the connection's
    // error text is used, and freeing a null pointer is harmless.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message != nullptr ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        // Only the first 300 characters of the SQL are shown, so a long INSERT ... SELECT does not
        // flood the message.
        fail("SQLite: " + text + " in: " + sql.substr(0, 300));
    }
}

// The first column of the first row; -1 when the statement cannot run (dbstat is optional).
long long sqliteNumber(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    // Stays -1 when preparing fails (e.g. no dbstat table) or no row comes back; finalizing a null
    // statement does nothing.
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return value;
}

long long filesBytes(const fs::path& main) {
    long long total = 0;
    const auto files = mmdb::db::currentDatabase();
    // The main file, the history and counters files, and the main file's WAL; a file that cannot
    // be sized adds nothing, since its error is ignored.
    for (const fs::path& file : {main, files->history, files->counters, fs::path(main.string() + "-wal")}) {
        std::error_code ignored;
        const auto size = fs::file_size(file, ignored);
        if (!ignored) total += static_cast<long long>(size);
    }
    return total;
}

}  // namespace

FillReport makeEmbeddedSite(const SiteSize& site, const fs::path& file) {
    mmdb::db::DatabaseFiles files;
    files.main = file;
    mmdb::db::openDatabase(files);
    makeSchema();

    FillReport report;
    sqlite3* db = nullptr;
    // A second connection to the file the library just created; without SQLITE_OPEN_CREATE the
    // open fails unless the file already exists.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail("cannot open " + file.string());
    // Waits up to 60 s for locks held by the library's own connection instead of failing at once
    // with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 60'000);
    // Registers the text collation on this connection before any fill statement runs.
    addTextCollation(db);
    // A fill that a crash may lose: this connection alone writes nothing to disk before the end.
    sqliteExecute(db, "PRAGMA synchronous = OFF");
    const auto start = Clock::now();
    // One IMMEDIATE transaction for every table, so fillSeconds includes the COMMIT.
    sqliteExecute(db, "BEGIN IMMEDIATE");
    fillTables(site, Backend::Embedded, report, [db](const std::string& sql) { sqliteExecute(db, sql); });
    sqliteExecute(db, "COMMIT");
    report.fillSeconds = secondsSince(start);
    const auto settle = Clock::now();
    // TRUNCATE copies the WAL into the main file and cuts the WAL to zero bytes, so the size
    // measured next is mostly the main file.
    sqliteExecute(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    report.settleSeconds = secondsSince(settle);

    report.databaseBytes = filesBytes(file);
    // The string is left open so each query can add its own tail: ")" for all indexes, or the
    // extra conditions and ")" for the secondary ones.
    const std::string indexPages = "SELECT COALESCE(SUM(pgsize), 0) FROM dbstat WHERE name IN (SELECT name FROM "
                                   "sqlite_schema WHERE type = 'index'";
    report.indexBytes = sqliteNumber(db, indexPages + ")");
    // Indexes that SQLite creates for PRIMARY KEY and UNIQUE constraints have NULL sql, and CREATE
    // UNIQUE ones are excluded, so only non-unique indexes are counted.
    report.secondaryIndexBytes =
        sqliteNumber(db, indexPages + " AND sql IS NOT NULL AND sql NOT LIKE 'CREATE UNIQUE%')");
    // Closes only this connection; the library's database stays open on the file.
    sqlite3_close_v2(db);
    return report;
}

// ---- The server -------------------------------------------------------------------------------------

namespace {

// Returns -1 when no row is fetched, and 0 when the value is NULL, e.g. a SUM over no indexes.
long long serverNumber(RawOdbc& raw, const std::string& sql) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    RawOdbc::check(SQLAllocHandle(SQL_HANDLE_STMT, raw.dbc(), &stmt), SQL_HANDLE_DBC, raw.dbc(), "statement handle");
    RawOdbc::check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
                   SQL_HANDLE_STMT, stmt, sql);
    SQLBIGINT value = -1;
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(SQLFetch(stmt))) SQLGetData(stmt, 1, SQL_C_SBIGINT, &value, 0, &indicator);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return indicator == SQL_NULL_DATA ? 0 : static_cast<long long>(value);
}

std::string tableList() {
    std::string list;
    // Joins the names with ", ", e.g. {"A", "B"} gives "A, B", for the single TRUNCATE and VACUUM
    // ANALYZE statements.
    for (const std::string& table : filledTables()) list += (list.empty() ? "" : ", ") + table;
    return list;
}

}  // namespace

FillReport makeServerSite(const SiteSize& site) {
    const ServerSite& server = benchServer();
    // The schema is made only the first time the server database is opened in this process; later
    // calls reuse it.
    if (!mmdb::db::currentServerDatabase()) {
        mmdb::db::openServerDatabase(server.library());
        makeSchema();
    }
    FillReport report;
    RawOdbc raw;
    // Runs before autocommit is turned off, so the emptying commits on its own and falls outside
    // the timed fill.
    raw.execute("TRUNCATE " + tableList());
    // With autocommit off, every fill statement belongs to one transaction, which the commit below
    // ends.
    raw.setAutocommit(false);
    const auto start = Clock::now();
    fillTables(site, Backend::Server, report, [&raw](const std::string& sql) { raw.execute(sql); });
    if (!raw.commit()) fail("the server's fill did not commit");
    report.fillSeconds = secondsSince(start);
    // Autocommit goes back on before VACUUM, which PostgreSQL refuses inside a transaction block.
    raw.setAutocommit(true);
    // What the server's autovacuum does to a table that changed this much, done now so that the
    // times do not depend on when it comes: the statistics the planner reads, the visibility map.
    const auto settle = Clock::now();
    raw.execute("VACUUM ANALYZE " + tableList());
    report.settleSeconds = secondsSince(settle);

    // The whole current database as the server sizes it, catalogs included.
    report.databaseBytes = serverNumber(raw, "SELECT pg_database_size(current_database())");
    // Sums the index sizes of tables outside the system and TOAST schemas.
    const std::string indexes =
        "SELECT SUM(pg_relation_size(i.indexrelid)) FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
        "JOIN pg_namespace s ON s.oid = c.relnamespace WHERE s.nspname NOT IN ('pg_catalog', 'information_schema') "
        "AND s.nspname NOT LIKE 'pg_toast%'";
    report.indexBytes = serverNumber(raw, indexes);
    // Primary keys and unique indexes have indisunique set, so only the non-unique (secondary)
    // indexes remain.
    report.secondaryIndexBytes = serverNumber(raw, indexes + " AND NOT i.indisunique");
    return report;
}

}  // namespace bench::scale
