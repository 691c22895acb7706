#pragma once

// Drives: one row of table MMDrive per drive of a library (disk libraries have drive rows too,
// of drive type 10001). This header declares the whole class; its sources are split by area
// (MMDriveDB.cpp: object, checks, look-ups, lists and counts; MMDriveDBSetters.cpp: the setters
// of single columns and the description; MMDriveDBVolumes.cpp: volumes in drives).
//
//   MMDriveDB drives(log);
//   MMDrive_t drive;
//   if (drives.getInfo(serialNumber, libraryId, drive, tran) == 0) show(drive.AliasName);
//
// Every operation answers 0, or -1 with the status in the object (getErrorCode(), getDBError(),
// the table layer's text). With a caller's transaction every statement runs in it; without one
// each statement runs alone at isolation type 4: nothing here opens a transaction. One object
// serves one caller at a time; it keeps nothing but the error state of the last failure.
//
// Quoted texts (names, serial numbers, GUIDs, aliases, …) are always data: the formatter doubles
// their quotes, and '%' in them is only a character.

#include <string>

#include "Db/Tbl/MMDrive.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Error/OfflineReasons.h"

// The operation phase of a drive (MMDrive.OpPhase). Its values are the callers'; the drive
// records store whatever integer they are given.
enum DriveOpPhase : int {};

// The drive type (and drive-pool type) of the pseudo drives of a disk library.
inline constexpr int kMagneticDriveTypeId = 10001;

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

    // ---- Volumes in drives ---------------------------------------------------------------------------
    // The drives that hold oldVolumeId get newVolumeId, file marker -1 with cache type 0 and a
    // last use of now. No drive holding it is success; failure 289.
    MmStatus replaceVolumeIdInDrive(int oldVolumeId, int newVolumeId, DBtran* tran);
    // Every drive that holds the media gets MediaId 0. No drive holding it is success; failure 289.
    MmStatus unsetMediaIdForMedia(int mediaId, DBtran* tran);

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
