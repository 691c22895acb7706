// Holder look-ups and counts, per-job priority and pre-emptability, one holder with its
// reservation, the jobs using a data-mover host and the single-column setters.

#include "Db/Proc/MMGetReservationJobInfoByRCId.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"

MmStatus MMResourceToJobDB::getList(MMResourceToJob_t*& list, int& count, DBtran*) {
    return GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__);
}

// Matches every holder row of one reservation; the DBtran argument is unnamed, so the read runs
// apart from the caller's transaction, as in the other look-ups here.
MmStatus MMResourceToJobDB::getListByResId(int reservationId, MMResourceToJob_t*& list, int& count, DBtran*) {
    return listWhere(list, count, nullptr, __LINE__, "ReservationId = %d ", reservationId);
}

// The job id is split into its high and low halves, which are matched against the JobId_h and
// JobId_l columns; the column names go in through %s.
MmStatus MMResourceToJobDB::getList(int reservationId, long long jobId, MMResourceToJob_t*& list, int& count,
                                    DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__, "%s = %d AND %s = %d AND %s = %d", "ReservationId",
                     reservationId, "JobId_h", job.high, "JobId_l", job.low);
}

// A negative inUse drops the InUse filter: inUse = -1 gives the same rows as
// getList(reservationId, jobId), while inUse = 0 keeps only rows whose InUse column is 0.
MmStatus MMResourceToJobDB::getList(int reservationId, long long jobId, int inUse, MMResourceToJob_t*& list,
                                    int& count, DBtran* tran) {
    // tran is passed on here only so the overload gets the same argument; that overload does not
    // use it either.
    if (inUse < 0) return getList(reservationId, jobId, list, count, tran);
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__, "%s = %d AND %s = %d AND %s = %d AND %s = %d", "ReservationId",
                     reservationId, "JobId_h", job.high, "JobId_l", job.low, "InUse", inUse);
}

// Builds the same filter as getList(reservationId, jobId, ...), only with its arguments in a
// different order.
MmStatus MMResourceToJobDB::getListByJobAndResId(long long jobId, int reservationId, MMResourceToJob_t*& list,
                                                 int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__, "ReservationId = %d AND JobId_h = %d AND JobId_l = %d",
                     reservationId, job.high, job.low);
}

// Returns the job's holder rows across all its reservations; setPremptabilityForJob and
// setPriorityForJob walk this list after their updates.
MmStatus MMResourceToJobDB::getListByJobId(long long jobId, MMResourceToJob_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__, "%s = %d AND %s = %d", "JobId_h", job.high, "JobId_l", job.low);
}

// Narrows the job's holder rows to one client token.
MmStatus MMResourceToJobDB::getListByJobandTokenId(long long jobId, int clientTokenId, MMResourceToJob_t*& list,
                                                   int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__, "JobId_h = %d AND JobId_l = %d AND ClientTokenId = %d", job.high,
                     job.low, clientTokenId);
}

// Narrows the job's holder rows to those whose PrimaryRCID column equals primaryRcid.
MmStatus MMResourceToJobDB::getListByJobAndPrimaryRCID(long long jobId, int primaryRcid, MMResourceToJob_t*& list,
                                                       int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__, "JobId_h = %d and JobId_l = %d and PrimaryRCID = %d", job.high,
                     job.low, primaryRcid);
}

// Combines the token and primary RCID filters; a row must match all four values.
MmStatus MMResourceToJobDB::getListByJobTokenAndPrimaryRCID(long long jobId, int clientTokenId, int primaryRcid,
                                                            MMResourceToJob_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__,
                     "JobId_h = %d AND JobId_l = %d AND ClientTokenId = %d AND PrimaryRCID = %d", job.high, job.low,
                     clientTokenId, primaryRcid);
}

// Matches on PrimaryRCID alone, so rows of any job are returned.
MmStatus MMResourceToJobDB::getListByPrimaryRCID(int primaryRcid, MMResourceToJob_t*& list, int& count, DBtran*) {
    return listWhere(list, count, nullptr, __LINE__, "PrimaryRCID = %d", primaryRcid);
}

