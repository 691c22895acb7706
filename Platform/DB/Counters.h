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

// Whether nextCounterValueUnlessLocked() can draw on the database in force: where named locks
// are the database's own (on the server). Also true when the thread cannot connect, so that the
// draw is tried and answers why.
bool drawsCheckNamedLocks();

// Draws as nextCounterValue() does, but only while no holder has the named lock `lockName`
// (Platform/Locks/NamedLock.h) exclusively, as if the lock were taken shared around the draw:
// the lock's check and the draw are one step of the database, and no one holds the lock after
// it. kNoData, nothing drawn, when a holder has the lock exclusively, or when the named locks
// are not the database's (drawsCheckNamedLocks()): the caller then takes the lock and draws.
int nextCounterValueUnlessLocked(const char* name, const char* lockName, long long& value);

// Restarts the counter and draws its first value (1) as one step, so that no other drawer draws
// in between, if the counter's next value is above `limit`; if it is not (another drawer has
// restarted it already), nothing changes and the answer is kNoData. 0, kNoData, or a return
// code (value then untouched).
int restartCounterValue(const char* name, long long limit, long long& value);

}  // namespace mmdb::db
