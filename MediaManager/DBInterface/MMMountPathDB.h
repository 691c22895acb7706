#pragma once

// Mount paths: the folders, shares, shared storage devices, Centera clusters and cloud locations
// a disk library stores its data under (table MMMountPath, one row per path). Reads one path or
// lists of paths by id, media side, volume, media, store, library, master pool, drive pool,
// device, device controller, name and host; creates paths.
//
//   MMMountPathDB mountPaths(log);
//   MMMountPath_t row;
//   if (mountPaths.getInfoBySideId(sideId, row, tran) != 0) report(mountPaths.getErrorCode());
//   std::string name;
//   if (mountPaths.getMountPathName(mountPathId, name, nullptr)) show(name);
//
// Every operation answers 0, or -1 with the reason in the object's error state. Lists are
// arrays the caller frees with DeleteList (null and count 0 when nothing matched); they come in
// ascending MountPathId unless an operation says otherwise. Every operation takes the caller's
// transaction, which may be null.
//
// One object serves one caller at a time; it keeps nothing but the error state of the last
// failure.

#include <set>
#include <string>

#include "Db/Tbl/APP_Credentials.h"
#include "Db/Tbl/MMMountPath.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// The kinds of mount path (column MountPathTypeId).
enum MountPathType : int {
    MOUNTPATH_TYPE_LOCAL = 0,        // a host's local disk, reached through the library's controllers
    MOUNTPATH_TYPE_CENTERA = 1,      // a Centera cluster
    MOUNTPATH_TYPE_DYNAMIC_SAN = 2,  // reached through device controllers with VolumeScsiReserved 1
    MOUNTPATH_TYPE_SHARED_4 = 4,     // shared through device controllers
    MOUNTPATH_TYPE_SHARED_5 = 5,
    MOUNTPATH_TYPE_SHARED_6 = 6,     // shared, not counted among the non-cloud shared paths
    MOUNTPATH_TYPE_CLOUD = 7,
};

// Bits of column Attribute.
inline constexpr int kMountPathAttrMaintenance = 16;    // set while the storage device is refreshed
inline constexpr int kMountPathAttrMicroPruning = 32;   // micro pruning enabled

// Status codes of the mount-path operations.
enum MMMountPathStatus : int {
    MM_STATUS_TOO_MANY_WRITERS = 297,
    MM_STATUS_DEVICE_DISABLED = 441,
    MM_STATUS_DEVICE_BROKEN = 442,
};

class MMMountPathDB : public MMBaseDB {
public:
    explicit MMMountPathDB(MMDebug& logger);
    ~MMMountPathDB() override;