// type is compared with the holder row's own ReservationType column, not the reservation's.
MmStatus MMResourceToJobDB::getListByJobAndResType(long long jobId, int type, MMResourceToJob_t*& list, int& count,
                                                   DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__, "ReservationType = %d AND JobId_h = %d AND JobId_l = %d", type,
                     job.high, job.low);
}

// The copy is matched through a subquery on MMResource, since holder rows carry only the
// ReservationId.
MmStatus MMResourceToJobDB::getListByJobAndCopy(long long jobId, int copyId, MMResourceToJob_t*& list, int& count,
                                                DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__,
                     "JobId_h = %d and JobId_l = %d and ReservationId IN (Select ReservationId from MMResource where "
                     "CopyId = %d)",
                     job.high, job.low, copyId);
}

// Keeps only live holders: the holder's ReleaseTime must still be 0 and the reservation's
// LogicalRelease must be 0.
MmStatus MMResourceToJobDB::getAllocatedListByJobAndCopy(long long jobId, int copyId, MMResourceToJob_t*& list,
                                                         int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__,
                     "JobId_h = %d AND JobId_l = %d AND ReleaseTime = 0 AND ReservationId IN (Select ReservationId from "
                     "MMResource where CopyId = %d AND LogicalRelease = 0)",
                     job.high, job.low, copyId);
}

MmStatus MMResourceToJobDB::getListByJobAndMediaGroup(long long jobId, int mediaGroupId, MMResourceToJob_t*& list,
                                                      int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__,
                     "JobId_h = %d and JobId_l = %d and ReservationId IN (Select ReservationId from MMResource where "
                     "MediaGroupId = %d)",
                     job.high, job.low, mediaGroupId);
}

// Reservations whose HasJobInterrupted is nonzero are left out, even when volume and drive pool
// match.
MmStatus MMResourceToJobDB::getListByJobVolDrvPoolId(long long jobId, int volumeId, int drivePoolId,
                                                     MMResourceToJob_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, nullptr, __LINE__,
                     "ReservationId in (SELECT ReservationId FROM MMResource WHERE VolumeId = %d AND DrivePoolId = %d "
                     "AND HasJobInterrupted = 0) AND JobId_h = %d AND JobId_l = %d",
                     volumeId, drivePoolId, job.high, job.low);
}

// clientId is matched against MMResource.ClientId; getListOfJobsUsingMA builds its job set from
// this list.
MmStatus MMResourceToJobDB::getListByHostId(int clientId, MMResourceToJob_t*& list, int& count, DBtran*) {
    return listWhere(list, count, nullptr, __LINE__,
                     "ReservationId in (SELECT ReservationId FROM MMResource WHERE ClientId = %d)", clientId);
}

MmStatus MMResourceToJobDB::getListByVolId(int volumeId, MMResourceToJob_t*& list, int& count, DBtran*) {
    return listWhere(list, count, nullptr, __LINE__,
                     "ReservationId in (SELECT ReservationId FROM MMResource WHERE VolumeId = %d)", volumeId);
}

MmStatus MMResourceToJobDB::getListByLibraryId(int libraryId, MMResourceToJob_t*& list, int& count, DBtran*) {
    return listWhere(list, count, nullptr, __LINE__,
                     "ReservationId in (SELECT ReservationId FROM MMResource WHERE LibraryId = %d)", libraryId);
}

// Passes Priority as the third argument of listWhere; settleReservation calls this first and takes
// its priority and pre-emptability from the first row returned.
MmStatus MMResourceToJobDB::getNonPreemtableJobList(int reservationId, MMResourceToJob_t*& list, int& count,
                                                    DBtran*) {
    return listWhere(list, count, "Priority", __LINE__, "ReservationId = %d AND Preemptable = 0 ", reservationId);
}

// Same Priority argument as above, without the pre-emptability filter; settleReservation falls
// back to it when no holder is non-pre-emptable.
MmStatus MMResourceToJobDB::getListByPriority(int reservationId, MMResourceToJob_t*& list, int& count, DBtran*) {
    return listWhere(list, count, "Priority", __LINE__, "ReservationId = %d", reservationId);
}

// Reads one holder row by RCID; the sprintf is bounded one byte short of the buffer, and the
// status code GetRowForQuery fills in is discarded, only its return value reaching the caller.
MmStatus MMResourceToJobDB::getInfo(int rcid, MMResourceToJob_t& row, DBtran*) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "RCID = %d", rcid);
    int returnCode = 0;
    return GetRowForQuery(where, row, returnCode, nullptr);
}

