// The table layer on a server it cannot reach, or loses: the failure names the server and no
// secret, and the thread's next statement outside a transaction connects again.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DB/Connection.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Odbc/OdbcSession.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/ServerDatabase.h"
#include "tests/support/ServerTestDatabase.h"
#include "tests/support/TempDir.h"

namespace mmdb::test {
namespace {

TEST(ServerConnection, AnUnreachableServerFailsTheStatementNamingTheServerAndNoSecret) {
    TempDir dir;
    const std::filesystem::path passwordFile = dir / "password";
    {
        std::FILE* file = std::fopen(passwordFile.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs("s3cret-Value\n", file);
        std::fclose(file);
    }
    std::filesystem::permissions(passwordFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const std::string nowhere = (dir / "no-server").string();
    db::openServerDatabase({"Driver={PostgreSQL Unicode};Servername=" + nowhere + ";Port=5432;Database=gone;Username=mm",
                            passwordFile, 1000});
    EXPECT_EQ(db::executeSql("SELECT 1"), db::kConnectionFailed);
    const std::string text = db::lastOpenFailure();
    EXPECT_NE(text.find(nowhere), std::string::npos) << text;
    EXPECT_NE(text.find("gone"), std::string::npos) << text;
    EXPECT_EQ(text.find("s3cret"), std::string::npos) << text;
    db::closeDatabase();
}

TEST(ServerConnection, ALostConnectionFailsItsStatementAndTheNextOneConnectsAgain) {
    if (!onServerBackend()) GTEST_SKIP() << "runs on the test run's server";
    const std::string database = openFreshServerDatabase(2000);
    ASSERT_FALSE(database.empty());
    ASSERT_EQ(db::executeSql("SELECT 1"), 0);

    endServerSessions(database);
    int rc = 0;
    db::Connection* connection = db::Connection::forThread(db::Connection::Target::Main, rc);
    EXPECT_EQ(db::executeSql("SELECT 1"), db::kConnectionFailed) << connection->lastError();
    EXPECT_EQ(db::executeSql("SELECT 1"), 0) << "the next statement outside a transaction connects again";

    // Lost inside a transaction, the connection ends it (the server rolled it back): its commit
    // answers the failure, and the next statement connects again.
    DBtran tran;
    ASSERT_EQ(tran.startTran(), 0);
    endServerSessions(database);
    connection = db::Connection::forThread(db::Connection::Target::Main, rc);
    EXPECT_EQ(db::executeSql("SELECT 1"), db::kConnectionFailed) << connection->lastError();
    EXPECT_EQ(tran.commitTran(), db::kConnectionFailed);
    EXPECT_EQ(db::executeSql("SELECT 1"), 0);
    dropServerDatabase(database);
}

}  // namespace
}  // namespace mmdb::test
