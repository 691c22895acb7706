#pragma once

// Drives: one row of table MMDrive per drive of a library (disk libraries have drive rows too,
// of drive type 10001). This header declares the whole class; its sources are split by area
// (MMDriveDB.cpp: object, checks, look-ups, lists and counts; MMDriveDBSetters.cpp: the setters
// of single columns and the description; MMDriveDBVolumes.cpp: media and volumes in drives;
// MMDriveDBMounts.cpp: mount status, times, file markers, cached mounts and the bulk mount-status
// procedures; MMDriveDBStates.cpp: states, offline reasons, events; MMDriveDBCounters.cpp: usage
// counters and cleaning; MMDriveDBSelection.cpp: which drive to use; MMDriveDBInstall.cpp:
// installation and removal; MMDriveDBStandAlone.cpp: drives of stand-alone libraries).
//
//   MMDriveDB drives(log);
//   MMDrive_t drive;
//   if (drives.getInfo(serialNumber, libraryId, drive, tran) == 0) show(drive.AliasName);
//
// Every operation answers 0, or -1 with the status in the object (getErrorCode(), getDBError(),
// the table layer's text). With a caller's transaction every statement runs in it; without one
// each statement runs alone at isolation type 4. The operations that say "own transaction" open
// one when the caller gives none (290 when it cannot start, 254 when the commit fails) and roll it
// back on any failure. One object serves one caller at a time; it keeps nothing but the error
// state of the last failure.
//
// Quoted texts (names, serial numbers, GUIDs, aliases, …) are always data: the formatter doubles
// their quotes, and '%' in them is only a character.

#include <string>
#include <vector>

#include "Db/Tbl/MMDrive.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Error/OfflineReasons.h"
#include "Platform/Util/MDTime.h"

// The operation phase of a drive (MMDrive.OpPhase). Its values are the callers'; the drive
// records store whatever integer they are given.
enum DriveOpPhase : int {};

// The drive type (and drive-pool type) of the pseudo drives of a disk library.
inline constexpr int kMagneticDriveTypeId = 10001;

// Status codes of the drive operations.
inline constexpr int MM_STATUS_DRIVE_IN_USE = 258;          // a reservation or shared-drive request holds it
inline constexpr int MM_STATUS_DRIVE_INCOMPATIBLE = 260;    // its type cannot join the master pool
inline constexpr int MM_STATUS_NOT_FOR_MAGNETIC = 314;      // refused for a disk library or its drives

// The events of a drive (postInfoEvent) and the alert they raise or clear.
namespace mmdb::driveevent {
inline constexpr int kOnline = 0x2000002F;
inline constexpr int kOffline = 0x20000030;
inline constexpr int kCleaningRequired = 0x20000033;
inline constexpr int kCleaningDone = 0x20000034;
inline constexpr int kRemoved = 0x20000100;
inline constexpr int kAlertId = 2001;
inline constexpr int kStateCondition = 2003;
inline constexpr int kCleaningCondition = 2015;
inline constexpr int kCleanedCondition = 2040;
}  // namespace mmdb::driveevent

class MMDriveDB : public MMBaseDB {
public:
    explicit MMDriveDB(MMDebug& logger);
    ~MMDriveDB() override;

    // ---- Checks --------------------------------------------------------------------------------
    // The checks before a drive row is inserted, in this order, the first failure deciding:
    // DriveName present and at most 1,024 characters (111/112); AliasName at most 4,096 (112);
    // DriveVendor present and at most 16, DriveModel present and at most 32 (111/112);
    // FirmwareRevision and SerialNumber at most 32, WWNNumber at most 64, ExternalGUID at most 33
    // (112); then DriveId 0, MediaId not negative, MasterPoolId and DriveTypeId not 0 (103).
    MmStatus checkValues(const MMDrive_t& row);

