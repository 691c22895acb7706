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

MmStatus MMDriveDB::getTotalDrives(int libraryId, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MasterPoolId IN (select MasterPoolId from MMMasterPool as MP where MP.LibraryId = %d)", libraryId);
    return countForQuery<MMDrive>(where, count, tran);
}

MmStatus MMDriveDB::getOccupiedDrives(int libraryId, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MasterPoolId in (select MasterPoolId from MMMasterPool where LibraryId = %d) AND DriveOccupied = %d",
                      libraryId, 1);
    return countForQuery<MMDrive>(where, count, tran);
}
