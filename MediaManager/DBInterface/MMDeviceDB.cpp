// Storage device records: generic row operations, reads, counters and DRU bits.
#include "MediaManager/DBInterface/MMDeviceDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// WHERE templates whose %d is filled with a device or mount path number by MMDBsprintfSized.
constexpr const char* kDeviceWhereById = "DeviceId = %d";
// Matches every device linked to the mount path through MMMountPathToStorageDevice, so an update
// with it touches all of them.
constexpr const char* kDeviceWhereByMountPath =
    "DeviceId IN (SELECT DeviceId from MMMountPathToStorageDevice WHERE MountPathId = %d)";

}  // namespace

MMDeviceDB::MMDeviceDB(MMDebug& logger) { initBase(logger, "MMDeviceDB"); }

MMDeviceDB::~MMDeviceDB() = default;

// ---- Checks and generic row operations ----------------------------------------------------------

MmStatus MMDeviceDB::checkValues(const MMDevice_t& row) {
    // Only a row not yet stored passes; any nonzero DeviceId is rejected with
    // MM_STATUS_INVALID_ARGUMENT.
    if (row.DeviceId == 0) return 0;
    setError(MM_STATUS_INVALID_ARGUMENT);
    return -1;
}

int MMDeviceDB::checkString(const char* text, int allowed) {
    // The base check decides; this override only adds the error flag on failure.
    if (MMBaseDB::checkString(text, allowed) == 0) return 0;
    setErrorFlag(true);
    return -1;
}

