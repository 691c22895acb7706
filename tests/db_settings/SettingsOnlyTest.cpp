// A program whose database is named only in its settings file: its threads' first calls open
// the database, at once, and each thread's list and transactions come out whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/DB/Database.h"
#include "Platform/DB/ServerDatabase.h"
#include "tests/db/TestHelpers.h"
#include "tests/support/TestDatabase.h"

extern char** environ;

namespace mmdb::test {
namespace {

class SettingsOnlyProgram : public TestDatabase {
protected:
    // A settings file that names the test's database, as a service's would.
    std::filesystem::path writeSettings() {
        const std::filesystem::path file = dir / "mmdb.ini";
        std::ofstream out(file);
        out << "[Database]\n";
        if (const auto server = db::currentServerDatabase())
            out << "Backend = odbc\nConnectionString = " << server->connectionString
                << "\nPasswordFile = " << server->passwordFile.string() << "\n";
        else
            out << "MainDB = " << db::currentDatabase()->main.string() << "\n";
        return file;
    }

    // Runs the program with MMDB_CONFIG naming `settings`; answers its exit status (-1 when a
    // signal ended it) and its report.
    int run(const std::filesystem::path& settings, int threads, int listed, std::string& report) {
        const std::filesystem::path output = dir / "report.txt";
        std::vector<std::string> environment{"MMDB_CONFIG=" + settings.string()};
        for (char** entry = environ; *entry != nullptr; ++entry)
            if (!std::string_view(*entry).starts_with("MMDB_CONFIG=")) environment.emplace_back(*entry);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = SETTINGS_ONLY_PROGRAM, threadCount = std::to_string(threads),
                    listedCount = std::to_string(listed);
        char* argv[] = {program.data(), threadCount.data(), listedCount.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -2;
        int status = 0;
        if (waitpid(child, &status, 0) != child) return -3;
        std::stringstream text;
        text << std::ifstream(output).rdbuf();
        report = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(SettingsOnlyProgram, ThreadsWhoseFirstCallsOpenTheDatabaseReadWholeListsAndKeepOnlyWhatTheyCommit) {
    createTestTables();
    constexpr int kListed = 50;
    for (int i = 0; i < kListed; ++i) ASSERT_EQ(insertItem("listed"), 0);
    const std::filesystem::path settings = writeSettings();

    constexpr int kThreads = 8;
    constexpr int kRuns = 2;
    for (int i = 0; i < kRuns; ++i) {
        std::string report;
        EXPECT_EQ(run(settings, kThreads, kListed, report), 0) << report;
    }
    EXPECT_EQ(countItems("Name LIKE 'undone-%'"), 0);
    EXPECT_EQ(countItems("Name LIKE 'kept-%'"), kRuns * kThreads);
}

}  // namespace
}  // namespace mmdb::test
