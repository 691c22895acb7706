// Counter decisions of reservations: whether adding one raises, and releasing one lowers, the
// copy-manager count of its drive pool, and the mount-path decisions (which change no counter).

#include "MediaManager/DBInterface/MMCopyManagerDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "Platform/Log/MMDebug.h"

namespace {
// MediaTypeId of magnetic disk media.
constexpr int kResourceCounterDiskMedia = 10001;
}  // namespace

// All three outputs are reset first, so every early or failing return leaves them false. The
// method looks at the job's interrupted reservations on this drive. With none, all three become
// true, and copyManager follows the pool's CopyManagerCtrlId. Otherwise the first reservation on a
// different drive pool sets drivePool, and sets masterPool only if its master pool differs too.
// For example, an interrupted reservation on pool 7 with a new one on pool 7 raises nothing. One
// on pool 9 under the same master pool sets only drivePool and copyManager.
MmStatus MMResourceDB::shouldIncrDPAndMPCounters(long long jobId, int driveId, int drivePoolId, int masterPoolId,
                                                 bool& drivePool, bool& masterPool, bool& copyManager, DBtran* tran) {
    drivePool = false;
    masterPool = false;
    copyManager = false;
    // A reservation without a drive pool (a stream or volume alone) has no pool count to move.
    if (drivePoolId <= 0) return 0;
    MMDrivePoolDB pools(*getLogger());
    MMDrivePool_t pool;
    if (pools.getInfo(drivePoolId, pool, tran) != 0) {
        getErrCodeAndString(pools);
        return -1;
    }
    MMResource_t* list = nullptr;
    int count = 0;
    // The interrupted list is read with nullptr, not tran, while the pool read above uses tran.
    if (getResListInterruptedByJobForDrive(jobId, driveId, list, count, nullptr) != 0) return -1;
    if (count == 0) {
        drivePool = true;
        masterPool = true;
        copyManager = pool.CopyManagerCtrlId != 0;
    }
    // The loop stops at the first reservation in another pool. Reservations in the same pool are
    // skipped and leave the outputs false.
    for (int i = 0; i < count; ++i) {
        if (list[i].DrivePoolId == drivePoolId) continue;
        drivePool = true;
        copyManager = pool.CopyManagerCtrlId != 0;
        masterPool = list[i].MasterPoolId != masterPoolId;
        break;
    }
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// needed is true when the job interrupted no reservation on this media, or when any interrupted
// one has a different ReservationType. first and second are always cleared. third is written only
// for dynamic-SAN paths and otherwise keeps the caller's value. The transaction argument is
// ignored.
MmStatus MMResourceDB::shouldIncrMPCounters(int mediaId, ReservationType type, MountPathType mountPathType,
                                            long long jobId, bool& first, bool& second, bool& third, DBtran*) {
    MMResource_t* list = nullptr;
    int count = 0;
    if (getResListInterruptedByJob(jobId, mediaId, list, count, nullptr) != 0) return -1;
    bool needed = count == 0;
    for (int i = 0; i < count; ++i) {
        if (list[i].ReservationType != type) needed = true;
    }
    DeleteList(list, __FILE__, __LINE__);
    first = false;
    second = false;
    if (mountPathType == MOUNTPATH_TYPE_DYNAMIC_SAN) third = needed;
    return 0;
}

// needed becomes true when the interrupting job holds no reservations of this type. Otherwise it
// is true only when the interrupting and interrupted counts differ, so 2 and 2 gives false and 2
// and 1 gives true. The first argument is ignored.
MmStatus MMResourceDB::checkIfNeedDecrement(int, ReservationType type, long high, long low, bool& needed, DBtran* tran) {
    int interrupting = 0;
    if (getResCountByIntrJob(high, low, type, interrupting, tran) != 0) return -1;
    if (interrupting == 0) {
        needed = true;
        return 0;
    }
    int interrupted = 0;
    if (getInterruptedCountByJob(high, low, type, interrupted, tran) != 0) return -1;
    needed = interrupting != interrupted;
    return 0;
}

// Decides need only for unreleased, volume-bearing disk rows. Any other row returns 0 with no
// lookup. When need is found, the mount path of the volume must be readable or the call fails with
// that lookup's error.
MmStatus MMResourceDB::decrementMPCounters(const MMResource_t& row, DBtran* tran) {
    static const char* const kFunction = "MMResourceDB::decrementMPCounters";
    bool needed = false;
    if (row.VolumeId >= 1 && row.Released == 0) {
        MMMediaDB media(*getLogger());
        MMMedia_t medium;
        if (media.getInfo(row.MediaId, medium, tran) != 0) {
            getErrCodeAndString(media);
            if (failureLogging_)
                getLogger()->Error(kFunction,
                                   "%s:%d: Error getting Media Info for MediaId %d while releasing for ReservationId %d "
                                   "due to error %d %s",
                                   __FILE__, __LINE__, row.MediaId, row.ReservationId, getErrorCode(),
                                   getLastErrorText());
            return -1;
        }
        if (medium.MediaTypeId == kResourceCounterDiskMedia) {
            // Both halves below 1 means no interrupting job. Such a row needs the decrement unless
            // it has itself interrupted another job.
            if (row.IntrJobId_h < 1 && row.IntrJobId_l < 1) {
                needed = row.HasJobInterrupted != 1;
            } else if (checkIfNeedDecrement(row.MediaId, static_cast<ReservationType>(row.ReservationType),
                                            row.IntrJobId_h, row.IntrJobId_l, needed, tran) != 0) {
                return -1;
            }
        }
    }
    if (!needed) return 0;
    MMMountPathDB paths(*getLogger());
    MMMountPath_t path;
    if (paths.getInfoByVolId(row.VolumeId, path, nullptr) != 0) {
        getErrCodeAndString(paths);
        if (failureLogging_)
            getLogger()->Error(kFunction,
                               "%s:%d: Error getting MountPath Info For VolumeId %d while releaseing for ReservationId "
                               "%d due to error %d %s",
                               __FILE__, __LINE__, row.VolumeId, row.ReservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    return 0;
}

// lower starts true. For a row with an interrupting job, the count is lowered only when the
// matching reservation of that job sits in a different drive pool, mirroring
// shouldIncrDPAndMPCounters, which raises nothing for the same pool. The copy-manager count falls
// only when the caller asks and the pool is under copy-manager control.
MmStatus MMResourceDB::decrementDPCounters(const MMResource_t& row, bool copyManager, DBtran* tran) {
    bool lower = true;
    if (row.IntrJobId_h > 0 || row.IntrJobId_l > 0) {
        MMResource_t* list = nullptr;
        int count = 0;
        // MMJobHalves::join rebuilds the full job id from the stored high and low halves.
        if (getListByJobId(MMJobHalves::join(row.IntrJobId_h, row.IntrJobId_l), list, count, nullptr) != 0) return -1;
        // Zero means none: a volume-less or drive-less reservation matches no other by that id.
        const MMResource_t* match = nullptr;
        // A reservation matches by a shared positive VolumeId or DriveId. The loop does not break,
        // so the last match in the list decides.
        for (int i = 0; i < count; ++i) {
            if ((row.VolumeId > 0 && list[i].VolumeId == row.VolumeId) ||
                (row.DriveId > 0 && list[i].DriveId == row.DriveId))
                match = &list[i];
        }
        if (match != nullptr) lower = match->DrivePoolId != row.DrivePoolId;
        DeleteList(list, __FILE__, __LINE__);
    }
    // Rows without a drive pool return before any pool lookup.
    if (!lower || row.DrivePoolId <= 0) return 0;
    MMDrivePoolDB pools(*getLogger());
    MMDrivePool_t pool;
    if (pools.getInfo(row.DrivePoolId, pool, tran) != 0) {
        getErrCodeAndString(pools);
        return -1;
    }
    if (copyManager && pool.CopyManagerCtrlId > 0) {
        MMCopyManagerDB managers(*getLogger());
        if (managers.decrementConcurrencyCount(row.DrivePoolId, tran) != 0) {
            getErrCodeAndString(managers);
            return -1;
        }
    }
    return 0;
}

// releaseResource marks kept rows Released after calling this method, so a later release of the
// same row skips the counters and does not lower them twice.
MmStatus MMResourceDB::decrementMountCounters(const MMResource_t& row, bool copyManager, DBtran* tran) {
    if (row.Released != 0) return 0;
    return decrementDPCounters(row, copyManager, tran);
}
