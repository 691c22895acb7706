#pragma once

// The volumes: one row of MMVolume per volume written on a media side (a tape or optical side, or
// the folder of a disk mount path that stands for a side). Creates and reformats volumes, moves
// them between states with a media state-history row, marks them full, recycles and deletes
// them, counts their use and space, finds them by library, media, side and media group, and
// keeps their silo status and deduplication-store links.
//
//   MMDebug log;
//   MMVolumeDB volumes(log);
//   MMVolume_t volume;
//   if (volumes.getInfo(volumeId, volume, tran) != 0 && volumes.getDBError() == 100) { /* none */ }
//
// Every operation answers 0, or -1 with the status in the error state (the ones that answer
// nothing say so). A null DBtran runs the statements without a transaction (they then see the
// same thread's uncommitted rows); an operation that "opens its own transaction" does so only
// when given none, and leaves a caller's transaction to the caller. One object per thread.
//
// executeUpdateQuery, GetListForQuery and getRowForQuery take ready WHERE / SET / ORDER BY
// texts: they are trusted-SQL entries for the library's own code and callers that build the
// texts themselves; a null WHERE updates every volume. No other operation puts caller text into
// SQL except through the formatter's quoting.

#include <vector>

#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMVolume.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// State of a volume, kept in VolumeFlags.
enum VolumeFlags : int {
    VOLUME_FLAG_INVALID = 0,
    VOLUME_FLAG_ACTIVE = 1,
    VOLUME_FLAG_FULL = 2,
    VOLUME_FLAG_READ_ONLY = 3,
    VOLUME_FLAG_BAD = 4,
    VOLUME_FLAG_IDLE = 5,
    VOLUME_FLAG_RECYCLE = 6,
    VOLUME_FLAG_APPENDABLE = 7,
    VOLUME_FLAG_ACTIVE_FOR_REFRESH = 8,
};

// Where a volume's media is, kept in VolumeState.
enum VolumeState : int {
    VOLUME_STATE_NOT_IN_DRIVE = 0,
    VOLUME_STATE_IN_DRIVE = 1,
};

// The media-side counter that updateMediaSide passes a volume's update on to.
enum VolUpdateFlag : int {
    VOL_UPDATE_RESTORES = 1,
    VOL_UPDATE_BACKUPS = 2,
    VOL_UPDATE_MOUNTS = 3,
    VOL_UPDATE_SOFT_ERRORS = 4,
    VOL_UPDATE_HARD_ERRORS = 5,
    VOL_UPDATE_LOGICAL_BYTES_MB = 6,
    VOL_UPDATE_PHYSICAL_BYTES_MB = 7,
    VOL_UPDATE_LAST_BACKUP_TIME = 8,
    VOL_UPDATE_LAST_RESTORE_TIME = 9,
    VOL_UPDATE_REUSES = 10,
};

// What createVolume builds a volume from.
struct CreateVolParams {
    int recordingFormatId = 0;
    int mediaGroupId = 0;           // 0: none
    bool active = false;            // true: Active (1), false: Idle (5)
    bool initialized = false;       // VolumeInitialized
    const char* externalGUID = nullptr;  // at most its first 33 characters are kept
    int mediaId = 0;
    int mediaSideId = 0;
};

// Constants of the volume rows.
namespace mmdb::volume {
inline constexpr int kMagneticFormat = 10001;            // recording format (and media type) of disk volumes
inline constexpr int kAttributeFull = 1;                 // Attributes bit set by the full markings
inline constexpr int kAttributePhysicallyDeleted = 512;  // data gone: sizes are no longer written
inline constexpr int kReasonAllMagneticFull = 42029;
inline constexpr int kReasonEmptyRecycled = 42005;
inline constexpr int kReasonSkipReservationCheck = 42027;
}  // namespace mmdb::volume

class MMVolumeDB : public MMBaseDB {
public:
    explicit MMVolumeDB(MMDebug& logger);
    ~MMVolumeDB() override;

