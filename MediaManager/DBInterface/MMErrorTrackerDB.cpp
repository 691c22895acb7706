/*
 * Records media and drive errors through the generic row templates of MMBaseDBRowOps. add stamps
 * ErrorTime and hands the record to addMMS2ErrorTracker, which runs checkValues and then
 * insertRow. Each list method formats a WHERE text from its two ids and passes it, with no ORDER
 * BY, to GetListForQuery. prune turns a day count into a timestamp text and deletes the older rows
 * through deleteRowForQuery. Every operation runs in the transaction it is given, and none opens
 * one of its own.
 */
#include "MediaManager/DBInterface/MMErrorTrackerDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMErrorTrackerDB::MMErrorTrackerDB(MMDebug& logger) { initBase(logger, "MMErrorTrackerDB"); }

MMErrorTrackerDB::~MMErrorTrackerDB() = default;

MmStatus MMErrorTrackerDB::add(MMErrorTracker_t& row, DBtran* tran) {
    // The time is set here, so a record passed to add always carries the current UTC stamp;
    // addMMS2ErrorTracker keeps whatever ErrorTime the caller put in the record.
    row.ErrorTime = utcStampNow();
    // Any nonzero result of the insert becomes -1; the error state the insert left stays for the
    // caller to read.
    return addMMS2ErrorTracker(row, tran) == 0 ? 0 : -1;
}

MmStatus MMErrorTrackerDB::addMMS2ErrorTracker(MMErrorTracker_t& row, DBtran* tran) {
    // checkValues answers 0 for every record, so only the insert itself can fail here.
    if (checkValues(row) != 0) return -1;
    return insertRow<MMErrorTracker>(row, tran);
}

MmStatus MMErrorTrackerDB::checkValues(const MMErrorTracker_t&) { return 0; }

MmStatus MMErrorTrackerDB::getList(MMErrorTracker_t*& list, int& count, DBtran* tran) {
    // Null WHERE and ORDER BY texts select every row of the table.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMErrorTrackerDB::getListForDrvAndMedia(int driveId, int mediaId, MMErrorTracker_t*& list, int& count,
                                                 DBtran* tran) {
    char where[4096];
    // Two decimal ints keep the text far below the 4,096-byte buffer; sizeof - 1 leaves room for
    // the terminator.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d and MediaId = %d", driveId, mediaId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMErrorTrackerDB::getListForDrvAndHost(int driveId, unsigned long hostId, MMErrorTracker_t*& list, int& count,
                                                DBtran* tran) {
    char where[4096];
    // The host id is narrowed to int, the width of ClientId, so that it prints with %d.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d and ClientId = %d", driveId,
                      static_cast<int>(hostId));
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMErrorTrackerDB::getListForDrvAndError(int driveId, int errorCode, MMErrorTracker_t*& list, int& count,
                                                 DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d and ErrorCode = %d", driveId,
                      errorCode);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMErrorTrackerDB::getListForMediaAndHost(int mediaId, unsigned long hostId, MMErrorTracker_t*& list,
                                                  int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d and ClientId = %d", mediaId,
                      static_cast<int>(hostId));
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMErrorTrackerDB::getListForMediaAndError(int mediaId, int errorCode, MMErrorTracker_t*& list, int& count,
                                                   DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d and ErrorCode = %d", mediaId,
                      errorCode);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMErrorTrackerDB::prune(int days, DBtran* tran) {
    std::string stamp;
    // ageCutoffText gives the timestamp text `days` days before now; when it fails, for example
    // for a negative count, the delete never runs.
    if (!ageCutoffText(days, stamp)) return -1;
    char where[4096];
    // The comparison is strict, so a row stamped exactly at the cutoff stays. For example, with
    // days 30 only the rows stamped more than 30 days ago go.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ErrorTime < '%s'", stamp.c_str());
    return deleteRowForQuery(where, tran);
}

MmStatus MMErrorTrackerDB::GetRowForQuery(char* where, MMErrorTracker_t& row, int& rc, DBtran* tran) {
    // rc receives the database code, so a caller can tell "no row" apart from a failed read.
    return rowForQuery<MMErrorTracker>(where, row, tran, &rc);
}

MmStatus MMErrorTrackerDB::GetListForQuery(char* where, char* orderBy, MMErrorTracker_t*& list, int& count,
                                           DBtran* tran, const char* file, int line) {
    return listForQuery<MMErrorTracker>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMErrorTrackerDB::executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran) {
    // rc receives the database code of the update, as in GetRowForQuery.
    return updateForQuery<MMErrorTracker>(where, set, tran, &rc);
}

MmStatus MMErrorTrackerDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMErrorTracker>(where, tran);
}

void MMErrorTrackerDB::DeleteList(MMErrorTracker_t*& list, const char*, int) {
    // The allocation log names this unit, not the caller.
    BaseDeleteList(list, __FILE__, __LINE__);
}
