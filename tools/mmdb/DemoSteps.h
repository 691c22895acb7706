#pragma once

// The steps of `mmdb demo`. Each area of the library adds its step in a file of its own
// (tools/mmdb/Demo*.cpp) with one MMDB_DEMO_STEP line; the demo runs them in order of their rank.
//
//   MMDB_DEMO_STEP(20, "Clients and hosts", [] { ...print each call with demoStep()...; return 0; });

#include <functional>
#include <string>

class MMBaseDB;

namespace mmdb::tool {

struct DemoStep {
    int rank;
    const char* title;
    std::function<int()> run;  // 0, or non-zero when the step could not run at all
};

bool registerDemoStep(DemoStep step);

// Prints one call: what it did, its answer and, on failure, the object's status and database code.
// A failure of the database or the machine (a lost connection, a server error, a file that
// cannot be written, a lock that cannot be taken), unlike the answers the walk shows (no such
// row, a duplicate, a refused value), also prints the object's error text and is kept for
// takeEnvironmentFailure().
void demoStep(const char* what, int answer, const MMBaseDB& object);

// The first such failure since the last call ("<what>: status …, database code …: <text>"), or
// empty; the demo ends with it after the step.
std::string takeEnvironmentFailure();

}  // namespace mmdb::tool

#define MMDB_DEMO_CONCAT_(a, b) a##b
#define MMDB_DEMO_NAME_(line) MMDB_DEMO_CONCAT_(demoStepRegistered_, line)
#define MMDB_DEMO_STEP(RANK, TITLE, ...) \
    static const bool MMDB_DEMO_NAME_(__LINE__) = ::mmdb::tool::registerDemoStep({RANK, TITLE, __VA_ARGS__})
