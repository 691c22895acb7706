#include "MediaManager/DBInterface/MMResourceToJobDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Util/LongSplit.h"

MMResourceToJobDB::MMResourceToJobDB(MMDebug& logger) : MMResourceToJobDB(logger, true) {}

MMResourceToJobDB::MMResourceToJobDB(MMDebug& logger, bool failureLogging) : failureLogging_(failureLogging) {
    initBase(logger, "MMResourceDB");
}

MMResourceToJobDB::~MMResourceToJobDB() = default;

MmStatus MMResourceToJobDB::getListByJobAndResId(long long jobId, int reservationId, MMResourceToJob_t*& list,
                                                 int& count, DBtran* tran) {
    long high = 0;
    long low = 0;
    dLongToLongDB(jobId, &high, &low);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ReservationId = %d AND JobId_h = %d AND JobId_l = %d", reservationId, static_cast<int>(high),
                      static_cast<int>(low));
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMResourceToJobDB::resetReleaseTime(int reservationId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ReservationId = %d", reservationId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "ReleaseTime = %d", 0);
    return executeUpdateQuery(where, set, tran);
}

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
    BaseDeleteList(list, __FILE__, __LINE__);
}
