/*
 * Stores and reads the rows that tie a job to a reservation it holds. The query-text entry points
 * pass the caller's WHERE, ORDER BY and SET strings straight to the base class's row templates for
 * that table, and reads give those templates no transaction. addResourceToJob inserts a holder row
 * and can first draw a new RCID through getNextRCID. getNextRCID reads the counter only while
 * holding a named mutex, so that draws from different processes are serialised. resetReleaseTime
 * builds its WHERE and SET texts and sends them through executeUpdateQuery.
 */
#include "MediaManager/DBInterface/MMResourceToJobDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Locks/CNamedMutex.h"

namespace {
// Serialises the drawing of holder numbers between processes; the counter takes its own lock inside.
constexpr const char* kResourceToJobRcidLock = "ZK_RM_DRV_MED_LOCK";
}  // namespace

// Delegates with failure logging switched on.
MMResourceToJobDB::MMResourceToJobDB(MMDebug& logger) : MMResourceToJobDB(logger, true) {}

MMResourceToJobDB::MMResourceToJobDB(MMDebug& logger, bool failureLogging) : failureLogging_(failureLogging) {
    // Error states from this class carry the context name MMResourceDB, the same name the
    // reservation class uses.
    initBase(logger, "MMResourceDB");
}

MMResourceToJobDB::~MMResourceToJobDB() = default;

// The transaction argument is unused, so the read runs outside the caller's transaction.
MmStatus MMResourceToJobDB::GetRowForQuery(char* where, MMResourceToJob_t& row, int& returnCode, DBtran*) {
    return rowForQuery<MMResourceToJob>(where, row, nullptr, &returnCode);
}

MmStatus MMResourceToJobDB::GetListForQuery(char* where, char* orderBy, MMResourceToJob_t*& list, int& count,
                                            DBtran*, const char* file, int line) {
    return listForQuery<MMResourceToJob>(where, orderBy, list, count, nullptr, file, line);
}

MmStatus MMResourceToJobDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMResourceToJob>(where, tran);
}

MmStatus MMResourceToJobDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMResourceToJob>(where, set, tran);
}

MmStatus MMResourceToJobDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    return updateForQuery<MMResourceToJob>(where, set, tran, &returnCode);
}

void MMResourceToJobDB::DeleteList(MMResourceToJob_t*& list, const char*, int) {
    // The file and line arguments are ignored, and the base class is given this file's own
    // location.
    BaseDeleteList(list, __FILE__, __LINE__);
}

MmStatus MMResourceToJobDB::countText(char* where, int& count) { return countForQuery<MMResourceToJob>(where, count, nullptr); }

MmStatus MMResourceToJobDB::resetReleaseTime(int reservationId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // The size passed is one less than the buffer, which keeps a byte free for the terminator.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ReservationId = %d", reservationId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "ReleaseTime = %d", 0);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMResourceToJobDB::addResourceToJob(MMResourceToJob_t& row, bool newRcid, int& rcid, DBtran* tran) {
    if (newRcid) {
        // A failed draw returns before the insert, so nothing is written and rcid is -1.
        if (getNextRCID(rcid) != 0) {
            rcid = -1;
            return -1;
        }
        // The drawn number overwrites any RCID the caller put in the row.
        row.RCID = rcid;
    }
    if (insertRow<MMResourceToJob>(row, tran) != 0) {
        rcid = -1;
        return -1;
    }
    // The reported RCID is the drawn one, or the caller's own when no number was drawn.
    rcid = row.RCID;
    return 0;
}

MmStatus MMResourceToJobDB::getNextRCID(int& rcid) {
    MMMiscDB counters(*getLogger());
    CNamedMutex mutex(kResourceToJobRcidLock, nullptr, false);
    // The lock is held only around the counter read, and it is released before the result is
    // checked, so a failed draw cannot leave it held.
    mutex.lock(-1, false);
    const MmStatus answer = counters.getNextRCIDCounter(rcid);
    mutex.unlock();
    // On failure rcid is forced to -1, whatever the counter left in it.
    if (answer != 0) rcid = -1;
    return answer;
}
