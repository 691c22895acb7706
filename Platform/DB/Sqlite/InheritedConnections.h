#pragma once

// The embedded database's connections that a forked child inherits. SQLite keeps in the
// process's memory which locks of a database its connections hold; a child inherits that record
// with its parent's connections (every thread's), but not the locks, which stay the parent's.
// A parent's connection is therefore never used in the child, nor closed there (closing cleans
// up the files under the parent); and a connection the child opens beside them would trust the
// record: it would wait for ever on a write lock its parent held when it forked, and take none
// of the locks by which other processes know it is there (the parent, closing last, would then
// remove the log the child writes to).
//
// So the child leaves its parent's connections where they are and, before it opens its first
// connection, takes them out of SQLite's record of the files, touching neither the files nor
// anything the parent shares with it: their shared-memory index is unmapped in the child alone,
// and their locks on the database files, which the child never held, are forgotten.
//
//   noteOpened(db, attachesHistory);        // after each sqlite3_open_v2()
//   if (noteClosing(db)) sqlite3_close_v2(db);
//   setInheritedConnectionsAside();         // before each sqlite3_open_v2()
//
// Thread-safe; the process-wide record is touched only when a connection opens or closes.

struct sqlite3;

namespace mmdb::db {

// Records a connection this process opened; `attachesHistory`: the history file is attached.
void noteOpened(sqlite3* db, bool attachesHistory);

// Forgets a connection before it closes. False when this process did not open it (its parent
// did, before fork()): it must then be left as it is, unused and unclosed.
bool noteClosing(sqlite3* db);

// In a forked child: takes the connections of the parent out of SQLite's record of the files,
// once. Nothing in the process that opened them.
void setInheritedConnectionsAside();

}  // namespace mmdb::db