    // ---- One drive (no row or a failed read: 261) -------------------------------------------------
    MmStatus getInfo(int driveId, MMDrive_t& row, DBtran* tran);
    // By element address within a library: DriveNumber is the address less the library's
    // BaseAddress plus 1, among the drives of the library's master pools.
    MmStatus getInfo(int elementAddress, int libraryId, MMDrive_t& row, DBtran* tran);
    // By serial number, among the drives of the library's master pools only.
    MmStatus getInfo(const char* serialNumber, int libraryId, MMDrive_t& row, DBtran* tran);
    // By DriveName; a null name: 109.
    MmStatus getInfo(const char* driveName, MMDrive_t& row, DBtran* tran);
    // A null alias: 109. Aliases of up to 4,096 characters are found.
    MmStatus getInfoByAliasName(const char* alias, MMDrive_t& row, DBtran* tran);
    // A null GUID: 109; longer than 33 characters: 112; neither reads.
    MmStatus getInfoByGUID(const char* guid, MMDrive_t& row, DBtran* tran);
    // The drive holding the media; media 0: 103 without a read.
    MmStatus getInfoByMid(int mediaId, MMDrive_t& row, DBtran* tran);
    // The drive of a drive controller; controller 0: 103 without a read.
    MmStatus getInfoByDrvCtrlId(int driveControllerId, MMDrive_t& row, DBtran* tran);
    // The drive of the drive pool's master pool that holds the volume's media.
    MmStatus getInfoByVolumeAndDrivePool(int volumeId, int drivePoolId, MMDrive_t& row, DBtran* tran);

    // ---- Lists (the caller frees them with DeleteList; none: null and 0) ----------------------------
    // Failures: 283 select, 262 count, 105 allocation, 259 fetch; the list comes back null, 0.
    // In DriveId order unless said otherwise.
    MmStatus getListOnDriveAgent(int hostClientId, MMDrive_t*& list, int& count, DBtran* tran);
    // Drives reachable through any data mover (drive pools of a client above 1), no disk drives.
    MmStatus getListOnAllDriveAgents(MMDrive_t*& list, int& count, DBtran* tran);
    // Occupied drives of the library, no disk drives.
    MmStatus getOccupiedDriveList(int libraryId, MMDrive_t*& list, int& count, DBtran* tran);
    // Occupied drives of the library holding a media, no disk drives; in MediaId order.
    MmStatus getOccupiedListWithMedia(int libraryId, MMDrive_t*& list, int& count, DBtran* tran);
    MmStatus getOccupiedListForMP(int masterPoolId, MMDrive_t*& list, int& count, DBtran* tran);
    MmStatus getOccupiedListForDP(int drivePoolId, MMDrive_t*& list, int& count, DBtran* tran);
    // Drives of the library holding a media, occupied or not; in MediaId order.
    MmStatus getOccupiedListWithMediaForStandAlone(int libraryId, MMDrive_t*& list, int& count, DBtran* tran);
    // Drives of the library, in DriveNumber order.
    MmStatus getList(int libraryId, MMDrive_t*& list, int& count, DBtran* tran);
    // Drives of the master pool, in DriveNumber order.
    MmStatus getListInMasterPool(int masterPoolId, MMDrive_t*& list, int& count, DBtran* tran);
    // Enabled, good drives of the drive pool that no reservation holds.
    MmStatus getNonReservedListForDP(int drivePoolId, MMDrive_t*& list, int& count, DBtran* tran);
    MmStatus getListByRequestId(int requestId, MMDrive_t*& list, int& count, DBtran* tran);

    // ---- Counts (failure: 262) -------------------------------------------------------------------
    MmStatus getTotalDrives(int libraryId, int& count, DBtran* tran);
    MmStatus getOccupiedDrives(int libraryId, int& count, DBtran* tran);

    // ---- Online test: soft state 1, enabled 1 and not broken ----------------------------------------
    void isDriveOnline(const MMDrive_t& row, bool& online);
    // Reads the drive first; -1 (261) leaves the flag untouched.
    MmStatus isDriveOnline(int driveId, bool& online, DBtran* tran);

