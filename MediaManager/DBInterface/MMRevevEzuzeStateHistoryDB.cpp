/*
 * Records a data mover's state changes. addRevevEzuzeStateHistory first stamps the record with the
 * current UTC second and validates it. It then opens a LockedWrite on a subject built from
 * ClientId, waiting at most the current lockWaitMs. Between begin and finish, that write's
 * transaction is kept in tran_, so the newest-row check in isRowPresent and the insert in
 * updateDailyRevevEzuzeInfo both run on it. The list, delete and where helpers forward to the
 * shared row templates and take no part in recording.
 */
#include "MediaManager/DBInterface/MMRevevEzuzeStateHistoryDB.h"

#include <atomic>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMStateHistory.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SystemTime.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Atomic, so setHostLockWaitMs can swap the wait while writers read it; each record loads it once
// when its LockedWrite is built.
std::atomic<unsigned long> lockWaitMs{mmdb::statehistory::kLockWaitMs};

}  // namespace

namespace mmdb::statehistory {

// Test seam: the wait for the state-history lock, in milliseconds; answers the previous one.
unsigned long setHostLockWaitMs(unsigned long waitMs) { return lockWaitMs.exchange(waitMs); }

}  // namespace mmdb::statehistory

MMRevevEzuzeStateHistoryDB::MMRevevEzuzeStateHistoryDB(MMDebug& logger) {
    initBase(logger, "MMRevevEzuzeStateHistoryDB");
}

MMRevevEzuzeStateHistoryDB::~MMRevevEzuzeStateHistoryDB() = default;

MmStatus MMRevevEzuzeStateHistoryDB::updateState(MMMAStateHistory_t& row) { return addRevevEzuzeStateHistory(row); }

MmStatus MMRevevEzuzeStateHistoryDB::addRevevEzuzeStateHistory(MMMAStateHistory_t& row) {
    _SYSTEMTIME system = utcSystemTime(mmdb::nowSeconds());
    tagTIMESTAMP_STRUCT stamp{};
    baseSetDBSysTime(stamp, system);
    row.StateChangeTime = stamp;

    // The time is set before this check, so a rejected record still carries the new
    // StateChangeTime; on rejection no lock is taken and nothing is read.
    if (checkValues(row) != 0) return -1;

    mmdb::statehistory::LockedWrite write(*this, "MMRevevEzuzeStateHistoryDB::addRevevEzuzeStateHistory",
                                          mmdb::statehistory::subjectOf("MMMAStateHistory", {row.ClientId}),
                                          lockWaitMs.load());
    if (write.begin() != 0) return -1;
    // tran_ is non-null only between a successful begin and finish; isRowPresent and
    // updateDailyRevevEzuzeInfo use it instead of taking a transaction argument.
    tran_ = write.tran();
    const MmStatus answer = recordUnderLock(row);
    // Cleared before finish so that no later call on this object can reach the finished
    // transaction through tran_.
    tran_ = nullptr;
    return write.finish(answer);
}

MmStatus MMRevevEzuzeStateHistoryDB::recordUnderLock(MMMAStateHistory_t& row) {
    bool present = false;
    // A failed read returns -1 before any insert, and finish then receives that -1 as the answer.
    if (isRowPresent(row, present) != 0) return -1;
    return updateDailyRevevEzuzeInfo(row, present);
}

MmStatus MMRevevEzuzeStateHistoryDB::setValues(MMMAStateHistory_t& row, int clientId, int state,
                                               HostOfflineReasons reason) {
    row = MMMAStateHistory_t();
    row.ClientId = clientId;
    row.State = state;
    row.Reason = reason;
    return 0;
}

MmStatus MMRevevEzuzeStateHistoryDB::checkValues(const MMMAStateHistory_t& row) {
    if (row.ClientId > 0 && row.State >= 0 && row.Reason >= 0) return 0;
    setError(MM_STATUS_INVALID_ARGUMENT);
    return -1;
}

MmStatus MMRevevEzuzeStateHistoryDB::isRowPresent(const MMMAStateHistory_t& row, bool& present) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %d", row.ClientId);
    // Only the client's newest row by StateChangeTime is compared, and only on State: a record
    // with the same State but another Reason counts as present and writes nothing.
    return mmdb::statehistory::newestStateIs<MMMAStateHistory>(
        *this, tran_, where, "StateChangeTime DESC", row,
        [](const MMMAStateHistory_t& newest, const MMMAStateHistory_t& row) {
            return newest.State == row.State;
        },
        present);
}

MmStatus MMRevevEzuzeStateHistoryDB::updateDailyRevevEzuzeInfo(MMMAStateHistory_t& row, bool present) {
    // An unchanged state returns 0 without touching the table.
    if (present) return 0;
    return insertRow<MMMAStateHistory>(row, tran_);
}

MmStatus MMRevevEzuzeStateHistoryDB::GetListForQuery(char* where, char* orderBy, MMMAStateHistory_t*& list,
                                                     int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMMAStateHistory>(where, orderBy, list, count, tran, file, line);
}

void MMRevevEzuzeStateHistoryDB::DeleteList(MMMAStateHistory_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

// Fields are printed as plain integers with no padding: hour 7, minute 5, second 3 and fraction 0
// give "7:5:3.0". The buffer limit passed on is length - 1.
void MMRevevEzuzeStateHistoryDB::setWhereQuery(char* buffer, int length, const MMMAStateHistory_t& row) {
    const DB_DATETIME& t = row.StateChangeTime;
    MMCallMMDBsprintf(__FILE__, __LINE__, buffer, static_cast<unsigned long>(length - 1),
                      "ClientId = %d AND State = %d AND StateChangeTime = '%d/%d/%d  %d:%d:%d.%d'", row.ClientId,
                      row.State, static_cast<int>(t.year), static_cast<int>(t.month), static_cast<int>(t.day),
                      static_cast<int>(t.hour), static_cast<int>(t.minute), static_cast<int>(t.second),
                      static_cast<int>(t.fraction));
}
