#pragma once

// Test seam: makes statements on a table or procedure fail with a chosen return code, after
// letting the first n pass, for the next k. Transaction start and commit are the object
// "DBtran". Tests use this to walk the failure paths of the data-access code against the real
// database; nothing else calls it. Process-wide and thread-safe.
//
//   mmdb::db::injectFailure("IdxSIDBStore", 1105, {.operations = Op::Fetch, .passFirst = 2});

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace mmdb::db {

enum class Op : unsigned {
    Open = 1u << 0,
    Fetch = 1u << 1,
    Count = 1u << 2,
    Insert = 1u << 3,
    Update = 1u << 4,
    Delete = 1u << 5,
    Call = 1u << 6,  // procedure or cursor
    Begin = 1u << 7,
    Commit = 1u << 8,
    Any = 0xFFFFu,
};

struct FailurePlan {
    Op operations = Op::Any;
    int passFirst = 0;  // matching statements that still succeed first
    int failCount = 1;  // matching statements that then fail
};

inline constexpr std::string_view kTransactionObject = "DBtran";

void injectFailure(std::string_view object, int returnCode, FailurePlan plan = {});
// Also stops watching.
void clearInjectedFailures();

// Watching: while on, each statement a binding runs (open, call, insert, update, delete) is
// recorded with its object and the isolation type the binding carried (0 when none was set),
// so a test sees how an operation reached the database.
struct WatchedStatement {
    std::string object;
    Op operation;
    unsigned isolation;
};
void watchStatements(bool on);  // on starts a fresh record
std::vector<WatchedStatement> watchedStatements();

// Whether any failure is injected, or statements are watched: the common path asks only this.
extern std::atomic<bool> seamArmed;
void noteArmed(std::string_view object, Op operation, unsigned isolation);
int injectedArmed(std::string_view object, Op operation);

inline void noteStatement(std::string_view object, Op operation, unsigned isolation) {
    if (seamArmed.load(std::memory_order_acquire)) noteArmed(object, operation, isolation);
}

// The layer asks before each statement: 0, or the code the statement must answer.
inline int injectedFailure(std::string_view object, Op operation) {
    return seamArmed.load(std::memory_order_acquire) ? injectedArmed(object, operation) : 0;
}

}  // namespace mmdb::db
