#include "MediaManager/DBInterface/MMCenteraInfoDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMCenteraInfoDB::MMCenteraInfoDB(MMDebug& logger) { initBase(logger, "MMCenteraInfoDB"); }

MMCenteraInfoDB::~MMCenteraInfoDB() = default;

MmStatus MMCenteraInfoDB::getInfoByMountPath(int mountPathId, MMCenteraInfo_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "CenteraId IN (SELECT CenteraId from MMMountPathToStorageDevice WHERE MountPathId = %d)",
                      mountPathId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMCenteraInfoDB::getRowForQuery(char* where, MMCenteraInfo_t& row, DBtran* tran) {
    return rowForQuery<MMCenteraInfo>(where, row, tran);
}
