#pragma once

// Media groups: the targets that storage-policy copies write to (table MMMediaGroup), each bound
// to one drive pool, one spare pool, a media type, a recording format and a data path. A volume
// names its group in MMVolume.MediaGroupId (0: in no group).
//
//   MMMediaGroupDB groups(log);
//   MMMediaGroup_t group;
//   if (groups.getInfo(groupId, group, tran) == 0) use(group.DrivePoolId);
//
// Every operation answers 0, or -1 with the reason in the error state; where a step runs on
// another data-access object, its status and text are taken over. One object serves one caller
// at a time; it keeps nothing but the error state of the last failure.

#include "Db/Tbl/MMLibrary.h"
#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMMediaGroup.h"
#include "Db/Tbl/MMMediaSide.h"
#include "Db/Tbl/MMSpareGroup.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"

// Values of the media-group operations.
namespace mmdb::mediagroup {
inline constexpr int kMagneticMediaType = 10001;
// Spare-pool types a group may not take its media from: Unidentified, Deprecated, Foreign, Cleaning.
inline constexpr int kUnusableSparePoolTypes = 4 | 8 | 16 | 32;
inline constexpr int kStatusSparePoolUnusable = 267;
inline constexpr int kStatusNoRecordingFormats = 281;
inline constexpr int kStatusFormatNotSupported = 286;
inline constexpr int kStatusGroupReserved = 298;
inline constexpr int kStatusNoFormatsForPool = 391;
// Volume-full reason of a group moved to other pools.
inline constexpr int kFullReasonMigration = 42017;
// Volume-full reasons: a media pruned for reuse; an old volume replaced by the media in a drive.
inline constexpr int kFullReasonPrunedForReuse = 42020;
inline constexpr int kFullReasonReplacedInDrive = 42003;
inline constexpr int kStatusNoMediaInLibrary = 251;
inline constexpr int kStatusNoActiveVolume = 280;
inline constexpr int kStatusSeveralMedia = 291;
inline constexpr int kStatusBadCurrentVolume = 268;
inline constexpr int kStatusNoMountPath = 312;
inline constexpr int kStatusDeviceHeldByOther = 457;
inline constexpr int kStatusNoMountPathAccepted = 278;
inline constexpr int kStatusNoRoomOverReserve = 20011;
inline constexpr int kStatusDataLimitReached = 20010;
}  // namespace mmdb::mediagroup

// What findActiveMediaInList tries and where a taken media goes. The media list is the
// caller's; nothing here owns it.
struct FindActiveMediaInfo_t {
    int mediaCount = 0;
    MMMedia_t* mediaList = nullptr;  // tried in this order
    MMLibrary_t library;             // the media's library
    MMSpareGroup_t returnSparePool;  // takes back a media whose move into the group failed
    MMSpareGroup_t secondSparePool;
    MMMediaGroup_t mediaGroup;       // the target group
    bool pruneMedia = false;         // delete every backup from a media before reusing it
    bool skipLibraryChecks = false;  // skip the in-library, attribute, slot and stuck checks
    long long jobId = 0;
};

class MMMediaGroupDB : public MMBaseDB {
public:
    explicit MMMediaGroupDB(MMDebug& logger);
    ~MMMediaGroupDB() override;

    // ---- Checks ----------------------------------------------------------------------------------
    // 0 when the row may be inserted: a name of 1 to 64 characters (111 empty, 112 longer), and
    // MediaGroupId 0 with drive pool, spare pool, media type and format ids 0 or more (103
    // otherwise). DataPathId is not checked.
    MmStatus checkValues(const MMMediaGroup_t& row);

    // ---- Life cycle ------------------------------------------------------------------------------
    // Inserts the row (264 duplicate, 288 other failure); the row and newId receive the new id.
    MmStatus addMediaGroup(MMMediaGroup_t& row, int& newId, DBtran* tran);
    // addMediaGroup; a group of magnetic media (type 10001) then takes every volume of its
    // library's media that is in no group. Own transaction when none is given: nothing is left
    // behind on failure (923 when the group has no drive pool, from the library look-up).
    MmStatus createMediaGroup(MMMediaGroup_t& row, int& newId, DBtran* tran);
    // Refused with 298 while a reservation holds the group; 261 for an unknown id. Each media with
    // a volume in the group: a non-magnetic one leaves its media group (IsInMediaGroup 0) and all
    // its volumes go idle and to group 0; a magnetic one carries volumes of other groups, so only
    // its volumes in this group do. Then the row is deleted. Own transaction when none is given.
    MmStatus deleteMediaGroup(int mediaGroupId, DBtran* tran);
    // Moves the group's volumes to group 0 and deletes the row (no row: 0). No transaction of its
    // own: without one, a failed delete leaves the volumes moved.
    MmStatus removeMediaGroup(int mediaGroupId, DBtran* tran);

