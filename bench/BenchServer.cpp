/*
 * Supplies the PostgreSQL server and database that the benchmarks run on. `benchServer` reads an
 * env file, either the one named by MMDB_BENCH_POSTGRESQL_ENV or the one in the directory of a
 * server it starts itself. It then builds two connection strings, one to `postgres` and one to a
 * database named for this process, and creates that database through an admin connection. The
 * state lives in the file-scope `site`, `own`, `siteEnvFile` and `adminConnectionString`:
 * `adoptServer` replaces the site without starting anything, and `stopBenchServer` either releases
 * the watcher that stops the started server or drops the database. `RawOdbc` connects with the
 * site's password and ends the program through `die` on any failure.
 */
#include "BenchServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>

#ifndef MMDB_SOURCE_DIR
#error "MMDB_SOURCE_DIR names the source tree (bench/CMakeLists.txt)"
#endif

namespace bench {
namespace {

// The script path is fixed when the program is compiled; it is used both to start the server and,
// through the watcher, to stop it.
const char* const kServerScript = MMDB_SOURCE_DIR "/tests/support/postgres-server";

// Exits with status 2 after printing, so every failure in this file ends the whole benchmark run
// rather than returning an error.
[[noreturn]] void die(const std::string& text) {
    std::fprintf(stderr, "mmdb bench: %s\n", text.c_str());
    std::exit(2);
}

// Each line is split at its first '=' and the rest is the value, so "A=b=c" gives A -> "b=c".
// Lines without '=' are ignored, and a later duplicate key overwrites an earlier one.
std::map<std::string, std::string> readEnvFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) die("cannot read the server's env file " + file.string());
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);)
        if (const auto equals = line.find('='); equals != std::string::npos)
            values[line.substr(0, equals)] = line.substr(equals + 1);
    // Looking these keys up with operator[] inserts empty entries when they are absent, so a
    // missing key and an empty value both end the program.
    for (const char* key : {"CONNECTION_STRING", "PASSWORD_FILE"})
        if (values[key].empty()) die(file.string() + " has no " + key);
    return values;
}

// Only the first line counts as the password; an empty first line is as fatal as an unreadable
// file.
std::string readPassword(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string password;
    if (!in || !std::getline(in, password) || password.empty()) die("cannot read the password file " + file.string());
    return password;
}

// The connection string with its Database item replaced.
std::string withDatabase(std::string_view connectionString, std::string_view database) {
    std::string kept;
    // Every item except any Database= item is kept with a ';' after it, and empty items from ";;"
    // or a trailing ';' are dropped. For example, "Host=h;Database=x;Port=5;" with "postgres"
    // gives "Host=h;Port=5;Database=postgres".
    while (!connectionString.empty()) {
        const auto end = connectionString.find(';');
        const std::string_view item = connectionString.substr(0, end);
        if (!item.empty() && !item.starts_with("Database=")) kept.append(item).append(";");
        // With no ';' left the whole rest is consumed, which empties the view and ends the loop.
        connectionString.remove_prefix(end == std::string_view::npos ? connectionString.size() : end + 1);
    }
    return kept + "Database=" + std::string(database);
}

struct OwnServer {
    std::string parent;  // the temporary directory, removed with the server
    std::string dir;     // the server's directory in it
    int pipe = -1;       // the write end the watcher waits on
    pid_t watcher = -1;
};

// Set once by `benchServer` or by `adoptServer`, and cleared only by `stopBenchServer`.
std::optional<ServerSite> site;
// Present only while this process owns a started server and its watcher.
std::optional<OwnServer> own;
std::filesystem::path siteEnvFile;  // the env file the site was read from
std::string adminConnectionString;  // to the `postgres` database, for making and dropping ours

