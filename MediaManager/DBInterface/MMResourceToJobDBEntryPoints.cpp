// Release entry points by job, client token, volume, drive and reservation, the reservations a
// job interrupted, and the bit-mask operations on all holders of a reservation.

#include <vector>

#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"

// Works in two phases and stops at the first failure. First it releases the reservations this job
// interrupted that are already marked Released. Then it releases each of the job's holder rows by
// RCID. A null clientTokenId means no token filter; a pointer lets any token value, 0 included,
// act as the filter.
MmStatus MMResourceToJobDB::releaseJobHolders(long long jobId, const int* clientTokenId, bool logical,
                                              bool copyManager, RsvBitMask bits, DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MMResource_t* interrupted = nullptr;
    int count = 0;
    // The list is read outside the transaction. On failure the reservation object's error is
    // copied into this object.
    if (reservations.getListByIntrJob(jobId, interrupted, count, nullptr) != 0) {
        getErrCodeAndString(reservations);
        return -1;
    }
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        // Interrupted reservations that are not yet marked Released are skipped here.
        if (interrupted[i].Released != 1) continue;
        if (reservations.releaseResource(interrupted[i].ReservationId, copyManager, logical, tran) != 0) {
            getErrCodeAndString(reservations);
            answer = -1;
        }
    }
    // The list is freed before the answer is checked, so a failed release does not leak it.
    reservations.DeleteList(interrupted, __FILE__, __LINE__);
    if (answer != 0) return -1;
    MMResourceToJob_t* mine = nullptr;
    // count is reused here; the second listing overwrites it.
    const MmStatus listed = clientTokenId != nullptr ? getListByJobandTokenId(jobId, *clientTokenId, mine, count, nullptr)
                                                     : getListByJobId(jobId, mine, count, nullptr);
    if (listed != 0) return -1;
    // Each holder row goes through releaseByRCID with the caller's logical flag, and the loop ends
    // at the first non-zero answer.
    for (int i = 0; i < count && answer == 0; ++i) answer = releaseByRCID(mine[i].RCID, jobId, copyManager, bits, logical, tran);
    DeleteList(mine, __FILE__, __LINE__);
    return answer;
}

MmStatus MMResourceToJobDB::release(long long jobId, bool logical, bool copyManager, RsvBitMask bits, DBtran* tran) {
    return releaseJobHolders(jobId, nullptr, logical, copyManager, bits, tran);
}

MmStatus MMResourceToJobDB::releaseByTokenId(long long jobId, int clientTokenId, bool logical, bool copyManager,
                                             RsvBitMask bits, DBtran* tran) {
    return releaseJobHolders(jobId, &clientTokenId, logical, copyManager, bits, tran);
}

MmStatus MMResourceToJobDB::release(int volumeId, int driveId, long long jobId, bool copyManager, RsvBitMask bits,
                                    DBtran* tran) {
    // A job id of 0 or less is rejected before anything is read.
    if (jobId <= 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MMResource_t* list = nullptr;
    int count = 0;
    MmStatus listed = -1;
    // For example, volume 7 with drive 5 lists by both ids, and volume 7 with drive -2 lists by
    // volume 7. Volume 0 with drive 3 matches no branch, and listed stays -1.
    if (volumeId > 0 && driveId > 0) listed = reservations.getListByVolAndDrive(jobId, volumeId, driveId, list, count, nullptr);
    else if (volumeId < 0 && driveId < 0) listed = reservations.getListByJobId(jobId, list, count, nullptr);
    // A negative id means any: the other one, 0 included, selects.
    else if (driveId < 0) listed = reservations.getListByVolumeId(jobId, volumeId, list, count, nullptr);
    else if (volumeId < 0) listed = reservations.getListByDriveId(jobId, driveId, list, count, nullptr);
    if (listed != 0) {
        // No query for the combination leaves a state with no failure reason.
        getErrCodeAndString(reservations);
        return -1;
    }
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i)
        answer = release(list[i].ReservationId, jobId, false, copyManager, bits, tran);
    reservations.DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// Shared by releaseByVolId and releaseByDriveId: volume chooses which id is looked up and which
// half is taken out.
MmStatus MMResourceToJobDB::releaseOneResource(long long jobId, int id, bool volume, bool copyManager,
                                               RsvBitMask bits, DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MMResource_t* list = nullptr;
    int count = 0;
    const MmStatus listed = volume ? reservations.getListByVolumeId(jobId, id, list, count, nullptr)
                                   : reservations.getListByDriveId(jobId, id, list, count, nullptr);
    if (listed != 0) {
        getErrCodeAndString(reservations);
        return -1;
    }
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        const MMResource_t& row = list[i];
        // Reservations marked as having interrupted a job are passed over and left as they are.
        if (row.HasJobInterrupted == 1) continue;
        // Where the reservation also holds the other resource, only this one is taken out of it.
        const bool holdsOther = volume ? row.DriveId > 0 : row.VolumeId > 0;
        // For example, releasing volume 9 from a reservation that also holds drive 4 only calls
        // releaseVolume, and this method changes no holder row. A reservation holding only volume
        // 9 goes through release together with its holder rows.
        if (holdsOther) {
            // Only the drive release is given copyManager; releaseVolume takes no such argument.
            const MmStatus taken = volume ? reservations.releaseVolume(row.ReservationId, tran)
                                          : reservations.releaseDrive(row.ReservationId, copyManager, tran);
            if (taken != 0) {
                getErrCodeAndString(reservations);
                answer = -1;
            }
        } else {
            answer = release(row.ReservationId, jobId, false, copyManager, bits, tran);
        }
    }
    reservations.DeleteList(list, __FILE__, __LINE__);
    return answer;
}

