#pragma once

// The rule that every state history shares (media, drives, libraries, data-mover hosts; the
// mount-path history takes no lock): a row is added only when its state differs from the newest
// row of the same subject, and the check and the insert run under the named lock
// "ZK_STATE_HISTORY_LOCK", so that a change reported by several threads or processes at once is
// written once.
//
//   return mmdb::statehistory::addIfChanged<MMLibraryStateHistory>(*this, "addLibraryStateHistory",
//       subjectOf("MMLibraryStateHistory", {row.LibraryId, row.ClientId}), row, where, "StateChangeTime DESC",
//       [](const auto& newest, const auto& row) { return newest.State == row.State; });
//
// What a write holds (LockedWrite), in lock order, database first: a short write transaction of
// its own; the subject's lock for the thread's transactions (TransactionLock.h); the named lock.
// Inside a caller's open transaction the own transaction is a nested one that, once committed,
// survives the caller's rollback; its row is seen by other sessions of a server only once the
// caller's transaction has ended, and the subject's lock keeps the subject's next writer waiting
// until then, so that it finds the row (on the embedded database the caller's write lock does the
// same). Writers of other subjects do not wait for it. A writer that waits for it past the busy
// time-out answers 290 with 1012, as one queued for the embedded database's write lock does. A
// named lock not obtained within 30,000 ms is logged and the check and insert go on (a repeated
// state row is harmless, a lost change is not); a lock not taken is not released. Among rows of
// one time stamp the newest is the one inserted last; only that row is read.

#include <initializer_list>
#include <string>
#include <utility>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/TransactionLock.h"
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

// A subject of a history (its table and its key's values), as LockedWrite names its lock.
inline std::string subjectOf(const char* table, std::initializer_list<int> key) {
    std::string subject = table;
    for (const int value : key) subject += ' ' + std::to_string(value);
    return subject;
}

// What a state-history write of `subject` holds while it checks and inserts (see above), given
// back in turn:
//
//   LockedWrite write(*this, "MMDriveStateHistoryDB::addDriveStateHistory",
//                     subjectOf("MMDriveStateHistory", {row.DriveId, row.ClientId}));
//   if (write.begin() != 0) return -1;
//   MmStatus answer = check and insert in write.tran();
//   return write.finish(answer);
class LockedWrite {
public:
    LockedWrite(MMBaseDB& owner, const char* operation, std::string subject, unsigned long lockWaitMs = kLockWaitMs)
        : owner_(owner), operation_(operation), subject_(std::move(subject)), lockWaitMs_(lockWaitMs) {}
    ~LockedWrite() { finish(-1); }
    LockedWrite(const LockedWrite&) = delete;
    LockedWrite& operator=(const LockedWrite&) = delete;

    // Begins the own transaction and takes the history's locks: 0, or -1 with 290 in the owner
    // (the transaction or the history's lock not had; the database's code in its DB error).
    MmStatus begin() {
        int returnCode = 0;
        if (owner_.startTransaction(&own_, returnCode) != 0) return -1;
        open_ = true;
        std::string error;
        const int rc = mmdb::db::lockUntilTransactionEnds(std::string(kLockName) + ' ' + subject_, error);
        if (rc != mmdb::db::kOk) {
            owner_.setError(MM_STATUS_START_TRAN_FAILED, error.c_str());
            owner_.setDBError(rc);
            return finish(-1);
        }
        locked_ = lock_.set(lockWaitMs_);
        if (!locked_ && owner_.getLogger() != nullptr)
            owner_.getLogger()->Error(operation_,
                                      "Timed out waiting for lock [%s] after [%lu] ms (%s); checking and writing the "
                                      "state all the same.",
                                      kLockName, lockWaitMs_, lock_.lastError().c_str());
        return 0;
    }
    DBtran* tran() { return &own_; }

    // Commits the own transaction after success (0, or -1 with 254), rolls it back after a
    // failure (-1), then gives the named lock back. Once only; later calls answer `answer`.
    MmStatus finish(MmStatus answer) {
        if (open_) {
            open_ = false;
            int returnCode = 0;
            if (answer == 0) answer = owner_.commitTransaction(&own_, returnCode);
            if (answer != 0) owner_.rollbackTransaction(&own_);
        }
        if (locked_) lock_.unset();
        locked_ = false;
        return answer;
    }

private:
    MMBaseDB& owner_;
    const char* operation_;
    std::string subject_;
    unsigned long lockWaitMs_;
    DBtran own_{false};
    bool open_ = false;
    MDLock lock_{kLockName};
    bool locked_ = false;
};

// Inserts row unless the subject's newest row has the same state (sameState(newest, row)), as
// `operation` (the name its log lines give); `subject` as LockedWrite takes it. Answers 0 when
// written or unchanged (the written row, as stored, is copied back), or -1 with the owner's
// status: 290 or 254 for the short transaction, 283 for the read, 264 or 288 for the insert.
template <class Binding, class Record, class SameState>
MmStatus addIfChanged(MMBaseDB& owner, const char* operation, std::string subject, Record& row, char* subjectWhere,
                      const char* newestFirstOrder, SameState sameState) {
    LockedWrite write(owner, operation, std::move(subject));
    if (write.begin() != 0) return -1;
    bool present = false;
    MmStatus answer =
        newestStateIs<Binding>(owner, write.tran(), subjectWhere, newestFirstOrder, row, sameState, present);
    if (answer == 0 && !present) answer = owner.insertRow<Binding>(row, write.tran());
    return write.finish(answer);
}

}  // namespace mmdb::statehistory
