/*
 * Counts futex calls per statement by running this same program again under strace, filtered to
 * one benchmark. The parent passes the child its server's env file and a statements-file path
 * through environment variables. The child writes its statement count to that file at its end, and
 * the parent divides strace's futex call count by that number. Both temporary files are removed
 * whether or not the run succeeded.
 */
#include "FutexCount.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "BenchServer.h"

extern char** environ;

namespace bench {
namespace {

// The same variable name is read in the child and set in the parent; whether it is set is what
// marks a process as such a child.
constexpr const char* kStatementsFile = "MMDB_BENCH_STATEMENTS_FILE";

// The number of calls on strace's summary line of the futex call (0 when it made none).
std::optional<double> futexCalls(const std::filesystem::path& summary) {
    std::ifstream in(summary);
    if (!in) return std::nullopt;
    // In strace's summary the call count is the fourth word whether or not an errors column is
    // present. For example, "1.20 0.000300 3 100 futex" gives 100. A missing summary answers
    // nothing, and a summary without a futex line answers 0.
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        // "% time  seconds  usecs/call  calls  [errors]  syscall"
        if (words.size() >= 5 && words.back() == "futex") return std::stod(words[3]);
    }
    return 0.0;
}

// Runs the command with its output thrown away; answers whether it ended with status 0.
bool runQuietly(std::vector<std::string> command) {
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = -1;
    // posix_spawnp searches PATH, so a missing strace makes `spawned` nonzero and the function
    // answers false.
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return spawned == 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<double> futexCallsPerStatement(const std::string& benchmark) {
    // The child uses the server this process uses, rather than starting one of its own.
    if (const std::filesystem::path env = benchServerEnvFile(); !env.empty())
        ::setenv("MMDB_BENCH_POSTGRESQL_ENV", env.c_str(), 1);
    // The pid in the name keeps concurrent parents from sharing files.
    const std::filesystem::path stem =
        std::filesystem::temp_directory_path() / ("mmdb-bench-futex-" + std::to_string(::getpid()));
    const std::filesystem::path summary = stem.string() + ".strace";
    const std::filesystem::path statementsFile = stem.string() + ".statements";
    ::setenv(kStatementsFile, statementsFile.c_str(), 1);
    // -f follows every thread and child process, and -c writes a summary instead of a trace. The
    // filter "^name/" matches only that benchmark's argument variants.
    const bool ran = runQuietly({"strace", "-f", "-qq", "-c", "-e", "trace=futex", "-o", summary.string(),
                                 std::filesystem::read_symlink("/proc/self/exe").string(),
                                 "--benchmark_filter=^" + benchmark + "/", "--benchmark_repetitions=1"});
    ::unsetenv(kStatementsFile);
    const std::optional<double> calls = ran ? futexCalls(summary) : std::nullopt;
    double statements = 0;
    // A missing or unreadable file leaves `statements` at 0, which makes the result empty.
    std::ifstream(statementsFile) >> statements;
    std::error_code ignored;
    std::filesystem::remove(summary, ignored);
    std::filesystem::remove(statementsFile, ignored);
    if (!calls || statements <= 0) return std::nullopt;
    return *calls / statements;
}

// Any value counts, even an empty one.
bool runningForParent() { return std::getenv(kStatementsFile) != nullptr; }

// An empty variable writes nothing, as `futexCallsPerStatement` never sets it empty.
void reportStatementsToParent(double statements) {
    if (const char* file = std::getenv(kStatementsFile); file != nullptr && *file != '\0')
        std::ofstream(file) << statements << '\n';
}

}  // namespace bench
