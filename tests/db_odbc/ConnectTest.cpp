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

TEST_F(Connecting, DescribeShowsTheConnectionStringWithoutThePasswordAndWithTheLibrarysClientOptions) {
    OdbcConnection connection;
    ASSERT_EQ(connection.connect(testConnectionString(), "0ther}"), kOk) << connection.lastError();
    EXPECT_EQ(connection.describe().find("0ther"), std::string::npos) << connection.describe();
    EXPECT_NE(connection.describe().find("PWD=***"), std::string::npos) << connection.describe();
    EXPECT_NE(connection.describe().find("pqopt={keepalives=1 keepalives_idle=60 keepalives_interval=10 "
                                         "keepalives_count=6 tcp_user_timeout=120000}"),
              std::string::npos)
        << connection.describe();
    // A data source's own pqopt is not replaced by the library's; the driver's statement rollback
    // is turned off whatever the text or the data source says (the connection does its own).
    OdbcConnection named;
    EXPECT_EQ(named.connect("DSN=mmdb_no_such_source;Database=d;A1=7.4-1"), kConnectionFailed);
    EXPECT_EQ(named.describe(), "DSN=mmdb_no_such_source;Database=d;Protocol=7.4-0");
}

// pqopt reaches the client library, which refuses an option it does not know: so the library's
// own options, which every connection carries, are taken.
TEST_F(Connecting, PqoptReachesTheClientLibrary) {
    OdbcConnection named, unknown;
    ASSERT_EQ(named.connect(std::string(testConnectionString()) + ";pqopt={application_name='mmdb probe'}"), kOk)
        << named.lastError();
    db::odbc::OdbcStatement query(named);
    std::string name;
    bool null = false;
    ASSERT_EQ(query.prepare("SELECT current_setting('application_name')"), kOk);
    ASSERT_EQ(query.execute(), kOk);
    ASSERT_EQ(query.fetch(), kOk);
    ASSERT_EQ(query.readText(1, name, null), kOk);
    EXPECT_EQ(name, "mmdb probe");
    EXPECT_EQ(unknown.connect(std::string(testConnectionString()) + ";pqopt={no_such_option=1}"), kConnectionFailed);
}

// The program interface refuses what the settings refuse, before the driver sees anything.
TEST(ConnectingRefused, AConnectionStringThatWouldBeReadOtherwiseOrHoldsASecretConnectsNothing) {
    for (const std::string& text : {
             std::string("Driver={PostgreSQL Unicode};Database=a;Servername=/nowhere;Database=b"),
             std::string("Driver={PostgreSQL Unicode};Servername=/nowhere;PWD={s3cr;et}"),
             std::string("Driver={PostgreSQL Unicode};Servername=/nowhere;pqopt={password=s3cret}"),
             "Driver={PostgreSQL Unicode};Servername=/nowhere;Description=" + std::string(100'000, 'd') + ";SSLmode=require",
         }) {
        OdbcConnection connection;
        EXPECT_EQ(connection.connect(text), kConnectionFailed);
        EXPECT_TRUE(connection.lastError().starts_with("cannot connect to server /nowhere")) << connection.lastError();
        EXPECT_NE(connection.lastError().find(": the connection string is refused: "), std::string::npos)
            << connection.lastError().substr(0, 200);
        EXPECT_EQ(connection.lastError().find("s3cr"), std::string::npos) << connection.lastError();
        EXPECT_EQ(connection.describe().find("s3cr"), std::string::npos) << connection.describe().substr(0, 200);
        EXPECT_FALSE(connection.connected());
    }
    // The password read from its file counts too: the ODBC call would cut the whole text short.
    OdbcConnection connection;
    EXPECT_EQ(connection.connect("Driver={PostgreSQL Unicode};Servername=/nowhere", std::string(40'000, 'p')),
              kConnectionFailed);
    EXPECT_NE(connection.lastError().find("with the password; the ODBC call takes at most 32767"), std::string::npos)
        << connection.lastError();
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
    const std::string asRole = withoutAttribute(testConnectionString(), "Username") + ";Username=" + role;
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