    // ---- Media in drives (updates: no matching drive is success, failure 289) ----------------------
    // One media in one drive: the drive (read outside the caller's transaction) loses a different
    // media it held; when that media is recorded in a drive (location 2) it becomes exported
    // without a location and leaves every drive. The new media leaves every other drive first.
    MmStatus setMediaId(int driveId, int mediaId, DBtran* tran);
    // A disk-library drive (type 10001): 314.
    MmStatus unsetMediaId(int driveId, DBtran* tran);
    // Every drive that holds the media gets MediaId 0.
    MmStatus unsetMediaIdForMedia(int mediaId, DBtran* tran);
    // Every drive of the library; a disk library: 314; an unreadable library: -1.
    MmStatus unsetMediaIdInLibrary(int libraryId, DBtran* tran);
    // Every drive but the disk-library drives.
    MmStatus unsetAllDriveMediaId(DBtran* tran);
    // Occupied: DriveOccupied 1 (and mount status 4 with the file marker reset when VolumeId is
    // negative). Emptied: media, volume, slot and file marker cleared, soft state 1, mount status
    // kept at 2 else 0, then every controller of the drive soft-enabled (that result is not
    // reported). The drive is read outside the caller's transaction; the integer is not used.
    MmStatus updateConfig(int driveId, bool occupied, int unused, DBtran* tran);

    // ---- Volumes in drives (every volume write resets the file marker to -1, cache type 0) ------
    // The slot name is data. Last use now, last logical unmount 0.
    MmStatus setVolume(int driveId, int volumeId, int mountStatus, const char* slotName, int slotElementAddress,
                       DBtran* tran);
    MmStatus replaceVolume(int driveId, int volumeId, int mountStatus, MDTime& lastUseTime,
                           MDTime& lastLogicalUnmountTime, DBtran* tran);
    // The drives that hold oldVolumeId get newVolumeId and a last use of now.
    MmStatus replaceVolumeIdInDrive(int oldVolumeId, int newVolumeId, DBtran* tran);
    MmStatus replaceVolByDrive(int driveId, int volumeId, DBtran* tran);
    // Own transaction: read, then volume 0, mount status 0, slot "N/A", address -1. A missing
    // drive: 261; a disk-library drive: 314.
    MmStatus removeVolume(int driveId, DBtran* tran);
    // removeVolume of the drive holding the volume; 0 when no drive holds it, -1 when the read
    // fails otherwise.
    MmStatus removeVolumeById(int volumeId, DBtran* tran);
    // removeVolume of each cached mount of the library, stopping at the first failure.
    MmStatus removeVolumeByLibraryId(int libraryId, DBtran* tran);
    // As removeVolume for the drive of the GUID (data), keeping its slot element address.
    MmStatus removeVolumeByGUID(const char* guid, DBtran* tran);
    // The drive holding the volume; none: 261.
    MmStatus findVolume(int volumeId, MMDrive_t& row, DBtran* tran);

    // ---- Mount status ------------------------------------------------------------------------------
    // Writes the status and a last use of now; status 4 on a stand-alone drive writes nothing.
    MmStatus setMountStatus(int driveId, int mountStatus, DBtran* tran);
    MmStatus getMountStatus(int driveId, int& mountStatus, DBtran* tran);
    // No drive holds the volume: 261.
    MmStatus getMountStatusByVolumeId(int volumeId, int& mountStatus, DBtran* tran);
    // Reserved drives of the master pool that hold another media than their reservation names
    // or are mounting or unmounting (2, 3). Failure 262.
    MmStatus getMountingUnmountingDriveCount(int masterPoolId, int& count, DBtran* tran);

    // ---- Times (seconds since 1970; the getters leave the time untouched on failure) -------------
    MmStatus setLastLogicalUnmountTime(int driveId, DBtran* tran);
    MmStatus resetLastLogicalUnmountTime(int driveId, DBtran* tran);
    MmStatus setLastUseTime(int driveId, DBtran* tran);
    MmStatus getLastLogicalUnmountTime(int driveId, MDTime& time, DBtran* tran);
    MmStatus getLastUseTime(int driveId, MDTime& time, DBtran* tran);

    // ---- File markers (by volume) -----------------------------------------------------------------
    MmStatus setFileMarker(int volumeId, int fileMarker, int cacheType, DBtran* tran);
    MmStatus getFileMarker(int volumeId, int& fileMarker, int& cacheType, DBtran* tran);