MmStatus MMResourceToJobDB::releaseByVolId(long long jobId, int volumeId, bool copyManager, RsvBitMask bits,
                                           DBtran* tran) {
    return releaseOneResource(jobId, volumeId, true, copyManager, bits, tran);
}

MmStatus MMResourceToJobDB::releaseByDriveId(long long jobId, int driveId, bool copyManager, RsvBitMask bits,
                                             DBtran* tran) {
    return releaseOneResource(jobId, driveId, false, copyManager, bits, tran);
}

MmStatus MMResourceToJobDB::releaseVolByResId(int reservationId, long long jobId, bool copyManager, RsvBitMask bits,
                                              DBtran* tran) {
    return releaseHalfByResId(reservationId, true, jobId, copyManager, bits, tran);
}

MmStatus MMResourceToJobDB::releaseDriveByResId(int reservationId, long long jobId, bool copyManager, RsvBitMask bits,
                                                DBtran* tran) {
    return releaseHalfByResId(reservationId, false, jobId, copyManager, bits, tran);
}

MmStatus MMResourceToJobDB::releaseHalfByResId(int reservationId, bool volumeHalf, long long jobId, bool copyManager,
                                               RsvBitMask bits, DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MMResource_t row;
    // A failed read of the reservation ends here, with the reservation object's status copied into
    // this object.
    if (reservations.getInfo(reservationId, row, nullptr) != 0) {
        getErrCodeAndString(reservations);
        return -1;
    }
    // Only the volume half returns early on a reservation that interrupted a job; the drive half
    // goes on.
    if (volumeHalf && row.HasJobInterrupted == 1) return 0;
    const bool holdsTheOther = volumeHalf ? row.DriveId > 0 : row.VolumeId > 0;
    // When the reservation holds only the requested resource, the whole reservation is released
    // with all of its holders.
    if (!holdsTheOther) return releaseByResId(reservationId, jobId, copyManager, bits, tran);
    const MmStatus released = volumeHalf ? reservations.releaseVolume(reservationId, tran)
                                         : reservations.releaseDrive(reservationId, copyManager, tran);
    if (released != 0) {
        getErrCodeAndString(reservations);
        return -1;
    }
    return 0;
}

MmStatus MMResourceToJobDB::releaseByResId(int reservationId, long long jobId, bool copyManager, RsvBitMask bits,
                                           DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MMResource_t row;
    // The row is kept for its VolumeId and DriveId, which later select the interrupted
    // reservations to hand back.
    if (reservations.getInfo(reservationId, row, nullptr) != 0) {
        getErrCodeAndString(reservations);
        return -1;
    }
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    if (getListByResId(reservationId, list, count, nullptr) != 0) return -1;
    // With no holders this returns success and does not touch the DM bits.
    if (count == 0) return 0;
    bool anyRead = false;
    // The read check runs only when there is more than one holder, and its return value is not
    // used. A single holder goes to the per-job loop below.
    if (count > 1) isResTypeRead(list, count, anyRead, nullptr);
    if (anyRead) {
        DeleteList(list, __FILE__, __LINE__);
        MMResourceToJob_t* mine = nullptr;
        int mineCount = 0;
        // The full list was freed above; from here only the caller's own holder rows matter.
        if (getList(reservationId, jobId, mine, mineCount, nullptr) != 0) return -1;
        int firstRead = 0;
        bool readsTwice = false;
        // For example, own rows RCID 11 (read), 12 (write) and 13 (read) give firstRead 11 and
        // readsTwice true, so only 11 is released. firstRead 0 means no read row has been found
        // yet.
        for (int i = 0; i < mineCount; ++i) {
            if (mine[i].ReservationType != RESERVATION_TYPE_READ) continue;
            if (firstRead != 0) {
                readsTwice = true;
                break;
            }
            firstRead = mine[i].RCID;
        }
        DeleteList(mine, __FILE__, __LINE__);
        // A job reading the reservation more than once gives up only its first read holding.
        if (readsTwice) return releaseByRCID(firstRead, jobId, copyManager, bits, false, tran);
        // In this read branch only the caller's job is released, and the DM pass at the end does
        // not run.
        return release(reservationId, jobId, false, copyManager, bits, tran);
    }
    // Each distinct job is released once: its release takes all of its holder rows.
    std::vector<long long> released;
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        // The job id is rebuilt from the row's two halves before it is compared and released.
        const long long holderJob = MMJobHalves::join(list[i].JobId_h, list[i].JobId_l);
        bool done = false;
        for (long long seen : released) done = done || seen == holderJob;
        if (done) continue;
        released.push_back(holderJob);
        // release takes all of this job's rows of the reservation, so later rows of the same job
        // are skipped by the seen check.
        if (release(reservationId, holderJob, false, copyManager, bits, tran) != 0) {
            answer = -1;
            break;
        }
        int left = 0;
        // Holders are counted again after each job's release. Once none remain, the job's
        // interrupted reservations on this reservation's volume or drive are resolved.
        if (getJobCountByResId(reservationId, left, nullptr) != 0) {
            answer = -1;
            break;
        }
        // A non-zero answer here also ends the loop.
        if (left == 0) answer = releaseInterruptedRes(holderJob, row.VolumeId, row.DriveId, copyManager, tran);
    }
    DeleteList(list, __FILE__, __LINE__);
    if (answer != 0) return -1;
    // Runs only after every distinct holder job is released, and it acts only when bits is exactly
    // the DM bit.
    return resetDMMaskOnAllJobs(reservationId, bits, copyManager, tran);
}