MmStatus MMDeviceDB::getRowForQuery(char* where, MMDevice_t& row, DBtran* tran) {
    // The three generic operations forward to the MMDevice instantiations of the shared row
    // templates.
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

MmStatus MMDeviceDB::updateById(int deviceId, const std::string& set, DBtran* tran) {
    std::string where = MMDBsprintfSized(kDeviceWhereById, deviceId);
    // The SET text is copied because executeUpdateQuery takes a mutable char pointer; the caller's
    // string stays untouched.
    std::string setText = set;
    return executeUpdateQuery(where.data(), setText.data(), tran);
}

// ---- Reads --------------------------------------------------------------------------------------

MmStatus MMDeviceDB::getInfo(int deviceId, MMDevice_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized(kDeviceWhereById, deviceId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMDeviceDB::getInfoByMountPath(int mountPathId, MMDevice_t& row, DBtran* tran) {
    // When several devices are linked to one mount path, the first matching row is answered.
    std::string where = MMDBsprintfSized(kDeviceWhereByMountPath, mountPathId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMDeviceDB::getInfoByAliasName(const char* name, MMDevice_t& row, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // The name is matched as an N'' (Unicode) SQL literal.
    std::string where = MMDBsprintfSized("AliasName = N'%b'", name);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMDeviceDB::getInfoByDeviceCtrlId(int controllerId, MMDevice_t& row, DBtran* tran) {
    // Controller 0 is refused before any query is built.
    if (controllerId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    // The subquery yields the device of that one controller. If no such controller exists, the
    // match fails as a missing row.
    std::string where = MMDBsprintfSized(
        "DeviceId = (select DeviceId from MMDeviceController as DC where DC.DeviceControllerId = %d)", controllerId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMDeviceDB::getInfoBySNRPartitionId(int partitionId, MMDevice_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized("SNRPartitionId = %d", partitionId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMDeviceDB::getDeviceInfoFromLibraryId(int libraryId, MMDevice_t& row, DBtran* tran) {
    // TOP 1 picks a single device among all mount paths of the library. READUNCOMMITTED lets the
    // subquery read without waiting on locks, so it may see uncommitted rows.
    std::string where = MMDBsprintfSized(
        "DeviceId =  (SELECT TOP 1 DEVC.DeviceId  FROM MMDevice DEVC WITH (READUNCOMMITTED) INNER JOIN "
        "MMMountPathToStorageDevice MSD WITH (READUNCOMMITTED) ON MSD.DeviceId = DEVC.DeviceId  INNER JOIN MMMountPath "
        "MP WITH (READUNCOMMITTED) ON MP.MountPathId = MSD.MountPathId  WHERE MP.LibraryId = %d)",
        libraryId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMDeviceDB::getDeviceTypeId(int mountPathId, int& typeId, DBtran* tran) {
    std::string where = MMDBsprintfSized(
        "DeviceId = (SELECT DeviceId FROM MMMountPathToStorageDevice WITH (READUNCOMMITTED) WHERE MountPathId = %d)",
        mountPathId);
    MMDevice_t row;
    int returnCode = 0;
    // The raw database code comes back through returnCode. Only kNoData gets the mount-path text;
    // other failures keep what rowForQuery recorded.
    if (rowForQuery<MMDevice>(where.data(), row, tran, &returnCode) == 0) {
        typeId = row.DeviceTypeId;
        return 0;
    }
    if (returnCode == mmdb::db::kNoData)
        setErrorText(MMDBsprintfSized("No Device found for MountPathId [%d]", mountPathId).c_str());
    // typeId is written only on success.
    return -1;
}

MmStatus MMDeviceDB::getList(MMDevice_t*& list, int& count, DBtran* tran) {
    // A local array is used because GetListForQuery takes a mutable char pointer. Rows with
    // DeviceId 0 or below are left out.
    char where[] = "DeviceId > 0";
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDeviceDB::getDRUDevicesByDRUId(int druId, MMDevice_t*& list, int& count, DBtran* tran) {
    std::string where = MMDBsprintfSized("DRUId = %d", druId);
    return GetListForQuery(where.data(), nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDeviceDB::isDeviceOnline(int deviceId, bool& online, DBtran* tran) {
    MMDevice_t row;
    // A failed read answers -1 and leaves online as it was.
    if (getInfo(deviceId, row, tran) != 0) return -1;
    isDeviceOnline(row, online);
    return 0;
}

void MMDeviceDB::isDeviceOnline(const MMDevice_t& row, bool& online) {
    // Any DeviceEnabled value other than 1 counts as offline, for example 2 with DeviceBroken 0.
    online = row.DeviceEnabled == 1 && row.DeviceBroken == 0;
}

// ---- Single updates -----------------------------------------------------------------------------

MmStatus MMDeviceDB::setOfflineReason(int deviceId, DeviceOfflineReasons reason, DBtran* tran) {
    // The enum's int value is stored, so any value a caller casts in is written as given.
    return updateById(deviceId, MMDBsprintfSized("%s = %d", "OfflineReason", static_cast<int>(reason)), tran);
}

MmStatus MMDeviceDB::setDeviceStatus(int deviceId, int status, DBtran* tran) {
    return updateById(deviceId, MMDBsprintfSized("DeviceStatus = %d", status), tran);
}

MmStatus MMDeviceDB::setDRUId(int deviceId, int druId, DBtran* tran) {
    return updateById(deviceId, MMDBsprintfSized("DRUId = %d", druId), tran);
}

MmStatus MMDeviceDB::updateRestores(int deviceId, int count, DBtran* tran) {
    // The increment happens inside the UPDATE, so no earlier read is needed. For example, a count
    // of -2 lowers the stored total by 2.
    return updateById(deviceId, MMDBsprintfSized("NumRestoresLifeTime = NumRestoresLifeTime + %d", count), tran);
}

MmStatus MMDeviceDB::updateBackups(int deviceId, int count, DBtran* tran) {
    return updateById(deviceId, MMDBsprintfSized("NumBackupsLifeTime = NumBackupsLifeTime + %d", count), tran);
}

MmStatus MMDeviceDB::updateMounts(int deviceId, int count, DBtran* tran) {
    return updateById(deviceId, MMDBsprintfSized("NumMountsLifeTime = NumMountsLifeTime + %d", count), tran);
}

MmStatus MMDeviceDB::updateHardErrors(int deviceId, int count, DBtran* tran) {
    return updateById(deviceId, MMDBsprintfSized("NumErrsLifeTime = NumErrsLifeTime + %d", count), tran);
}

MmStatus MMDeviceDB::updateMinutesUsed(int deviceId, int minutes, DBtran* tran) {
    return updateById(deviceId, MMDBsprintfSized("MinutesUsedLifeTime = MinutesUsedLifeTime + %d", minutes), tran);
}

MmStatus MMDeviceDB::resetAllCounters(int deviceId, DBtran* tran) {
    // All five counters are zeroed by one UPDATE statement.
    return updateById(
        deviceId,
        MMDBsprintfSized("%s = %d, %s = %d, %s = %d, %s = %d, %s = %d", "NumRestoresLifeTime", 0, "NumBackupsLifeTime",
                         0, "NumMountsLifeTime", 0, "NumErrsLifeTime", 0, "MinutesUsedLifeTime", 0),
        tran);
}

MmStatus MMDeviceDB::setDRUDeviceId(int deviceId, const char* druDeviceId, DBtran* tran) {
    if (druDeviceId == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // The length check (at most 256 characters) runs before the text is placed between quotes in
    // the SET clause.
    if (checkString(druDeviceId, 256) != 0) return -1;
    return updateById(deviceId, MMDBsprintfSized("%s = '%s'", "DRUDeviceId", druDeviceId), tran);
}

MmStatus MMDeviceDB::setDRUDeviceFull(int deviceId, DBtran* tran) {
    // OR sets only the full bit; for example, attributes 2 (locked) become 3.
    return updateById(deviceId,
                      MMDBsprintfSized("DeviceAttributes = DeviceAttributes | %d", MM_DEVICE_ATTRIBUTE_DRU_FULL), tran);
}

MmStatus MMDeviceDB::setDRUDeviceLocked(int deviceId, DBtran* tran) {
    return updateById(
        deviceId, MMDBsprintfSized("DeviceAttributes = DeviceAttributes | %d", MM_DEVICE_ATTRIBUTE_DRU_LOCKED), tran);
}

MmStatus MMDeviceDB::setDRUDeviceUnLocked(int deviceId, DBtran* tran) {
    // AND with the complement clears only the locked bit; for example, 3 becomes 1.
    return updateById(
        deviceId, MMDBsprintfSized("DeviceAttributes = DeviceAttributes & ~%d", MM_DEVICE_ATTRIBUTE_DRU_LOCKED), tran);
}

MmStatus MMDeviceDB::ResetDRUDeviceFullFlag(int deviceId, DBtran* tran) {
    return updateById(
        deviceId, MMDBsprintfSized("DeviceAttributes = DeviceAttributes & ~%d", MM_DEVICE_ATTRIBUTE_DRU_FULL), tran);
}

MmStatus MMDeviceDB::setDRUDeviceFullByMountPathId(int mountPathId, DBtran* tran) {
    // Unlike the id-based setters, this sets the full bit on every device linked to the mount path
    // in one statement.
    std::string where = MMDBsprintfSized(kDeviceWhereByMountPath, mountPathId);
    std::string set = MMDBsprintfSized("DeviceAttributes = DeviceAttributes | %d", MM_DEVICE_ATTRIBUTE_DRU_FULL);
    return executeUpdateQuery(where.data(), set.data(), tran);
}