    using MMS2BaseError::setErrorCode;  // the status setter, beside the volume's failure code below

    // ---- Creation ------------------------------------------------------------------------------------
    // Creates the volume on the side, named V_<id>: block size from a Centera mount path (32), the
    // group's data path or the format; capacity written to a non-disk side; a disk volume of a
    // deduplicated silo copy gets SiloStatus 1. Own transaction: a failing step leaves nothing.
    MmStatus createVolume(CreateVolParams const& params, int& volumeId, DBtran* tran);
    // Rebuilds the media's volumes in place for a new format and media group: volume i (by id)
    // on side i (by id), the first active and the others idle, with the format's (or the group
    // data path's) block size and initialized as the format counts it; id, name, creation time
    // and label version are kept, everything else starts again. Each side's label becomes
    // invalid and its space the new capacity; the media is marked as in a media group. Disk
    // volumes are left as they are. firstVolumeId gets the first volume's id. More volumes than
    // sides: 103 before anything is written. A media in a drive needs the drive's row. Own
    // transaction.
    MmStatus reformatVolume(int mediaId, int recordingFormatId, int mediaGroupId, int& firstVolumeId, DBtran* tran);

    // ---- Record --------------------------------------------------------------------------------
    // Sets record.RMSpareStatus -1 and RMSpareStatusUpdateTime 0 (kept also on failure), inserts
    // it; the record and volumeId then hold the id the database gave. 264 (key exists) or 288.
    MmStatus addVolume(MMVolume_t& record, int& volumeId, DBtran* tran);
    // Deleting no row is success (the error state then holds 287). Lock time-outs and conflicts
    // (1011, 1012, 1025) give 300, other failures 287.
    MmStatus removeVolume(int volumeId, DBtran* tran);
    // Writes every column of record over the row of record.VolumeId (volumeId is not used); own
    // transaction. A missing row or any failure: 289.
    MmStatus updateVolume(int volumeId, MMVolume_t& record, DBtran* tran);
    // 261 when there is no row (database code 100) or the read fails.
    MmStatus getInfo(int volumeId, MMVolume_t& record, DBtran* tran);
    // The side's first volume.
    MmStatus getVolumeInfoBySide(int mediaSideId, MMVolume_t& record, DBtran* tran);
    MmStatus getInfoByOrigVolAndTRId(int origVolumeId, int origTarrovinId, MMVolume_t& record, DBtran* tran);

    // ---- Trusted-SQL entries (see above) -------------------------------------------------------
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMVolume_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus getRowForQuery(char* where, MMVolume_t& record, DBtran* tran);
    void DeleteList(MMVolume_t*& list, const char* file, int line);