    // ---- Cached mounts: VolumeId > 0 and MountStatus > 0, no disk-library drives ------------------
    // reservedOnly keeps the drives whose drive or volume a reservation names.
    MmStatus getCacheMountDriveListByLibraryId(int libraryId, bool reservedOnly, MMDrive_t*& list, int& count,
                                               DBtran* tran);
    // The master pool's cached mounts that no reservation names.
    MmStatus getCacheMountFreeDriveListByMasterPoolId(int masterPoolId, MMDrive_t*& list, int& count, DBtran* tran);
    // Through procedure MMS2GetCacheMountExpiredDriveList, outside the caller's transaction: the
    // procedure's ten columns per drive, every other field at its default. No rows: 0, count 0,
    // no list. Fetch failure: 259 without flag or text, count 0, no list.
    MmStatus getCacheMountExpiredDriveList(MMDrive_t*& list, int& count, DBtran* tran);

    // ---- Bulk mount-status procedures --------------------------------------------------------------
    // Each runs its procedure outside the caller's transaction (its change stays whatever the
    // caller then does); a procedure answering a row or none succeeds, any other code answers -1
    // with 289 without flag or text.
    MmStatus setMountStatusAsStuckForLibraryHost(int id, DBtran* tran);
    MmStatus setMountStatusAsStuckForHost(int id, DBtran* tran);
    MmStatus setMountStatusAsStuckForLibraryController(int libraryControllerId, DBtran* tran);
    MmStatus setMountStatusAsStuckForDrvController(int driveControllerId, DBtran* tran);
    MmStatus setAllMountedDrivesAsStuckForLibraryController(int libraryControllerId, DBtran* tran);
    MmStatus setAllDrivesAsStuckForMountAndUnmount(DBtran* tran);
    MmStatus setAllStdAlnDrivesAsNotMountedForMountingAndUnmounting(DBtran* tran);
    MmStatus setAllMountTimedOutNotOccupiedDrivesAsNotMounted(DBtran* tran);
    // Appends the DriveId of each drive set to stuck (when a vector is given); on failure the ids
    // appended so far stay.
    MmStatus setAllMountTimedOutOccupiedDrivesAsStuck(std::vector<int>* driveIds, DBtran* tran);

    // ---- States and offline reasons ----------------------------------------------------------------
    // Own transaction, opened right before the first write; "already so" writes and posts
    // nothing. The online event goes out when the drive and its active controller are online
    // after the change, the offline event (with the offline time stamp) when both were online
    // before it. Events go out before the commit.
    // A library-server drive (library sub-type 3) held for reason 16 or 17 stays as it is.
    MmStatus setSoftStateEnabled(int driveId, DBtran* tran);
    // Only for a library-server drive held for 16 or 17 (otherwise -1 without a status): clears
    // reason and time stamp, soft-enables it; the online event only when the setting
    // MMCONFIG_SUPPRESS_DRIVE_ONLINE_EVENT_FOR_LS_LIBRARY is 0 (missing counts as 1).
    MmStatus setSoftStateEnabledForLibraryServerDrives(int driveId, DBtran* tran);
    // Soft state 0 with the reason and its event number.
    MmStatus setSoftStateDisabled(int driveId, DriveOfflineReasons reason, DBtran* tran, bool postEvent);
    MmStatus setEnabled(int driveId, DBtran* tran);
    // DriveEnabled 0 and the offline time stamp; the reason is not touched.
    MmStatus setDisabled(int driveId, DBtran* tran);
    // DriveBroken 1 with reason 1; no event.
    MmStatus setBroken(int driveId, DBtran* tran);
    // DriveBroken 0 and the since-cleaning error counters 0.
    MmStatus setGood(int driveId, DBtran* tran);
    // In the caller's transaction: writes the first cause that applies: broken 1, cleaning 3,
    // soft-disabled 16 (library-server drive held for 16/17) or 6, no online active controller 4,
    // else 0. A drive or controller read that fails other than by "none" answers -1 and writes
    // nothing.
    MmStatus unsetOfflineReason(int driveId, DBtran* tran);
    // Reason, its event number and the offline time stamp (now).
    MmStatus setOfflineReason(int driveId, DriveOfflineReasons reason, DBtran* tran);
    // The reason on every drive of the host's drive pools not held for 13, 16 or 17.
    MmStatus setOfflineReasonForHost(int clientId, DriveOfflineReasons reason, DBtran* tran);
    MmStatus setOffLineTimeStamp(int driveId, DBtran* tran);
    // The soft state of the library's drives not held for 13, 16 or 17; no reason, no event.
    MmStatus setSoftStateForAllDrives(int libraryId, bool softState, DBtran* tran);
    // Soft-enables the drives held for 13 that the host reaches through a soft-enabled controller.
    MmStatus resetDrivesSoftStateWithSCSICommandsStuckFromHost(int clientId, DBtran* tran);
    // The same drives: reason 13 becomes 4.
    MmStatus resetSCSICmdStuckOfflineReasonForOfflineDrivesFromHost(int clientId, DBtran* tran);
    // The drive's information event (online, offline, cleaning done, removed) with the drive's and
    // library's aliases and, when asked, alert 2001 raised or cleared. A library that cannot be read
    // posts nothing and leaves its status in the object.
    void postInfoEvent(const MMDrive_t& drive, int eventId, bool raiseAlert, DBtran* tran);