// Counts every holder of the reservation; releaseResToJob uses it to tell whether a drive
// reservation is shared.
MmStatus MMResourceToJobDB::getJobCountByResId(int reservationId, int& count, DBtran*) {
    return countWhere(count, __LINE__, "ReservationId = %d ", reservationId);
}

// settleReservation uses this with RESERVATION_TYPE_WRITE to decide whether the reservation's
// stream is cleared.
MmStatus MMResourceToJobDB::getJobCountByResTypeAndResId(int reservationId, int type, int& count, DBtran*) {
    return countWhere(count, __LINE__, "ReservationId = %d AND ReservationType = %d", reservationId, type);
}

// setPremptabilityForJob asks here for the count of holders keeping the opposite value.
MmStatus MMResourceToJobDB::getCountByPreemptability(int reservationId, int preEmptable, int& count, DBtran*) {
    return countWhere(count, __LINE__, "ReservationId = %d AND PreEmptable = %d", reservationId, preEmptable);
}

// Counts holders whose ReserveBitMask has the RSV_BIT_DM bit set, whatever other bits they hold.
MmStatus MMResourceToJobDB::getDMMaskSetCountByResId(int reservationId, int& count, DBtran*) {
    return countWhere(count, __LINE__, "ReservationId = %d AND (ReserveBitMask & %d) <> 0 ", reservationId,
                      static_cast<int>(RSV_BIT_DM));
}

// Counts holder rows, not distinct jobs, on drive-pool reservations that are not marked
// interrupted.
MmStatus MMResourceToJobDB::getJobCountByDrivePool(int drivePoolId, int& count, DBtran*) {
    return countWhere(count, __LINE__,
                      "ReservationId IN (Select ReservationId from MMResource where DrivePoolId = %d and "
                      "HasJobInterrupted = 0) ",
                      drivePoolId);
}

// Only holders of write type are counted, and only on media reservations not marked interrupted.
MmStatus MMResourceToJobDB::getWriteJobCountByMediaId(int mediaId, int& count, DBtran*) {
    return countWhere(count, __LINE__,
                      "ReservationType = %d AND ReservationId IN (Select ReservationId from MMResource where MediaId = "
                      "%d and HasJobInterrupted = 0) ",
                      static_cast<int>(RESERVATION_TYPE_WRITE), mediaId);
}

