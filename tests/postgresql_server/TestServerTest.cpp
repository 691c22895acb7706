// The test run's server: a fresh database per caller, with citext from template1, reached
// with the connection string the env file gives; a dropped database is gone.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/PostgresTestServer.h"

namespace mmdb::test {
namespace {

TEST(TestServer, FreshDatabaseHasCitextAndIsGoneOnceDropped) {
    PostgresTestServer& server = PostgresTestServer::shared();
    const std::string name = server.createDatabase();
    {
        OdbcConnection connection(server.connectionString(name));
        EXPECT_EQ(connection.queryText("SELECT 'A'::citext = 'a'"), "1");
        EXPECT_EQ(connection.queryText("SELECT current_user"), "mmdb");
    }
    server.dropDatabase(name);
    EXPECT_THROW(OdbcConnection{server.connectionString(name)}, std::runtime_error);
}

TEST(TestServer, EachCallMakesADatabaseOfItsOwn) {
    PostgresTestServer& server = PostgresTestServer::shared();
    const std::string first = server.createDatabase();
    const std::string second = server.createDatabase();
    EXPECT_NE(first, second);
    OdbcConnection connection(server.connectionString(first));
    connection.execute("CREATE TABLE t (v int)");
    // Dropping ends the connection still open on the database.
    server.dropDatabase(first);
    EXPECT_EQ(OdbcConnection(server.connectionString(second)).queryText("SELECT count(*) FROM pg_class WHERE relname = 't'"),
              "0");
    server.dropDatabase(second);
}

}  // namespace
}  // namespace mmdb::test