    // ---- Usage counters and cleaning (caller's transaction; none opened here) ----------------------
    // History row first (outside the transaction, its result ignored), then the lifetime count.
    MmStatus updateRestores(int driveId, int n, DBtran* tran);
    MmStatus updateBackups(int driveId, int n, DBtran* tran);
    MmStatus updateMounts(int driveId, int n, DBtran* tran);
    // A passed threshold (since or lifetime, above a threshold of 1 or more) marks the drive as
    // needing cleaning when the library's LibraryAttribute has 0x2000; hard errors also mark it
    // broken with 0x400. Marking failures are logged, never reported.
    MmStatus updateSoftErrors(int driveId, int n, DBtran* tran);
    // A soft-disabled drive: 0, nothing counted.
    MmStatus updateHardErrors(int driveId, int n, DBtran* tran);
    // No threshold test where the VTL exception applies.
    MmStatus updateMinutesUsed(int driveId, int n, DBtran* tran);
    // CleaningRequired 1 with reason 3, alert 2001/2015.
    MmStatus setCleaningRequired(int driveId, DBtran* tran);
    // CleaningRequired 0, reason recomputed, information event.
    MmStatus unsetCleaningRequired(int driveId, DBtran* tran);
    MmStatus updateCleaningTime(int driveId, DBtran* tran);
    MmStatus updateServiceTime(int driveId, DBtran* tran);
    // The answer is a read of the drive after the reset: a missing drive answers 261.
    MmStatus resetCleaningCounters(int driveId, DBtran* tran);
    MmStatus resetAllCounters(int driveId, DBtran* tran);
    // Unreserved, enabled, soft-enabled drives needing cleaning, serviced more than the given
    // seconds ago and cleaned longer ago than their library's interval, in libraries of type 1
    // with bit 0x2000 or 0x1.
    MmStatus getListToClean(MMDrive_t*& list, int& count, int minSecondsSinceService, DBtran* tran);
    // A drive of a VTL library while setting MMS2_CONFIG_IGNORE_THRESHOLDS_FOR_VTL is 1.
    bool shouldIgnoreUsageThresholds(int driveId, DBtran* tran);

