// The server's settings and the password file: what is read, and what is refused without
// showing a secret.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "Platform/Config/Settings.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/Odbc/ServerSettings.h"
#include "tests/support/TempDir.h"

namespace mmdb::test {
namespace {

using db::odbc::ServerSettings;

// The mode is set explicitly because readPasswordFile judges the file by its permissions.
void writeFile(const std::filesystem::path& path, const std::string& content, mode_t mode) {
    std::ofstream(path, std::ios::binary) << content;
    ::chmod(path.c_str(), mode);
}

// For each content, only the first line counts, with \n or \r\n removed; ';' and '}' are kept as
// written.
TEST(PasswordFile, GivesItsFirstLineWithoutTheLineEnd) {
    TempDir dir;
    for (const char* content : {"s3cr;et}\n", "s3cr;et}\r\nsecond line", "s3cr;et}"}) {
        writeFile(dir / "pw", content, 0600);
        std::string password, error;
        ASSERT_TRUE(db::odbc::readPasswordFile(dir / "pw", password, error)) << error;
        EXPECT_EQ(password, "s3cr;et}");
    }
}

TEST(PasswordFile, IsRefusedWhenOthersMayReadItOrItIsNoPasswordFile) {
    TempDir dir;
    writeFile(dir / "shared", "s3cret\n", 0644);
    writeFile(dir / "group", "s3cret\n", 0640);
    // Here the first line is empty, so this is "no password" even though later lines hold text.
    writeFile(dir / "empty", "\nnot the first line\n", 0600);
    struct Case {
        std::filesystem::path file;
        const char* reason;
    };
    for (const Case& c : {Case{dir / "shared", "mode 0644"}, Case{dir / "group", "mode 0640"},
                          Case{dir.path(), "not a regular file"}, Case{dir / "missing", "cannot be opened"},
                          Case{dir / "empty", "no password"}}) {
        // The preset value must survive a refusal, which shows that a failed read leaves the out
        // parameter untouched.
        std::string password = "kept", error;
        EXPECT_FALSE(db::odbc::readPasswordFile(c.file, password, error)) << c.file;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.file.string()), std::string::npos) << error;
        // No error may repeat the file's contents.
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
        EXPECT_EQ(password, "kept");
    }
}

// Clearing overrides after each test keeps one test's settings from reaching the next.
class ServerSettingsTest : public ::testing::Test {
protected:
    void TearDown() override { config::clearOverrides(); }
};

TEST_F(ServerSettingsTest, DefaultToTheEmbeddedDatabase) {
    ServerSettings settings;
    std::string error;
    ASSERT_TRUE(db::odbc::readServerSettings(settings, error)) << error;
    EXPECT_EQ(settings.backend, ServerSettings::Backend::Embedded);
    EXPECT_EQ(settings.busyTimeoutMs, 5000);
    EXPECT_EQ(settings.answerTimeoutMs, 120000);
    EXPECT_TRUE(settings.passwordFile.empty());
}

TEST_F(ServerSettingsTest, AreReadFromTheSettingsFileWithTheirSemicolons) {
    TempDir dir;
    const std::string text = "Driver={PostgreSQL Unicode};Servername=/run/db;Port=5433;Database=mm;Username=svc";
    writeFile(dir / "mmdb.ini",
              "[Database]\nBackend = odbc\nConnectionString = " + text +
                  "\nPasswordFile = /etc/mmdb/pw\nBusyTimeoutMs = 250\nAnswerTimeoutMs = 30000\n",
              0600);
    // The environment variable is saved so it can be restored after the test.
    const char* before = std::getenv("MMDB_CONFIG");
    const std::string saved = before ? before : "";
    ::setenv("MMDB_CONFIG", (dir / "mmdb.ini").c_str(), 1);
    config::reload();
    ServerSettings settings;
    std::string error;
    const bool read = db::odbc::readServerSettings(settings, error);
    // Restored before the asserts, since a failed ASSERT returns at once and would leave
    // MMDB_CONFIG pointing into the deleted directory.
    if (before) ::setenv("MMDB_CONFIG", saved.c_str(), 1);
    else ::unsetenv("MMDB_CONFIG");
    config::reload();
    ASSERT_TRUE(read) << error;
    EXPECT_EQ(settings.backend, ServerSettings::Backend::Odbc);
    // The connection string is read whole, semicolons included.
    EXPECT_EQ(settings.connectionString, text);
    EXPECT_EQ(settings.passwordFile, "/etc/mmdb/pw");
    EXPECT_EQ(settings.busyTimeoutMs, 250);
    EXPECT_EQ(settings.answerTimeoutMs, 30000);
}

