#pragma once

// Device controllers: one data-mover host's access path to a storage device (table
// MMDeviceController): which host reaches which device through which folder and account, and the
// state of that access (enabled, accessible, mounted, SCSI-reserved, access, flag and attribute
// bits, credential association).
//
//   MMDeviceControllerDB controllers(log);
//   MMDeviceController_t row;
//   if (controllers.getInfoByHstAndDeviceId(hostId, deviceId, row, tran) != 0 &&
//       controllers.getErrorCode() == 319) { /* the host has no controller for the device */ }
//
// Every operation answers 0, or -1 with the reason in the error state. Statements run in the
// caller's transaction, or alone at isolation type 4 when it passes none; only setFolder and
// setUserNameAndPassword open a transaction of their own (when the caller passes none). Lists
// are arrays the caller frees with DeleteList. One object serves one caller at a time.
// Passwords never reach a log line: SQL texts are logged with secret values hidden.

#include <string>

#include "Db/Tbl/MMDeviceController.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// The host has no controller for the device (or none matched the look-up).
inline constexpr int MM_STATUS_NO_DEVICE_CONTROLLER = 319;
// The folder is already reached by another controller of the host over the same mount path.
inline constexpr int MM_STATUS_DUPLICATE_DEVICE_PATH = 483;
// The credential association could not be linked to the controller.
inline constexpr int MM_STATUS_CREDENTIAL_ASSOC_REFUSED = 81190;
// The host already has a controller on the device.
inline constexpr int MM_STATUS_DEVICE_CONTROLLER_EXISTS = 81191;
// No controller of the device (or with the number) has a folder to read.
inline constexpr int MM_STATUS_NO_CONTROLLER_FOLDER = 81192;

// A device controller is this entity type in the credential store.
inline constexpr int MM_ENTITY_TYPE_DEVICE_CONTROLLER = 186;

// DeviceMounted as stored. Other values are stored and returned unchanged.
enum DeviceMountStatus : int {
    DEVICE_NOT_MOUNTED = 0,
    DEVICE_MOUNTED = 1,           // isDeviceMountedOnHost: mounted
    DEVICE_MOUNTED_RESERVED = 2,  // what getMountedAndScsiReservedForDevice selects
};

class MMDeviceControllerDB : public MMBaseDB {
public:
    explicit MMDeviceControllerDB(MMDebug& logger);
    ~MMDeviceControllerDB() override;

    // ---- Generic row operations (WHERE, SET and ORDER BY texts are trusted SQL) ---------------
    // 0, -1 with 111 (empty) or 112 (longer than allowed); the error flag is set.
    int checkString(const char* text, int allowed);
    // One row; returnCode receives the table layer's code (100 when no row matched). -1 with 261.
    MmStatus getRowForQuery(char* where, MMDeviceController_t& row, int& returnCode, DBtran* tran);
    // Every matching row; a null order keeps DeviceControllerId. No row: 0, null, count 0.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDeviceController_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // No row matched is success (returnCode 100); -1 with 289 otherwise.
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    // The stored row comes back (with its number in newId); -1 with 264 or 288.
    MmStatus insertController(MMDeviceController_t& row, int& newId, DBtran* tran);
    void DeleteList(MMDeviceController_t*& list, const char* file, int line);

