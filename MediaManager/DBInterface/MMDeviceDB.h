#pragma once

// Storage devices behind disk mount paths (table MMDevice, one row per device): name, enabled and
// broken state, off-line reason, lifetime counters, DRU membership and flags; whether a host may
// reserve a mount path's device for a job; removal with the device's properties.
//
//   MMDeviceDB devices(log);
//   MMDevice_t device;
//   if (devices.getInfoByMountPath(mountPathId, device, tran) != 0) report(devices.getErrorCode());
//   devices.setDisabled(device.DeviceId, nullptr);  // raises "device offline" when it was online
//
// Every operation answers 0, or -1 with the reason in the error state; each takes the caller's
// transaction (may be null). Lists are arrays the caller frees with DeleteList. One object serves
// one caller at a time. A device is online when DeviceEnabled is 1 and DeviceBroken is 0.

#include "Db/Tbl/MMDevice.h"
#include "Db/Tbl/MMMountPath.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Another device already has the name.
inline constexpr int MM_STATUS_DEVICE_NAME_EXISTS = 316;
// Another host holds a reservation of the mount path's media, or the job does not hold it.
inline constexpr int MM_STATUS_DEVICE_RESERVED_BY_OTHER = 457;

// Event ids of the device's state changes; the device's name is their one argument.
inline constexpr int MM_EVENT_DEVICE_ONLINE = 0x20000031;
inline constexpr int MM_EVENT_DEVICE_OFFLINE = 0x20000032;

// OfflineReason as stored; other values are stored as callers give them.
enum DeviceOfflineReasons : int {
    DEVICE_OFFLINE_REASON_NONE = 0,
    DEVICE_OFFLINE_REASON_BROKEN = 1,
};

// DeviceAttributes bits of a DRU device.
inline constexpr int MM_DEVICE_ATTRIBUTE_DRU_FULL = 1;
inline constexpr int MM_DEVICE_ATTRIBUTE_DRU_LOCKED = 2;

class MMDeviceDB : public MMBaseDB {
public:
    explicit MMDeviceDB(MMDebug& logger);
    ~MMDeviceDB() override;

    // ---- Checks and generic row operations (WHERE and SET texts are trusted SQL) ----------------
    // DeviceId must be 0 (a row still to be added): else 103 with the error flag.
    MmStatus checkValues(const MMDevice_t& row);
    // 0, or -1 with 111 (empty) or 112 (longer than allowed), error flag set.
    int checkString(const char* text, int allowed);
    // The first matching row; -1 with 261 when none matches or the read fails.
    MmStatus getRowForQuery(char* where, MMDevice_t& row, DBtran* tran);
    // Every matching row; a null order keeps "DeviceId". On failure the list is freed, count 0.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDevice_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row matched is success; -1 with 289 otherwise.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMDevice_t*& list, const char* file, int line);

    // ---- One device (-1 with 261 when none matches) --------------------------------------------
    MmStatus getInfo(int deviceId, MMDevice_t& row, DBtran* tran);
    // The device a mount path is linked to.
    MmStatus getInfoByMountPath(int mountPathId, MMDevice_t& row, DBtran* tran);
    // Null name: 109, nothing read.
    MmStatus getInfoByAliasName(const char* name, MMDevice_t& row, DBtran* tran);
    // Controller 0: 103, nothing read.
    MmStatus getInfoByDeviceCtrlId(int controllerId, MMDevice_t& row, DBtran* tran);
    MmStatus getInfoBySNRPartitionId(int partitionId, MMDevice_t& row, DBtran* tran);
    // One device behind some mount path of the library.
    MmStatus getDeviceInfoFromLibraryId(int libraryId, MMDevice_t& row, DBtran* tran);
    // DeviceTypeId of the mount path's device; no device linked: 261 with the text
    // "No Device found for MountPathId [<id>]".
    MmStatus getDeviceTypeId(int mountPathId, int& typeId, DBtran* tran);
    // Devices with DeviceId > 0, by DeviceId (null and 0 when none).
    MmStatus getList(MMDevice_t*& list, int& count, DBtran* tran);
    MmStatus getDRUDevicesByDRUId(int druId, MMDevice_t*& list, int& count, DBtran* tran);
    MmStatus isDeviceOnline(int deviceId, bool& online, DBtran* tran);
    void isDeviceOnline(const MMDevice_t& row, bool& online);

