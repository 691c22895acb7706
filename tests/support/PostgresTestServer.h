#pragma once

// The PostgreSQL server of the test run, and a connection for the tests' own admin work and
// checks on it. That connection is the library's own (Platform/DB/Odbc/OdbcConnection.h), so it
// connects in the library's turn: the driver sets the process's locale while it connects, and
// the library tells its session's socket apart from the others opened meanwhile, so a test's
// connect must never run beside a library thread's.
//
// ctest starts the server for every test registered with mmdb_add_postgresql_test (or
// mmdb_add_test(... POSTGRESQL)) and names its env file in MMDB_TEST_POSTGRESQL_ENV:
//
//   PostgresTestServer& server = PostgresTestServer::shared();
//   std::string name = server.createDatabase();        // a fresh copy of template1
//   OdbcConnection connection(server.connectionString(name));
//   server.dropDatabase(name);
//
// Failures throw std::runtime_error with the driver's diagnostics, so a fixture's SetUp fails
// its test with the reason.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace mmdb::db::odbc {
class OdbcConnection;
}

namespace mmdb::test {

// One connection to the server in autocommit mode, as the test role; the password, if any, comes
// from the driver's own configuration. Not thread-safe.
class OdbcConnection {
public:
    explicit OdbcConnection(const std::string& connectionString);
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Runs a statement; its rows, if any, are discarded.
    void execute(std::string_view sql);
    // The first column of the query's first row, as text; throws when there is no row or the
    // value is NULL.
    std::string queryText(std::string_view sql);
    // Whether a statement failed because the session is gone (ended, or the server lost): the
    // connection is then of no further use.
    bool lost() const;

private:
    std::unique_ptr<db::odbc::OdbcConnection> connection_;
};

// The server named by the env file in MMDB_TEST_POSTGRESQL_ENV (see tests/support/postgres-server).
// Admin statements go through one connection to the `postgres` database as the test role
// (a non-superuser that may create databases); the calls are thread-safe.
class PostgresTestServer {
public:
    // The process's one instance, made on first use; throws when MMDB_TEST_POSTGRESQL_ENV is
    // unset or the server cannot be reached.
    static PostgresTestServer& shared();

    explicit PostgresTestServer(const std::filesystem::path& envFile);
    ~PostgresTestServer();

    // The ODBC connection string to a database as the test role, without the password.
    std::string connectionString(std::string_view database) const;
    // The file holding the test role's password (mode 0600, outside the repository).
    const std::filesystem::path& passwordFile() const { return passwordFile_; }

    // Makes a database no other test uses as a copy of the template (template1 has citext)
    // and answers its name. The template is template1 or a database of the test role, and
    // no session may be open on it while it is copied.
    std::string createDatabase(std::string_view templateName = "template1");
    // Drops the database, ending any connection still open on it.
    void dropDatabase(std::string_view name);
    // Runs an admin statement on the `postgres` database.
    void runAdminSql(std::string_view sql);

private:
    std::string connectionString_;   // without its Database item
    std::filesystem::path passwordFile_;
    std::mutex mutex_;
    std::unique_ptr<OdbcConnection> admin_;
    std::uint64_t databasesMade_ = 0;
};

}  // namespace mmdb::test
