// The demo on the database the settings name: it walks an empty one (new, or made only by the
// schema call) to the end, and refuses one that holds rows instead of failing half-way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/support/PostgresTestServer.h"
#include "tests/support/ServerTestDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/tool/RunTool.h"

namespace mmdb::test {
namespace {

using ::testing::HasSubstr;

// A database of the suite's back end, named by a settings file, dropped at the end.
class SettingsDatabase {
public:
    SettingsDatabase() {
        if (onServerBackend()) serverDatabase_ = PostgresTestServer::shared().createDatabase();
        std::ofstream(settings()) << databaseSettings(dir_.path(), serverDatabase_);
    }
    ~SettingsDatabase() {
        if (!serverDatabase_.empty()) PostgresTestServer::shared().dropDatabase(serverDatabase_);
    }
    SettingsDatabase(const SettingsDatabase&) = delete;
    SettingsDatabase& operator=(const SettingsDatabase&) = delete;

    std::filesystem::path settings() const { return dir_ / "mmdb.ini"; }
    std::filesystem::path folder() const { return dir_.path(); }

private:
    TempDir dir_;
    std::string serverDatabase_;
};

TEST(DemoDatabase, TheDemoWalksAnEmptyDatabaseOnceAndThenSaysItIsNotEmpty) {
    SettingsDatabase database;
    const ToolRun created = runTool("schema create", database.settings());
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_THAT(created.out, HasSubstr("created "));

    const ToolRun first = runTool("demo", database.settings());
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_THAT(first.out, HasSubstr("the database of the settings"));
    EXPECT_THAT(first.out, HasSubstr("\nDone.\n"));

    const ToolRun second = runTool("demo", database.settings());
    EXPECT_NE(second.status, 0);
    EXPECT_THAT(second.err, HasSubstr("is not empty"));
    EXPECT_THAT(second.out, ::testing::Not(HasSubstr("Done.")));
}

TEST(DemoDatabase, AStepThatFailsOnTheMachineEndsTheDemoWithAFailure) {
    // Named locks are files of the machine on the embedded database only.
    if (onServerBackend()) GTEST_SKIP() << "the embedded database's lock files";
    SettingsDatabase database;
    const std::filesystem::path notAFolder = database.folder() / "locks";
    std::ofstream(notAFolder) << "a file where the lock folder should be\n";
    std::ofstream(database.settings(), std::ios::app) << "[Locks]\nDirectory=" << notAFolder.string() << "\n";

    const ToolRun run = runTool("demo", database.settings());
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr("failed on an error of the database or the machine"));
    EXPECT_THAT(run.err, HasSubstr(notAFolder.string()));
    EXPECT_THAT(run.out, ::testing::Not(HasSubstr("Done.")));
}

}  // namespace
}  // namespace mmdb::test
