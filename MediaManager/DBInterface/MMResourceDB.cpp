#include "MediaManager/DBInterface/MMResourceDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMResourceDB::MMResourceDB(MMDebug& logger) { initBase(logger, "MMResourceDB"); }

MMResourceDB::~MMResourceDB() = default;

MmStatus MMResourceDB::getListByDriveId(int driveId, MMResource_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d", driveId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMResourceDB::GetListForQuery(char* where, char* orderBy, MMResource_t*& list, int& count, DBtran*,
                                       const char* file, int line) {
    return listForQuery<MMResource>(where, orderBy, list, count, nullptr, file, line);
}

void MMResourceDB::DeleteList(MMResource_t*& list, const char*, int) { BaseDeleteList(list, __FILE__, __LINE__); }