MmStatus MMResourceToJobDB::releaseInterruptedRes(long long jobId, int volumeId, int driveId, bool copyManager,
                                                  DBtran* tran) {
    MMResourceDB reservations(*getLogger(), failureLogging_);
    MMResource_t* list = nullptr;
    int count = 0;
    if (reservations.getListByIntrJob(jobId, list, count, nullptr) != 0) {
        getErrCodeAndString(reservations);
        // The failure line is written only when failure logging is on; the error state is set
        // either way.
        if (failureLogging_)
            getLogger()->Error("MMResourceToJobDB::releaseInterruptedRes",
                               "%s:%d: Error getting Resource List which have been interrupted by Job %lld due to error "
                               "%d %s",
                               __FILE__, __LINE__, jobId, getErrorCode(), getLastErrorText());
        return -1;
    }
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        const MMResource_t& row = list[i];
        // Zero means none: a volume-less or drive-less release matches no reservation by that id.
        const bool matches = (volumeId > 0 && row.VolumeId == volumeId) || (driveId > 0 && row.DriveId == driveId);
        if (!matches) continue;
        // A reservation already marked Released is released outright and never logically.
        // Otherwise its interrupting job id is set to 0, which hands it back.
        const MmStatus done = row.Released == 1
                                  ? reservations.releaseResource(row.ReservationId, copyManager, false, tran)
                                  : reservations.setIntrJobId(row.ReservationId, 0, tran);
        if (done != 0) {
            getErrCodeAndString(reservations);
            answer = -1;
        }
    }
    reservations.DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// The job id is not used. The bits are OR-ed into each row's own mask, so bits 2 on a row keeping
// 1 writes 3. ReleaseTime 0 marks the holding as fully held again.
MmStatus MMResourceToJobDB::setReserveBitMask(int reservationId, long long, RsvBitMask bits, DBtran* tran) {
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    if (getListByResId(reservationId, list, count, nullptr) != 0) return -1;
    MmStatus answer = 0;
    for (int i = 0; i < count; ++i) {
        const int mask = bits | list[i].ReserveBitMask;
        // The mask is 0 only when bits is 0 and the row keeps nothing. The loop stops there, and
        // the rows already updated stay updated.
        if (mask == 0) {
            answer = -1;
            break;
        }
        // Each holder row gets its own mask: the update names the row.
        char where[4096];
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "ReservationId = %d AND JobId_h = %d AND JobId_l = %d AND RCID = %d", reservationId,
                          list[i].JobId_h, list[i].JobId_l, list[i].RCID);
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "ReserveBitMask = %d, ReleaseTime = %d ", mask, 0);
        if (executeUpdateQuery(where, set, tran) != 0) {
            answer = -1;
            break;
        }
    }
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

MmStatus MMResourceToJobDB::resetDMMaskOnAllJobs(int reservationId, RsvBitMask bits, bool copyManager, DBtran* tran) {
    // Any value other than exactly 2 returns 0 at once, so a combined mask such as 3 does nothing
    // here.
    if (bits != RSV_BIT_DM) return 0;
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    if (getListByResId(reservationId, list, count, nullptr) != 0) return -1;
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        // Only holder rows that keep drive bit 1 give up their DM bit. A job with several such
        // rows gets one release call per row.
        if ((list[i].ReserveBitMask & RSV_BIT_DRIVE) == 0) continue;
        answer = release(reservationId, MMJobHalves::join(list[i].JobId_h, list[i].JobId_l), false, copyManager,
                         RSV_BIT_DM, tran);
    }
    // The list is freed whether the loop ended early or ran to the end.
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}
