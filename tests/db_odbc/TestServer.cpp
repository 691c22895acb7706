/*
 * Resolves the server the ODBC suites use and gives each test process its own schema on it.
 * connectToTestServer creates that schema and runs the Postgres setup in it on its first success,
 * and sets schemaMade. The registered global environment reads schemaMade after all tests to
 * decide whether to drop the schema. ServerTest::SetUp runs that helper on its db connection, and
 * run and queryText then work through db.
 */
#include "tests/db_odbc/TestServer.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "Platform/DB/Postgres/PostgresSchema.h"
#include "tests/support/ServerTestDatabase.h"

namespace mmdb::test {
namespace {

using db::kOk;
using db::odbc::OdbcConnection;

// Set as soon as CREATE SCHEMA succeeds, before the session and setup statements run, so teardown
// drops even a half-built schema. It is never reset, so later connects do not retry a failed
// setup.
bool schemaMade = false;

// Drops the process's schema at the end, if it was made.
class SchemaCleanup : public ::testing::Environment {
public:
    void TearDown() override {
        if (!schemaMade) return;
        OdbcConnection connection;
        if (connection.connect(testConnectionString()) == kOk)
            connection.execute("DROP SCHEMA IF EXISTS " + testSchema() + " CASCADE");
    }
};
// Registered during static initialisation, so gtest runs TearDown once after every test of the
// process. gtest owns the object.
[[maybe_unused]] ::testing::Environment* const cleanup = ::testing::AddGlobalTestEnvironment(new SchemaCleanup);

::testing::AssertionResult failure(std::string_view what, const OdbcConnection& connection) {
    return ::testing::AssertionFailure() << what << ": " << connection.lastError();
}

}  // namespace

const char* testConnectionString() {
    const char* text = std::getenv("MMDB_TEST_ODBC_CONNECTION");
    if (text != nullptr && text[0] != '\0') return text;
    // With no variable and no server backend this returns null, and ServerTest::SetUp skips.
    if (!onServerBackend()) return nullptr;
    // The test run's server: a database of this process's own.
    static const std::string own = freshServerConnectionString();
    return own.c_str();
}

const std::string& testSchema() {
    // Computed once per process. Pid 4242 with a draw of 123456789 gives mmdb_test_4242_56789.
    static const std::string name = "mmdb_test_" + std::to_string(::getpid()) + "_" + std::to_string(std::random_device{}() % 100000);
    return name;
}

::testing::AssertionResult connectToTestServer(OdbcConnection& connection) {
    if (connection.connect(testConnectionString()) != kOk) return failure("connect", connection);
    if (!schemaMade) {
        if (connection.execute("CREATE SCHEMA " + testSchema()) != kOk) return failure("schema", connection);
        schemaMade = true;
        if (connection.execute(db::postgres::postgresSessionSql(testSchema())) != kOk) return failure("session", connection);
        connection.setAutocommit(false);
        for (const std::string& sql : db::postgres::postgresSetupSql())
            if (connection.execute(sql) != kOk) return failure("setup", connection);
        if (connection.commit() != kOk) return failure("setup commit", connection);
        connection.setAutocommit(true);
    }
    if (connection.execute(db::postgres::postgresSessionSql(testSchema())) != kOk) return failure("session", connection);
    return ::testing::AssertionSuccess();
}

std::string withoutAttribute(std::string_view text, std::string_view key) {
    std::string kept;
    std::size_t at = 0;
    while (at <= text.size()) {
        // find returns npos after the last ';' and min clamps it to the end. Looping while at <=
        // size reads the final attribute. E.g. "A=1;;Database=x;B=2" with key Database gives
        // "A=1;B=2": the empty attribute is dropped too, and matching "key=" is case-sensitive.
        const std::size_t end = std::min(text.find(';', at), text.size());
        const std::string_view attribute = text.substr(at, end - at);
        if (!attribute.empty() && !attribute.starts_with(std::string(key) + "="))
            kept += (kept.empty() ? "" : ";") + std::string(attribute);
        at = end + 1;
    }
    return kept;
}

void ServerTest::SetUp() {
    if (testConnectionString() == nullptr)
        GTEST_SKIP() << "MMDB_TEST_ODBC_CONNECTION is not set: no database server to run against";
    ASSERT_TRUE(connectToTestServer(db));
}

void ServerTest::run(OdbcConnection& connection, std::initializer_list<std::string_view> statements) {
    // ASSERT_EQ returns from this function only. Later statements are skipped, but the caller goes
    // on unless it checks for a fatal failure.
    for (std::string_view sql : statements) ASSERT_EQ(connection.execute(sql), kOk) << connection.lastError();
}

std::string ServerTest::queryText(std::string_view sql) {
    db::odbc::OdbcStatement query(db);
    // Returned when any step fails. The || chain stops at the first failing step.
    std::string value = "(failed)";
    bool null = false;
    if (query.prepare(sql) != kOk || query.execute() != kOk || query.fetch() != kOk ||
        query.readText(1, value, null) != kOk)
        ADD_FAILURE() << db.lastError();
    return null ? "NULL" : value;
}

}  // namespace mmdb::test
