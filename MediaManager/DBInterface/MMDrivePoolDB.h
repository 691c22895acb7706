#pragma once

// Drive pools: one data mover's access to the drives of one master pool (table MMDrivePool). A
// pool is on line when its soft state and enabled flag are both 1; switching it off or on posts
// 0x20000045 / 0x20000046. Type 3 is a NAS pool, type 10001 a magnetic-disk pool.
//
//   MMDrivePoolDB pools(log);
//   MMDrivePool_t pool;
//   if (pools.getInfo(drivePoolId, pool, tran) == 0) show(pool.DrivePoolName);
//   bool online = false;
//   pools.isDrivePoolOnline(pool, online);
//
// Every operation answers 0, or -1 with the status, the table layer's text and the database code
// in the object, and takes the caller's transaction (may be null: each statement then runs by
// itself at isolation type 4). Lists come in DrivePoolId order (null and 0 when none match;
// failures 283, 262, 105, 259 leave no list and count 0) and are freed with DeleteList. One
// object serves one caller at a time; it keeps nothing but the error state of the last failure.

#include "Db/Tbl/MMDrivePool.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// The kind of data path a drive pool gives (getDataPathType).
enum MMS2DataPathType : int {
    MMS2_DATAPATH_TYPE_REGULAR = 0,
    MMS2_DATAPATH_TYPE_NAS = 1,   // DrivePoolType 3
    MMS2_DATAPATH_TYPE_NDMP = 2,  // the pool's NDMP host has OSType 5
};

namespace mmdb::drivepool {
inline constexpr int kNasPoolType = 3;
inline constexpr int kMagneticPoolType = 10001;
inline constexpr int kOfflineEvent = 0x20000045;
inline constexpr int kOnlineEvent = 0x20000046;
}  // namespace mmdb::drivepool

// createDrivePoolMagLibAndHost: a disk library with more than one master pool, or with none.
inline constexpr int MM_STATUS_TOO_MANY_MASTER_POOLS = 397;
inline constexpr int MM_STATUS_NO_MASTER_POOL = 398;

class MMDrivePoolDB : public MMBaseDB {
public:
    explicit MMDrivePoolDB(MMDebug& logger);
    ~MMDrivePoolDB() override;

    // ---- One pool (261 when none matches or the read fails; the row untouched) -----------------
    MmStatus getInfo(int drivePoolId, MMDrivePool_t& row, DBtran* tran);
    // By name: 109 null, 111 empty, 112 longer than 256 bytes, each before any read.
    MmStatus getInfo(const char* drivePoolName, MMDrivePool_t& row, DBtran* tran);
    MmStatus getInfoByDriveControllerID(int driveControllerId, MMDrivePool_t& row, DBtran* tran);
    // A pool of the drive's master pool; with a client name, that client's pool.
    MmStatus getInfoByDriveIdForMagneticDisk(int driveId, MMDrivePool_t& row, DBtran* tran);
    MmStatus getInfoByDriveIdAndMANameForMagneticDisk(int driveId, const char* clientName, MMDrivePool_t& row,
                                                      DBtran* tran);
    // The host's pool on the master pool of the mount paths of the device controller's device.
    MmStatus getInfoByDeviceControllerID(int deviceControllerId, int hostClientId, MMDrivePool_t& row,
                                         DBtran* tran);