    // ---- Selection (read only) ---------------------------------------------------------------------
    // Candidates of the drive pool, fewest lifetime hard errors, then since-cleaning hard errors,
    // then mounts first. A stand-alone library (libraryTypeId 4 or 5) keeps reserved and loaded
    // drives; bit 0x800 of LibraryAttribute keeps drives needing cleaning.
    MmStatus getNextDrive(int drivePoolId, int libraryTypeId, MMDrive_t*& list, int& count, DBtran* tran);
    // Magnetic pools and libraries answer the master pool's TotalDrives.
    MmStatus getGoodDrivesNotReserved(int drivePoolId, int& count, DBtran* tran);
    MmStatus getGoodDrives(int drivePoolId, int& count, DBtran* tran);
    MmStatus getGoodDrvsInMasterPool(int masterPoolId, int& count, DBtran* tran);
    // Empty drives first, then the longest idle.
    MmStatus getAvailDrivesNotReserved(int masterPoolId, int drivePoolId, bool includeCleaningRequired,
                                       MMDrive_t*& list, int& count, DBtran* tran);
    MmStatus getOccupiedNotReserveDriveList(int libraryId, MMDrive_t*& list, int& count, int idleSeconds,
                                            DBtran* tran);
    // Every library's unreserved drives held by a SCSI reservation; the integer is not used.
    MmStatus getOccpNotRsrvdScsiRsrvdDrvList(int unused, MMDrive_t*& list, int& count, DBtran* tran);
    // True when the master pool has no formats yet or shares one with the drive type.
    MmStatus isDriveCompatible(int driveTypeId, int masterPoolId, bool& compatible, DBtran* tran);

    // ---- Installation and removal ------------------------------------------------------------------
    // Own transaction: soft-enabled, enabled, installed now; the database's check (not for type
    // 10001; refusal 260, no row 259), addDrive, the default alias "<vendor> <model>_<number>".
    MmStatus installDrive(MMDrive_t& drive, int& newDriveId, DBtran* tran);
    // checkValues, compatibility (260), insert with an empty description, the library's spare
    // pools take the drive type's media type.
    MmStatus addDrive(MMDrive_t& drive, int& newDriveId, DBtran* tran);
    // 258 while a reservation or a shared-drive request of the library stands; the removal event
    // and cleared alert after the commit (not for type 10001).
    MmStatus uninstallDrive(int driveId, DBtran* tran);
    // No such drive is success.
    MmStatus removeDrive(int driveId, DBtran* tran);
    // Own transaction: every drive of the master pool or none.
    MmStatus removeByMasterPool(int masterPoolId, DBtran* tran);

    // ---- Stand-alone drives (library type 4) -------------------------------------------------------
    // Both reads outside any transaction.
    MmStatus isStandAloneDrive(int driveId, bool& standAlone);
    // The host's stand-alone drives in mount status 2 or 3 go to 0.
    MmStatus setAllStdAlnDrivesForHostAsNotMountedForMountingAndUnmounting(int hostId, DBtran* tran);
    // Every drive of the stand-alone master pools where the host has a drive pool.
    MmStatus setAllStdAloneDrivesSoftState(int hostId, bool softState, DBtran* tran);
    // Whether any controller of the drive holds a SCSI reservation.
    MmStatus hasDriveBeenScsiReserved(int driveId, bool& reserved, DBtran* tran);
    // Through procedure MMS2GetStdAlnDrivesToCheck, outside the caller's transaction. No rows: 0,
    // count 0, the list pointer untouched. The serial number is cut to its field on a character
    // boundary.
    MmStatus getStdAlnDrivesToCheck(int selector, int& count, MMDrive_t*& drives, DBtran* tran);
    // Stand-alone drives holding a cartridge without a media number.
    MmStatus getStdAllDrivesToStamp(int& count, MMDrive_t*& drives, DBtran* tran);

