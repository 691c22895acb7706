// Reserving for a job: a new reservation with its first holder, joining an existing one, the DM
// bit a joining holder inherits, and the client-token and in-use markers of holder rows.

#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

// Creates a new reservation from the holder. The reservation takes the holder's Priority and
// PreEmptable, plus the current second as ReservationTime. It is added through
// MMResourceDB::addResource, which fills copyManager and reservationId. If that fails, its error
// code and text are copied here and -1 returns before any holder row is written. Otherwise the new
// id goes into the holder, the DM bit is inherited and the holder row is added, with
// addResourceToJob receiving the negation of givenRcid.
MmStatus MMResourceToJobDB::reserveForJob(MMResource_t& reservation, MMResourceToJob_t& holder, bool givenRcid,
                                          bool& copyManager, int& reservationId, int& rcid, DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    reservation.Priority = holder.Priority;
    reservation.PreEmptable = holder.PreEmptable;
    reservation.ReservationTime = static_cast<int>(mmdb::nowSeconds());
    // The job id is rebuilt from the holder's JobId_h and JobId_l halves for addResource.
    const long long jobId = MMJobHalves::join(holder.JobId_h, holder.JobId_l);
    if (reservations.addResource(reservation, jobId, copyManager, reservationId, tran) != 0) {
        getErrCodeAndString(reservations);
        return -1;
    }
    // Must be set before updateMaskForMXJobs, which counts DM-masked holders by
    // holder.ReservationId.
    holder.ReservationId = reservationId;
    if (updateMaskForMXJobs(holder, tran) != 0) return -1;
    return addResourceToJob(holder, !givenRcid, rcid, tran);
}

// Joins an existing reservation known only by id. The reservation is read with a null transaction
// instead of tran, and a failed read copies the MMResourceDB error and returns -1.
MmStatus MMResourceToJobDB::reserveForJob(const int& reservationId, MMResourceToJob_t& holder, bool givenRcid,
                                          int& rcid, DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MMResource_t reservation;
    if (reservations.getInfo(reservationId, reservation, nullptr) != 0) {
        getErrCodeAndString(reservations);
        return -1;
    }
    return setPreemptAndAddResToJob(reservation, holder, givenRcid, rcid, tran);
}

// Joins a reservation whose record the caller already has; no read is made, so its ReservationId,
// Priority and PreEmptable are trusted as given.
MmStatus MMResourceToJobDB::reserveForJob(MMResource_t& reservation, MMResourceToJob_t& holder, bool givenRcid,
                                          int& rcid, DBtran* tran) {
    return setPreemptAndAddResToJob(reservation, holder, givenRcid, rcid, tran);
}

MmStatus MMResourceToJobDB::setPreemptAndAddResToJob(MMResource_t& reservation, MMResourceToJob_t& holder,
                                                     bool givenRcid, int& rcid, DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    // A holder that is not pre-emptable makes the reservation not pre-emptable; the smaller
    // priority number wins.
    const int preEmptable = holder.PreEmptable == 0 ? 0 : reservation.PreEmptable;
    // Example: reservation Priority 5 with PreEmptable 1, joined by a holder with Priority 3 and
    // PreEmptable 0, is stored as Priority 3, PreEmptable 0. A later holder with PreEmptable 1
    // keeps the stored 0.
    const int priority = reservation.Priority < holder.Priority ? reservation.Priority : holder.Priority;
    // The merged values are written to the reservation row under tran before the holder row
    // exists; on failure the error is copied, logged when failureLogging_ is set, and -1 returns.
    if (reservations.setPriorityAndPreEmptability(reservation.ReservationId, priority, preEmptable, tran) != 0) {
        getErrCodeAndString(reservations);
        if (failureLogging_)
            getLogger()->Error("MMResourceToJobDB::setPreemptAndAddResToJob",
                               "%s:%d: Error setting Priority %d and Preemptability %dfor ReservationId %d, due to "
                               "error %d %s",
                               __FILE__, __LINE__, priority, preEmptable, reservation.ReservationId, getErrorCode(),
                               getLastErrorText());
        return -1;
    }
    holder.ReservationId = reservation.ReservationId;
    if (updateMaskForMXJobs(holder, tran) != 0) return -1;
    return addResourceToJob(holder, !givenRcid, rcid, tran);
}

