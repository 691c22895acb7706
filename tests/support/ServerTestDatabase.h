#pragma once

// The test run's database server as a fixture's database, when the suite runs on the server
// back end (ctest sets MMDB_TEST_POSTGRESQL_ENV for the suites registered with POSTGRESQL).
// Each test gets a fresh database, copied from a template that the library's own schema call
// makes once per server run.

#include <string>

namespace mmdb::test {

// Whether this process's suites run on the server.
bool onServerBackend();

// Opens a fresh copy of the schema database on the server for every thread of the process and
// answers its name; empty (with a test failure added) when it cannot.
std::string openFreshServerDatabase(int busyTimeoutMs);

// The connection string of a fresh, empty database on the server (for tests of the ODBC client
// itself), without its password.
std::string freshServerConnectionString();

// Ends every server session on the database, as a lost connection would.
void endServerSessions(const std::string& database);

// Opens the database `name` again (after closeDatabase(), in a child process, or with another
// busy time-out): every thread connects anew on its next statement.
void reopenServerDatabase(const std::string& name, int busyTimeoutMs);

// Closes the calling thread's connections and drops the database.
void dropServerDatabase(const std::string& name);

}  // namespace mmdb::test
