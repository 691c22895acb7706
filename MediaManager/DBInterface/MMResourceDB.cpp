/*
 * Implements the plain table entries of MMResourceDB. Row, list, delete, update and insert calls
 * hand off to the base's templated row operations on MMResource. The interrupt look-ups format a
 * WHERE text through rowWhere or countWhere, which end in GetRowForQuery or countText. Reads pass
 * nullptr as the transaction, so the caller's DBtran is ignored; deletes, updates and inserts pass
 * it on.
 */
#include "MediaManager/DBInterface/MMResourceDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

// Delegates to the two-argument constructor with failure logging on.
MMResourceDB::MMResourceDB(MMDebug& logger) : MMResourceDB(logger, true) {}

MMResourceDB::MMResourceDB(MMDebug& logger, bool failureLogging) : failureLogging_(failureLogging) {
    initBase(logger, "MMResourceDB");
}

MMResourceDB::~MMResourceDB() = default;

MmStatus MMResourceDB::GetRowForQuery(char* where, MMResource_t& row, int& returnCode, DBtran*) {
    return rowForQuery<MMResource>(where, row, nullptr, &returnCode);
}

MmStatus MMResourceDB::GetListForQuery(char* where, char* orderBy, MMResource_t*& list, int& count, DBtran*,
                                       const char* file, int line) {
    return listForQuery<MMResource>(where, orderBy, list, count, nullptr, file, line);
}

MmStatus MMResourceDB::deleteRowForQuery(char* where, DBtran* tran) { return deleteForQuery<MMResource>(where, tran); }

MmStatus MMResourceDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    return updateForQuery<MMResource>(where, set, tran, &returnCode);
}

MmStatus MMResourceDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMResource>(where, set, tran);
}

// The caller's file and line are ignored; BaseDeleteList receives this file's own position
// instead.
void MMResourceDB::DeleteList(MMResource_t*& list, const char*, int) { BaseDeleteList(list, __FILE__, __LINE__); }

MmStatus MMResourceDB::checkValues(const MMResource_t&) { return 0; }

MmStatus MMResourceDB::addResourceToDB(MMResource_t& row, DBtran* tran) {
    // checkValues answers 0 for every row, so the insert always runs.
    if (checkValues(row) != 0) return -1;
    return insertRow<MMResource>(row, tran);
}

MmStatus MMResourceDB::countText(char* where, int& count, DBtran* tran, int* returnCode) {
    MMResource binding(tran);
    // Isolation type 4 is set only when no transaction is given; a binding built on the caller's
    // transaction keeps that transaction's setting.
    if (tran == nullptr) binding.setIsolationType(4);
    int code = 0;
    int counted = 0;
    const MmStatus answer = baseGetRowsInTable(binding, where, counted, code);
    // returnCode receives the table layer's code even when the count fails, while count stays
    // untouched on failure.
    if (returnCode != nullptr) *returnCode = code;
    if (answer != 0) return -1;
    count = counted;
    return 0;
}

MmStatus MMResourceDB::getResInfoForInterruptingJob(int reservationId, MMResource_t& row, int& returnCode, DBtran*) {
    // The subquery takes the interrupting job from this reservation's IntrJobId halves. It then
    // selects every reservation that job holds through MMResourceToJob, and the lowest-numbered
    // one is returned.
    return rowWhere(row, &returnCode, __LINE__,
                    "ReservationId in (Select RTJ.ReservationId from MMResourceToJob as RTJ, MMResource as R where "
                    "RTJ.JobId_h = R.IntrJobId_h and RTJ.JobId_l = R.IntrJobId_l AND R.ReservationId = %d)",
                    reservationId);
}

MmStatus MMResourceDB::getResCountByIntrJob(long high, long low, int& count, DBtran*) {
    // The halves are narrowed to int to match %d; for example, high 0 and low 5 give "JobId_h = 0
    // and JobId_l = 5".
    return countWhere(count, __LINE__,
                      "HasJobInterrupted = 1 AND ReservationId in (Select ReservationId from MMResourceToJob where "
                      "JobId_h = %d and JobId_l = %d)",
                      static_cast<int>(high), static_cast<int>(low));
}

MmStatus MMResourceDB::getResCountByIntrJob(long high, long low, ReservationType type, int& count, DBtran*) {
    return countWhere(count, __LINE__,
                      "HasJobInterrupted = 1 AND ReservationType = %d AND ReservationId in (Select ReservationId from "
                      "MMResourceToJob where JobId_h = %d and JobId_l = %d)",
                      static_cast<int>(type), static_cast<int>(high), static_cast<int>(low));
}

MmStatus MMResourceDB::getInterruptedCountByJob(long high, long low, ReservationType type, int& count, DBtran*) {
    // HasJobInterrupted = 0 leaves out rows that themselves interrupted another job, so only the
    // plainly interrupted ones are counted.
    return countWhere(count, __LINE__,
                      "HasJobInterrupted = 0 AND ReservationType = %d AND IntrJobId_h = %d and IntrJobId_l = %d",
                      static_cast<int>(type), static_cast<int>(high), static_cast<int>(low));
}

MmStatus MMResourceDB::getInterruptedNotReleasedByJob(long high, long low, int& count, DBtran*) {
    // Unlike the counts above, this one matches interrupted rows of either reservation type.
    return countWhere(count, __LINE__, "IntrJobId_h = %d and IntrJobId_l = %d AND Released = 0",
                      static_cast<int>(high), static_cast<int>(low));
}
