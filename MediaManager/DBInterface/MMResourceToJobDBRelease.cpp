// Releasing a job holder: bits of one holder row, then the reservation itself when its last
// holder goes, or its priority, pre-emptability and stream settled from the holders left.

#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {
// Source names used in this file's error log lines.
constexpr const char* kResourceReleaseHolder = "MMResourceToJobDB::releaseResToJob";
constexpr const char* kResourceReleaseReservation = "MMResourceToJobDB::release";
// A holder keeps the DM bit alone: the drive waits for the data mover.
constexpr int kResourceReleaseDmAloneEvent = 0x200000d4;
}  // namespace

// Gathers the reservation, its drive, the library of its master pool and its client host, then
// raises the event; any failed look-up returns silently and no event is raised.
void MMResourceToJobDB::raiseDmAloneEvent(int reservationId, long long jobId) {
    MMDebug& log = *getLogger();
    MMResourceDB reservations(log);
    MMResource_t reservation;
    if (reservations.getInfo(reservationId, reservation, nullptr) != 0) return;
    MMDriveDB drives(log);
    MMDrive_t drive;
    if (drives.getInfo(reservation.DriveId, drive, nullptr) != 0) return;
    MMLibraryDB libraries(log);
    MMLibrary_t library;
    if (libraries.getInfoByMasterPoolId(reservation.MasterPoolId, library, nullptr) != 0) return;
    MMMiscDB misc(log);
    APP_Client_t host;
    if (misc.getClientInfo(reservation.ClientId, host, nullptr) != 0) return;
    // Library and drive ids are set on the logger before the drive alias, library alias and host
    // name are streamed in that order as the event's arguments.
    log.setLibraryId(library.LibraryId);
    log.setDriveId(drive.DriveId);
    log << drive.AliasName << library.AliasName << host.net_hostname;
    log.InfoEvent(kResourceReleaseDmAloneEvent, jobId, 0);
}

// Removes bits from one holder row, or deletes the row, and returns 0 also when there is nothing
// to remove; a non-positive rcid or a failed row read gives -1.
MmStatus MMResourceToJobDB::releaseResToJob(int rcid, const MMResource_t& reservation, long long jobId,
                                            RsvBitMask bits, DBtran* tran) {
    if (rcid <= 0) return -1;
    MMResourceToJob_t row;
    if (getInfo(rcid, row, nullptr) != 0) {
        if (failureLogging_)
            getLogger()->Error(kResourceReleaseHolder,
                               "%s:%d: Error retreiving ResourceToJob Info for  RCID %d, Job %lld due to error %d %s",
                               __FILE__, __LINE__, rcid, jobId, getErrorCode(), getLastErrorText());
        return -1;
    }
    // bits may be rewritten below, but the original value is still checked at the DM event.
    int working = bits;
    const MMJobHalves job(jobId);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s = %d AND %s = %d", "RCID", rcid,
                      "JobId_h", job.high, "JobId_l", job.low);
    if (working == RSV_BIT_DRIVE) {
        int holdersOfReservation = 0;
        if (getJobCountByResId(reservation.ReservationId, holdersOfReservation, nullptr) != 0) {
            if (failureLogging_)
                getLogger()->Error(kResourceReleaseHolder,
                                   "%s:%d: Error retreiving Number of Jobs for Resource Info  for ReservationId %d due "
                                   "to error %d %s",
                                   __FILE__, __LINE__, reservation.ReservationId, getErrorCode(), getLastErrorText());
            return -1;
        }
        // A shared reservation loses this holder outright.
        if (holdersOfReservation > 1) working = RSV_BIT_NONE;
    }
    if (working != 0 && (working & row.ReserveBitMask) == 0) {
        // The one drive bit stands in for the other.
        if (working == RSV_BIT_DRIVE) working = RSV_BIT_DRIVE2;
        else if (working == RSV_BIT_DRIVE2) working = RSV_BIT_DRIVE;
        else return 0;
        // If neither drive bit is in the mask, the row stays as it is and 0 is returned; any other
        // bit not held also returns 0 at once.
        if ((working & row.ReserveBitMask) == 0) return 0;
    }
    // remaining keeps the mask minus the released bits: a mask of RSV_BIT_DRIVE and RSV_BIT_DM
    // with RSV_BIT_DRIVE released leaves RSV_BIT_DM, so the row is updated and kept.
    const int remaining = row.ReserveBitMask & ~working;
    if (remaining != 0 && working != 0) {
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d ", "ReserveBitMask", remaining,
                          "ReleaseTime", static_cast<int>(mmdb::nowSeconds()));
        if (executeUpdateQuery(where, set, tran) != 0) {
            if (failureLogging_)
                getLogger()->Error(kResourceReleaseHolder,
                                   "%s:%d: Error Updating ReserveBitMask to %d for  for ReservationId %d, JobId %lld due "
                                   "to error %d %s",
                                   __FILE__, __LINE__, remaining, reservation.ReservationId, jobId, getErrorCode(),
                                   getLastErrorText());
            return -1;
        }
    } else {
        // Reached when no bits would remain or when working is 0, so the holder row is deleted
        // outright.
        if (deleteRowForQuery(where, tran) != 0) {
            if (failureLogging_)
                getLogger()->Error(kResourceReleaseHolder,
                                   "%s:%d: Error Deleting ResourceToJob for  for ReservationId %d, JobId %lld due to "
                                   "error %d %s",
                                   __FILE__, __LINE__, reservation.ReservationId, jobId, getErrorCode(),
                                   getLastErrorText());
            return -1;
        }
        getLogger()->DebugJob("Resource  ", jobId, "Removed resource user %d", row.RCID);
    }
    // Raised when only the DM bit is left, except when the caller released RSV_BIT_DRIVE2; the
    // event helper's own failures do not change the 0 returned.
    if (remaining == RSV_BIT_DM && bits != RSV_BIT_DRIVE2) raiseDmAloneEvent(reservation.ReservationId, jobId);
    return 0;
}