// Starts the watcher, then the server: the watcher (a shell) stops the server and removes its
// directory once the write end of its pipe closes, which the kernel does when this process
// ends in any way. Only async-signal-safe calls run in the child before exec.
void startOwnServer() {
    OwnServer server;
    // mkdtemp replaces the X's in place, so `pattern` then holds the directory's real name.
    char pattern[] = "/tmp/mmdb-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) die("cannot make a temporary directory");
    server.parent = pattern;
    // The server may run as another user (root's runs it as postgres), who must reach its directory.
    ::chmod(pattern, 0755);
    server.dir = server.parent + "/pg";
    int ends[2];
    // Close-on-exec keeps the write end out of the watcher after exec and out of the shells that
    // std::system starts. Otherwise another process would hold the write end, and the watcher's
    // read would never see end of file.
    if (::pipe2(ends, O_CLOEXEC) != 0) die("cannot make a pipe");
    const pid_t child = ::fork();
    if (child < 0) die("cannot start the server's watcher");
    if (child == 0) {
        // The terminal's Ctrl-C reaches the whole process group: the watcher outlives it (an
        // ignored signal stays ignored across exec). It reads the pipe until it closes.
        ::signal(SIGINT, SIG_IGN);
        ::signal(SIGTERM, SIG_IGN);
        ::signal(SIGHUP, SIG_IGN);
        ::setsid();
        ::dup2(ends[0], STDIN_FILENO);
        // $0 is the server script, $1 the server's directory and $2 the temporary parent. `cat`
        // blocks until the pipe closes, then the script stops the server and rmdir removes the
        // parent if it is empty by then.
        const char* const script = "cat >/dev/null; \"$0\" stop \"$1\"; rmdir \"$2\"";
        ::execl("/bin/sh", "sh", "-c", script, kServerScript, server.dir.c_str(), server.parent.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[0]);
    server.pipe = ends[1];
    server.watcher = child;
    own = server;
    std::fprintf(stderr, "mmdb bench: starting a PostgreSQL server in %s\n", server.dir.c_str());
    const std::string start = std::string("'") + kServerScript + "' start '" + server.dir + "' >&2";
    // If the start fails, `die` ends the process; that closes the pipe, so the watcher still runs
    // its stop and rmdir.
    if (std::system(start.c_str()) != 0) die("the server did not start (" + start + ")");
}

}  // namespace

const ServerSite& benchServer() {
    if (site) return *site;
    std::filesystem::path envFile;
    // An empty value counts as unset, so the program starts its own server.
    if (const char* named = std::getenv("MMDB_BENCH_POSTGRESQL_ENV"); named != nullptr && *named != '\0') {
        envFile = named;
    } else {
        startOwnServer();
        envFile = own->dir + "/env";
    }
    const auto values = readEnvFile(envFile);
    siteEnvFile = envFile;
    ServerSite made;
    made.own = own.has_value();
    made.passwordFile = values.at("PASSWORD_FILE");
    // For example, pid 4242 gives mmdb_bench_4242, so two benchmark processes on one server get
    // separate databases.
    made.database = "mmdb_bench_" + std::to_string(::getpid());
    adminConnectionString = withDatabase(values.at("CONNECTION_STRING"), "postgres");
    made.connectionString = withDatabase(values.at("CONNECTION_STRING"), made.database);
    // `site` must be set before `admin` is built, because the RawOdbc constructor calls
    // `benchServer` itself. With `site` set, that inner call returns at once instead of recursing.
    site = made;
    RawOdbc admin(adminConnectionString);
    // Dropping first clears any database left with the same name. WITH (FORCE) also ends sessions
    // still connected to it.
    admin.execute("DROP DATABASE IF EXISTS " + made.database + " WITH (FORCE)");
    admin.execute("CREATE DATABASE " + made.database + " TEMPLATE template1");
    return *site;
}

// `adoptServer` does not record an env file, so after it this answers whatever an earlier
// `benchServer` call stored, or an empty path.
std::filesystem::path benchServerEnvFile() { return site ? siteEnvFile : std::filesystem::path(); }

