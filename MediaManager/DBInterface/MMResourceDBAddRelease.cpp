// The beginning and end of a reservation row: adding one for a job, releasing one no job holds,
// and removing the logically released ones.

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMCopyManagerDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"

namespace {
// The MediaTypeId that marks a medium as disk. Only such media, on a volume-bearing reservation,
// get the mount-path reachability check below.
constexpr int kResourceAddDiskMedia = 10001;
// The disk of a dynamic-SAN mount path cannot be reached from the reserving host.
constexpr int kResourceAddDiskUnavailable = 1500;
}  // namespace

// Adds the reservation in this order: check that the host can reach a dynamic-SAN disk, decide
// whether the drive pool's copy-manager count moves, raise that count, then insert the row. The id
// is read back from row after addResourceToDB, which takes row by reference, so reservationId is
// set only on success. Every failure returns -1 with the error copied from the helper that failed.
MmStatus MMResourceDB::addResource(MMResource_t& row, long long jobId, bool copyManager, int& reservationId,
                                   DBtran* tran) {
    // A VolumeId of 0 or less means no volume is reserved, so the media and mount-path lookups are
    // skipped entirely.
    if (row.VolumeId > 0) {
        MMMediaDB media(*getLogger());
        MMMedia_t medium;
        if (media.getInfo(row.MediaId, medium, tran) != 0) {
            getErrCodeAndString(media);
            return -1;
        }
        if (medium.MediaTypeId == kResourceAddDiskMedia) {
            MMMountPathDB paths(*getLogger());
            MMMountPath_t path;
            // This lookup passes nullptr rather than tran, unlike the media lookup above.
            if (paths.getInfoByVolId(row.VolumeId, path, nullptr) != 0) {
                getErrCodeAndString(paths);
                return -1;
            }
            if (path.MountPathTypeId == MOUNTPATH_TYPE_DYNAMIC_SAN) {
                bool available = false;
                int deviceControllerId = 0;
                // Only available decides the outcome. deviceControllerId is filled by the call but
                // not read afterwards.
                if (paths.isDiskAvailableForHost(path.MountPathId, row.ClientId, available, deviceControllerId,
                                                 tran) != 0) {
                    getErrCodeAndString(paths);
                    return -1;
                }
                if (!available) {
                    // The text for code 1500 is looked up into a 2048-byte buffer and stored with
                    // setError, so the caller receives both the code and its message.
                    char text[2048];
                    getErrorStringForCode(kResourceAddDiskUnavailable, text, sizeof text, 0);
                    setError(kResourceAddDiskUnavailable, text);
                    return -1;
                }
            }
        }
    }
    // These three outputs are reset by shouldIncrDPAndMPCounters. Only countIt is read here.
    bool drivePool = false;
    bool masterPool = false;
    bool countIt = false;
    if (shouldIncrDPAndMPCounters(jobId, row.DriveId, row.DrivePoolId, row.MasterPoolId, drivePool, masterPool,
                                  countIt, tran) != 0)
        return -1;
    // The count is raised only when the caller asked for copy-manager accounting and the pool
    // decision said so. For example, copyManager true with countIt false raises nothing and leaves
    // nothing to roll back.
    const bool raised = copyManager && countIt;
    if (raised) {
        MMCopyManagerDB managers(*getLogger());
        if (managers.incrementConcurrencyCount(row.DrivePoolId, tran) != 0) {
            getErrCodeAndString(managers);
            return -1;
        }
    }
    if (addResourceToDB(row, tran) != 0) {
        // Without a caller's transaction nothing else would give the raised count back.
        if (raised && tran == nullptr) {
            // The insert's error is saved before the decrement and restored after it. The caller
            // therefore sees why the insert failed, not whatever the decrement reports. The
            // decrement's own status is ignored.
            MMS2BaseError failure = *this;
            MMCopyManagerDB managers(*getLogger());
            managers.decrementConcurrencyCount(row.DrivePoolId, nullptr);
            static_cast<MMS2BaseError&>(*this) = failure;
        }
        return -1;
    }
    reservationId = row.ReservationId;
    return 0;
}