// Counts the reservation's holder rows that carry the DM mask, reading with a null transaction;
// the DBtran argument is unused. Only the in-memory holder changes: a positive count ORs
// RSV_BIT_DM into ReserveBitMask and keeps the other bits, while a count of 0 leaves the mask as
// it was. It is never cleared here.
MmStatus MMResourceToJobDB::updateMaskForMXJobs(MMResourceToJob_t& holder, DBtran*) {
    int count = 0;
    if (getDMMaskSetCountByResId(holder.ReservationId, count, nullptr) != 0) {
        if (failureLogging_)
            getLogger()->Error("MMResourceToJobDB::updateMaskForMXJobs",
                               "%s:%d: Error getting number Of Jobs with DM mask Set  for ReservationId %d, due to "
                               "error %d %s",
                               __FILE__, __LINE__, holder.ReservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    if (count > 0) holder.ReserveBitMask |= RSV_BIT_DM;
    return 0;
}

// The first matching case picks the rows. A positive rcid selects that one row, whatever the other
// arguments are. Otherwise a positive jobId needs a positive streamId or, failing that, a positive
// mediaGroupId. Example: rcid 0, jobId 42, streamId 0, mediaGroupId 7 uses the mediaGroupId form.
// The job id is split into halves to match JobId_h and JobId_l.
MmStatus MMResourceToJobDB::setClientToken(int rcid, long long jobId, int streamId, int mediaGroupId,
                                           int clientTokenId, DBtran* tran) {
    const MMJobHalves job(jobId);
    char where[4096];
    if (rcid > 0) {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "RCID = %d", rcid);
    } else if (jobId > 0 && streamId > 0) {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "ReservationId in (SELECT ReservationId FROM MMResource WHERE streamId = %d) AND JobId_h = "
                          "%d AND JobId_l = %d ",
                          streamId, job.high, job.low);
    } else if (jobId > 0 && mediaGroupId > 0) {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "ReservationId in (SELECT ReservationId FROM MMResource WHERE mediaGroupId = %d) AND JobId_h "
                          "= %d AND JobId_l = %d ",
                          mediaGroupId, job.high, job.low);
    } else {
        // Nothing names holder rows: no update runs.
        setError(MM_STATUS_UPDATE_FAILED);
        setDBError(100);
        return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "clientTokenId = %d", clientTokenId);
    return executeUpdateQuery(where, set, tran);
}

// The caller's WHERE is used as given. An inUse of 0 also stamps ReleaseTime with the current
// second; any other value, negative included, sets only InUse and keeps ReleaseTime.
MmStatus MMResourceToJobDB::markInUse(char* where, int inUse, DBtran* tran) {
    char set[4096];
    if (inUse == 0)
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "InUse = %d, ReleaseTime = %d", 0,
                          static_cast<int>(mmdb::nowSeconds()));
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "InUse = %d", inUse);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMResourceToJobDB::setStreamInUse(long long jobId, int copyId, int streamId, int inUse, DBtran* tran) {
    const MMJobHalves job(jobId);
    char where[4096];
    // A positive copyId limits the change to holders whose reservation has that CopyId and
    // StreamId; otherwise every holder row of the job is marked and streamId is ignored.
    if (copyId > 0)
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "JobId_h = %d AND JobId_l = %d AND ReservationId IN (Select ReservationId from MMResource "
                          "where CopyId = %d and StreamId = %d)",
                          job.high, job.low, copyId, streamId);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "JobId_h = %d AND JobId_l = %d", job.high,
                          job.low);
    return markInUse(where, inUse, tran);
}

MmStatus MMResourceToJobDB::setStreamInUse(int rcid, int inUse, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "RCID = %d", rcid);
    return markInUse(where, inUse, tran);
}
