#include "MediaManager/DBInterface/MMDeviceDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMDeviceDB::MMDeviceDB(MMDebug& logger) { initBase(logger, "MMDeviceDB"); }

MMDeviceDB::~MMDeviceDB() = default;

MmStatus MMDeviceDB::getInfoByMountPath(int mountPathId, MMDevice_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "DeviceId IN (SELECT DeviceId from MMMountPathToStorageDevice WHERE MountPathId = %d)",
                      mountPathId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDeviceDB::getRowForQuery(char* where, MMDevice_t& row, DBtran* tran) {
    return rowForQuery<MMDevice>(where, row, tran);
}
