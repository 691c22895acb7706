#pragma once

// How many futex calls (the system call behind every lock that makes a thread wait or wakes one)
// a benchmark makes per statement: the benchmark runs alone in a child process of this program
// under strace, which counts the calls of every thread. A lock of the whole process that creeps
// back onto a statement's path shows as a number far above the raw client's.

#include <optional>
#include <string>

namespace bench {

// Runs `benchmark` (one whose batches report their statements: BenchThreads.h) once in a child,
// on the server in use if any, and answers its futex calls per statement; nothing when strace is
// missing or the run fails.
std::optional<double> futexCallsPerStatement(const std::string& benchmark);

// Whether this process is such a child.
bool runningForParent();

// In the child: where it writes the statements it ran (at its end), when it is one.
void reportStatementsToParent(double statements);

}  // namespace bench
