#include "tests/support/PostgresTestServer.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

#include "Platform/DB/Odbc/OdbcConnection.h"
#include "Platform/DB/Odbc/OdbcStatement.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::test {
namespace {

// A connect gives up after this long: a loaded machine (sanitizers, parallel suites) must not
// fail a test's own admin work, which ctest's time limit bounds anyway.
constexpr int kLoginTimeoutSeconds = 60;

// Throws with the connection's last failure: its SQLSTATE in brackets first (callers look for a
// class of errors by it), then the library's text (the driver's message and the statement).
void check(int rc, const db::odbc::OdbcConnection& connection) {
    if (rc == db::kOk) return;
    const std::string& state = connection.lastSqlState();
    throw std::runtime_error((state.empty() ? "" : "[" + state + "] ") + connection.lastError());
}

// SQL's quoting of a name.
std::string quotedName(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// The env file's KEY=value lines.
std::map<std::string, std::string> readEnvFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read the test server's env file " + file.string());
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    for (const char* key : {"CONNECTION_STRING", "PASSWORD_FILE"})
        if (values[key].empty()) throw std::runtime_error(file.string() + " has no " + key);
    return values;
}

// The connection string without its Database item, so that any database can be appended.
std::string withoutDatabase(std::string_view connectionString) {
    std::string kept;
    while (!connectionString.empty()) {
        const auto end = connectionString.find(';');
        const std::string_view item = connectionString.substr(0, end);
        if (!item.empty() && !item.starts_with("Database=")) kept.append(item).append(";");
        connectionString.remove_prefix(end == std::string_view::npos ? connectionString.size() : end + 1);
    }
    return kept;
}

}  // namespace

OdbcConnection::OdbcConnection(const std::string& connectionString)
    : connection_(std::make_unique<db::odbc::OdbcConnection>()) {
    check(connection_->connect(connectionString, {}, kLoginTimeoutSeconds), *connection_);
}

OdbcConnection::~OdbcConnection() = default;

void OdbcConnection::execute(std::string_view sql) { check(connection_->execute(sql), *connection_); }

std::string OdbcConnection::queryText(std::string_view sql) {
    db::odbc::OdbcStatement statement(*connection_);
    check(statement.prepare(sql), *connection_);
    check(statement.execute(), *connection_);
    const int rc = statement.fetch();
    if (rc == db::kNoData) throw std::runtime_error("no row: " + std::string(sql));
    check(rc, *connection_);
    std::string text;
    bool null = false;
    check(statement.readText(1, text, null), *connection_);
    if (null) throw std::runtime_error("NULL: " + std::string(sql));
    return text;
}

bool OdbcConnection::lost() const { return connection_->lost(); }

PostgresTestServer& PostgresTestServer::shared() {
    static PostgresTestServer server([] {
        const char* envFile = std::getenv("MMDB_TEST_POSTGRESQL_ENV");
        if (envFile == nullptr || *envFile == '\0')
            throw std::runtime_error("MMDB_TEST_POSTGRESQL_ENV is not set: run the test through ctest");
        return std::filesystem::path(envFile);
    }());
    return server;
}

PostgresTestServer::PostgresTestServer(const std::filesystem::path& envFile) {
    auto values = readEnvFile(envFile);
    connectionString_ = withoutDatabase(values["CONNECTION_STRING"]);
    passwordFile_ = values["PASSWORD_FILE"];
    admin_ = std::make_unique<OdbcConnection>(connectionString("postgres"));
}

PostgresTestServer::~PostgresTestServer() = default;

std::string PostgresTestServer::connectionString(std::string_view database) const {
    return connectionString_ + "Database=" + std::string(database);
}

std::string PostgresTestServer::createDatabase(std::string_view templateName) {
    // The process id keeps concurrent test processes apart; the random part keeps a later
    // process with a reused id apart from a database a crashed one left behind.
    static const unsigned salt = std::random_device{}() & 0xffffff;
    std::lock_guard lock(mutex_);
    const std::string name =
        "t" + std::to_string(::getpid()) + "_" + std::to_string(salt) + "_" + std::to_string(++databasesMade_);
    // Copying the template's files is several times quicker than the default, which writes
    // every page of the copy to the server's log.
    admin_->execute("CREATE DATABASE " + quotedName(name) + " TEMPLATE " + quotedName(templateName) +
                    " STRATEGY FILE_COPY");
    return name;
}

void PostgresTestServer::dropDatabase(std::string_view name) {
    runAdminSql("DROP DATABASE IF EXISTS " + quotedName(name) + " WITH (FORCE)");
}

void PostgresTestServer::runAdminSql(std::string_view sql) {
    std::lock_guard lock(mutex_);
    admin_->execute(sql);
}

}  // namespace mmdb::test
