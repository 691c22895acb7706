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
