#pragma once

// The PostgreSQL server the server-side benchmarks run on, and a raw ODBC client of it.
//
// The server is the one an env file names (MMDB_BENCH_POSTGRESQL_ENV, in the form
// tests/support/postgres-server writes it), or, when none is named, one the program starts with
// that script in a temporary directory of its own. A server the program started is stopped when
// the program ends, however it ends: a watcher process started with it stops it once the
// program's end of a pipe closes (a crash and a kill included). The benchmarks get a database
// of their own on it, dropped at the end on a server they did not start.
//
//   const bench::ServerSite& site = bench::benchServer();
//   mmdb::db::openServerDatabase(site.library());
//   bench::RawOdbc raw;                        // the same database, the same driver
//   SQLHSTMT read = raw.prepare("SELECT ...");

#define tagTIMESTAMP_STRUCT odbcTIMESTAMP_STRUCT
#include <sql.h>
#include <sqlext.h>
#undef tagTIMESTAMP_STRUCT

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/DB/ServerDatabase.h"

namespace bench {

struct ServerSite {
    std::string connectionString;  // to the benchmarks' database, without the password
    std::filesystem::path passwordFile;
    std::string database;
    bool own = false;  // started by this program

    // The library's view of it, with the given lock time-out.
    mmdb::db::ServerDatabase library(int busyTimeoutMs = 5000) const {
        return {connectionString, passwordFile, busyTimeoutMs};
    }
};

// Finds or starts the server (on first call) and makes the benchmarks' database on it; a
// failure is printed and ends the program. Not thread-safe on its first call.
const ServerSite& benchServer();

// The env file of the server in use (for another process to use it too); empty when none is.
std::filesystem::path benchServerEnvFile();

// Uses a site another process made (the mixed load's workers): no server is started, nothing
// is dropped at the end.
void adoptServer(ServerSite site);

// Drops the database (on a server the program did not start) and stops a server it started.
// Called at the end of main; also safe to call when no server was used.
void stopBenchServer();

// One raw ODBC connection to the benchmarks' database, as a hand-written client makes it: the
// site's connection string and password, the environment's defaults, autocommit on. Failures
// print the driver's diagnostics and end the program.
class RawOdbc {
public:
    // `connectionString`: another database of the server (empty: the benchmarks').
    explicit RawOdbc(const std::string& connectionString = {});
    ~RawOdbc();
    RawOdbc(const RawOdbc&) = delete;
    RawOdbc& operator=(const RawOdbc&) = delete;

    SQLHDBC dbc() const { return dbc_; }
    // Prepares a statement once; freed with the connection.
    SQLHSTMT prepare(const std::string& sql);
    // Runs a statement without parameters, its rows discarded.
    void execute(const std::string& sql);
    void setAutocommit(bool on);
    bool commit();

    // Ends the program with the call and the handle's diagnostics when `rc` is a failure.
    static void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what);

private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    std::vector<SQLHSTMT> statements_;
};

}  // namespace bench