// Refuses while any ResourceToJob row still holds the reservation, then lowers counters, then ends
// in one of three ways: mark Released for a still-active interrupter, mark LogicalRelease, or
// delete the row. Lookups run with nullptr while writes use tran.
MmStatus MMResourceDB::releaseResource(int reservationId, bool copyManager, bool logical, DBtran* tran) {
    static const char* const kFunction = "MMResourceDB::releaseResource";
    MMResourceToJobDB holders(*getLogger());
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    if (holders.getListByResId(reservationId, list, count, nullptr) != 0) {
        getErrCodeAndString(holders);
        if (failureLogging_)
            getLogger()->Error(kFunction, "%s:%d: Error retreiving ResourceToJobList for  ReservationId %d due to error %d %s",
                               __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    // Even one holder blocks the release, and the row is left unchanged.
    if (count > 0) {
        holders.DeleteList(list, __FILE__, __LINE__);
        if (failureLogging_)
            getLogger()->Error(kFunction,
                               "%s:%d: There are jobs still present in ResourceToJob for  ReservationId %d. Cannot "
                               "release Resource due to error %d, %s",
                               __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    MMResource_t row;
    if (getInfo(reservationId, row, nullptr) != 0) {
        if (failureLogging_)
            getLogger()->Error(kFunction, "%s:%d: Error retreiving Resource Info for  ReservationId %d due to error %d %s",
                               __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    // Counters are lowered before the row changes. If lowering fails the row stays as it was. The
    // call does nothing for rows already marked Released.
    if (decrementMountCounters(row, copyManager, tran) != 0) return -1;
    bool keepForInterrupter = false;
    // Applies only to an unreleased row that names an interrupting job. If that job still
    // interrupts any reservation, the row is kept and flagged Released=1 rather than removed.
    if ((row.IntrJobId_h > 0 || row.IntrJobId_l > 0) && row.Released == 0) {
        int interrupting = 0;
        if (getResCountByIntrJob(row.IntrJobId_h, row.IntrJobId_l, interrupting, nullptr) != 0) return -1;
        keepForInterrupter = interrupting > 0;
    }
    char where[4096];
    // The same ReservationId filter serves all three endings below.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "ReservationId", reservationId);
    char set[4096];
    if (keepForInterrupter) {
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Released = %d, DoNotInterrupt = %d", 1, 0);
        if (executeUpdateQuery(where, set, tran) == 0) return 0;
        if (failureLogging_)
            getLogger()->Error(kFunction, "%s:%d: Error setting the Released flag to 1 for  ReservationId %d,  due to error %d %s",
                               __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    // Logical releases, and rows marked DoNotInterrupt, stay in the table with LogicalRelease=1.
    // freeLogicallyReleased deletes them later.
    if (logical || row.DoNotInterrupt != 0) {
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "LogicalRelease = %d, DoNotInterrupt = %d", 1, 0);
        if (executeUpdateQuery(where, set, tran) == 0) return 0;
        if (failureLogging_)
            getLogger()->Error(kFunction,
                               "%s:%d: Error setting the Logical Release flag to true for  ReservationId %d, due to "
                               "error %d %s",
                               __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    // The only path that removes the row physically.
    if (deleteRowForQuery(where, tran) == 0) {
        getLogger()->DebugJob("Resource  ", 0, "Released reservation %d", reservationId);
        return 0;
    }
    if (failureLogging_)
        getLogger()->Error(kFunction, "%s:%d: Error deleting Resource Info for  ReservationId %d, due to error %d %s",
                           __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
    return -1;
}

// Deletes every logically released row that no MMResourceToJob row references, outside any
// transaction. Counters are not touched here because releaseResource lowered them before setting
// the flag.
MmStatus MMResourceDB::freeLogicallyReleased() {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "LogicalRelease = %d AND ReservationId NOT IN (SELECT ReservationId FROM MMResourceToJob)", 1);
    return deleteRowForQuery(where, nullptr);
}
