#pragma once

// The "own transaction" of the data-access operations: an operation given the caller's DBtran
// runs in it and neither commits nor rolls back; given none, it starts one of its own, commits
// it at the end and rolls it back on any failure. MMBaseDB::runInTransaction is the form for one
// block of steps and is built on this guard; the guard itself serves operations with several
// exits (lists to free, statuses to take over on the way):
//
//   OwnTransaction work(*this, tran);
//   if (work.begin() != 0) return -1;                  // 290 in the owner's error state
//   if (step(work.get()) != 0) return work.fail();     // rolls an own transaction back, -1
//   return work.commit();                              // 0, or -1 with 254 (rolled back)
//
// An own transaction that is neither committed nor failed is rolled back when this ends.

#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/DB/DBtran.h"

class OwnTransaction {
public:
    OwnTransaction(MMBaseDB& owner, DBtran* callers) : owner_(owner), callers_(callers) {}
    ~OwnTransaction() { fail(); }
    OwnTransaction(const OwnTransaction&) = delete;
    OwnTransaction& operator=(const OwnTransaction&) = delete;

    MmStatus begin() {
        if (callers_ != nullptr || open_) return 0;
        int rc = 0;
        if (owner_.startTransaction(&own_, rc) != 0) return -1;
        open_ = true;
        return 0;
    }
    DBtran* get() { return callers_ != nullptr ? callers_ : &own_; }
    bool isOwn() const { return callers_ == nullptr; }

    MmStatus commit() {
        if (!open_) return 0;
        open_ = false;
        int rc = 0;
        if (owner_.commitTransaction(&own_, rc) == 0) return 0;
        owner_.rollbackTransaction(&own_);
        return -1;
    }
    MmStatus fail() {
        if (open_) {
            open_ = false;
            owner_.rollbackTransaction(&own_);
        }
        return -1;
    }
    // commit() after success, fail() after a failure.
    MmStatus finish(MmStatus answer) { return answer == 0 ? commit() : fail(); }

private:
    MMBaseDB& owner_;
    DBtran* callers_;
    DBtran own_{false};
    bool open_ = false;
};
