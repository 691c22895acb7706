// Device controller records: generic row operations, reads by WHERE text, checks and setters.
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"

// The logger and this class's name are handed to the base before any query runs.
MMDeviceControllerDB::MMDeviceControllerDB(MMDebug& logger) { initBase(logger, "MMDeviceControllerDB"); }

MMDeviceControllerDB::~MMDeviceControllerDB() = default;

// ---- Generic row operations ---------------------------------------------------------------------

int MMDeviceControllerDB::checkString(const char* text, int allowed) {
    // Only a zero answer from the base check passes. Any other answer becomes -1 and also raises
    // the error flag, so callers only need to test 0 against -1.
    if (MMBaseDB::checkString(text, allowed) == 0) return 0;
    setErrorFlag(true);
    return -1;
}

MmStatus MMDeviceControllerDB::getRowForQuery(char* where, MMDeviceController_t& row, int& returnCode, DBtran* tran) {
    // The address of returnCode is forwarded so that callers can see the table layer's code. For
    // example, getInfoBySnrVolId uses it to tell a missing row from other failures.
    return rowForQuery<MMDeviceController>(where, row, tran, &returnCode);
}

MmStatus MMDeviceControllerDB::GetListForQuery(char* where, char* orderBy, MMDeviceController_t*& list, int& count,
                                               DBtran* tran, const char* file, int line) {
    // File and line are passed through untouched. listText supplies its own __FILE__ and __LINE__.
    return listForQuery<MMDeviceController>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDeviceControllerDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    return updateForQuery<MMDeviceController>(where, set, tran, &returnCode);
}

MmStatus MMDeviceControllerDB::insertController(MMDeviceController_t& row, int& newId, DBtran* tran) {
    // newId is taken from the row's DeviceControllerId only after insertRow answered 0. On a
    // failed insert, newId is not written.
    if (insertRow<MMDeviceController>(row, tran) != 0) return -1;
    newId = row.DeviceControllerId;
    return 0;
}

