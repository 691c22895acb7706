#pragma once

// The rule that every state history shares (media, drives, libraries, mount paths, data-mover
// hosts): a row is added only when its state differs from the newest row of the same subject,
// and the check and the insert run under the named lock "ZK_STATE_HISTORY_LOCK", so that a
// change reported by several threads or processes at once is written once.
//
//   return mmdb::statehistory::addIfChanged<MMLibraryStateHistory>(*this, row, where,
//       "StateChangeTime DESC", [](const auto& newest, const auto& row) { return newest.State == row.State; });
//
// Lock order, database first: the check and the insert run in a short write transaction of
// their own, begun before the lock is taken and committed before it is released. Inside a
// caller's open transaction it is a nested transaction that, once committed, survives the
// caller's rollback. A lock not obtained within 30,000 ms is logged and the check and insert go
// on (a repeated state row is harmless, a lost change is not); a lock not taken is not released.
// Among rows of one time stamp the newest is the one inserted last; only that row is read.
// (The drive, media and data-mover host histories take the lock in their own units and share
// readNewest.)

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Locks/MDLock.h"
#include "Platform/Log/MMDebug.h"

namespace mmdb::statehistory {

inline constexpr const char* kLockName = "ZK_STATE_HISTORY_LOCK";
inline constexpr unsigned long kLockWaitMs = 30000;

// Reads the newest row of the subject (subjectWhere, newest first by newestFirstOrder; among rows
// of one time, the last inserted), and that row alone: one statement, TOP 1, which the table's
// index ending with the insertion order (IndexColumns.h) answers without reading the subject's
// older rows. 0 with found and the row, or -1 with the table layer's text in the owner and the
// status of the generic list read: 283 when the selection fails, 259 when the fetch does.
template <class Binding, class Record>
MmStatus readNewest(MMBaseDB& owner, DBtran* tran, char* subjectWhere, const char* newestFirstOrder, bool& found,
                    Record& newest) {
    found = false;
    Binding binding(tran);
    if (tran == nullptr) binding.setIsolationType(4);
    binding.setWhere(subjectWhere);
    binding.setOrderBy(newestFirstOrder);
    binding.setLastInsertedFirst();
    binding.setTop(1);
    int returnCode = binding.openSelection();
    int failedStatus = MM_STATUS_OPEN_FAILED;
    if (returnCode == mmdb::db::kOk) {
        returnCode = binding.fetchNext();
        failedStatus = MM_STATUS_FETCH_FAILED;
    }
    binding.closeCursor();
    owner.setDBError(returnCode);
    if (returnCode != mmdb::db::kOk && returnCode != mmdb::db::kNoData) {
        owner.setError(failedStatus, binding.getErrorStr(returnCode));
        return -1;
    }
    found = returnCode == mmdb::db::kOk;
    if (found) newest = *binding.getDataPtr();
    return 0;
}

// Whether the subject's newest row (readNewest) has row's state (sameState(newest, row)): 0 with
// present, or -1 as readNewest fails.
template <class Binding, class Record, class SameState>
MmStatus newestStateIs(MMBaseDB& owner, DBtran* tran, char* subjectWhere, const char* newestFirstOrder,
                       const Record& row, SameState sameState, bool& present) {
    present = false;
    bool found = false;
    Record newest;
    if (readNewest<Binding>(owner, tran, subjectWhere, newestFirstOrder, found, newest) != 0) return -1;
    present = found && sameState(newest, row);
    return 0;
}

// Inserts row unless the subject's newest row has the same state (sameState(newest, row)).
// Answers 0 when written or unchanged (the written row, as stored, is copied back), or -1 with
// the owner's status: 290 or 254 for the short transaction, 283 for the read, 264 or 288 for the
// insert.
template <class Binding, class Record, class SameState>
MmStatus addIfChanged(MMBaseDB& owner, Record& row, char* subjectWhere, const char* newestFirstOrder,
                      SameState sameState) {
    DBtran own(false);
    int returnCode = 0;
    if (owner.startTransaction(&own, returnCode) != 0) return -1;

    MDLock lock(kLockName);
    const bool locked = lock.set(kLockWaitMs);
    if (!locked && owner.getLogger() != nullptr)
        owner.getLogger()->Error("addIfChanged", "%s: lock %s not taken within %lu ms (%s); checking and writing anyway",
                                 owner.getContextName(), kLockName, kLockWaitMs, lock.lastError().c_str());

    bool present = false;
    MmStatus answer = newestStateIs<Binding>(owner, &own, subjectWhere, newestFirstOrder, row, sameState, present);
    if (answer == 0 && !present) answer = owner.insertRow<Binding>(row, &own);
    if (answer == 0) answer = owner.commitTransaction(&own, returnCode);
    if (answer != 0) owner.rollbackTransaction(&own);
    if (locked) lock.unset();
    return answer;
}

}  // namespace mmdb::statehistory
