// A statement kept in the table layer's cache while its table's column changes type under it:
// its next run never reads the new values by the old type. Prepared on the server (the driver's
// default), the server refuses to run it; prepared by the driver alone, it reads the new type.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DB/Connection.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/ServerDatabase.h"
#include "tests/support/PostgresTestServer.h"
#include "tests/support/ServerTestDatabase.h"

namespace mmdb::test {
namespace {

// The one value the query gives, read through the thread's connection and its statement cache.
int readOne(const std::string& sql, db::SqlValue& value) {
    int rc = 0;
    db::Connection* connection = db::Connection::forThread(db::Connection::Target::Main, rc);
    if (connection == nullptr) return rc;
    db::StatementLease statement;
    if ((rc = connection->prepareStatement(sql, {}, statement)) != 0) return rc;
    if ((rc = connection->step(statement)) != 0) return rc;
    statement->readValue(0, value);
    return 0;
}

struct ShapeCase {
    const char* connectionOptions;  // appended to the test database's connection string
    bool serverRefuses;             // the driver prepares on the server
};

class ResultShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ResultShape, AColumnThatChangesTypeIsNeverReadByItsOldType) {
    if (!onServerBackend()) GTEST_SKIP() << "runs on the test run's server";
    const std::string database = openFreshServerDatabase(2000);
    ASSERT_FALSE(database.empty());
    PostgresTestServer& server = PostgresTestServer::shared();
    db::openServerDatabase(
        {server.connectionString(database) + GetParam().connectionOptions, server.passwordFile(), 2000});
    // The tests' own connection: a suite compiled with this one may name the library's so.
    test::OdbcConnection admin(server.connectionString(database));
    admin.execute("CREATE TABLE shape_probe (id integer, v integer)");
    admin.execute("INSERT INTO shape_probe VALUES (1, 12)");

    const std::string read = "SELECT v FROM shape_probe WHERE id = 1";
    db::SqlValue value;
    ASSERT_EQ(readOne(read, value), 0);
    EXPECT_EQ(value, db::SqlValue{std::int64_t{12}});
    admin.execute("ALTER TABLE shape_probe ALTER v TYPE text USING 'x' || v");
    value = std::monostate{};
    const int rc = readOne(read, value);
    if (GetParam().serverRefuses) {
        EXPECT_NE(rc, 0) << "read as " << db::asText(value);
    } else {
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(value, db::SqlValue{std::string("x12")});
    }
    dropServerDatabase(database);
}

INSTANTIATE_TEST_SUITE_P(Preparation, ResultShape,
                         ::testing::Values(ShapeCase{"", true}, ShapeCase{";UseServerSidePrepare=0", false}));

}  // namespace
}  // namespace mmdb::test
