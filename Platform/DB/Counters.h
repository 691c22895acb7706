#pragma once

// Named counters (table ZTCounter). Their rows live in a database file of their own, on
// connections of their own that never join a caller's transaction, so a draw never waits on
// the main database's writer (a thread holding the main write lock may be waiting on a named
// lock whose holder needs a number) and is never undone by a caller's rollback.

#include <string_view>

namespace mmdb::db {

// Whether the table lives in the counters file (bindings and DDL of it go there).
bool isCounterTable(std::string_view name);

// Answers the counter's next value and advances it by one, atomically across threads and
// processes; a counter without a row starts at 1. 0, or a return code (value then untouched).
int nextCounterValue(const char* name, long long& value);

// Restarts the counter and draws its first value (1) as one step, so that no other drawer draws
// in between, if the counter's next value is above `limit`; if it is not (another drawer has
// restarted it already), nothing changes and the answer is kNoData. 0, kNoData, or a return
// code (value then untouched).
int restartCounterValue(const char* name, long long limit, long long& value);

}  // namespace mmdb::db
