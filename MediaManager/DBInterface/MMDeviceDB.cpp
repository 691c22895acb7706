#include "MediaManager/DBInterface/MMDeviceDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

constexpr const char* kWhereById = "DeviceId = %d";
constexpr const char* kWhereByMountPath =
    "DeviceId IN (SELECT DeviceId from MMMountPathToStorageDevice WHERE MountPathId = %d)";

}  // namespace

MMDeviceDB::MMDeviceDB(MMDebug& logger) { initBase(logger, "MMDeviceDB"); }

MMDeviceDB::~MMDeviceDB() = default;

MmStatus MMDeviceDB::getRowForQuery(char* where, MMDevice_t& row, DBtran* tran) {
    return rowForQuery<MMDevice>(where, row, tran);
}

MmStatus MMDeviceDB::GetListForQuery(char* where, char* orderBy, MMDevice_t*& list, int& count, DBtran* tran,
                                     const char* file, int line) {
    return listForQuery<MMDevice>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDeviceDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMDevice>(where, set, tran);
}

void MMDeviceDB::DeleteList(MMDevice_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

MmStatus MMDeviceDB::getInfo(int deviceId, MMDevice_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf("MMDeviceDB", __LINE__, where, sizeof where - 1, kWhereById, deviceId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDeviceDB::getInfoByMountPath(int mountPathId, MMDevice_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf("MMDeviceDB", __LINE__, where, sizeof where - 1, kWhereByMountPath, mountPathId);
    return getRowForQuery(where, row, tran);
}
