// The tool's answer to settings it cannot use: a failure exit, and a text on standard error that
// names the settings file or the database and what is wrong, never a password.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/PostgresTestServer.h"
#include "tests/support/ServerTestDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/tool/RunTool.h"

namespace mmdb::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

namespace fs = std::filesystem;

struct BadSettings {
    const char* what;
    std::string settings;               // the file's text; empty: the named file is not there
    std::vector<std::string> expected;  // in the tool's standard error
    bool serverOnly = false;
};

// A file, or a connection string, that cannot be read or does not name a database.
std::vector<BadSettings> refusedSettings(const fs::path& dir) {
    const std::string file = "settings file " + (dir / "mmdb.ini").string() + ": ";
    return {
        {"a settings file that is not there", "", {file + "cannot be read (No such file"}},
        // What names the fault: the section as written, or the one the library reads.
        {"a misspelt section", "[Databse]\nMainDB=" + (dir / "main.db").string() + "\n",
         {"settings file " + (dir / "mmdb.ini").string(), "Datab"}},
        {"a misspelt back end", "[Database]\nBackend=odbcc\n", {file, "\"odbcc\" is neither"}},
        {"a server without a connection string", "[Database]\nBackend=odbc\n", {file, "ConnectionString is missing"}},
        {"a password in the connection string",
         "[Database]\nBackend=odbc\nConnectionString=Driver={PostgreSQL Unicode};Servername=db1;PWD=Sekr1t\n",
         {file, "holds a password"}},
    };
}

// Settings that name a database the tool cannot open.
std::vector<BadSettings> unusableDatabases(const fs::path& dir) {
    const std::string nowhere = "Driver={PostgreSQL Unicode};Servername=" + (dir / "no-server").string() +
                                ";Port=5432;Database=gone";
    std::string unknownDatabase;
    if (onServerBackend())
        unknownDatabase = PostgresTestServer::shared().connectionString("mmdb_no_such_database") +
                          "\nPasswordFile=" + PostgresTestServer::shared().passwordFile().string();
    return {
        {"a password file others may read",
         "[Database]\nBackend=odbc\nConnectionString=" + nowhere + "\nPasswordFile=" + (dir / "open-password").string() + "\n",
         {"return code 1209", "group or other users may read it (mode 0644); make it 0600"}},
        {"a server that is not there", "[Database]\nBackend=odbc\nConnectionString=" + nowhere + "\n",
         {"return code 1209", (dir / "no-server").string(), "gone"}},
        {"a main database in a folder that is not there", "[Database]\nMainDB=" + (dir / "none" / "main.db").string() + "\n",
         {"the folder \"" + (dir / "none").string() + "\" does not exist"}},
        {"a database the server does not have", "[Database]\nBackend=odbc\nConnectionString=" + unknownDatabase + "\n",
         {"return code 1209", "database \"mmdb_no_such_database\" does not exist"}, true},
    };
}

// Each command fails on each of the settings and names the cause, never the password.
void expectEveryCommandFails(const TempDir& dir, const std::vector<BadSettings>& cases) {
    const fs::path settings = dir / "mmdb.ini";
    for (const BadSettings& bad : cases) {
        if (bad.serverOnly && !onServerBackend()) continue;
        fs::remove(settings);
        if (!bad.settings.empty()) std::ofstream(settings) << bad.settings;
        for (const char* command : {"schema create", "demo"}) {
            SCOPED_TRACE(std::string(bad.what) + ", mmdb " + command);
            const ToolRun run = runTool(command, settings);
            EXPECT_NE(run.status, 0) << run.out;
            for (const std::string& text : bad.expected) EXPECT_THAT(run.err, HasSubstr(text));
            EXPECT_THAT(run.err, Not(HasSubstr("Sekr1t")));
            EXPECT_THAT(run.out, Not(HasSubstr("Done.")));
        }
    }
}

TEST(ToolSettings, SettingsThatCannotBeUsedFailEveryCommandNamingTheFileAndTheFault) {
    TempDir dir;
    expectEveryCommandFails(dir, refusedSettings(dir.path()));
}

TEST(ToolSettings, ADatabaseThatCannotBeOpenedFailsEveryCommandWithTheLibrarysText) {
    TempDir dir;
    std::ofstream(dir / "open-password") << "Sekr1t\n";
    fs::permissions(dir / "open-password", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                               fs::perms::others_read);
    expectEveryCommandFails(dir, unusableDatabases(dir.path()));
}

TEST(ToolSettings, TheFailureAlsoGoesToTheSettingsLogFileNamingTheSourceWithinTheProject) {
    TempDir dir;
    std::ofstream(dir / "mmdb.ini") << "[Database]\nBackend=odbcc\n[Log]\nFile=" << (dir / "mmdb.log").string() << "\n";
    const ToolRun run = runTool("schema create", dir / "mmdb.ini");
    EXPECT_NE(run.status, 0);
    std::ifstream logFile(dir / "mmdb.log");
    const std::string logged((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_THAT(logged, HasSubstr("\"odbcc\" is neither"));
    EXPECT_THAT(logged, HasSubstr("tools/mmdb/"));
    EXPECT_THAT(logged, Not(HasSubstr("/tools/mmdb/")));
}

TEST(ToolSettings, SchemaCreateWithoutSettingsSaysWhatToSet) {
    const ToolRun run = runTool("schema create", {});
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr("set MMDB_CONFIG"));
}

}  // namespace
}  // namespace mmdb::test
