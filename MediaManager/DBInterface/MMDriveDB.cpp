#include "MediaManager/DBInterface/MMDriveDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMDriveDB::MMDriveDB(MMDebug& logger) { initBase(logger, "MMDriveDB"); }

MMDriveDB::~MMDriveDB() = default;

MmStatus MMDriveDB::getInfo(int driveId, MMDrive_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d", driveId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDriveDB::getRowForQuery(char* where, MMDrive_t& row, DBtran* tran) {
    return rowForQuery<MMDrive>(where, row, tran);
}