    // ---- Lists (by VolumeId; freed with DeleteList; on failure null and 0) ----------------------
    MmStatus getList(int libraryId, MMVolume_t*& list, int& count, DBtran* tran);
    // Data volumes in the library's slots whose media no reservation holds.
    MmStatus getListOfSpareUnReserveVolumeInSlot(int libraryId, MMVolume_t*& list, int& count, DBtran* tran);
    // Data (non-cleaning) volumes of the library.
    MmStatus getListOfVolumeInLibrary(int libraryId, MMVolume_t*& list, int& count, DBtran* tran);
    // Exported cleaning volumes, found through the library of their spare pool.
    MmStatus getCleaningVolsExported(int libraryId, MMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListByMid(int mediaId, MMVolume_t*& list, int& count, DBtran* tran);
    // Active or appendable volumes of the media.
    MmStatus getActiveVolListByMid(int mediaId, MMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListByMidOfNonIdleVolumes(int mediaId, MMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListByMediaSideId(int mediaSideId, MMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getAppendableVolList(MMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getAppendableVolListByMediaGrp(int mediaGroupId, MMVolume_t*& list, int& count, DBtran* tran);
    MmStatus getAppendableVolListByMediaSideAndGrp(int mediaSideId, int mediaGroupId, MMVolume_t*& list, int& count,
                                                   DBtran* tran);
    // Cleaning volumes in the library's slots (media in a cleaning pool), fewest mounts first. The
    // walk retires (deprecates into the library's Deprecated pool) the media of the leading
    // volumes that are worn out, by their thresholds or by more mounts than the type's re-use
    // bound, until it meets a usable one; the answer holds the volumes from that one on (none
    // when every volume was retired). Own transaction, committed also after a failure, so that
    // retirements already made stay.
    MmStatus getCleaningVolsInSlot(int libraryId, MMVolume_t*& list, int& count, DBtran* tran);
    // Volumes in state Recycle, of any format.
    MmStatus getMagneticVolListToRecycle(MMVolume_t*& list, int& count, DBtran* tran);
    // Volumes whose Attributes carry bit 1 (marked full); the integer takes part in no condition.
    MmStatus getListOfNeedRecycleVolumes(int unused, MMVolume_t*& list, int& count, DBtran* tran);

    // ---- Questions -----------------------------------------------------------------------------
    // magnetic: RecordingFormatId is 10001; false after a failed read (261).
    MmStatus isVolumeMagnetic(int volumeId, bool& magnetic, DBtran* tran);
    // active: VolumeFlags is 1. 261 for a missing volume.
    MmStatus isVolumeActive(int volumeId, bool& active, DBtran* tran);
    // No database access, no answer: idle is VolumeFlags 5.
    void isVolumeIdle(const MMVolume_t& record, bool& idle);
    // Text and event code of a flag; "Invalid Volume Flag" and 0 for a value outside 0 to 8.
    static const char* getStatusString(VolumeFlags flag);
    static int getStatusEvEventCode(VolumeFlags flag);
    // The media group's current volume (procedure MMS2GetCurrentVolForMG). No row: 259 (no error
    // flag), -1. A chosen volume is read into volume; the answer stays 0 when that read fails
    // (volume untouched, 261 in the error state). None chosen: 0, volume untouched.
    MmStatus getCurrentVolumeByMediaGroupId(int mediaGroupId, MMVolume_t& volume, long long value, bool flagOne,
                                            bool flagTwo, DBtran* tran, long long lastValue);
    // Next number for the side's volume names, from the newest volume's name: the decimal after
    // the last "_" (after its "V" when it has one) plus 1; 1 when the side has no volume or the
    // name gives no number. The transaction is not used.
    MmStatus getNextVolSuffix(int mediaSideId, int& suffix, DBtran* tran);

    // ---- One-column updates (no row matched is success; failure 289) ----------------------------
    MmStatus setVolumeInitialized(int volumeId, DBtran* tran);
    MmStatus setVolumeState(int volumeId, VolumeState state, DBtran* tran);
    // Every volume of the media; no state history.
    MmStatus setVolumeFlagsByMediaId(int mediaId, VolumeFlags flags, DBtran* tran);
    // Names the volume by its clip id: null 109, longer than 112 characters 112.
    MmStatus setVolumeCClip(int volumeId, const char* clipId, DBtran* tran);
    MmStatus setVolumeBlockSize(int volumeId, int blockSizeKB, DBtran* tran);
    MmStatus setMediaGroup(int volumeId, int mediaGroupId, DBtran* tran);
    // Every volume of the old group moves to the new one.
    MmStatus changeMediaGroup(int oldMediaGroupId, int newMediaGroupId, DBtran* tran);
    MmStatus setOrigTarrovinId(int volumeId, int tarrovinId, DBtran* tran);
    MmStatus setOrigVolumeId(int volumeId, int origVolumeId, DBtran* tran);
    MmStatus setErrorCode(int volumeId, int failureCode, DBtran* tran);
    // all: every volume of the media; else only those in no media group yet.
    MmStatus setMediaGroupIdByMid(int mediaId, int mediaGroupId, bool all, DBtran* tran);

    // ---- Attribute bits --------------------------------------------------------------------------
    // Both read the volume first (261 when missing), then change the bits in the database, so a
    // concurrent change of other bits is kept. reset keeps the bits of mask and clears the rest.
    MmStatus setVolumeAttribute(int volumeId, int bits, DBtran* tran);
    MmStatus resetVolumeAttribute(int volumeId, int mask, DBtran* tran);
    // Sets (set true) or clears the bits on the volumes of the media, in one statement; own
    // transaction. Setting bit 8 touches only Full volumes. An empty list runs nothing: 0.
    MmStatus setOrResetVolumeAttributes(std::vector<unsigned long>& mediaIds, int bits, bool set, DBtran* tran);

    // ---- Full marking ------------------------------------------------------------------------------
    // Procedure MMS2SetVolumeFull with the request in logEvent; on success logEvent tells whether
    // the volume-full event should be reported. Failure (or a non-zero return code of the
    // procedure): 259 without text or error flag, logEvent unchanged.
    MmStatus setVolFullNoEvent(int volumeId, bool& logEvent, int reason, long long jobId, DBtran* tran);
    // Full by the procedure, with Attributes bit 1; own transaction; 261 for a missing volume.
    // The bool is not used; no state history.
    MmStatus setVolFull(int volumeId, bool unused, int reason, long long jobId, DBtran* tran);
    // setVolFull, then recycling of a non-disk volume; own transaction.
    MmStatus setVolFullAndRecycle(int volumeId, bool unused, int reason, long long jobId, DBtran* tran);

    // A disk volume is marked full (setVolFull); for any other volume every volume of its media is
    // (MMMediaDB::markMediaFull, without recycling). Own transaction; 261 for a missing volume.
    MmStatus markMediaFull(int volumeId, bool volumeFlag, int reason, long long jobId, DBtran* tran);

    // ---- State changes (each writes a media state-history row that no rollback removes) ----------
    // VolumeFlags 1, 5 and 4; a missing volume is no failure (and gets no history row).
    MmStatus setVolActive(int volumeId, DBtran* tran);
    MmStatus setVolIdle(int volumeId, DBtran* tran);
    MmStatus setVolBadWithoutRecycle(int volumeId, DBtran* tran);
    // VolumeFlags 7 and its history row, then one more re-use counted on the volume's media side
    // (its failure answers -1 though the flag is written). No own transaction.
    MmStatus setVolAppendAble(int volumeId, DBtran* tran);
    // Read only (3) or bad (4, with the reason), then a non-disk volume is recycled; own
    // transaction: a failed recycling (362 reserved, …) undoes the whole change.
    MmStatus setVolReadOnly(int volumeId, DBtran* tran);
    MmStatus setVolBad(int volumeId, int reason, long long jobId, DBtran* tran);
    // Answers nothing: the history row of the volume's media (the given one, or the only media of
    // the volume; none written when it has no or several media). A bar code or unique id that
    // fails its length check is left empty, and the check's status stays in the error state.
    void updateStateHistory(int volumeId, VolumeFlags flag, int reason, MMMedia_t* media);

    // ---- Recycling and deletion --------------------------------------------------------------------
    // Hands the volume to the deleted-archive-file recycling; when no media was recycled, an
    // active, full, bad, idle or appendable volume is marked full without event (not an idle
    // volume of format 20001 or 20020 recycled with reason 42005). Reserved: 362 (not asked with
    // reason 42027); not on exactly one media: 291; media in no media group: 0, nothing done.
    // Runs on the caller's transaction (or none).
    MmStatus recycleVolume(int volumeId, int reason, long long jobId, DBtran* tran);
    MmStatus recycleRegularVolume(int volumeId, int reason, long long jobId, DBtran* tran);
    // Whether a chunk holds data on the volume, or on a volume of the media.
    MmStatus isVolumeReferenced(int volumeId, bool& referenced, DBtran* tran);
    MmStatus isMediaReferenced(int mediaId, bool& referenced, DBtran* tran);
    // Detaches the volume from drives and its media group and deletes it; own transaction. A disk
    // volume that chunks still reference (448) or that is part of a silo (474) is kept; other
    // volumes are deleted whatever their chunks. 261 for a missing volume.
    MmStatus deleteVolume(int volumeId, DBtran* tran);
    // The side's first volume only.
    MmStatus deleteVolumeByMediaSideId(int mediaSideId, DBtran* tran);

    // ---- Bulk maintenance (single statements; no state history, no event) -----------------------
    // Active and appendable disk volumes become Full with reason 42029 and the time.
    MmStatus markAllMagneticVolumesFull(DBtran* tran);
    // The same with the caller's reason, for those last backed up at or before lastBackupBefore
    // (never backed up: left alone).
    MmStatus markAllMagneticVolumesFull(int reason, DBtran* tran, int lastBackupBefore);
    // Active and appendable disk volumes of the library become Full, with Attributes bit 1.
    MmStatus markActiveMagneticVolumesFullForLibrary(int libraryId, int reason, DBtran* tran);
    // Procedure MMMarkInactiveMagneticVolumesFull, without a transaction. A failure writes an
    // error line and answers -1; the status is left alone.
    MmStatus markInactiveMagneticVolumesFull();
    // Own transaction.
    MmStatus updateVolumeFullReasonForVolId(int volumeId, int reason, DBtran* tran);
    // Sets Attributes bit 512 and clears the size, its refresh time and the failure code; own
    // transaction; 261 for a missing volume.
    MmStatus markVolumePhysicallyDeleted(int volumeId, DBtran* tran);
    // Procedure archDeleteInvalidChunks: 0 also when it gives no row; -1 with no status set.
    MmStatus deleteInvalidChunks(int volumeId, DBtran* tran, int option);
    // Lets the database settle assigned and full media of the own installation; both procedures
    // run without a transaction (the argument is not used) and failures do not stop the second.
    void recycleDanglingVolumes(DBtran* tran);
    // Recycles (reason 42005) the idle volumes that no chunk refers to and that belong to a media
    // group; failures are passed over.
    void recycleEmptyNonActiveVolume(DBtran* tran);

    // ---- Silo status and store links ------------------------------------------------------------
    // Procedure MMSetSiloStatus with the ids as XML. On a caller's transaction the procedure runs
    // in it and start, commit and rollback stay the caller's; else in an own transaction. An empty
    // list runs nothing: 0. Failure, or a result with no row changed or an error code: 289.
    MmStatus setSiloStatus(std::vector<int>& volumeIds, int siloStatus, int second, DBtran* tran);
    // No row: 259.
    MmStatus isVolumePartOfSILO(int volumeId, bool& partOfSilo, DBtran* tran);
    // Gives volumeId the store of sourceVolumeId (0 when that volume does not exist); either id
    // below 1 writes nothing.
    MmStatus updateSIDBStoreIdByVolId(int volumeId, int sourceVolumeId, DBtran* tran);
    // The volume's store and whether it is sealed; outputs written only on success.
    MmStatus isVolumeOfSealedStore(int volumeId, int& storeId, bool& sealed, DBtran* tran);
    // Silo volumes of the library: of that status when it is 1 or more, of any positive status else.
    MmStatus getSiloVolumesForLibrary(int libraryId, int siloStatus, MMVolume_t*& list, int& count, DBtran* tran);
    // Whether such a volume exists; none is success (261 stays in the error state).
    MmStatus getHasSiloDataForLibrary(int libraryId, bool& found, DBtran* tran);
    MmStatus getHasVolumeForStore(int storeId, bool& found, DBtran* tran);
    MmStatus getHasVolumeForActiveStoresOfCopy(int copyId, bool& found, DBtran* tran);

    // ---- Counters and space without the media side ---------------------------------------------
    // NumberOfActiveFiles and LastFile grow by count; own transaction.
    MmStatus incrementActiveFiles(int volumeId, int count, DBtran* tran);
    // NumberOfActiveFiles falls by count; remaining 0 empties the volume: a disk volume is
    // deleted, any other recycled with reason 42005. Own transaction.
    MmStatus decrementActiveFiles(int volumeId, int count, int remaining, DBtran* tran);
    // The free space of the volume's sides becomes 0; own transaction.
    MmStatus setFreeBytesMBZero(int volumeId, DBtran* tran);
    // The side's free space becomes one megabyte below its mount path's reserve (0 at least), so
    // that no volume choice finds room there; own transaction.
    MmStatus setFreeBytesMBToReserve(int volumeId, DBtran* tran);

    // Sizes and file counts back to 0; needs a transaction (109 without).
    MmStatus resetSpace(int volumeId, DBtran* tran);
    // Writes the physical size and the next refresh time (setting "MMRefreshVolumeSizeInDays" of
    // "MediaManager", 4 days when absent or 0). A volume with Attributes bit 512 is left alone.
    MmStatus setPhysicalBytesMB(int volumeId, int physicalMB, DBtran* tran);
    // refreshDays 1 or more: due then; -1: -1 (refresh asked for); else 0. Also stamps
    // LastSizeUpdateTime.
    MmStatus setPhysicalBytesMB(int volumeId, int physicalMB, int refreshDays, DBtran* tran);
    // Schedules a refresh delaySeconds from now (0: now) unless one is scheduled already.
    MmStatus setPhysicalBytesToBeUpdated(int volumeId, int delaySeconds, DBtran* tran);
    // Procedure MMTransformMountPathOfVolume; no row: 259, outputs untouched.
    MmStatus transformMountPathIdForAvailSpace(int volumeId, int& spaceRequiredMB, int& mountPathId,
                                               long long& freeSpaceMB, DBtran* tran);

    // ---- Counters and times, passed on to the volume's media side first -------------------------
    // The side operation of the flag with the volume's MediaSideId (read without a transaction);
    // its failure is taken over. Flags outside 1 to 10 do nothing.
    MmStatus updateMediaSide(int volumeId, VolUpdateFlag flag, int value, DBtran* tran);
    // Own transaction each: the side first, then the volume's column.
    MmStatus updateRestores(int volumeId, int count, DBtran* tran);
    MmStatus updateBackups(int volumeId, int count, DBtran* tran);
    MmStatus updateMounts(int volumeId, int count, DBtran* tran);
    MmStatus updateSoftErrors(int volumeId, int count, DBtran* tran);
    MmStatus updateHardErrors(int volumeId, int count, DBtran* tran);
    MmStatus updateLogicalBytesMB(int volumeId, int megabytes, DBtran* tran);
    MmStatus updatePhysicalBytesMB(int volumeId, int megabytes, DBtran* tran);
    MmStatus updateLastBackupTime(int volumeId, DBtran* tran);
    MmStatus updateLastRestoreTime(int volumeId, DBtran* tran);
    // Both sizes grow by their deltas, on the side first (flags passed on: bit 1 leaves the side's
    // free space alone), then on the volume; the side's failure is taken over. Own transaction.
    MmStatus updateLogicalPhysicalBytesMB(int volumeId, int logicalMB, int physicalMB, DBtran* tran, int flags);

private:
    MmStatus updateCounter(int volumeId, VolUpdateFlag flag, const char* setFormat, int value, DBtran* tran);
    MmStatus existsForQuery(char* where, bool& found, DBtran* tran);
    // executeUpdateQuery of the set text on the volume's row.
    MmStatus updateById(int volumeId, char* set, DBtran* tran);
};
