/*
 * Runs the tool through std::system with stdout and stderr sent to files in a private temporary
 * directory, then reads both back. It also builds settings text that names either embedded files
 * or a database on the test server.
 */
#include "tests/tool/RunTool.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/PostgresTestServer.h"
#include "tests/support/ServerTestDatabase.h"
#include "tests/support/TempDir.h"

namespace mmdb::test {
namespace {

// Single quotes make the shell take a path with blanks as one word.
std::string quoted(const std::string& text) { return "'" + text + "'"; }

std::string readFile(const std::filesystem::path& file) {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ToolRun runTool(const std::string& arguments, const std::filesystem::path& settings) {
    // The output files go when this returns, after they have been read.
    TempDir output;
    const std::string environment =
        settings.empty() ? std::string("env -u MMDB_CONFIG ") : "env MMDB_CONFIG=" + quoted(settings.string()) + " ";
    const std::string command = environment + quoted(MMDB_TOOL_PATH) + " " + arguments + " >" +
                                quoted((output / "out").string()) + " 2>" + quoted((output / "err").string());
    const int status = std::system(command.c_str());
    ToolRun run;
    // std::system gives -1 when no shell could run, and a process ended by a signal is not
    // WIFEXITED. Both cases give -1.
    run.status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(output / "out");
    run.err = readFile(output / "err");
    return run;
}

std::string databaseSettings(const std::filesystem::path& folder, const std::string& serverDatabase) {
    // Embedded settings name only MainDB in the folder. Server settings ignore the folder and give
    // the back end, the connection string and the password file.
    if (!onServerBackend()) return "[Database]\nMainDB=" + (folder / "main.db").string() + "\n";
    PostgresTestServer& server = PostgresTestServer::shared();
    return "[Database]\nBackend=odbc\nConnectionString=" + server.connectionString(serverDatabase) +
           "\nPasswordFile=" + server.passwordFile().string() + "\n";
}

}  // namespace mmdb::test
