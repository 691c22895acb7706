#include "tests/support/PostgresTestServer.h"

#include <sqlext.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <stdexcept>

namespace mmdb::test {
namespace {

// Throws with what failed and the handle's diagnostic records (SQLSTATE and text).
[[noreturn]] void fail(SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
    std::string message(what);
    SQLCHAR state[6];
    SQLINTEGER native = 0;
    SQLCHAR text[1024];
    SQLSMALLINT length = 0;
    for (SQLSMALLINT record = 1;
         SQL_SUCCEEDED(SQLGetDiagRec(type, handle, record, state, &native, text, sizeof text, &length)); ++record)
        message += std::string(": [") + reinterpret_cast<char*>(state) + "] " + reinterpret_cast<char*>(text);
    throw std::runtime_error(message);
}

void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, std::string_view what) {
    if (!SQL_SUCCEEDED(rc)) fail(type, handle, what);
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

OdbcConnection::OdbcConnection(const std::string& connectionString) {
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_.handle), SQL_HANDLE_ENV, SQL_NULL_HANDLE,
          "allocating an ODBC environment");
    check(SQLSetEnvAttr(environment_.handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, environment_.handle, "choosing ODBC 3");
    check(SQLAllocHandle(SQL_HANDLE_DBC, environment_.handle, &connection_.handle), SQL_HANDLE_ENV,
          environment_.handle, "allocating an ODBC connection");
    check(SQLDriverConnect(connection_.handle, nullptr,
                           reinterpret_cast<SQLCHAR*>(const_cast<char*>(connectionString.c_str())), SQL_NTS, nullptr, 0,
                           nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, connection_.handle, "connecting to the test server");
    connected_ = true;
}

OdbcConnection::~OdbcConnection() {
    if (connected_) SQLDisconnect(connection_.handle);
}

void OdbcConnection::run(Handle& statement, std::string_view sql) {
    check(SQLAllocHandle(SQL_HANDLE_STMT, connection_.handle, &statement.handle), SQL_HANDLE_DBC, connection_.handle,
          "allocating a statement");
    SQLRETURN rc = SQLExecDirect(statement.handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.data())),
                                 static_cast<SQLINTEGER>(sql.size()));
    // A statement that changes no row answers SQL_NO_DATA.
    if (rc != SQL_NO_DATA) check(rc, SQL_HANDLE_STMT, statement.handle, sql);
}

void OdbcConnection::execute(std::string_view sql) {
    Handle statement(SQL_HANDLE_STMT);
    run(statement, sql);
}

std::string OdbcConnection::queryText(std::string_view sql) {
    Handle statement(SQL_HANDLE_STMT);
    run(statement, sql);
    SQLRETURN rc = SQLFetch(statement.handle);
    if (rc == SQL_NO_DATA) throw std::runtime_error("no row: " + std::string(sql));
    check(rc, SQL_HANDLE_STMT, statement.handle, sql);
    char buffer[4096];
    SQLLEN length = 0;
    check(SQLGetData(statement.handle, 1, SQL_C_CHAR, buffer, sizeof buffer, &length), SQL_HANDLE_STMT,
          statement.handle, sql);
    if (length == SQL_NULL_DATA) throw std::runtime_error("NULL: " + std::string(sql));
    return buffer;
}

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