// Updates every holder row of the job first, then for each reservation the job holds decides
// whether the reservation itself changes; the loop stops at the first failed step and returns -1.
MmStatus MMResourceToJobDB::setPremptabilityForJob(long long jobId, int preEmptable, DBtran* tran) {
    const MMJobHalves job(jobId);
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "JobId_h = %d AND JobId_l = %d", job.high, job.low);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "PreEmptable = %d", preEmptable);
    // The job's rows must already carry the new value before the count below, or they would count
    // as disagreeing and no reservation could ever follow the job.
    if (executeUpdateQuery(where, set, tran) != 0) return -1;
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    if (getListByJobId(jobId, list, count, nullptr) != 0) return -1;
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        MMResource_t reservation;
        if (reservations.getInfo(list[i].ReservationId, reservation, nullptr) != 0) {
            getErrCodeAndString(reservations);
            answer = -1;
            break;
        }
        // A reservation already at the requested value needs no write.
        if (preEmptable == reservation.PreEmptable) continue;
        // The reservation follows only when no holder of it keeps the opposite value.
        int disagreeing = 0;
        // preEmptable of 0 or less counts rows with 1, any positive value counts rows with 0; e.g.
        // preEmptable = 1 on a reservation at 0 with no other holder at 0 sets the reservation to
        // 1.
        if (getCountByPreemptability(list[i].ReservationId, preEmptable <= 0 ? 1 : 0, disagreeing, nullptr) != 0) {
            answer = -1;
            break;
        }
        if (disagreeing == 0 && reservations.setPreEmptability(list[i].ReservationId, preEmptable, tran) != 0) {
            getErrCodeAndString(reservations);
            answer = -1;
        }
    }
    // The holder list is freed after the loop on every path, including the early break.
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// Updates the job's holder rows, then lowers the priority of each pre-emptable reservation the job
// holds; reservations whose PreEmptable is not 1 keep their priority.
MmStatus MMResourceToJobDB::setPriorityForJob(long long jobId, int priority, DBtran* tran) {
    const MMJobHalves job(jobId);
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "JobId_h = %d AND JobId_l = %d", job.high, job.low);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Priority = %d", priority);
    if (executeUpdateQuery(where, set, tran) != 0) return -1;
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    if (getListByJobId(jobId, list, count, nullptr) != 0) return -1;
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MmStatus answer = 0;
    for (int i = 0; i < count; ++i) {
        MMResource_t reservation;
        if (reservations.getInfo(list[i].ReservationId, reservation, nullptr) != 0) {
            getErrCodeAndString(reservations);
            answer = -1;
            break;
        }
        // Only reservations whose PreEmptable is exactly 1 are touched.
        if (reservation.PreEmptable != 1) continue;
        // The reservation keeps the smaller value: a reservation at 50 becomes 30 for priority 30
        // but stays 50 for priority 70.
        const int lowered = priority < reservation.Priority ? priority : reservation.Priority;
        if (reservations.setPriorityAndPreEmptability(list[i].ReservationId, lowered, 1, tran) != 0) {
            getErrCodeAndString(reservations);
            answer = -1;
            break;
        }
    }
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// Starts from true and returns false as soon as any reservation of the job has a positive
// interrupting-job half or HasJobInterrupted of 1; a job with no reservations stays interruptable.
MmStatus MMResourceToJobDB::isJobInterruptable(long long jobId, bool& interruptable, DBtran*) {
    interruptable = true;
    MMResourceDB reservations(*getLogger());
    MMResource_t* list = nullptr;
    int count = 0;
    if (reservations.getListByJobId(jobId, list, count, nullptr) != 0) {
        getErrCodeAndString(reservations);
        // On a failed look-up the output is false and -1 is returned, so callers that ignore the
        // status still treat the job as not interruptable.
        interruptable = false;
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (list[i].IntrJobId_h > 0 || list[i].IntrJobId_l > 0 || list[i].HasJobInterrupted == 1) {
            interruptable = false;
            break;
        }
    }
    reservations.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// Reports whether any given row is a read reservation; a null array or a count of 0 or less gives
// false, and the status is 0 on every path.
MmStatus MMResourceToJobDB::isResTypeRead(const MMResourceToJob_t* rows, int count, bool& isRead, DBtran*) {
    isRead = false;
    for (int i = 0; i < count && rows != nullptr; ++i) {
        if (rows[i].ReservationType == RESERVATION_TYPE_READ) {
            isRead = true;
            break;
        }
    }
    return 0;
}

// Adds the job ids of every holder on the client's reservations to jobs; the set is not cleared
// first, and several rows of one job collapse into a single id.
MmStatus MMResourceToJobDB::getListOfJobsUsingMA(int clientId, std::set<long long>& jobs, DBtran*) {
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    if (getListByHostId(clientId, list, count, nullptr) != 0) {
        getLogger()->Error("getListOfJobsUsingMA", "Failed to get list of reservation on Client[%d]", clientId);
        return -1;
    }
    // MMJobHalves::join rebuilds the full id from the two stored halves.
    for (int i = 0; i < count; ++i) jobs.insert(MMJobHalves::join(list[i].JobId_h, list[i].JobId_l));
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// Returns executeUpdateQuery's status unchanged; rcid picks at most the row with that RCID.
MmStatus MMResourceToJobDB::setDestMedGrpId(int rcid, int mediaGroupId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "RCID", rcid);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "DestMediaGroupId", mediaGroupId);
    return executeUpdateQuery(where, set, tran);
}

// Moves one holder row to another reservation by rewriting its ReservationId.
MmStatus MMResourceToJobDB::setReservationIdByRCID(int rcid, int reservationId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "RCID = %d", rcid);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "ReservationId = %d", reservationId);
    return executeUpdateQuery(where, set, tran);
}

