#pragma once

// Runs the built mmdb tool as a process of its own, as a user would, and keeps what it said.
//
//   ToolRun run = runTool("schema create", settingsFile);
//   EXPECT_NE(run.status, 0);
//   EXPECT_THAT(run.err, HasSubstr("does not exist"));

#include <filesystem>
#include <string>

namespace mmdb::test {

struct ToolRun {
    int status = -1;  // the exit status; -1 when it did not exit
    std::string out;
    std::string err;
};

// `arguments` after the tool's name (no quoting needed: words without blanks). `settings`: the
// file MMDB_CONFIG names; empty: MMDB_CONFIG unset.
ToolRun runTool(const std::string& arguments, const std::filesystem::path& settings);

// The settings of a database of the back end this process's suites run on: the embedded files
// in `folder`, or the database `serverDatabase` on the test run's server.
std::string databaseSettings(const std::filesystem::path& folder, const std::string& serverDatabase);

}  // namespace mmdb::test
