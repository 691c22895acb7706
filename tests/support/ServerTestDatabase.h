#pragma once

// The test run's database server as a fixture's database, when the suite runs on the server
// back end (ctest sets MMDB_TEST_POSTGRESQL_ENV for the suites registered with POSTGRESQL).
// Each test gets a database as the library's own schema call makes it: a copy of a template
// made once per server run, put back to that state between the tests of a process.

#include <string>

namespace mmdb::test {

// Whether this process's suites run on the server.
bool onServerBackend();

// Opens the schema database on the server as the schema call made it (no rows, no drawn
// serials) for every thread of the process and answers its name; empty (with a test failure
// added) when it cannot. One database serves the process's tests one after another, put back
// between them.
std::string openFreshServerDatabase(int busyTimeoutMs);
// Closes the calling thread's connections to it at the end of a test.
void releaseServerDatabase();

// The connection string of a fresh, empty database on the server (for tests of the ODBC client
// itself), without its password.
std::string freshServerConnectionString();
// The file that holds the server's password, as settings name it.
std::string serverPasswordFile();

// Parses and plans `sql` (the server's dialect, `?` for its parameters) on the database as a
// prepared statement, without running it: "" when the server takes it, else its message with
// the SQLSTATE in brackets.
std::string prepareOnServer(const std::string& database, const std::string& sql);
// Ends every server session on the database, as a lost connection would, and waits until they
// are gone.
void endServerSessions(const std::string& database);

// Opens the database `name` again (after closeDatabase(), in a child process, or with another
// busy time-out): every thread connects anew on its next statement.
void reopenServerDatabase(const std::string& name, int busyTimeoutMs);

// Closes the calling thread's connections and drops the database.
void dropServerDatabase(const std::string& name);

}  // namespace mmdb::test
