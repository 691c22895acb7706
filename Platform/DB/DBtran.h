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
// A transaction the database ended (a deadlock victim, 1025; its connection lost, 1209) is
// rolled back whole: commitTran() answers that failure, and so do statements given it, until
// startTran() begins the next one.

#include <string>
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

    // The failure with which the database ended the transaction, or 0; and its text.
    int endedBy() const { return endedBy_; }
    const std::string& endedText() const { return endedText_; }
    // Called by the table layer when the database ends the transaction.
    void endedByDatabase(int rc, std::string text);

private:
    mmdb::db::Connection* connection_ = nullptr;
    std::vector<DBtable*> objects_;
    int endedBy_ = 0;
    std::string endedText_;
};