void MMDeviceControllerDB::DeleteList(MMDeviceController_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

MmStatus MMDeviceControllerDB::updateText(const std::string& where, const std::string& set, DBtran* tran) {
    // The row operations take writable char pointers. The texts are therefore copied into local
    // strings whose data() stays writable for the whole call.
    std::string whereText = where;
    std::string setText = set;
    // The table layer's code is dropped here, so updateText callers see only the status.
    int returnCode = 0;
    return executeUpdateQuery(whereText.data(), setText.data(), returnCode, tran);
}

MmStatus MMDeviceControllerDB::readText(const std::string& where, MMDeviceController_t& row, int& returnCode,
                                        DBtran* tran) {
    std::string whereText = where;
    return getRowForQuery(whereText.data(), row, returnCode, tran);
}

MmStatus MMDeviceControllerDB::listText(const std::string& where, MMDeviceController_t*& list, int& count,
                                        DBtran* tran) {
    std::string whereText = where;
    // A null ORDER BY text leaves the order of the list to GetListForQuery.
    return GetListForQuery(whereText.data(), nullptr, list, count, tran, __FILE__, __LINE__);
}

// ---- Reads and lists ----------------------------------------------------------------------------

MmStatus MMDeviceControllerDB::getInfoInDB(int id, MMDeviceController_t& row, DBtran* tran) {
    int returnCode = 0;
    // For example, id 42 gives the WHERE text "DeviceControllerId = 42". The table layer's code is
    // not passed on to the caller.
    return readText(MMDBsprintfSized("DeviceControllerId = %d", id), row, returnCode, tran);
}

MmStatus MMDeviceControllerDB::getList(MMDeviceController_t*& list, int& count, DBtran* tran) {
    // Selects every controller with a positive number, so rows numbered 0 or below are never
    // listed.
    return listText("DeviceControllerId > 0", list, count, tran);
}

MmStatus MMDeviceControllerDB::getListByHostId(int hostClientId, MMDeviceController_t*& list, int& count,
                                               DBtran* tran) {
    // For example, host 7 gives "ClientId = 7".
    return listText(MMDBsprintfSized("%s = %d", "ClientId", hostClientId), list, count, tran);
}

MmStatus MMDeviceControllerDB::getListForDynMntPathByHostId(int hostClientId, MMDeviceController_t*& list, int& count,
                                                            DBtran* tran) {
    // The condition SNRVolumeId <> 0 keeps only the host's controllers that have an SNR volume.
    return listText(MMDBsprintfSized("ClientId = %d AND SNRVolumeId <> 0", hostClientId), list, count, tran);
}

MmStatus MMDeviceControllerDB::getListForRefreshMountPointsByHost(int hostClientId, MMDeviceController_t*& list,
                                                                  int& count, DBtran* tran) {
    // The subquery limits the list to devices whose DRUId is 0 or negative.
    return listText(MMDBsprintfSized("ClientId = %d AND SNRVolumeId <> 0 AND DeviceId IN (select DeviceId from "
                                     "MMDevice where DRUId <= 0)",
                                     hostClientId),
                    list, count, tran);
}

MmStatus MMDeviceControllerDB::getDevCtrlInfoForOtherDeviceInLibraryWithGivenHost(int libraryId, int deviceId,
                                                                                  int hostClientId,
                                                                                  MMDeviceController_t*& list,
                                                                                  int& count, DBtran* tran) {
    // The inner select joins the host's controllers on other devices to the mount paths of the
    // library. TOP 1 with ORDER BY picks the lowest DeviceControllerId, and the outer IN returns
    // that row, so the list holds zero or one element. The READUNCOMMITTED hints apply to the
    // three joined tables.
    return listText(
        MMDBsprintfSized(
            "DeviceControllerId in (select TOP 1 DeviceControllerId from MMDeviceController DC WITH(READUNCOMMITTED) "
            "JOIN MMMountPathToStorageDevice MSD WITH(READUNCOMMITTED) ON DC.DeviceId = MSD.DeviceId JOIN MMMountPath "
            "MP WITH(READUNCOMMITTED) ON MP.MountPathId = MSD.MountPathId WHERE MP.LibraryId = %d and DC.DeviceId <> "
            "%d and DC.ClientId = %d ORDER BY DC.DeviceControllerId)",
            libraryId, deviceId, hostClientId),
        list, count, tran);
}

MmStatus MMDeviceControllerDB::getInfoBySnrVolId(int snrVolumeId, MMDeviceController_t& row, DBtran* tran) {
    int returnCode = 0;
    // readText fills returnCode even when it fails. The no-row case can therefore become 319,
    // while any other failure keeps the status the read left.
    if (readText(MMDBsprintfSized("%s = %d", "SNRVolumeId", snrVolumeId), row, returnCode, tran) == 0) return 0;
    if (returnCode == mmdb::db::kNoData) setErrorCode(MM_STATUS_NO_DEVICE_CONTROLLER);
    return -1;
}

MmStatus MMDeviceControllerDB::getDevCtrlWithScsiReserve(int deviceId, MMDeviceController_t& row, DBtran* tran) {
    int returnCode = 0;
    // Unlike getInfoBySnrVolId, a missing row is not translated to 319. The caller sees the read's
    // own status.
    return readText(MMDBsprintfSized("DeviceId = %d AND VolumeScsiReserved = 1", deviceId), row, returnCode, tran);
}

MmStatus MMDeviceControllerDB::getMountedAndScsiReservedForDevice(int deviceId, MMDeviceController_t& row,
                                                                  DBtran* tran) {
    int returnCode = 0;
    // The enum value is cast to int to match %d, so the text ends in "DeviceMounted = 2".
    return readText(MMDBsprintfSized("DeviceId = %d AND VolumeScsiReserved = 1 AND DeviceAccessible = 1 AND "
                                     "DeviceMounted = %d",
                                     deviceId, static_cast<int>(DEVICE_MOUNTED_RESERVED)),
                    row, returnCode, tran);
}

MmStatus MMDeviceControllerDB::getDevCtrlInfoByAccessType(int deviceId, int accessMask, MMDeviceController_t& row,
                                                          DBtran* tran) {
    int returnCode = 0;
    // This is a bitwise test. With mask 6, a row whose DeviceAccessType is 2, 4 or 7 matches,
    // while one with 8 does not.
    if (readText(MMDBsprintfSized("DeviceId = %d AND (DeviceAccessType & %d) > 0", deviceId, accessMask), row,
                 returnCode, tran) == 0)
        return 0;
    if (returnCode == mmdb::db::kNoData) setErrorCode(MM_STATUS_NO_DEVICE_CONTROLLER);
    return -1;
}

// The row of the flag operations: by number, or the host's on the device (-1 with no status when
// neither is given).
MmStatus MMDeviceControllerDB::controllerRowWhere(int id, int deviceId, int hostClientId, bool forWrite,
                                                  std::string& where) {
    // A positive number takes precedence, and deviceId and hostClientId are then ignored. Both
    // forms of each text select the same rows; forWrite only changes how the condition is spelled.
    if (id >= 1) {
        where = forWrite ? MMDBsprintfSized("%s = %d", "DeviceControllerId", id)
                         : MMDBsprintfSized("DeviceControllerId = %d", id);
        return 0;
    }
    // Without a number, both the device and the host must be at least 1. This -1 sets no error
    // status, so getErrorCode must not be read after it.
    if (deviceId < 1 || hostClientId < 1) return -1;
    where = forWrite ? MMDBsprintfSized("%s = %d and %s = %d", "ClientId", hostClientId, "DeviceId", deviceId)
                     : MMDBsprintfSized("DeviceId = %d and ClientId = %d", deviceId, hostClientId);
    return 0;
}

MmStatus MMDeviceControllerDB::getDeviceControllerFlags(int id, int deviceId, int hostClientId, int& flags,
                                                        DBtran* tran) {
    std::string where;
    if (controllerRowWhere(id, deviceId, hostClientId, false, where) != 0) return -1;
    MMDeviceController_t row;
    int returnCode = 0;
    const MmStatus answer = readText(where, row, returnCode, tran);
    // On a failed read, flags is set to 0 rather than left as it was.
    flags = answer == 0 ? row.UseCount : 0;
    return answer;
}

// ---- Checks -------------------------------------------------------------------------------------

void MMDeviceControllerDB::isControllerOnline(const MMDeviceController_t& row, bool& online) {
    // Both fields must be exactly 1. Any other value, for example enabled 2, counts as offline.
    online = row.DeviceControllerEnabled == 1 && row.DeviceAccessible == 1;
}

MmStatus MMDeviceControllerDB::isControllerOnline(int id, bool& online, DBtran* tran) {
    MMDeviceController_t row;
    // On a failed read, online is not written.
    if (getInfo(id, row, tran) != 0) return -1;
    isControllerOnline(row, online);
    return 0;
}

MmStatus MMDeviceControllerDB::isDeviceMountedOnHost(int id, bool& mounted, DBtran* tran) {
    MMDeviceController_t row;
    if (getInfo(id, row, tran) != 0) return -1;
    // Only DEVICE_MOUNTED counts, so a row holding DEVICE_MOUNTED_RESERVED (2) reads as not
    // mounted.
    mounted = row.DeviceMounted == DEVICE_MOUNTED;
    return 0;
}

MmStatus MMDeviceControllerDB::isDeviceReservedOnHost(int id, bool& reserved, DBtran* tran) {
    MMDeviceController_t row;
    if (getInfo(id, row, tran) != 0) return -1;
    reserved = row.VolumeScsiReserved == 1;
    return 0;
}

MmStatus MMDeviceControllerDB::getDeviceMountStatus(int id, DeviceMountStatus& status, DBtran* tran) {
    MMDeviceController_t row;
    if (getInfo(id, row, tran) != 0) return -1;
    // The stored value is cast unchanged, including values outside the enum.
    status = static_cast<DeviceMountStatus>(row.DeviceMounted);
    return 0;
}

// ---- Setters ------------------------------------------------------------------------------------

MmStatus MMDeviceControllerDB::setEnabledValue(int id, int value, DBtran* tran) {
    MMDeviceController_t row;
    if (getInfo(id, row, tran) != 0) return -1;
    // The write is skipped when the value already matches. Enabling an already enabled controller
    // therefore costs one read and no update.
    if (row.DeviceControllerEnabled == value) return 0;
    return updateText(MMDBsprintfSized("%s = %d", "DeviceControllerId", id),
                      MMDBsprintfSized("%s = %d", "DeviceControllerEnabled", value), tran);
}

MmStatus MMDeviceControllerDB::setEnabled(int id, DBtran* tran) { return setEnabledValue(id, 1, tran); }

MmStatus MMDeviceControllerDB::setDisabled(int id, DBtran* tran) { return setEnabledValue(id, 0, tran); }

MmStatus MMDeviceControllerDB::setDeviceAccess(int id, int access, DBtran* tran) {
    // Values 0 and below answer success with nothing written. setDeviceControllerRWAccess writes
    // any value instead.
    if (access < 1) return 0;
    return updateText(MMDBsprintfSized("%s = %d", "DeviceControllerId", id),
                      MMDBsprintfSized("%s = %d", "DeviceAccessType", access), tran);
}

MmStatus MMDeviceControllerDB::setDeviceControllerRWAccess(int id, int access, DBtran* tran) {
    return updateText(MMDBsprintfSized("DeviceControllerId = %d", id),
                      MMDBsprintfSized("DeviceAccessType = %d", access), tran);
}

MmStatus MMDeviceControllerDB::setVolumeAccessible(int id, int value, DBtran* tran) {
    return updateText(MMDBsprintfSized("DeviceControllerId = %d", id), MMDBsprintfSized("DeviceAccessible = %d", value),
                      tran);
}

MmStatus MMDeviceControllerDB::setVolumeAccessible(int deviceId, int hostClientId, int value, DBtran* tran) {
    // This form writes every row of the host on the device rather than a single controller by
    // number.
    return updateText(MMDBsprintfSized("DeviceId = %d AND ClientId = %d", deviceId, hostClientId),
                      MMDBsprintfSized("DeviceAccessible = %d", value), tran);
}

MmStatus MMDeviceControllerDB::setDeviceMounted(int id, int value, DBtran* tran) {
    return updateText(MMDBsprintfSized("DeviceControllerId = %d", id), MMDBsprintfSized("DeviceMounted = %d", value),
                      tran);
}

MmStatus MMDeviceControllerDB::setDeviceMounted(int deviceId, int hostClientId, int value, DBtran* tran) {
    return updateText(MMDBsprintfSized("DeviceId = %d AND ClientId = %d", deviceId, hostClientId),
                      MMDBsprintfSized("DeviceMounted = %d", value), tran);
}

MmStatus MMDeviceControllerDB::setDeviceMountedBySNRVolumeId(int snrVolumeId, int value, DBtran* tran) {
    MMDeviceController_t row;
    // The read is only an existence check. The update that follows targets every row with the SNR
    // volume, not just the row that was read.
    if (getInfoBySnrVolId(snrVolumeId, row, tran) != 0)
        return getErrorCode() == MM_STATUS_NO_DEVICE_CONTROLLER ? 0 : -1;
    return updateText(MMDBsprintfSized("SNRVolumeId = %d", snrVolumeId), MMDBsprintfSized("DeviceMounted = %d", value),
                      tran);
}

MmStatus MMDeviceControllerDB::setDeviceScsiReserved(int id, int value, DBtran* tran) {
    if (value > 0) {
        // Read alone (isolation type 4), then release the whole device in the caller's work.
        MMDeviceController_t row;
        if (getInfo(id, row, nullptr) != 0) return -1;
        // The release and then the set both run in tran, so a caller's rollback undoes both. The
        // order matters because the release also clears this controller's own row; setting first
        // would be undone by the release.
        if (updateText(MMDBsprintfSized("DeviceId = %d", row.DeviceId), "VolumeScsiReserved = 0", tran) != 0) return -1;
    }
    // With a value of 0 or below, only this row is written. For example, value 0 clears just this
    // controller's reservation and leaves others of the device as they are.
    return updateText(MMDBsprintfSized("DeviceControllerId = %d", id),
                      MMDBsprintfSized("VolumeScsiReserved = %d", value), tran);
}

MmStatus MMDeviceControllerDB::setDeviceScsiReserved(int deviceId, int hostClientId, int value, DBtran* tran) {
    if (value > 0) {
        MMDeviceController_t row;
        // The read is outside tran, as in the form by number. A host with no controller on the
        // device fails here before anything is written.
        if (getInfoByHstAndDeviceId(hostClientId, deviceId, row, nullptr) != 0) return -1;
        if (updateText(MMDBsprintfSized("DeviceId = %d", row.DeviceId), "VolumeScsiReserved = 0", tran) != 0) return -1;
    }
    return updateText(MMDBsprintfSized("DeviceId = %d AND ClientId = %d", deviceId, hostClientId),
                      MMDBsprintfSized("VolumeScsiReserved = %d", value), tran);
}

MmStatus MMDeviceControllerDB::setDeviceControllerFlags(int id, int deviceId, int hostClientId, int flags,
                                                        DBtran* tran) {
    std::string where;
    if (controllerRowWhere(id, deviceId, hostClientId, true, where) != 0) return -1;
    // UseCount is overwritten whole. To change single bits, read it with getDeviceControllerFlags
    // first and combine.
    return updateText(where, MMDBsprintfSized("%s = %d", "UseCount", flags), tran);
}

MmStatus MMDeviceControllerDB::setDeviceControllerAttributes(int hostClientId, int deviceId, int setBits, int clearBits,
                                                             DBtran* tran) {
    MMDeviceController_t row;
    if (getInfoByHstAndDeviceId(hostClientId, deviceId, row, tran) != 0) return -1;
    // Bits are set first and cleared after, so a bit in both masks ends cleared. For example,
    // RMStatus 0x5 with setBits 0x2 and clearBits 0x4 gives 0x3.
    const int value = (row.RMStatus | setBits) & ~clearBits;
    return updateText(MMDBsprintfSized("%s = %d AND %s = %d", "DeviceId", deviceId, "ClientId", hostClientId),
                      MMDBsprintfSized("%s = %d", "RMStatus", value), tran);
}
