#pragma once

// A transaction handle of the table layer. Data-access operations take a DBtran* (or none);
// with one, their statements run in it and the caller commits or rolls back.
//
//   DBtran tran(false);
//   if (tran.startTran() == 0) { …operations on &tran…; tran.commitTran(false); }
//
// A transaction belongs to the thread that started it. Started while the thread has another
// open, it nests in it and, once committed, survives that one's rollback (see Connection.h).
// Destroyed while open, or after a failed commit, it rolls back; it never swallows statements
// run after it ended: a binding on a DBtran that is not open runs as if it had none.

#include <vector>

class DBtable;

namespace mmdb::db {
class Connection;
}

class DBtran {
public:
    explicit DBtran(bool = false) {}
    ~DBtran();
    DBtran(const DBtran&) = delete;
    DBtran& operator=(const DBtran&) = delete;

    // 0, or a return code (1012 when another writer held the lock past the busy time-out).
    int startTran();
    int commitTran(bool = false);
    int rollbackTran();

    // Bindings built on this transaction register here under DBtable::DBCriticalSection.
    void addObject(DBtable* binding);
    void removeObject(DBtable* binding);

    // Whether the transaction is open on the calling thread's connection right now.
    bool isLive() const;

private:
    mmdb::db::Connection* connection_ = nullptr;
    std::vector<DBtable*> objects_;
};