    // ---- Wrappers of the generic row operations on MMMountPath ---------------------------------
    // WHERE and SET texts are trusted SQL: callers build them with the formatter.
    // Updates the matching rows; returnCode receives the database's code. No row matched is
    // success (code 100); -1 with 289 otherwise.
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    // The first matching row; -1 with 261 when none matches or the read fails (row untouched).
    MmStatus getRowForQuery(char* where, MMMountPath_t& row, DBtran* tran);
    // Every matching row; a null order keeps "MountPathId". On failure (283, 262, 105, 259) the
    // list is freed and the count is 0. file and line name the caller in the allocation log.
    MmStatus GetListForQuery(char* where, char* order, MMMountPath_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Frees a list of any list read and sets the pointer to null.
    void DeleteList(MMMountPath_t*& list, const char* file, int line);

    // ---- Checks (no database access) -----------------------------------------------------------
    using MMBaseDB::checkString;
    // -1 with 112 when MountPathName is 4,097 characters or longer, UserName 1,025 or longer or
    // UserPassword 2,049 or longer; -1 with 103 when MediaSideId or MaxConcurrentWriters is 0.
    MmStatus checkValues(const MMMountPath_t& row);
    // True for the shared kinds 2, 4, 5, 6 and 7.
    static bool isSharedMountPath(int mountPathType);

    // ---- Creation ------------------------------------------------------------------------------
    // Inserts the row: a MountPathId of 0 is drawn from the mount-path counter; a MasterPoolId or
    // LibraryId of 0 takes both from the first master pool of the media side's library (none:
    // -1 with 261, nothing inserted); RMStatus is set to -1; OrigTRMountPathId equals the id.
    // The stored row is copied back and mountPathId receives its id. Opens no transaction: with
    // none, the insert stands by itself. A duplicate id answers 264; a failed draw or master-pool
    // read answers with that callee's status.
    MmStatus createMountPath(MMMountPath_t& row, int& mountPathId, DBtran* tran);
    // As createMountPath, for a path of the own installation: IsEnabled 1, origTRtarrovinID 2 and
    // origTRmediaSideID = MediaSideId.
    MmStatus addMountPath(MMMountPath_t& row, int& mountPathId, DBtran* tran);
    // Writes OrigTRMountPathId of one path; a path that does not exist is no failure.
    MmStatus setOrigMountPathId(int mountPathId, int value, DBtran* tran);

    // ---- One path (-1 with 261 when nothing matches; the row is then untouched) ----------------
    MmStatus getInfo(int mountPathId, MMMountPath_t& row, DBtran* tran);
    MmStatus getInfoBySideId(int mediaSideId, MMMountPath_t& row, DBtran* tran);
    MmStatus getInfoByVolId(int volumeId, MMMountPath_t& row, DBtran* tran);
    MmStatus getInfoByMediaId(int mediaId, MMMountPath_t& row, DBtran* tran);
    // By name and media side; a null name fails with 109 before any read.
    MmStatus getInfo(const char* mountPathName, int mediaSideId, MMMountPath_t& row, DBtran* tran);
    // By the path's id in the installation domain that created it, and that domain.
    MmStatus getInfoByOrigMPIdAndTRId(int origMountPathId, int tarrovinId, MMMountPath_t& row, DBtran* tran);
    // The dynamic-SAN path on the device of a device controller.
    MmStatus getDynSharedMagneticMPInfoByDevCtrl(int deviceControllerId, MMMountPath_t& row, DBtran* tran);
    // A path of the drive pool's master pool.
    MmStatus getMountPathByDrivePool(unsigned long long drivePoolId, MMMountPath_t& row, DBtran* tran);

    // ---- Lists ---------------------------------------------------------------------------------
    MmStatus getListBySide(int mediaSideId, MMMountPath_t*& list, int& count, DBtran* tran);
    // Paths holding volumes of a deduplication store.
    MmStatus getListByStore(int storeId, MMMountPath_t*& list, int& count, DBtran* tran);
    MmStatus getListForLibrary(int libraryId, MMMountPath_t*& list, int& count, DBtran* tran);
    MmStatus getInfoByMasterPoolId(int masterPoolId, MMMountPath_t*& list, int& count, DBtran* tran);
    // Paths linked to a storage device.
    MmStatus getListForDevice(int deviceId, MMMountPath_t*& list, int& count, DBtran* tran);
    MmStatus getListByMountPathName(std::string mountPathName, MMMountPath_t*& list, int& count, DBtran* tran);

    // Host views (host = client id). "Regular" paths are local paths (type 0) reached through the
    // host's library controllers; shared paths are reached through the host's device controllers.
    // Every path of the host's magnetic libraries (library type 3).
    MmStatus getListForRevevEzuze(int hostId, MMMountPath_t*& list, int& count, DBtran* tran);
    // As getListForRevevEzuze without dynamic-SAN paths.
    MmStatus getNonDynamicListForRevevEzuze(int hostId, MMMountPath_t*& list, int& count, DBtran* tran);
    // Every disk-media path of the host's libraries.
    MmStatus getMagListForMA(int hostId, MMMountPath_t*& list, int& count, DBtran* tran);
    // The library's paths on devices the host has a controller for.
    MmStatus getMagListForLibraryAndHost(int libraryId, int hostId, MMMountPath_t*& list, int& count, DBtran* tran);
    MmStatus getRegularMagneticMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran);
    // Regular paths of every client whose active physical node is the host.
    MmStatus getRegularMagneticMPListForAllVMs(int hostId, MMMountPath_t*& list, int& count, DBtran* tran);
    // Types 4, 5, 6, 7; with includeDynamic also 2, and then only through controllers with access
    // bit 2.
    MmStatus getSharedMagneticMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran,
                                     bool includeDynamic);
    // As getSharedMagneticMPList; without includeDynamic through the controllers of every client
    // whose active physical node is the host.
    MmStatus getSharedMagneticMPListForAllVMs(int hostId, MMMountPath_t*& list, int& count, DBtran* tran,
                                              bool includeDynamic);
    // Types 4 and 5; with includeDynamic also 2.
    MmStatus getNonCloudSharedMagneticMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran,
                                             bool includeDynamic);
    MmStatus getCloudMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran);
    // Dynamic-SAN paths through controllers with VolumeScsiReserved 1.
    MmStatus getDynamicMagneticMPList(int hostId, MMMountPath_t*& list, int& count, DBtran* tran);
    // Disk-media paths of the own installation's domains: of the type (ofType) or of every other
    // type. Local paths come through the host's library controllers, the others through its device
    // controllers.
    MmStatus getMountPathsOfOrNotOfType(int hostId, MountPathType type, bool ofType, MMMountPath_t*& list,
                                        int& count, DBtran* tran);

    // ---- Counts (0 on failure) ----------------------------------------------------------------
    // Regular paths plus shared paths (types 4, 5, 6, 7) of the host.
    MmStatus getMountPathCountForMA(int hostId, int& count, DBtran* tran);
    // Regular paths plus non-cloud shared paths (types 4, 5) of the host.
    MmStatus getNonCloudMountPathCountForMA(int hostId, int& count, DBtran* tran);
    MmStatus getMountPathCountForLibrary(int libraryId, int& count, DBtran* tran);
    // The paths of getMountPathsOfOrNotOfType, where shared paths on one storage device count
    // once. A path whose device cannot be read is logged and not counted.
    MmStatus getMountPathCountForMAByType(int hostId, MountPathType type, bool ofType, int& count, DBtran* tran);

    // ---- Writers, space and selection ---------------------------------------------------------
    // 0 when NumberOfWriters + writers stays within the bound (MaxConcurrentWriters, or the media
    // type's when that is -1); else -1 with 297. A failed media-type read answers its status.
    MmStatus checkMaxWriters(MMMountPath_t& row, int writers, DBtran* tran);
    // Adds writers while the sum stays within the bound; the test is part of the update itself, so
    // two callers can never pass it together. -1 with 297 when they do not fit.
    MmStatus incrementWriters(int mountPathId, int writers, DBtran* tran);
    // Subtracts writers (no lower bound) and removes the path when it is no longer kept
    // (keepMountPath), all in the caller's transaction or one of its own.
    MmStatus decrementWriters(int mountPathId, int writers, DBtran* tran);
    // Writes MaxConcurrentWriters. A lowered bound first marks the active volumes of the path's
    // media full (reason 42000, no recycling), so that no job goes on writing past it; those
    // steps' results do not decide. A missing path: 261.
    MmStatus setMaxWriters(int mountPathId, int maxWriters, DBtran* tran);
    MmStatus setMaxDataToWrite(int mountPathId, int megabytes, DBtran* tran);
    MmStatus setMagneticReserveSpace(int mountPathId, int megabytes, DBtran* tran);
    MmStatus setChunkFileIncrSizeMB(int mountPathId, int megabytes, DBtran* tran);
    // The file marker of every path of the media side.
    MmStatus setFileMarkerBySideId(int mediaSideId, int fileMarker, DBtran* tran);
    // At service start: removes the paths on media that is not magnetic disk media and sets every
    // writer count to 0, in the caller's transaction or one of its own.
    MmStatus freeAllMountPaths(DBtran* tran);
    // Whether the host can use the storage device behind the path: -1 with 441 (device disabled),
    // 442 (broken), or the device or controller object's status (319: the host has no
    // controller). Otherwise 0, the controller's id, and available when the controller is
    // enabled and the device accessible to it. Reads outside the caller's transaction.
    MmStatus isDiskAvailableForHost(int mountPathId, int hostClientId, bool& available, int& deviceControllerId,
                                    DBtran* tran);
    // Enabled online paths of the library, the oldest backup of their media first, then the
    // fewest writers.
    MmStatus getEnabledListSorted(int libraryId, MMMountPath_t*& list, int& count, DBtran* tran);
    // The online paths of the library's unreserved media (oldest backup first), then the paths
    // of the media writers hold in the master pool, whatever their state. Nothing: 0, null, 0.
    MmStatus getMountPathListForRoundRobin(int libraryId, int masterPoolId, MMMountPath_t*& list, int& count,
                                           DBtran* tran);
    // Asks the database to refresh the space figures of paths sharing a directory, and logs the
    // libraries it reports. -1 with 259 when the call fails.
    MmStatus updateSpaceInfoForSamePathMPs(const std::set<int>& mountPathIds, DBtran* tran);

    // ---- Removal -------------------------------------------------------------------------------
    // keep: true while the path has writers (a negative count is none) or when its media is
    // magnetic disk media. Changes nothing.
    MmStatus keepMountPath(int mountPathId, bool& keep, DBtran* tran);
    // Notifies the clients of the path (outside any transaction: the notice survives a rollback),
    // then deletes the row in the caller's transaction or one of its own. No such row is success.
    MmStatus removeMountPath(int mountPathId, DBtran* tran);
    // Removes the path with what hangs on it: a Centera path's links, the library's controllers
    // when it is the library's last path of type 4, 5 or 7, its pruning records. All or nothing
    // in the caller's transaction or one of its own. Id 0 does nothing.
    MmStatus deleteMountPath(int mountPathId, DBtran* tran);

    // ---- States and settings -------------------------------------------------------------------
    // Each of the four writes only when the path is not in the target state already (then 0,
    // nothing written, nothing posted). setEnabled and setOnline post the online event
    // (0x2000004C) best effort: a failed look-up for it leaves its status here and still answers 0.
    MmStatus setEnabled(int mountPathId, DBtran* tran);
    // IsEnabled 0 and OffLineTimeStamp now, together, in the caller's transaction or one of its own.
    MmStatus setDisabled(int mountPathId, DBtran* tran);
    // IsOffline 0, OfflineReason 0 and the event id of reason 0; OffLineTimeStamp is kept.
    MmStatus setOnline(int mountPathId, DBtran* tran);
    // IsOffline 1, the reason with its event id, and OffLineTimeStamp now, together. A path that
    // is offline already keeps its reason and time.
    MmStatus setOffline(int mountPathId, MountPathOfflineReason reason, DBtran* tran);
    // Posts the online event (0x2000004C) for the row: library and media ids, the display name
    // and the library's alias. Every other message id does nothing.
    void postInfoEvent(const MMMountPath_t& mountPath, int messageId, DBtran* tran);
    // OffLineTimeStamp = now, in seconds since 1970 (64 bits).
    MmStatus setOffLineTimeStamp(int mountPathId, DBtran* tran);
    // Replaces Attribute whole.
    MmStatus setAttribute(int mountPathId, int attribute, DBtran* tran);
    MmStatus setMountPathType(int mountPathId, MountPathType type, DBtran* tran);
    // Sets (on every linked path) or clears (only where set) the maintenance bit 16 of the paths
    // of a storage device; the bit changes inside the statement, other bits stay as stored.
    MmStatus setUnsetMaintenanceFlagForMountPathRefreshByDeviceId(int deviceId, bool set, DBtran* tran);
    // Clears bit 32 inside the statement; every other bit stays as stored.
    MmStatus disableMicroPruning(int mountPathId, DBtran* tran);

    // ---- Names, credentials and identity ----------------------------------------------------
    // Writes UserName and UserPassword: -1 with 109 (null), 111 (empty) or 112 (user name over
    // 1,024, password over 2,048 characters) before any write. The password is never logged.
    MmStatus setUserNameAndPassword(int mountPathId, const char* userName, const char* password, DBtran* tran);
    // Empties UserPassword, and UserName too unless passwordOnly.
    MmStatus resetUserNameAndPassword(int mountPathId, bool passwordOnly, DBtran* tran);
    // The credential record associated (type 185) with the path's storage device; -1 with 261 when
    // there is none (the record is then untouched).
    MmStatus getCredentialInfo(int mountPathId, APP_Credentials_t& credential, DBtran* tran);
    // Writes MountPathName of one path (at most 4,096 characters; 109, 111, 112 as above).
    MmStatus setNewMountPath(int mountPathId, const char* path, DBtran* tran);
    // Writes MountPathName and CurrentFileMarker of every path of the media side.
    MmStatus setMountPath(int mediaSideId, const char* path, int fileMarker, DBtran* tran);
    // Whether the path holds single-instanced data: 0 with the flag; -1 with 259 when the
    // procedure gives no row or fails (flag false).
    MmStatus isMountPathSingleInstanced(int mountPathId, bool& singleInstanced, DBtran* tran);
    // Whether a cloud path of the vendor is archive storage: vendors 22 and 28 always; 2 and 23
    // when the number between '@' and the next "//" is 8 or more; 3 when it is 3, 4 or 5. A
    // number that is missing, negative or out of range counts as none (false, logged).
    static bool isMountPathStorageArchive(const std::string& path, int vendorId);

    // The display name of a mount path, as procedure MMS2getMountPathNameGUI gives it, on the
    // caller's transaction. name is emptied first. Id 0 answers false without a database call;
    // no row or a failed call answers false with an error line. The error state is not changed.
    bool getMountPathName(int mountPathId, std::string& name, DBtran* tran);
};