TEST_F(ServerSettingsTest, AreRefusedWhenUnusable) {
    struct Case {
        const char* backend;
        const char* connectionString;
        const char* reason;
    };
    // The cases are an unknown backend, a missing string, a password under PWD, under password=,
    // or nested in pqopt braces, and a key given twice. None may echo s3cret, not even the
    // Description value.
    for (const Case& c : {Case{"server", "", "neither"}, Case{"odbc", "", "is missing"},
                          Case{"odbc", "Driver=x;Servername=h;PWD={s3cret}", "holds a password"},
                          Case{"embedded", "Driver=x;password=s3cret", "holds a password"},
                          Case{"odbc", "Driver=x;Servername=h;pqopt={password=s3cret};Database", "holds a password"},
                          Case{"odbc", "Driver=x;Database=a;Servername=h;Database=b;Description=s3cret",
                               "is refused: key Database is given twice"}}) {
        config::setOverride("Database", "Backend", c.backend);
        config::setOverride("Database", "ConnectionString", c.connectionString);
        ServerSettings settings;
        std::string error;
        EXPECT_FALSE(db::odbc::readServerSettings(settings, error)) << c.backend << " " << c.connectionString;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find("s3cret"), std::string::npos) << error;
    }
}

TEST_F(ServerSettingsTest, ATimeOutThatIsNoNumberOfMillisecondsIsRefused) {
    for (const char* key : {"BusyTimeoutMs", "AnswerTimeoutMs"}) {
        // The values are not digits, negative, or larger than 2147483647.
        for (const char* value : {"5s", "-1", "3000000000"}) {
            config::setOverride("Database", key, value);
            ServerSettings settings;
            std::string error;
            EXPECT_FALSE(db::odbc::readServerSettings(settings, error)) << key << " " << value;
            EXPECT_NE(error.find("Database/" + std::string(key) + ": \"" + value + "\" is no number of milliseconds"),
                      std::string::npos)
                << error;
        }
        // Clearing the key means each pass tests only one bad key at a time.
        config::clearOverride("Database", key);
    }
}

// What a program prints when the settings name no database it can open: the file and what is
// wrong with it.
TEST_F(ServerSettingsTest, OpeningFromSettingsThatCannotBeUsedSaysWhyNamingTheFile) {
    TempDir dir;
    const char* before = std::getenv("MMDB_CONFIG");
    const std::string saved = before ? before : "";
    struct Case {
        const char* content;  // nullptr: no file
        std::string error;
    };
    const std::string file = (dir / "mmdb.ini").string();
    for (const Case& c : {
             Case{nullptr, "settings file " + file + ": cannot be opened"},
             Case{"[Databse]\nMainDB = /srv/mm.db\n", "settings file " + file + ", line 1: section [Databse] is not one"},
             Case{"[Database]\nBusyTimeoutMs = 5s\nMainDB = /srv/mm.db\n",
                  "settings file " + file + ", line 2: the value of Database/BusyTimeoutMs is not a number"},
             Case{"[Database]\nBackend = odbc\n", "settings file " + file + ": setting Database/ConnectionString is missing"},
             Case{"[Database]\nHistoryDB = /srv/h.db\n", "settings file " + file + ": section [Database] names no database"},
         }) {
        // Removing the file first means the nullptr case really has no file.
        std::filesystem::remove(dir / "mmdb.ini");
        if (c.content != nullptr) writeFile(dir / "mmdb.ini", c.content, 0600);
        ::setenv("MMDB_CONFIG", file.c_str(), 1);
        config::reload();
        // Each error must name the file and, where the fault is on a line, that line.
        EXPECT_FALSE(db::openDatabaseFromSettings()) << c.error;
        EXPECT_NE(db::settingsError().find(c.error), std::string::npos) << db::settingsError();
    }
    ::unsetenv("MMDB_CONFIG");
    config::reload();
    // With MMDB_CONFIG unset, opening fails and says the variable names no settings file.
    EXPECT_FALSE(db::openDatabaseFromSettings());
    EXPECT_NE(db::settingsError().find("MMDB_CONFIG names no settings file"), std::string::npos) << db::settingsError();
    // The environment is restored at the end; here that runs only if no earlier line ended the
    // test.
    if (before) ::setenv("MMDB_CONFIG", saved.c_str(), 1);
    config::reload();
}

}  // namespace
}  // namespace mmdb::test