    // ---- Single updates (0 also when no row matches; 289) ---------------------------------------
    MmStatus setOfflineReason(int deviceId, DeviceOfflineReasons reason, DBtran* tran);
    MmStatus setDeviceStatus(int deviceId, int status, DBtran* tran);
    MmStatus setDRUId(int deviceId, int druId, DBtran* tran);
    // Lifetime counters grow by the amount (a negative amount lowers them).
    MmStatus updateRestores(int deviceId, int count, DBtran* tran);
    MmStatus updateBackups(int deviceId, int count, DBtran* tran);
    MmStatus updateMounts(int deviceId, int count, DBtran* tran);
    MmStatus updateHardErrors(int deviceId, int count, DBtran* tran);
    MmStatus updateMinutesUsed(int deviceId, int minutes, DBtran* tran);
    MmStatus resetAllCounters(int deviceId, DBtran* tran);
    // The device's identifier within its DRU, 1 to 256 characters (109, 111, 112).
    MmStatus setDRUDeviceId(int deviceId, const char* druDeviceId, DBtran* tran);
    // One DeviceAttributes bit, set or cleared in the statement itself (other bits stay).
    MmStatus setDRUDeviceFull(int deviceId, DBtran* tran);
    MmStatus setDRUDeviceLocked(int deviceId, DBtran* tran);
    MmStatus setDRUDeviceUnLocked(int deviceId, DBtran* tran);
    MmStatus ResetDRUDeviceFullFlag(int deviceId, DBtran* tran);
    MmStatus setDRUDeviceFullByMountPathId(int mountPathId, DBtran* tran);

    // ---- Adding, naming and state changes ------------------------------------------------------
    // Inserts the row (DeviceId must be 0: 103) as "xxDevicexx" with origTRId 2, origDeviceId 0,
    // RMStatus -1 and DisplayDeviceTypeId defaulting to DeviceTypeId, then names it
    // "Device_<id>" (316 when taken). Without the caller's transaction both run in one of its own,
    // so a failed add leaves no row. The row comes back as stored, its number also in deviceId.
    MmStatus addDevice(MMDevice_t& row, int& deviceId, DBtran* tran);
    // addDevice of an enabled device.
    MmStatus installDevice(MMDevice_t& row, int& deviceId, DBtran* tran);
    // 109 null, 111 empty, 112 over 512 characters, 316 when any device (this one included) has
    // the name.
    MmStatus renameDevice(int deviceId, const char* name, DBtran* tran);
    // The four state changes read the device (261), write nothing when it is already in the asked
    // state, and run in one transaction of their own when the caller passes none. setEnabled and
    // setGood raise MM_EVENT_DEVICE_ONLINE when the device is online afterwards and recompute the
    // offline reason; setDisabled raises MM_EVENT_DEVICE_OFFLINE when it was online; setBroken
    // sets OfflineReason 1. With an own transaction the event goes out after the commit only.
    MmStatus setEnabled(int deviceId, DBtran* tran);
    MmStatus setDisabled(int deviceId, DBtran* tran);
    MmStatus setBroken(int deviceId, DBtran* tran);
    MmStatus setGood(int deviceId, DBtran* tran);
    // OfflineReason 1 when broken, else 0; a failed read writes nothing (261).
    MmStatus unsetOfflineReason(int deviceId, DBtran* tran);
    // DeviceAttributes = (old | setBits) & ~clearBits.
    MmStatus setDeviceAttributes(int deviceId, int setBits, int clearBits, DBtran* tran);
    // Raises the device online or offline event (other ids: nothing) with the device's name.
    void postInfoEvent(const MMDevice_t& row, int messageId, DBtran* tran);

    // ---- Reservation by a data mover ---------------------------------------------------------------
    // canReserve: every active reservation of the mount path's media is the host's, and for each
    // either the host's controller of the device holds its volume under SCSI reservation or the
    // job already holds the reservation (false with 457 otherwise). All reads run without a
    // transaction; a failed read answers -1 (the controller's 319 when the host has none).
    MmStatus canDeviceBeReservedByHost(long long jobId, MMMountPath_t mountPath, int hostClientId, bool& canReserve);

    // ---- Removal -----------------------------------------------------------------------------------
    // Deletes the device row (none is no failure), marks the client group of its
    // "DeviceClientGroup" property as no storage pool ("StoragePool" = "false") and deletes its
    // three properties, all in one transaction (its own when the caller passes none). Controllers,
    // mount-path links and the DRU stay.
    MmStatus removeDevice(int deviceId, DBtran* tran);
    MmStatus uninstallDevice(int deviceId, DBtran* tran);

private:
    MmStatus updateById(int deviceId, const std::string& set, DBtran* tran);
    MmStatus changeState(int deviceId, int which, DBtran* tran);
};
