/*
 * Keeps the links between mount paths and storage targets in MMMountPathToStorageDevice. Each link
 * row names a MountPathId with either a CenteraId or a DeviceId; the two add helpers leave the
 * other at 0 and both go through addMountPathToStorageDevice. Lookups go by mount path for one
 * row, or by CenteraId or DeviceId for lists. deleteMountPathToStorageDevice removes a mount
 * path's links, and the query, list and delete members pass straight to the base templates.
 */
#include "MediaManager/DBInterface/MMMountPathToStorageDeviceDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// Shared WHERE text for lookups that name their key column; the delete uses kWhereMountPathId.
constexpr const char* kWhereColumnInt = "%s = %d";
constexpr const char* kWhereMountPathId = "MountPathId = %d";

}  // namespace

MMMountPathToStorageDeviceDB::MMMountPathToStorageDeviceDB(MMDebug& logger) {
    initBase(logger, "MMMountPathToStorageDeviceDB");
}

MMMountPathToStorageDeviceDB::~MMMountPathToStorageDeviceDB() = default;

MmStatus MMMountPathToStorageDeviceDB::addMountPathToStorageDevice(MMMountPathToStorageDevice_t& row,
                                                                   DBtran* tran) {
    return insertRow<MMMountPathToStorageDevice>(row, tran);
}

MmStatus MMMountPathToStorageDeviceDB::addMountPathToCentera(int mountPathId, int centeraId, DBtran* tran) {
    MMMountPathToStorageDevice_t row;
    row.MountPathId = mountPathId;
    row.CenteraId = centeraId;
    // DeviceId 0 marks this as a link to a CenteraId rather than to a device.
    row.DeviceId = 0;
    return addMountPathToStorageDevice(row, tran);
}

MmStatus MMMountPathToStorageDeviceDB::addMountPathToDevice(int mountPathId, int deviceId, DBtran* tran) {
    MMMountPathToStorageDevice_t row;
    row.MountPathId = mountPathId;
    // CenteraId 0 marks this as a device link.
    row.CenteraId = 0;
    row.DeviceId = deviceId;
    return addMountPathToStorageDevice(row, tran);
}

MmStatus MMMountPathToStorageDeviceDB::deleteMountPathToStorageDevice(int mountPathId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereMountPathId, mountPathId);
    // Removes every link row of the mount path, whichever target it names.
    return deleteForQuery<MMMountPathToStorageDevice>(where, tran);
}

MmStatus MMMountPathToStorageDeviceDB::getInfoByMountPath(int mountPathId, MMMountPathToStorageDevice_t& row,
                                                          DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnInt, "MountPathId", mountPathId);
    // Reads a single row for the mount path into row.
    return getRowForQuery(where, row, tran);
}

MmStatus MMMountPathToStorageDeviceDB::getListByCenteraId(int centeraId, MMMountPathToStorageDevice_t*& list,
                                                          int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnInt, "CenteraId", centeraId);
    // No order is given, so rows come back in whatever order the database returns; the caller
    // frees the list with DeleteList.
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMountPathToStorageDeviceDB::getListByDeviceId(int deviceId, MMMountPathToStorageDevice_t*& list,
                                                         int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnInt, "DeviceId", deviceId);
    // Same as the CenteraId lookup, keyed by DeviceId instead.
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMMountPathToStorageDeviceDB::getRowForQuery(char* where, MMMountPathToStorageDevice_t& row, DBtran* tran) {
    return rowForQuery<MMMountPathToStorageDevice>(where, row, tran);
}

MmStatus MMMountPathToStorageDeviceDB::GetListForQuery(char* where, char* orderBy,
                                                       MMMountPathToStorageDevice_t*& list, int& count, DBtran* tran,
                                                       const char* file, int line) {
    return listForQuery<MMMountPathToStorageDevice>(where, orderBy, list, count, tran, file, line);
}

void MMMountPathToStorageDeviceDB::DeleteList(MMMountPathToStorageDevice_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
