// Connecting: the password reaches the server whole and never shows.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "Platform/DB/Odbc/ConnectionString.h"
#include "Platform/DB/Odbc/ServerSettings.h"
#include "tests/db_odbc/TestServer.h"
#include "tests/support/TempDir.h"

namespace mmdb::test {
namespace {

using db::kConnectionFailed;
using db::kOk;
using db::odbc::OdbcConnection;

class Connecting : public ServerTest {};

TEST_F(Connecting, DescribeShowsTheConnectionStringWithoutThePassword) {
    OdbcConnection connection;
    ASSERT_EQ(connection.connect(std::string(testConnectionString()) + ";PWD={s3cr;et}", "0ther}"), kOk)
        << connection.lastError();
    EXPECT_EQ(connection.describe().find("s3cr"), std::string::npos) << connection.describe();
    EXPECT_EQ(connection.describe().find("0ther"), std::string::npos) << connection.describe();
    EXPECT_NE(connection.describe().find("PWD=***"), std::string::npos) << connection.describe();
}

TEST_F(Connecting, AFailureNamesTheServerButNotThePassword) {
    OdbcConnection connection;
    const std::string text = "Driver={PostgreSQL Unicode};Servername=/nonexistent/mmdb-socket;Port=5999;"
                             "Database=nodb;Username=nobody";
    EXPECT_EQ(connection.connect(text, "s3cr;et}"), kConnectionFailed);
    EXPECT_NE(connection.lastError().find("/nonexistent/mmdb-socket:5999, database nodb"), std::string::npos)
        << connection.lastError();
    EXPECT_EQ(connection.lastError().find("s3cr"), std::string::npos) << connection.lastError();
    EXPECT_FALSE(connection.connected());
    EXPECT_EQ(connection.execute("SELECT 1"), kConnectionFailed);
}

// A password with ';', '}' and '=' reaches the server whole. Needs a server that checks
// passwords of the role the test makes (not "trust" for it) and the right to make roles.
TEST_F(Connecting, APasswordFromAFileReachesTheServerWhole) {
    const std::string role = "mmdb_pw_" + std::to_string(::getpid());
    const std::string password = "p;w}d{=1 x";
    if (db.execute("CREATE ROLE " + role + " LOGIN PASSWORD 'p;w}d{=1 x'") != kOk)
        GTEST_SKIP() << "cannot make a role: " << db.lastError();
    TempDir dir;
    std::ofstream(dir / "pw") << password << "\n";
    ::chmod((dir / "pw").c_str(), 0600);
    std::string read, error;
    ASSERT_TRUE(db::odbc::readPasswordFile(dir / "pw", read, error)) << error;
    // The driver takes the last of a key given twice.
    const std::string asRole = std::string(testConnectionString()) + ";Username=" + role;
    OdbcConnection wrong, right;
    const bool checksPasswords = wrong.connect(asRole, "not it") != kOk;
    const int rc = right.connect(asRole, read);
    const std::string rightError = right.lastError();
    std::string user;
    if (rc == kOk) {
        db::odbc::OdbcStatement query(right);
        bool null = false;
        if (query.prepare("SELECT current_user") == kOk && query.execute() == kOk && query.fetch() == kOk)
            query.readText(1, user, null);
    }
    right.disconnect();
    wrong.disconnect();
    db.execute("DROP ROLE " + role);
    if (!checksPasswords) GTEST_SKIP() << "the server does not check this role's password";
    EXPECT_EQ(rc, kOk) << rightError;
    EXPECT_EQ(user, role);
}

}  // namespace
}  // namespace mmdb::test
