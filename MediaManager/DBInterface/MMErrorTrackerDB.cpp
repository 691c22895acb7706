#include "MediaManager/DBInterface/MMErrorTrackerDB.h"

#include <ctime>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/TimeText.h"
#include "Platform/Util/SystemTime.h"
#include "Platform/Util/TimeSource.h"

MMErrorTrackerDB::MMErrorTrackerDB(MMDebug& logger) { initBase(logger, "MMErrorTrackerDB"); }

MMErrorTrackerDB::~MMErrorTrackerDB() = default;

MmStatus MMErrorTrackerDB::add(MMErrorTracker_t& row, DBtran* tran) {
    row.ErrorTime = baseUtcNowStamp();
    return addMMS2ErrorTracker(row, tran) == 0 ? 0 : -1;
}

MmStatus MMErrorTrackerDB::addMMS2ErrorTracker(MMErrorTracker_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertRow<MMErrorTracker>(row, tran);
}

MmStatus MMErrorTrackerDB::checkValues(const MMErrorTracker_t&) { return 0; }

MmStatus MMErrorTrackerDB::getList(MMErrorTracker_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMErrorTrackerDB::getListForDrvAndMedia(int driveId, int mediaId, MMErrorTracker_t*& list, int& count,
                                                 DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d and MediaId = %d", driveId, mediaId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMErrorTrackerDB::getListForDrvAndHost(int driveId, unsigned long hostId, MMErrorTracker_t*& list, int& count,
                                                DBtran* tran) {
    char where[4096];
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
    if (days < 0) {
        // A cut-off in the future would remove the whole history.
        setError(MM_STATUS_INVALID_ARGUMENT, "prune: negative number of days");
        return -1;
    }
    // The cut-off is now minus the days, compared with the time each row was recorded. Before
    // the year 1 no time stamp exists, so older cut-offs stop there.
    constexpr long long kYearOne = -62135596800LL;
    long long cutoff = static_cast<long long>(mmdb::nowSeconds()) - static_cast<long long>(days) * 86400LL;
    if (cutoff < kYearOne) cutoff = kYearOne;
    const std::time_t cutoffTime = static_cast<std::time_t>(cutoff);
    std::tm utc{};
    gmtime_r(&cutoffTime, &utc);
    tagTIMESTAMP_STRUCT limit;
    baseSetDBTime(limit, utc);
    const std::string stamp = mmdb::db::timeText(limit);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ErrorTime < '%s'", stamp.c_str());
    return deleteRowForQuery(where, tran);
}

MmStatus MMErrorTrackerDB::GetRowForQuery(char* where, MMErrorTracker_t& row, int& rc, DBtran* tran) {
    return rowForQuery<MMErrorTracker>(where, row, tran, &rc);
}

MmStatus MMErrorTrackerDB::GetListForQuery(char* where, char* orderBy, MMErrorTracker_t*& list, int& count,
                                           DBtran* tran, const char* file, int line) {
    return listForQuery<MMErrorTracker>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMErrorTrackerDB::executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran) {
    return updateForQuery<MMErrorTracker>(where, set, tran, &rc);
}

MmStatus MMErrorTrackerDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMErrorTracker>(where, tran);
}

void MMErrorTrackerDB::DeleteList(MMErrorTracker_t*& list, const char*, int) {
    // The allocation log names this unit, not the caller.
    BaseDeleteList(list, __FILE__, __LINE__);
}