// `own` is forced to false and `adminConnectionString` is left alone. Unless `benchServer` also
// ran in this process, `stopBenchServer` therefore drops nothing for an adopted site.
void adoptServer(ServerSite adopted) {
    adopted.own = false;
    site = std::move(adopted);
}

// For a started server, closing the write end makes the watcher's `cat` end, and waitpid blocks
// until the watcher has stopped the server. No database is dropped, since the server goes with its
// directory.
void stopBenchServer() {
    if (own) {
        ::close(own->pipe);
        int status = 0;
        ::waitpid(own->watcher, &status, 0);
        own.reset();
    } else if (site && !adminConnectionString.empty()) {
        // The RawOdbc constructor calls `benchServer`, which still finds `site` set; this is why
        // `site.reset()` comes after this branch.
        RawOdbc admin(adminConnectionString);
        admin.execute("DROP DATABASE IF EXISTS " + site->database + " WITH (FORCE)");
    }
    site.reset();
}

// ---- RawOdbc ------------------------------------------------------------------------------------

void RawOdbc::check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const std::string& what) {
    // SQL_NO_DATA, for example from a statement that touches no rows, is not treated as a failure.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
    std::string message = what;
    // Holds the five-character SQLSTATE plus its terminating NUL.
    SQLCHAR state[6];
    SQLINTEGER native = 0;
    SQLCHAR text[1024];
    SQLSMALLINT length = 0;
    // Reads the diagnostic records from 1 upward until SQLGetDiagRec stops succeeding, appending
    // each as ": [state] text".
    for (SQLSMALLINT record = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(type, handle, record, state, &native, text, sizeof text, &length)); ++record)
        message += std::string(": [") + reinterpret_cast<char*>(state) + "] " + reinterpret_cast<char*>(text);
    die("raw ODBC: " + message);
}

RawOdbc::RawOdbc(const std::string& connectionString) {
    const ServerSite& server = benchServer();
    // An empty argument selects the benchmarks' own database; `benchServer` also creates the site
    // on the first use.
    const std::string& target = connectionString.empty() ? server.connectionString : connectionString;
    // This first check has no handle yet, so a failure here prints no driver diagnostics.
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_), SQL_HANDLE_ENV, SQL_NULL_HANDLE, "environment");
    // ODBC requires the version attribute on the environment before a connection handle can be
    // allocated from it.
    check(SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0), SQL_HANDLE_ENV,
          env_, "ODBC 3");
    check(SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_), SQL_HANDLE_ENV, env_, "connection handle");
    // The password file is read again for each connection. The braces let the password contain ';'
    // without breaking the connection string.
    std::string text = target + ";PWD={" + readPassword(server.passwordFile) + "}";
    check(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS, nullptr, 0, nullptr,
                           SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, dbc_, "connecting to " + target);
}

RawOdbc::~RawOdbc() {
    // Statement handles from `prepare` are freed before the connection is disconnected and freed.
    for (SQLHSTMT stmt : statements_) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
}

// The handle is recorded before SQLPrepare and belongs to this object until its destructor;
// callers must not free it.
SQLHSTMT RawOdbc::prepare(const std::string& sql) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_HANDLE_DBC, dbc_, "statement handle");
    statements_.push_back(stmt);
    check(SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS), SQL_HANDLE_STMT,
          stmt, sql);
    return stmt;
}

// The handle is freed only after success; on failure `check` has already ended the program.
void RawOdbc::execute(const std::string& sql) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_HANDLE_DBC, dbc_, "statement handle");
    const SQLRETURN rc = SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS);
    check(rc, SQL_HANDLE_STMT, stmt, sql);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

void RawOdbc::setAutocommit(bool on) {
    const auto value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    check(SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0), SQL_HANDLE_DBC, dbc_,
          "autocommit");
}

// Unlike the other calls here, a failed commit answers false instead of ending the program.
bool RawOdbc::commit() { return SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT)); }

}  // namespace bench
