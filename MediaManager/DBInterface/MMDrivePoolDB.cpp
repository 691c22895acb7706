#include "MediaManager/DBInterface/MMDrivePoolDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMDrivePoolDB::MMDrivePoolDB(MMDebug& logger) { initBase(logger, "MMDrivePoolDB"); }

MMDrivePoolDB::~MMDrivePoolDB() = default;

MmStatus MMDrivePoolDB::getInfo(int drivePoolId, MMDrivePool_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "DrivePoolId", drivePoolId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDrivePoolDB::getRowForQuery(char* where, MMDrivePool_t& row, DBtran* tran) {
    return rowForQuery<MMDrivePool>(where, row, tran);
}

MmStatus MMDrivePoolDB::getListByMasterPoolId(int masterPoolId, MMDrivePool_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MasterPoolId", masterPoolId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDrivePoolDB::GetListForQuery(char* where, char* orderBy, MMDrivePool_t*& list, int& count, DBtran* tran,
                                        const char* file, int line) {
    return listForQuery<MMDrivePool>(where, orderBy, list, count, tran, file, line);
}

void MMDrivePoolDB::DeleteList(MMDrivePool_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
