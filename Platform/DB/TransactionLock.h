#pragma once

// A lock that the calling thread's open transaction holds until it commits or rolls back.
//
//   if (db::lockUntilTransactionEnds("ZK_MM_DUMMY_MEDIA_LOCK", error) != 0) fail(error);
//   read what earlier holders wrote; derive a value from it; write it in the transaction
//
// For writers that derive a value from what earlier writers of the same name wrote (a count, a
// highest number): each one's value is seen by the next only once its transaction has ended, on
// a database without dirty reads. Holders of one name queue behind each other's transactions,
// across threads, processes and machines.
//  - Embedded database: nothing to take. A transaction holds the database's one write lock until
//    it ends, so writers queue already.
//  - Server: an advisory lock of the thread's main session, keyed by the name, given back once
//    the outermost transaction has ended. Taken inside a nested transaction, it is still held
//    after that one commits, while its rows are not yet seen by other sessions; and a rollback
//    of the outermost transaction keeps it while the writes that survive the rollback are re-run
//    and committed. Its key space is apart from that of the named locks (Platform/Locks), so one
//    name can serve both: lock order is this lock first (the database's), the named lock second.
//  - No open transaction: nothing to take; a write is committed as it runs.

#include <string>
#include <string_view>

namespace mmdb::db {

// 0; or 1012 when the lock is not had within the busy time-out, 1025 for a deadlock (the
// transaction is then over), another code when the statement fails; `error` then holds the
// database's text.
int lockUntilTransactionEnds(std::string_view name, std::string& error);

}  // namespace mmdb::db
