#pragma once

// The embedded back end: a connection to the SQLite files of DatabaseFiles (Database.h).
//  - The main database has the history file attached, so bare table names resolve in either;
//    the counters file is a database of its own, on connections of their own.
//  - Writers of other threads and processes queue for the busy time-out, then answer 1012. The
//    writers of this process wait in one queue per database, first come first served, and only
//    the writer at its head asks SQLite for the lock (a writer of another process is waited for
//    by SQLite's busy handler within the same time).
//  - Other connections never see uncommitted rows (write-ahead log snapshots).

#include <memory>

#include "Platform/DB/Backend.h"
#include "Platform/DB/Database.h"

struct sqlite3_value;

namespace mmdb::db {

// Opens the thread's connection to the main or the counters file; null with rc set on failure.
std::unique_ptr<BackendSession> openSqliteSession(const DatabaseFiles& files, DatabaseTarget target, int& rc);

// Sets `to` to a value SQLite gives (an argument or a column) where it is: a text keeps its room.
void readSqliteValue(SqlValue& to, sqlite3_value* value);

}  // namespace mmdb::db
