#pragma once

// The database server the ODBC suites run against: the connection string in the environment
// variable MMDB_TEST_ODBC_CONNECTION (each test skips, saying so, when it is unset). Each test
// process works in a schema of its own, made with the server setup (PostgresSchema.h) on first
// use and dropped when the process ends, so shards and runs never see each other's tables.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "Platform/DB/Odbc/OdbcConnection.h"
#include "Platform/DB/Odbc/OdbcStatement.h"
#include "Platform/DB/ReturnCodes.h"

namespace mmdb::test {

// Null when the variable is unset or empty.
const char* testConnectionString();

// This process's schema.
const std::string& testSchema();

// Connects and points the session at this process's schema (made on first use).
::testing::AssertionResult connectToTestServer(db::odbc::OdbcConnection& connection);

// The connection string without its attribute `key` (to give another value in its place).
std::string withoutAttribute(std::string_view text, std::string_view key);

// A fixture with one connection to the test server; skips when there is none.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override;

    // Runs each statement, failing the test with the connection's text on the first error.
    void run(std::initializer_list<std::string_view> statements) { run(db, statements); }
    static void run(db::odbc::OdbcConnection& connection, std::initializer_list<std::string_view> statements);

    // The one value of a query of one row and column, as text ("NULL" for NULL).
    std::string queryText(std::string_view sql);

    db::odbc::OdbcConnection db;
};

}  // namespace mmdb::test