    // ---- Lists ---------------------------------------------------------------------------------
    MmStatus getList(int libraryId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getList(int libraryId, int hostClientId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getList(MMDrivePool_t*& list, int& count, DBtran* tran);  // every pool (DrivePoolId > 0)
    MmStatus getListOfAllEnabledDrvPools(MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledDrvPools(int libraryId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledDrvPoolsByMP(int masterPoolId, MMDrivePool_t*& list, int& count, DBtran* tran);
    // Enabled NAS pools of the library, most usable drives with attribute bit 128 first, then most
    // usable drives without it (usable: enabled, soft-enabled, not broken).
    MmStatus getListOfEnabledNasDrvPools(int libraryId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledNasDrvPoolsByMP(int masterPoolId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledNonNasDrvPools(int libraryId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledNonNasDrvPoolsByMP(int masterPoolId, MMDrivePool_t*& list, int& count, DBtran* tran);
    // Enabled pools that are not NAS pools and have an NDMP host.
    MmStatus getListOfEnabledNRSDrvPools(int libraryId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledNRSDrvPoolsByMP(int masterPoolId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostId(int hostClientId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledByHostId(int hostClientId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getMagDrivePoolListByHostId(int hostClientId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getAllMagDrivePoolList(MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListByMasterPoolId(int masterPoolId, MMDrivePool_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostAndMasterPool(int hostClientId, int masterPoolId, MMDrivePool_t*& list, int& count,
                                        DBtran* tran);
    MmStatus getListByNDMPHostId(int ndmpHostId, MMDrivePool_t*& list, int& count, DBtran* tran);
    // On-line pools of the library whose drives can take the media type.
    MmStatus getListByMediaTypeInLibrary(int mediaTypeId, int libraryId, MMDrivePool_t*& list, int& count,
                                         DBtran* tran);
    // Magnetic pools on the master pool of the Centera mount path (any Centera path for 0 or less).
    MmStatus getListForCenteraMountPath(int mountPathId, MMDrivePool_t*& list, int& count, DBtran* tran);

    // ---- Single columns (no row is success; 289 on failure) ------------------------------------
    MmStatus setDrivePoolType(int drivePoolId, int type, DBtran* tran);
    MmStatus setHostClientId(int drivePoolId, int hostClientId, DBtran* tran);
    MmStatus setNDMPHostId(int drivePoolId, int ndmpHostId, DBtran* tran);
    MmStatus setCostCategory(int drivePoolId, int costCategoryId, DBtran* tran);
    MmStatus setCopyManagerCtrlId(int drivePoolId, int copyManagerCtrlId, DBtran* tran);
    // Texts are stored as given (quotes are data); null answers 109 and writes nothing.
    MmStatus setCopyMgrAccessPath(int drivePoolId, const char* path, DBtran* tran);
    MmStatus setDrivepoolName(int drivePoolId, const char* name, DBtran* tran);
    // 109 null, 111 empty, 112 longer than 256 bytes, nothing written.
    MmStatus renameDrivePool(int drivePoolId, const char* name, DBtran* tran);
    // 103 for a limit from 0 to one below the pool's reserved drives (a negative limit passes).
    MmStatus setMaxDrivesToSwitch(int drivePoolId, int limit, DBtran* tran);
    // Clears the NDMP host on every pool that uses it.
    MmStatus unsetNDMPHostId(int ndmpHostId, DBtran* tran);
    // Soft state 1 on every pool; no event.
    MmStatus enableSoftStatesForAll(DBtran* tran);

    // ---- Switches (a flag already at its target is not written; events as the class says) ------
    MmStatus setSoftStateDisabled(int drivePoolId, DBtran* tran);
    MmStatus setSoftStateEnabled(int drivePoolId, DBtran* tran);
    MmStatus setDisabled(int drivePoolId, DBtran* tran);
    MmStatus setEnabled(int drivePoolId, DBtran* tran);
    // Posts the event for the pool: its host, its library (0 when unreadable) and its name; flags
    // 256 for the switching events. The library is read without a transaction; nothing answered.
    void postInfoEvent(const MMDrivePool_t& row, int eventId, DBtran* tran);

    // ---- Questions -----------------------------------------------------------------------------
    void isDrivePoolOnline(const MMDrivePool_t& row, bool& online);
    // The flag untouched when the read fails.
    MmStatus isDrivePoolOnline(int drivePoolId, bool& online, DBtran* tran);
    void isDrvPoolMagnetic(int drivePoolType, bool& magnetic);
    // Read without a transaction.
    MmStatus isDrivePoolMagnetic(int drivePoolId, bool& magnetic);
    // A magnetic pool on a master pool with a cloud mount path (type 7); 262 on a failed count.
    MmStatus isDrivePoolForCloudStorage(int drivePoolId, bool& cloud, DBtran* tran);
    // supported: the drives of the pool's master pool can write the recording format. A failed
    // format list takes over that object's status and text and leaves supported untouched.
    MmStatus isFormatSupported(int drivePoolId, int recordingFormatId, bool& supported, DBtran* tran);
    // Without a transaction: NAS for type 3, NDMP when the pool's NDMP host has OSType 5, else
    // regular. The type is untouched when the pool cannot be read.
    MmStatus getDataPathType(int drivePoolId, MMS2DataPathType& type);
    // The pool's reservations not interrupted; a failure stays in the reservation object.
    MmStatus getReservedDriveCount(int drivePoolId, int& count, DBtran* tran);

    // The description through the shared description procedure; -1 (error state untouched)
    // unless it answers RetCode 0. Null stores the empty text.
    MmStatus setDescription(int drivePoolId, const char* text, DBtran* tran);

    // ---- Life cycle ----------------------------------------------------------------------------
    // 0 when the row may be inserted: a name of 1 to 256 bytes (111, 112) and DrivePoolId 0 (103).
    MmStatus checkValues(const MMDrivePool_t& row);
    // Inserts the row on line under the placeholder name "xxDrivePoolxx" with an empty
    // description (whatever the row carried); the row comes back with its number, Descript null.
    MmStatus createDrivePool(MMDrivePool_t& row, int& drivePoolId, DBtran* tran);
    // Creates the pool under its final name, the wanted name (cut to 54 bytes, or 53 and ")",
    // never inside a UTF-8 character) followed by its number, in one transaction (its own when
    // given none). A magnetic pool (type 10001) then asks the database to protect its data
    // mover, up to four times a second apart; a protection that keeps failing is logged and does
    // not fail the creation.
    MmStatus createDrvPool(MMDrivePool_t& row, int& drivePoolId, DBtran* tran);
    // The data mover's pool on the disk library: its lowest existing one (nothing written), or a
    // new magnetic pool "DrivePool(<client name>)<number>" on the library's only master pool.
    // Failures of the master-pool list, the pool list and the client read give that status in
    // errorCode; a library without master pool or with several gives 398 / 397 in errorCode with
    // only the error flag set here; a failed creation leaves its status here only.
    MmStatus createDrivePoolMagLibAndHost(int libraryId, int hostClientId, int& drivePoolId, int& errorCode,
                                          DBtran* tran);
    // Removes the pool's data paths (electing new defaults, moving media groups) and then its row,
    // in one transaction (its own when given none). No row is success (287 stays in the state).
    MmStatus deleteDrivePool(int drivePoolId, DBtran* tran);
    // Resets the copy manager of every pool that names a controller (failed resets are ignored; a
    // controller that cannot be read stops it), then frees the master pools.
    MmStatus freeAllDrivePools(DBtran* tran);

    // ---- Wrappers of the generic row operations (trusted WHERE, ORDER BY and SET texts) ---------
    MmStatus getRowForQuery(char* where, MMDrivePool_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMDrivePool_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    void DeleteList(MMDrivePool_t*& list, const char* file, int line);
};