// Reads one holder and its reservation through a stored procedure in a single call; on failure it
// records the error, logs it and returns -1, leaving both outputs as they were.
MmStatus MMResourceToJobDB::getInfo(long long jobId, int rcid, MMResource_t& reservation, MMResourceToJob_t& holder,
                                    DBtran* tran) {
    MMGetReservationJobInfoByRCId call(tran);
    call.setIsolationType(4);
    // The procedure takes the job id's low 32 bits.
    call.setValues(MMJobHalves(jobId).low, rcid);
    const int returnCode = getOneRow(call, false, -1, 0);
    if (returnCode != mmdb::db::kOk) {
        setError(282);
        setDBError(returnCode);
        getLogger()->Error("MMResourceToJobDB::getInfo",
                           "%s:%d: Error retrieving reservation information for job %lld, rcId [%d], error [%d] = %s",
                           __FILE__, __LINE__, jobId, rcid, returnCode, call.getErrorStr(returnCode));
        return -1;
    }
    // The procedure returns separate columns for holder and reservation values, e.g. o_Priority
    // for the holder and o_ResPriority for the reservation.
    const MMGetReservationJobInfoByRCId_t& row = *call.getDataPtr();
    // Reset first so fields the procedure does not return hold default values rather than the
    // caller's old data.
    holder = MMResourceToJob_t();
    holder.ReservationId = row.o_ReservationId;
    // JobId_h is fixed at 0; the procedure's single job id column fills JobId_l.
    holder.JobId_h = 0;
    holder.JobId_l = row.o_JobId;
    holder.Priority = row.o_Priority;
    holder.PreEmptable = row.o_PreEmptable;
    holder.InUse = row.o_InUse;
    holder.ReserveBitMask = row.o_ReserveBitMask;
    holder.ReleaseTime = row.o_ReleaseTime;
    holder.ReservationType = row.o_ReservationType;
    holder.RCID = row.o_RCID;
    holder.PrimaryRCID = row.o_PrimaryRCID;
    holder.ClientTokenId = row.o_ClientTokenId;
    holder.DestMediaGroupId = row.o_DestMediaGroupId;
    holder.LogicalReleased = row.o_LogicalReleased;
    holder.Flag = row.o_Flag;
    holder.CIEngineCoreId = row.o_CIEngineCoreId;
    holder.AppClientId = row.o_AppClientId;

    // Reset for the same reason; IntrJobId_h is likewise fixed at 0 below while o_IntrJobId fills
    // the low half.
    reservation = MMResource_t();
    reservation.ReservationId = row.o_ReservationId;
    reservation.CopyId = row.o_CopyId;
    reservation.StreamId = row.o_StreamId;
    reservation.VolumeId = row.o_VolumeId;
    reservation.MediaId = row.o_MediaId;
    reservation.DriveId = row.o_DriveId;
    reservation.ClientId = row.o_ClientId;
    reservation.DrivePoolId = row.o_DrivePoolId;
    reservation.MasterPoolId = row.o_MasterPoolId;
    reservation.MediaGroupId = row.o_MediaGroupId;
    reservation.IntrJobId_h = 0;
    reservation.IntrJobId_l = row.o_IntrJobId;
    reservation.HasJobInterrupted = row.o_HasJobInterrupted;
    reservation.ReservationType = row.o_ResReservationType;
    reservation.ReservationTime = row.o_ReservationTime;
    reservation.Priority = row.o_ResPriority;
    reservation.PreEmptable = row.o_ResPreEmptable;
    reservation.IsResDummy = row.o_IsResDummy;
    reservation.Released = row.o_Released;
    reservation.ResourceFlag = row.o_ResourceFlag;
    reservation.PrimaryResId = row.o_PrimaryResId;
    reservation.IntrResId = row.o_IntrResId;
    reservation.LogicalRelease = row.o_LogicalRelease;
    reservation.DoNotInterrupt = row.o_DoNotInterrupt;
    reservation.LibraryId = row.o_LibraryId;
    reservation.LibraryTypeId = row.o_LibraryTypeId;
    reservation.SpareGroupId = row.o_SpareGroupId;
    reservation.MountPathId = row.o_MountPathId;
    reservation.DriveInUseByDM = row.o_DriveInUseByDM;
    reservation.ScheduleRunId = row.o_ScheduleRunId;
    reservation.NoOtherSchedule = row.o_NoOtherSchedule;
    reservation.ReleaseTime = row.o_ResReleaseTime;
    reservation.Flag = row.o_ResFlag;
    return 0;
}