    // ---- Reads and lists by WHERE text (Interfaces of the record) ------------------------------
    // -1 with 261, also when there is no row.
    MmStatus getInfoInDB(int id, MMDeviceController_t& row, DBtran* tran);
    MmStatus getList(MMDeviceController_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostId(int hostClientId, MMDeviceController_t*& list, int& count, DBtran* tran);
    // The host's controllers that have an SNR volume.
    MmStatus getListForDynMntPathByHostId(int hostClientId, MMDeviceController_t*& list, int& count, DBtran* tran);
    // As above, on devices without a DRU.
    MmStatus getListForRefreshMountPointsByHost(int hostClientId, MMDeviceController_t*& list, int& count,
                                                DBtran* tran);
    // At most one: the host's lowest-numbered controller on another device behind a mount path of
    // the library.
    MmStatus getDevCtrlInfoForOtherDeviceInLibraryWithGivenHost(int libraryId, int deviceId, int hostClientId,
                                                                MMDeviceController_t*& list, int& count,
                                                                DBtran* tran);
    // No row: 319; failed read: 261.
    MmStatus getInfoBySnrVolId(int snrVolumeId, MMDeviceController_t& row, DBtran* tran);
    // The controller holding the device's SCSI reservation; 261 also when none.
    MmStatus getDevCtrlWithScsiReserve(int deviceId, MMDeviceController_t& row, DBtran* tran);
    // The accessible controller that has the device mounted (DeviceMounted 2) and holds its SCSI
    // reservation: 0 with the row; -1 with 261 when there is none or the read fails.
    MmStatus getMountedAndScsiReservedForDevice(int deviceId, MMDeviceController_t& row, DBtran* tran);
    // A controller of the device with any access bit of the mask. No row: 319; failed read: 261.
    MmStatus getDevCtrlInfoByAccessType(int deviceId, int accessMask, MMDeviceController_t& row, DBtran* tran);
    // UseCount of the controller by number (id >= 1) or of the host on the device (id < 1; both
    // must be >= 1, else -1 with no status and flags untouched). A failed read: flags 0, 261.
    MmStatus getDeviceControllerFlags(int id, int deviceId, int hostClientId, int& flags, DBtran* tran);

    // ---- Checks --------------------------------------------------------------------------------
    // Enabled 1 and accessible 1.
    void isControllerOnline(const MMDeviceController_t& row, bool& online);
    // The forms by number read the controller through getInfo (-1 with 261, out value untouched).
    MmStatus isControllerOnline(int id, bool& online, DBtran* tran);
    MmStatus isDeviceMountedOnHost(int id, bool& mounted, DBtran* tran);
    MmStatus isDeviceReservedOnHost(int id, bool& reserved, DBtran* tran);
    MmStatus getDeviceMountStatus(int id, DeviceMountStatus& status, DBtran* tran);

    // ---- Setters (0 also when no row matches; 289 when the update fails) ------------------------
    // getInfo first (261); nothing is written when the value is already the asked one.
    MmStatus setEnabled(int id, DBtran* tran);
    MmStatus setDisabled(int id, DBtran* tran);
    // A value below 1 writes nothing.
    MmStatus setDeviceAccess(int id, int access, DBtran* tran);
    // Every value is written.
    MmStatus setDeviceControllerRWAccess(int id, int access, DBtran* tran);
    MmStatus setVolumeAccessible(int id, int value, DBtran* tran);
    MmStatus setVolumeAccessible(int deviceId, int hostClientId, int value, DBtran* tran);
    MmStatus setDeviceMounted(int id, int value, DBtran* tran);
    MmStatus setDeviceMounted(int deviceId, int hostClientId, int value, DBtran* tran);
    // Every controller with the SNR volume. No controller has it: 0, nothing written, 319 left
    // in the error state.
    MmStatus setDeviceMountedBySNRVolumeId(int snrVolumeId, int value, DBtran* tran);
    // A positive value first releases every controller of the device (read outside the caller's
    // transaction, release and set inside it), so this controller is the device's only reserved
    // one; 0 or below changes this controller only and reads nothing.
    MmStatus setDeviceScsiReserved(int id, int value, DBtran* tran);
    // The same for the host's controller on the device: 319 (nothing written) when it has none.
    MmStatus setDeviceScsiReserved(int deviceId, int hostClientId, int value, DBtran* tran);
    // Replaces UseCount; addressed as getDeviceControllerFlags.
    MmStatus setDeviceControllerFlags(int id, int deviceId, int hostClientId, int flags, DBtran* tran);
    // RMStatus = (RMStatus | setBits) & ~clearBits of the host's controller on the device.
    MmStatus setDeviceControllerAttributes(int hostClientId, int deviceId, int setBits, int clearBits, DBtran* tran);

    // ---- Adding, removing, folders and credentials ----------------------------------------------
    // Asks MMCanAddDeviceController(a, b, c): 0 when allowed; -1 with r_retCode (flag set) when
    // refused; -1 with 261 when the call fails. The last database code is the call's.
    MmStatus canAddController(int a, int b, int c, DBtran* tran);
    // Needs the caller's transaction (-1, no status, without one). Unless the access bits hold
    // any of 0xB0, the folder must not duplicate a path of the host (483). 81191 when the host
    // already has a controller on the device (319 of that look-up stays otherwise). Inserted
    // enabled and accessible; with credentialAssocId > 0 the association is linked: 81190 when
    // refused, 261 when the call fails (the insert is left to the caller's transaction).
    MmStatus addController(MMDeviceController_t& row, int& newId, DBtran* tran, int credentialAssocId);
    // duplicate: another controller of the host, on another device, has the folder (letter case
    // ignored) and a mount path of the same name (on a type-7 mount path also the same user).
    // -1 with no status of its own when the inputs are invalid (host < 2, device < 1) or a list
    // read fails.
    MmStatus checkForDuplicatePath(int hostClientId, int deviceId, std::string folder, std::string userName,
                                   bool& duplicate, DBtran* tran);
    // MMS2DeleteDeviceControllerByDevCtrlId: its errorCode becomes the status and dbErrorCode the
    // last database code; -1 when dbErrorCode > 0 or errorCode != 0 (status 0 when only the
    // database code is set). No row: 0. A failed call: -1 with 287 and the call's code.
    MmStatus removeController(int id, DBtran* tran);
    // Writes both texts and drops the credential association (store first, then the row, in one
    // transaction of its own when the caller passes none). 109 null, 112 too long.
    MmStatus setUserNameAndPassword(int id, const char* userName, const char* password, DBtran* tran);
    // The user name alone; the association stays.
    MmStatus setUserName(int id, const char* userName, DBtran* tran);
    // Links the association (caller's transaction required: -1, no status, without one); 81190
    // refused, 261 failed call.
    MmStatus updateCredentialAssociation(int id, int credentialAssocId, DBtran* tran);
    // Checks duplicates (483) and writes the folder. A folder that is no UNC path, for a
    // mount-path type below 2 or above 1000, drops the credential association (a non-zero answer
    // of the credential store becomes the status; the row stays). One own transaction when the
    // caller passes none.
    MmStatus setFolder(int id, const char* folder, DBtran* tran, int mountPathType);
    // The folder of a device's controller with access bits 0x2, 0x4 and 0x8 (device >= 1), else of
    // the controller by number. 81192 when none; 261 on a failed read; -1 without status when
    // neither is given.
    MmStatus getFolder(int deviceId, int id, std::string& folder, DBtran* tran);

    // ---- Pruner of a cloud mount path -----------------------------------------------------------
    // Keeps an existing pruner (UseCount bit 0x1) of the mount path's access paths, else elects
    // the first qualifying one (release 16 and above, or 15 with service pack 11 and above, with
    // access bit 0x2), else clears the mount path's micro-pruning bit 0x20. Logs through a logger
    // of its own. A failed read of the access paths writes nothing and answers -1.
    MmStatus setPrunerMAForCloudMountPath(int mountPathId, DBtran* tran);

    // ---- Reads through the database's procedures (isolation type 4, also in a transaction) ------
    // -1 with 261 and the table layer's text (flag untouched), also when there is none.
    MmStatus getInfo(int id, MMDeviceController_t& row, DBtran* tran);
    // The host's controller of the device: 0 with the row; -1 with 319 when the host has none
    // (error flag and text untouched), -1 with 261 (flag set, no text) when the call fails. The
    // row is untouched on failure.
    MmStatus getInfoByHstAndDeviceId(int hostClientId, int deviceId, MMDeviceController_t& row, DBtran* tran);
    // The host's controller for the media: -1 with 319 when none; -1 with no status on a failure.
    MmStatus getInfoByHostAndMediaId(int hostClientId, int mediaId, MMDeviceController_t& row, DBtran* tran);
    // The device's controllers (all, alive = enabled and accessible, read-write = access bit 0x2,
    // accessible = DeviceAccessible 1). With a null list pointer an array of exactly the rows is
    // allocated (non-null with no rows) and count receives the rows. With a non-null pointer the
    // array's capacity is count: rows are written from element 0, count is not written, and more
    // rows than fit answer -1 with 105 (the array holds the first count rows). A failed
    // allocation answers -1 with 105. A fetch failure answers -1: the first three hand over the
    // rows read before it; getAccessibleDevCtrls touches neither pointer nor count.
    MmStatus getListByDeviceId(int deviceId, MMDeviceController_t*& list, int& count, DBtran* tran);
    MmStatus getListOfAliveByDeviceId(int deviceId, MMDeviceController_t*& list, int& count, DBtran* tran);
    MmStatus getListOfReadWriteByDeviceId(int deviceId, MMDeviceController_t*& list, int& count, DBtran* tran);
    MmStatus getAccessibleDevCtrls(int deviceId, MMDeviceController_t*& list, int& count, DBtran* tran);

private:
    MmStatus updateText(const std::string& where, const std::string& set, DBtran* tran);
    MmStatus readText(const std::string& where, MMDeviceController_t& row, int& returnCode, DBtran* tran);
    MmStatus listText(const std::string& where, MMDeviceController_t*& list, int& count, DBtran* tran);
    MmStatus setEnabledValue(int id, int value, DBtran* tran);
    MmStatus controllerRowWhere(int id, int deviceId, int hostClientId, bool forWrite, std::string& where);
    template <class Call>
    MmStatus readControllerList(bool strict, int deviceId, MMDeviceController_t*& list, int& count, DBtran* tran);
    MmStatus linkCredential(int id, int credentialAssocId, DBtran* tran);
    MmStatus writeDroppingAssociation(int id, int assocId, const std::string& set, DBtran* tran);
};