    // ---- Setters of single columns (an update matching no drive succeeds; failure: 289) ----------
    // AliasName only; null: 109, empty: 111, over 4,096 characters: 112.
    MmStatus renameDrive(int driveId, const char* alias, DBtran* tran);
    // AliasName, without the length checks; null: 109.
    MmStatus setAliasName(int driveId, const char* alias, DBtran* tran);
    // Null: 109; empty: 111; over 32: 112.
    MmStatus setFirmwareRevision(int driveId, const char* revision, DBtran* tran);
    // Null: 109; over 32: 112; an empty serial is written.
    MmStatus setSerialNumber(int driveId, const char* serial, DBtran* tran);
    // Null: 109; over 64: 112.
    MmStatus setWWNNumber(int driveId, const char* wwn, DBtran* tran);
    // Null: 109; over 256: 112.
    MmStatus setPrivateData(int driveId, const char* data, DBtran* tran);
    // Replaces the whole bit set.
    MmStatus setDriveAttribute(int driveId, int attributes, DBtran* tran);
    MmStatus setDriveReadThroughputMBSec(int driveId, int mbPerSec, DBtran* tran);
    MmStatus setDriveWriteThroughputMBSec(int driveId, int mbPerSec, DBtran* tran);
    MmStatus setOpPhase(int driveId, DriveOpPhase phase, DBtran* tran);
    MmStatus setRequestId(int driveId, int requestId, DBtran* tran);
    // A time of 0 or less writes the current time.
    MmStatus setRMStatusUpdateTime(int driveId, long long time, DBtran* tran);
    // The central management server that uses the drive (LSQWName).
    MmStatus setQWUsingDrive(int driveId, const std::string& serverName, DBtran* tran);
    // ORs the bits into Attributes; writeMBsec goes to the write throughput, readMBsec to the
    // read throughput.
    MmStatus updateValidationResult(int driveId, int attributeBits, int writeMBsec, int readMBsec, DBtran* tran);
    // Writes the row's names, vendor, model, firmware, serial, WWN, type, number, GUID and private
    // data into the drive of the row's DriveId; no checks.
    MmStatus updateDriveInfo(MMDrive_t& row, DBtran* tran);
    // The row's OpPhase; on failure the read's status and the phase untouched.
    MmStatus getOpPhase(int driveId, DriveOpPhase& phase, DBtran* tran);
    // Through procedure MMS2SetDescription (see MMBaseDB::setDescriptionByProcedure): -1 with the
    // error state unchanged when it fails.
    MmStatus setDescription(int driveId, const char* text, DBtran* tran);

    // ---- State-history hooks: they take their arguments and do nothing ------------------------------
    void updateStateHistory(int driveId, int state, DriveOfflineReasons reason, bool flag);
    void updateStateForHost(int hostId, int driveId, int state, DriveOfflineReasons reason);

    // ---- Wrappers of the generic row operations on MMDrive ----------------------------------------
    // 0 also when no row matched; 289 otherwise.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    // 261 when no row matches or the read fails.
    MmStatus getRowForQuery(char* where, MMDrive_t& row, DBtran* tran);
    // A null order keeps DriveId order; file and line name the caller in the allocation log.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDrive_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMDrive_t*& list, const char* file, int line);

private:
    // The event number of an offline reason.
    int offlineEventId(int reason);
    // Whether the drive's active controller is online (a failed read: false).
    bool activeControllerOnline(int driveId, DBtran* tran);
    // The drive as it stands and its active controller both online.
    bool driveAndControllerOnline(int driveId, DBtran* tran);
    // After a drive (as read before) went offline: when it and its active controller were online,
    // the offline time stamp and, if asked, the offline event.
    MmStatus wentOffline(const MMDrive_t& before, bool postEvent, DBtran* tran);
    // Reason and its event number; the hook unless the drive is a disk-library drive.
    MmStatus writeOfflineReason(int driveId, int reason, DBtran* tran);
    // Runs a single-row bulk mount-status procedure outside any transaction.
    template <class Binding>
    MmStatus runMountStatusProcedure(int input);
    // Marks the drive after a passed threshold as the library allows (counters).
    void markOnThreshold(const MMDrive_t& drive, int counterKind, DBtran* readTran, DBtran* tran);
    // Updates the drive's row with a SET text formatted to its size.
    MmStatus updateDrive(int driveId, const std::string& set, DBtran* tran);
    // The length and null checks of the text setters: 109 for null, 112 over the limit.
    MmStatus checkTextArgument(const char* text, std::size_t allowed);
    // A text that must be present: 109 for null, then checkString (111 empty, 112 too long).
    MmStatus requireText(const char* text, int allowed);
    MmStatus listWhere(std::string where, const char* order, MMDrive_t*& list, int& count, DBtran* tran);
    MmStatus readWhere(std::string where, MMDrive_t& row, DBtran* tran);
    MmStatus countWhere(std::string where, int& count, DBtran* tran);
};