    // ---- Look-ups (261 when no row matches or the read fails; the row is then untouched) --------
    MmStatus getInfo(int mediaGroupId, MMMediaGroup_t& row, DBtran* tran);
    // By the column ExternalGUID, which the group table does not carry: the read fails (261) on
    // a database without it. 109 for null.
    MmStatus getInfoByGUID(const char* guid, MMMediaGroup_t& row, DBtran* tran);
    // The group a volume belongs to (the three are one operation); 261 when the volume has none.
    MmStatus getInfoByVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran);
    MmStatus getInfoByActiveVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran);
    MmStatus getInfoByLastVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran);

    // ---- Lists (MediaGroupId order; null and 0 when none match) ---------------------------------
    MmStatus getList(MMMediaGroup_t*& list, int& count, DBtran* tran);
    MmStatus getListByDrvPoolId(int drivePoolId, MMMediaGroup_t*& list, int& count, DBtran* tran);
    // Groups whose drive pool lies in the library.
    MmStatus getListByLibraryId(int libraryId, MMMediaGroup_t*& list, int& count, DBtran* tran);
    // Groups a stream of the storage-policy copy writes to.
    MmStatus getListByCopyId(int copyId, MMMediaGroup_t*& list, int& count, DBtran* tran);

    // ---- Setters (single updates, no transaction of their own) -----------------------------------
    // Moves the group to the drive pool with the pool's default media type and its highest
    // recording format. 261 unknown group; 286 the pool cannot write the group's present format;
    // 281 the pool has no formats; 289 a failed update.
    MmStatus setDrivePoolId(int mediaGroupId, int drivePoolId, DBtran* tran);
    // 103 for an id of 0 or less (nothing read); 267 for a pool of type Unidentified, Deprecated,
    // Foreign or Cleaning (nothing written).
    MmStatus setSpareGroupId(int mediaGroupId, int spareGroupId, DBtran* tran);
    // The spare pool of every group a stream of the copy writes to; no checks.
    MmStatus setScratchPool(int copyId, int spareGroupId, DBtran* tran);

    // ---- The volume a job writes to ------------------------------------------------------------
    // The group's current volume when it has one (no transaction started); otherwise a new one,
    // in the caller's transaction or its own: a disk library (type 3) takes the mount-path walk,
    // every other library the database's procedure. A failed road leaves volumeId 0.
    MmStatus getActiveVolumeId(int mediaGroupId, int& volumeId, long long jobId, ZKOpType opType, bool newVolumeOnly,
                               bool skipCurrentVolume, long long passValue, bool passFlag, int previousVolumeId,
                               DBtran* tran, bool excludePreviousMountPath);
    // getActiveVolumeId without the current volume: always a new one.
    MmStatus assignNewActiveVolume(int mediaGroupId, int& volumeId, long long jobId, ZKOpType opType,
                                   bool newVolumeOnly, long long passValue, bool passFlag, int previousVolumeId,
                                   DBtran* tran, bool excludePreviousMountPath);
    // Tape road: procedure MMS2GetVolumeForJob chooses (259 when the call fails; its r_RetCode is
    // the status otherwise). When it chooses nothing and its library allows reuse (attribute
    // 0x4000) for operation type 4, the library's oldest written media past its retention are
    // pruned and reused. libraryId is not used.
    MmStatus getNewActiveVolume(MMMediaGroup_t const& group, int libraryId, int& volumeId, long long jobId,
                                ZKOpType opType, bool newVolumeOnly, long long passValue, bool passFlag, DBtran* tran);
    // Takes the first fitting media of the list into the group (reformatted; volumeId its first
    // volume). Nothing taken from a spare list: 251 when every media was outside the library,
    // else 280; from an appendable list the status stays 0.
    MmStatus findActiveMediaInList(FindActiveMediaInfo_t& info, int& volumeId, bool appendableList, DBtran* tran);
    // An appendable volume of the group on a usable media of its library. Answers 0 also when none
    // is found (found false, status 280); 291 when a volume carries several media.
    MmStatus findAppendableVolume(int& volumeId, int mediaGroupId, bool& found, DBtran* tran);
    // Marks the group's current volume full (a disk volume alone, a tape volume with its media);
    // none: 0. Own transaction.
    MmStatus markActiveMediaFull(int mediaGroupId, bool flag, int reason, long long jobId, DBtran* tran);
    // The media in a drive (mediaId 0: the drive pool's placeholder media) becomes the group's
    // active volume; the job's reservation and schedule run follow it; the old volume is retired
    // (full, reason 42003, recycled) or, with dropOldMedia, replaced in the drives and its media
    // deleted. Own transaction.
    MmStatus exchangeForMediaInDrive(int mediaGroupId, int mediaId, long long jobId, int& volumeId, bool dropOldMedia,
                                     int libraryId, bool useGivenVolume, DBtran* tran);

    // ---- Disk road ----------------------------------------------------------------------------
    // Walks the library's mount paths and takes the first the group's data mover can write to
    // with room: an appendable volume of the group there (round-robin libraries, unless
    // newVolumeOnly) or a new one. The previous volume's mount path is passed over
    // (excludePreviousMountPath) or exempt from the writer limit. Nothing fits: 312 no mount
    // path, 457 a device held by another host, 278 none failed the room test, else the last
    // room test's status.
    MmStatus getNewMagneticVolume(MMMediaGroup_t const& group, int libraryId, int& volumeId, long long jobId,
                                  bool newVolumeOnly, int previousVolumeId, DBtran* tran,
                                  bool excludePreviousMountPath);
    // Room on the side: free space at least reserve plus RM_CONFIG_MIN_MP_FREE_SPACE_OVER_RESERVE_LIMIT
    // (20011; a failed setting read gives its status), and, with a data limit, valid data plus
    // 4,095 MB below it (20010). The status says why on false.
    bool isSpaceRequirementSatisfied(MMMediaSide_t const& side, int reserveMB, int maxDataMB);
    // An appendable volume of the group on the side whose media is usable by the library.
    MmStatus findAppendableMagneticVolume(int& volumeId, int mediaSideId, int mediaGroupId, bool& found,
                                          DBtran* tran);

    // ---- Migration to other pools (no transaction of its own; MEDIAGRP debug lines) -------------
    // Moves the group to the drive pool (with its default media type and highest format), the
    // spare pool and the copy's data path joining them (0 when none). The current volume is
    // marked full with fullReason when the spare pool changes, or when both spare pools are 0 and
    // the drive pool changes, unless the old or new data path has Flag bit 8. A drive pool of 0 or
    // less writes zeros without reading anything. 391: the pool's drives write no format; 261: no
    // group. The job id is not used.
    MmStatus migrateMediaGroup(int mediaGroupId, int newDrivePoolId, int newSpareGroupId, int fullReason,
                               long long jobId, DBtran* tran);
    // The copy's groups on the old drive pool (the old spare pool is not used) / on the old spare
    // pool (the old drive pool is not used) / on both, the latter also for the copies depending
    // on a flagged copy's storage policy. The first failing group ends the walk.
    MmStatus replaceDrivePoolIdForCopy(int copyId, int oldDrivePoolId, int newDrivePoolId, int oldSpareGroupId,
                                       int newSpareGroupId, DBtran* tran);
    MmStatus replaceScratchPoolIdForCopy(int copyId, int oldDrivePoolId, int newDrivePoolId, int oldSpareGroupId,
                                         int newSpareGroupId, DBtran* tran);
    MmStatus replaceDrivePoolAndScratchIdForCopy(int copyId, int oldDrivePoolId, int newDrivePoolId,
                                                 int oldSpareGroupId, int newSpareGroupId, DBtran* tran);
    // The drive pool's groups without a data path go to their copy's default data path (a copy
    // without one: drive pool 0 and spare pool 0).
    MmStatus migrateDanglingEntriesForDrivePoolId(int drivePoolId, DBtran* tran);

    // ---- Trusted-SQL entries: WHERE, ORDER BY and SET texts are ready SQL ------------------------
    MmStatus getRowForQuery(char* where, MMMediaGroup_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMMediaGroup_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // returnCode receives the table layer's code; no row matched (100) is success.
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    void DeleteList(MMMediaGroup_t*& list, const char* file, int line);

private:
    // The first media of the volume and the number of its media (0: none, media untouched); the
    // media object's status is taken over on failure.
    MmStatus firstMediaOfVolume(int volumeId, MMMedia_t& media, int& mediaCount);
    // This installation may write the media: its own, marked usable, or in a library that admits
    // media of other installations.
    static bool isOfUsableDomain(const MMMedia_t& media, const MMLibrary_t& library);
    // Migrates every group of the WHERE text, in MediaGroupId order, with the migration reason.
    MmStatus migrateEach(char* where, int newDrivePoolId, int newSpareGroupId, DBtran* tran);
};