// Runs when holders remain: clears the stream if no write holder is left, then copies one holder's
// priority and pre-emptability to the reservation.
MmStatus MMResourceToJobDB::settleReservation(int reservationId, DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    int writers = 0;
    if (getJobCountByResTypeAndResId(reservationId, RESERVATION_TYPE_WRITE, writers, nullptr) != 0) return -1;
    // With no write holders the stream is set to 0; this write happens even if a later step fails
    // and returns -1.
    if (writers <= 0 && reservations.setStream(reservationId, 0, tran) != 0) {
        getErrCodeAndString(reservations);
        return -1;
    }
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    if (getNonPreemtableJobList(reservationId, list, count, nullptr) != 0) {
        if (failureLogging_)
            getLogger()->Error(kResourceReleaseReservation,
                               "%s:%d: Error getting nonpreemptable job list with  ReservationId %d, due to error %d %s",
                               __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    // No non-pre-emptable holder, so any holder in the Priority-ordered list supplies the values;
    // e.g. holders A (pre-emptable, priority 10) and B (not pre-emptable, 40) give the reservation
    // 40 and 0 from B alone.
    if (count == 0) {
        if (getListByPriority(reservationId, list, count, nullptr) != 0) {
            if (failureLogging_)
                getLogger()->Error(kResourceReleaseReservation,
                                   "%s:%d: Error getting job list orderered by priority for ReservationId %d, due to "
                                   "error %d %s",
                                   __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
            return -1;
        }
        // A reservation with no holders at all should have gone through releaseResource in
        // release, so this is treated as an error.
        if (count == 0) {
            if (failureLogging_)
                getLogger()->Error(kResourceReleaseReservation, "%s:%d: No Jobs found for ReservationId %dMajor Screwup!!!!",
                                   __FILE__, __LINE__, reservationId);
            return -1;
        }
    }
    // Both values are read from the first row before the list is freed.
    const int priority = list[0].Priority;
    const int preEmptable = list[0].PreEmptable;
    DeleteList(list, __FILE__, __LINE__);
    if (reservations.setPriorityAndPreEmptability(reservationId, priority, preEmptable, tran) != 0) {
        getErrCodeAndString(reservations);
        if (failureLogging_)
            getLogger()->Error(kResourceReleaseReservation,
                               "%s:%d: Error setting Priority %d and Preemptability %dfor ReservationId %d, due to error "
                               "%d %s",
                               __FILE__, __LINE__, priority, preEmptable, reservationId, getErrorCode(),
                               getLastErrorText());
        return -1;
    }
    return 0;
}

// With rcid 0 or less, releases every holder row this job has on the reservation, stopping at the
// first failure; otherwise only the given holder, after which it releases or settles the
// reservation.
MmStatus MMResourceToJobDB::release(const MMResource_t& reservation, long long jobId, int rcid, bool logical,
                                    bool copyManager, RsvBitMask bits, DBtran* tran) {
    const int reservationId = reservation.ReservationId;
    if (rcid <= 0) {
        MMResourceToJob_t* mine = nullptr;
        int count = 0;
        if (getList(reservationId, jobId, mine, count, nullptr) != 0) {
            if (failureLogging_)
                getLogger()->Error(kResourceReleaseReservation,
                                   "%s:%d: Error retreiving ResourceToJobList for  ReservationId %d, Job %lld due to "
                                   "error %d %s",
                                   __FILE__, __LINE__, reservationId, jobId, getErrorCode(), getLastErrorText());
            return -1;
        }
        MmStatus answer = 0;
        // An empty list leaves answer at 0, so the reservation is still checked below.
        for (int i = 0; i < count && answer == 0; ++i) answer = releaseResToJob(mine[i].RCID, reservation, jobId, bits, tran);
        DeleteList(mine, __FILE__, __LINE__);
        if (answer != 0) return -1;
    } else if (releaseResToJob(rcid, reservation, jobId, bits, tran) != 0) {
        return -1;
    }
    MMResourceToJob_t* left = nullptr;
    int count = 0;
    if (getListByResId(reservationId, left, count, nullptr) != 0) {
        if (failureLogging_)
            getLogger()->Error(kResourceReleaseReservation,
                               "%s:%d: Error Get ResourceToJob List for  for ReservationId %d, due to error %d %s",
                               __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    // Only the count of remaining holders is needed, so the list is freed at once.
    DeleteList(left, __FILE__, __LINE__);
    // The last holder is gone: the reservation is released, with copyManager and logical passed in
    // that order.
    if (count == 0) {
        MMResourceDB reservations(*getLogger(), failureLogging_);
        if (reservations.releaseResource(reservationId, copyManager, logical, tran) != 0) {
            getErrCodeAndString(reservations);
            return -1;
        }
        return 0;
    }
    // Holders remain, so the reservation's stream, priority and pre-emptability are settled from
    // them.
    return settleReservation(reservationId, tran);
}

// Loads the reservation, then passes rcid -1 so every holder row of the job on it is released.
MmStatus MMResourceToJobDB::release(int reservationId, long long jobId, bool logical, bool copyManager,
                                    RsvBitMask bits, DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MMResource_t reservation;
    if (reservations.getInfo(reservationId, reservation, nullptr) != 0) {
        getErrCodeAndString(reservations);
        if (failureLogging_)
            getLogger()->Error(kResourceReleaseReservation,
                               "%s:%d: Error getting Resource Info ReservationId %d while releasing for job %lld due to "
                               "error %d %s",
                               __FILE__, __LINE__, reservationId, jobId, getErrorCode(), getLastErrorText());
        return -1;
    }
    return release(reservation, jobId, -1, logical, copyManager, bits, tran);
}

// Finds the reservation through the holder's RCID and releases only that holder; this overload
// takes copyManager before bits and logical, and reorders them for release.
MmStatus MMResourceToJobDB::releaseByRCID(int rcid, long long jobId, bool copyManager, RsvBitMask bits, bool logical,
                                          DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MMResource_t reservation;
    int returnCode = 0;
    if (reservations.getInfoByRCID(rcid, reservation, returnCode, nullptr) != 0) {
        getErrCodeAndString(reservations);
        return -1;
    }
    return release(reservation, jobId, rcid, logical, copyManager, bits, tran);
}
