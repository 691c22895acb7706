// The sweeps of holder rows: timed-out holdings and holdings of ended jobs, cached holdings of an
// application or storage policy, and removing every holder row.

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"

// list and count are reset first, so a failure before the query still leaves them null and 0. The
// rows found are handed to the caller through list and are not freed here. A row matches in two
// cases. The first: its ReleaseTime is more than timeout seconds in the past, not 0, and its mask
// has bit 2 or 4. The second: its job is gone from JMJobInfo and either its mask has bit 1, or it
// has bit 2 or 4 and no drive of its reservation is occupied or mounted.
MmStatus MMResourceToJobDB::releaseAllTimedOut(long timeout, MMResourceToJob_t*& list, int& count, DBtran* tran) {
    list = nullptr;
    count = 0;
    return runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        MMResourceDB reservations(*getLogger(), failureLogging_);
        char where[4096];
        MMCallMMDBsprintf(
            __FILE__, __LINE__, where, sizeof where - 1,
            "(ReleaseTime < (dbo.GetUnixTime(GetUTCDate()) - %ld) AND ReleaseTime <> %d AND (ReserveBitMask & (%d | "
            "%d)) > 0) OR  (  NOT EXISTS(SELECT 1 FROM JMJobInfo J WHERE J.JobId = MMResourceToJob.JobId_l)  AND  (  "
            "(ReserveBitMask & %d) > 0  OR  ( (ReserveBitMask & (%d | %d)) > 0 and  NOT EXISTS(SELECT 1 FROM MMDrive D, "
            "MMResource R WHERE D.DriveId = R.DriveId AND R.ReservationId = MMResourceToJob.ReservationId AND "
            "(D.DriveOccupied = 1 OR D.MountStatus <> 0))  )  )  )",
            timeout, 0, 2, 4, 1, 2, 4);
        if (GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__) != 0) return -1;
        // Each row is released with the bits it kept when it was read: 2, then 4, then 1 (or all
        // of it when its release time is set).
        for (int i = 0; i < count; ++i) {
            const MMResourceToJob_t& row = list[i];
            const long long jobId = MMJobHalves::join(row.JobId_h, row.JobId_l);
            // The first failing release returns -1 at once, so later rows and later bits of the
            // same row are left unreleased.
            if ((row.ReserveBitMask & RSV_BIT_DM) != 0 &&
                releaseByRCID(row.RCID, jobId, true, RSV_BIT_DM, false, use) != 0)
                return -1;
            if ((row.ReserveBitMask & RSV_BIT_DRIVE2) != 0 &&
                releaseByRCID(row.RCID, jobId, true, RSV_BIT_DRIVE2, false, use) != 0)
                return -1;
            if ((row.ReserveBitMask & RSV_BIT_DRIVE) != 0 &&
                releaseByRCID(row.RCID, jobId, true, row.ReleaseTime > 0 ? RSV_BIT_NONE : RSV_BIT_DRIVE, false,
                              use) != 0)
                return -1;
        }
        // Runs after every listed row has been released, on the same transaction.
        if (reservations.releaseAllDanglings(use) != 0) {
            getErrCodeAndString(reservations);
            return -1;
        }
        return 0;
    });
}

// A row matches in three cases. With applicationId above 0, its job has that appId and TarrovinId
// 2 in JMBkpStats. With applicationId 0 and storagePolicyId above 0, its reservation's copy
// belongs to that archGroupId. Either way it must also have reservationtype 2, a non-zero
// releasetime, and inuse 0 or an empty mask. Separately, any reservationtype 1 row whose job is
// gone from JMJobInfo matches whatever the ids. With both ids at 0, only that last clause can
// match. The subqueries read uncommitted.
MmStatus MMResourceToJobDB::releaseAllCachedResources(int applicationId, int storagePolicyId, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        MMResourceDB reservations(*getLogger(), failureLogging_);
        char where[4096];
        MMCallMMDBsprintf(
            __FILE__, __LINE__, where, sizeof where - 1,
            " (\t(\t(\t%d > 0 and\tRCId in (\tselect restojob.RCID from JMBkpStats job with (readuncommitted), "
            "MMResourceToJob restojob with (readuncommitted)\twhere\tjob.TarrovinId = 2\tand\tjob.appId = %d\tand\t"
            "job.jobId = restojob.jobId_l)\t)\tOR\t(\t%d = 0 AND %d > 0 AND\tReservationId in (\tselect "
            "res.ReservationId from MMResource res with (readuncommitted), ArchGroupCopy copy with (readuncommitted)\t"
            "where\tres.copyId = copy.Id\tand\tcopy.archGroupId = %d)\t)\t)\tAND reservationtype = 2 \tAND releasetime "
            "!= 0 AND (inuse = 0 OR ReserveBitMask = 0)  ) OR (\treservationtype = 1\tAND NOT EXISTS (SELECT DISTINCT "
            "JobId FROM JMJobInfo with (readuncommitted) where JobId = JobId_l) )",
            applicationId, applicationId, applicationId, storagePolicyId, storagePolicyId);
        MMResourceToJob_t* list = nullptr;
        int count = 0;
        if (GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__) != 0) return -1;
        MmStatus answer = 0;
        // Stops at the first failed release; the list is still freed, and releaseAllDanglings is
        // skipped when any release failed.
        for (int i = 0; i < count && answer == 0; ++i)
            answer = releaseByRCID(list[i].RCID, MMJobHalves::join(list[i].JobId_h, list[i].JobId_l), false,
                                   RSV_BIT_NONE, false, use);
        DeleteList(list, __FILE__, __LINE__);
        if (answer != 0) return -1;
        if (reservations.releaseAllDanglings(use) != 0) {
            getErrCodeAndString(reservations);
            return -1;
        }
        return 0;
    });
}

MmStatus MMResourceToJobDB::releaseAllStreams(DBtran* tran) {
    // "1 = 1" matches every row, so every holder row of every job is deleted.
    char where[] = "1 = 1";
    return deleteRowForQuery(where, tran);
}
