// Changing the resources a reservation names: exchanges of its volume and drive, single-resource
// setters and releases, the stream reservations a job allocated, and the whole-table clean-ups.

#include <functional>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {
// The error code set when the job has no reservation on the old volume. 294 below covers the case
// of more than one.
constexpr int kResourceExchangeNoReservation = 282;
constexpr int kResourceExchangeSeveralReservations = 294;
constexpr const char* kResourceExchangeVolume = "MMResourceDB::exchangeVolume";
constexpr const char* kResourceExchangeVolumeAndDrive = "MMResourceDB::exchangeVolumeAndDrive";

// The current time in seconds, narrowed to int, which is what ReservationTime stores.
int resourceExchangeNow() { return static_cast<int>(mmdb::nowSeconds()); }
}  // namespace

// Reads the media group of the incoming volume with nullptr as the transaction. The exchanges
// write the group id to the row together with the new volume.
MmStatus MMResourceDB::readExchangeGroup(int newVolumeId, int& mediaGroupId) {
    MMMediaGroupDB groups(*getLogger());
    MMMediaGroup_t group;
    if (groups.getInfoByVolId(newVolumeId, group, nullptr) != 0) {
        getErrCodeAndString(groups);
        return -1;
    }
    mediaGroupId = group.MediaGroupId;
    return 0;
}

// This is the shared tail of every exchange: run the update, then reset ReleaseTime on the
// reservation's ResourceToJob rows. The failure-line callback runs only when failureLogging_ is
// set, so its message is not built otherwise. A failed update returns before the reset.
MmStatus MMResourceDB::applyExchange(const char* function, int reservationId, char* where, char* set, DBtran* tran,
                                     const std::function<void()>& updateFailureLine) {
    if (executeUpdateQuery(where, set, tran) != 0) {
        if (failureLogging_) updateFailureLine();
        return -1;
    }
    MMResourceToJobDB holders(*getLogger(), failureLogging_);
    if (holders.resetReleaseTime(reservationId, tran) != 0) {
        getErrCodeAndString(holders);
        if (failureLogging_)
            getLogger()->Error(function,
                               ":%s:%d: Could not Reset the ReleaseTime for this Reservation in the ResourceToJob entry "
                               "for ReservationId: %d to error %d, string: %s",
                               __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    return 0;
}

// The group is read before any write, so a volume with no readable group changes nothing. The
// filter also requires oldVolumeId, so only a row still naming that volume matches.
MmStatus MMResourceDB::exchangeVolume(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId,
                                      DBtran* tran) {
    int group = 0;
    if (readExchangeGroup(newVolumeId, group) != 0) {
        if (failureLogging_)
            getLogger()->Error(kResourceExchangeVolume,
                               "%s:%d: Error getting media group info for volume: %d  for ReservationId %d, Old VolId: "
                               "%d, new MediaId: %d due to error %d %s",
                               __FILE__, __LINE__, newVolumeId, reservationId, oldVolumeId, newMediaId, getErrorCode(),
                               getLastErrorText());
        return -1;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ReservationId = %d AND VolumeId = %d",
                      reservationId, oldVolumeId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "VolumeId = %d, MediaId = %d, ReservationTime = %d, MediaGroupId = %d", newVolumeId, newMediaId,
                      resourceExchangeNow(), group);
    return applyExchange(kResourceExchangeVolume, reservationId, where, set, tran, [&] {
        getLogger()->Error(kResourceExchangeVolume,
                           ":%s:%d: Could not update the VolumeId, ReservationTime and MediaGroupId for this "
                           "ReservationId %d  to VolumeId %d, MediaId %d and MediaGroupId %d due to error %d, string: %s",
                           __FILE__, __LINE__, reservationId, newVolumeId, newMediaId, group, getErrorCode(),
                           getLastErrorText());
    });
}

// Resolves the job and old volume to exactly one reservation and then exchanges through it.
MmStatus MMResourceDB::exchangeVolume(long long jobId, int oldVolumeId, int newVolumeId, int newMediaId,
                                      DBtran* tran) {
    MMResource_t* list = nullptr;
    int count = 0;
    if (getListByVolAndJobId(oldVolumeId, jobId, list, count, nullptr) != 0) return -1;
    // answer stays -1 for zero or several matches. Each case has its own error code, and the list
    // is freed on every path.
    MmStatus answer = -1;
    if (count == 0) {
        setErrorCode(kResourceExchangeNoReservation);
    } else if (count > 1) {
        setErrorCode(kResourceExchangeSeveralReservations);
    } else {
        answer = exchangeVolume(list[0].ReservationId, oldVolumeId, newVolumeId, newMediaId, tran);
    }
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// Works like exchangeVolume, but also requires oldDriveId in the filter and writes newDriveId. The
// drive and master pools are left as they are.
MmStatus MMResourceDB::exchangeVolumeAndDrive(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId,
                                              int oldDriveId, int newDriveId, DBtran* tran) {
    int group = 0;
    if (readExchangeGroup(newVolumeId, group) != 0) {
        if (failureLogging_)
            getLogger()->Error(kResourceExchangeVolumeAndDrive,
                               "%s:%d: Error getting media group info for volume: %d for ReservationId %d, Old VolId: "
                               "%d, new MediaId: %d, old Drive: %d, new Drive: %d due to error %d %s",
                               __FILE__, __LINE__, newVolumeId, reservationId, oldVolumeId, newMediaId, oldDriveId,
                               newDriveId, getErrorCode(), getLastErrorText());
        return -1;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ReservationId = %d AND VolumeId = %d and DriveId = %d", reservationId, oldVolumeId, oldDriveId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "VolumeId = %d, MediaId = %d, DriveId = %d, ReservationTime = %d, MediaGroupId = %d", newVolumeId,
                      newMediaId, newDriveId, resourceExchangeNow(), group);
    return applyExchange(kResourceExchangeVolumeAndDrive, reservationId, where, set, tran, [&] {
        getLogger()->Error(kResourceExchangeVolumeAndDrive,
                           ":%s:%d: Could not update the VolumeId %d, DriveId %d for this ReservationId %d  to VolumeId "
                           "%d, MediaId %d, DriveId %d, and MediaGroupId %d due to error %d, string: %s",
                           __FILE__, __LINE__, oldVolumeId, oldDriveId, reservationId, newVolumeId, newMediaId,
                           newDriveId, group, getErrorCode(), getLastErrorText());
    });
}

// Passes -1 as the master pool, which makes exchangeWithPool take the master pool from the new
// drive pool.
MmStatus MMResourceDB::exchangeVolumeAndDrive(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId,
                                              int oldDriveId, int newDriveId, int oldDrivePoolId, int newDrivePoolId,
                                              DBtran* tran) {
    return exchangeWithPool(reservationId, oldVolumeId, newVolumeId, newMediaId, oldDriveId, newDriveId,
                            oldDrivePoolId, newDrivePoolId, -1, tran);
}

MmStatus MMResourceDB::exchangeVolumeAndDrive(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId,
                                              int oldDriveId, int newDriveId, int oldDrivePoolId, int newDrivePoolId,
                                              int newMasterPoolId, DBtran* tran) {
    return exchangeWithPool(reservationId, oldVolumeId, newVolumeId, newMediaId, oldDriveId, newDriveId,
                            oldDrivePoolId, newDrivePoolId, newMasterPoolId, tran);
}

// Also requires oldDrivePoolId to match, and writes the new drive pool and a master pool. Which
// master pool is written depends on newMasterPoolId.
MmStatus MMResourceDB::exchangeWithPool(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId,
                                        int oldDriveId, int newDriveId, int oldDrivePoolId, int newDrivePoolId,
                                        int newMasterPoolId, DBtran* tran) {
    int group = 0;
    if (readExchangeGroup(newVolumeId, group) != 0) {
        if (failureLogging_)
            getLogger()->Error(kResourceExchangeVolumeAndDrive,
                               "%s:%d: Error getting media group info for volume: %d for ReservationId %d, Old VolId: "
                               "%d, new MediaId: %d, old Drive: %d, new Drive: %d old DrivePool %d, new DrivePool %d, "
                               "due to error %d %s",
                               __FILE__, __LINE__, newVolumeId, reservationId, oldVolumeId, newMediaId, oldDriveId,
                               newDriveId, oldDrivePoolId, newDrivePoolId, getErrorCode(), getLastErrorText());
        return -1;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ReservationId = %d AND VolumeId = %d and DriveId = %d AND DrivePoolId = %d", reservationId,
                      oldVolumeId, oldDriveId, oldDrivePoolId);
    // Any negative newMasterPoolId triggers the lookup. For example, -1 with newDrivePoolId 5
    // writes pool 5's MasterPoolId. A value of 0 or more, including 0, is written as given.
    if (newMasterPoolId < 0) {
        // The master pool is the new drive pool's.
        MMDrivePoolDB pools(*getLogger());
        MMDrivePool_t pool;
        if (pools.getInfo(newDrivePoolId, pool, nullptr) != 0) {
            getErrCodeAndString(pools);
            if (failureLogging_)
                getLogger()->Error(kResourceExchangeVolumeAndDrive,
                                   "%s:%d: Error getting drivepool info for DrivePool: %d for ReservationId %d, Old "
                                   "VolId: %d, new VolId: %d, new MediaId: %d, old Drive: %d, new Drive: %d old "
                                   "DrivePool %d, due to error %d %s",
                                   __FILE__, __LINE__, newDrivePoolId, reservationId, oldVolumeId, newVolumeId,
                                   newMediaId, oldDriveId, newDriveId, oldDrivePoolId, getErrorCode(),
                                   getLastErrorText());
            return -1;
        }
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                          "VolumeId = %d, MediaId = %d, DriveId = %d, DrivePoolId = %d, ReservationTime = %d, "
                          "MediaGroupId = %d, MasterPoolId = %d",
                          newVolumeId, newMediaId, newDriveId, newDrivePoolId, resourceExchangeNow(), group,
                          pool.MasterPoolId);
    } else {
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                          "VolumeId = %d, MediaId = %d, DriveId = %d, MediaGroupId = %d, DrivePoolId = %d, "
                          "MasterPoolId = %d, ReservationTime = %d",
                          newVolumeId, newMediaId, newDriveId, group, newDrivePoolId, newMasterPoolId,
                          resourceExchangeNow());
    }
    return applyExchange(kResourceExchangeVolumeAndDrive, reservationId, where, set, tran, [&] {
        getLogger()->Error(kResourceExchangeVolumeAndDrive,
                           ":%s:%d: Could not update the VolumeId, DriveId, DrivePoolId, etc. for ReservationId %d, "
                           "oldVolId %d, oldDriveId %d, oldDrivePoolId %d  due to error %d, string: %s",
                           __FILE__, __LINE__, reservationId, oldVolumeId, oldDriveId, oldDrivePoolId, getErrorCode(),
                           getLastErrorText());
    });
}

// Each setter writes its columns on the single reservation through setColumns, using a
// printf-style SET clause and its arguments.
MmStatus MMResourceDB::setVolume(int reservationId, int volumeId, int mediaId, DBtran* tran) {
    return setColumns(reservationId, tran, __LINE__, "VolumeId = %d, MediaId = %d", volumeId, mediaId);
}

MmStatus MMResourceDB::setDrive(int reservationId, int driveId, int drivePoolId, int masterPoolId, DBtran* tran) {
    return setColumns(reservationId, tran, __LINE__, "DriveId = %d, DrivePoolId = %d, MasterPoolId = %d", driveId,
                      drivePoolId, masterPoolId);
}

// The column names are passed as %s arguments here, not written into the format string.
MmStatus MMResourceDB::setCopyAndStream(int reservationId, int copyId, int streamId, DBtran* tran) {
    return setColumns(reservationId, tran, __LINE__, "%s = %d, %s = %d", "CopyId", copyId, "StreamId", streamId);
}

MmStatus MMResourceDB::setStream(int reservationId, int streamId, DBtran* tran) {
    return setColumns(reservationId, tran, __LINE__, "%s = %d", "StreamId", streamId);
}

MmStatus MMResourceDB::setResourceFlag(int reservationId, int flag, DBtran* tran) {
    return setColumns(reservationId, tran, __LINE__, "ResourceFlag = %d", flag);
}

// Lowers the counters before clearing the row. VolumeId and MediaId become 0, which addResource
// and the counter methods treat as no volume. The row is read with nullptr, not tran.
MmStatus MMResourceDB::releaseVolume(int reservationId, DBtran* tran) {
    MMResource_t row;
    if (getInfo(reservationId, row, nullptr) != 0) return -1;
    if (decrementMPCounters(row, tran) != 0) return -1;
    return setVolume(reservationId, 0, 0, tran);
}

// Unlike decrementMountCounters, decrementDPCounters is reached here even for a Released row. The
// drive, drive pool and master pool are all cleared to 0.
MmStatus MMResourceDB::releaseDrive(int reservationId, bool copyManager, DBtran* tran) {
    MMResource_t row;
    if (getInfo(reservationId, row, nullptr) != 0) return -1;
    if (decrementDPCounters(row, copyManager, tran) != 0) return -1;
    return setDrive(reservationId, 0, 0, 0, tran);
}

// Picks one of four queries. copyId of 1 or more adds a CopyId filter, and inUse of 0 or more adds
// an InUse filter. For example, copyId 0 with inUse 1 uses the third query. Every query excludes
// rows with HasJobInterrupted set and matches the job through both stored halves.
MmStatus MMResourceDB::getListForAllocatedStreams(long long jobId, int copyId, int inUse, MMResource_t*& list,
                                                  int& count, DBtran*) {
    // MMJobHalves splits the 64-bit job id into the high and low halves stored in MMResourceToJob.
    const MMJobHalves job(jobId);
    if (copyId >= 1 && inUse >= 0)
        return listWhere(list, count, __LINE__,
                         "CopyId = %d AND HasJobInterrupted = 0 AND ReservationId IN (SELECT ReservationId from "
                         "MMResourceToJob Where JobId_h = %d and JobId_l = %d AND InUse = %d)",
                         copyId, job.high, job.low, inUse);
    if (copyId >= 1)
        return listWhere(list, count, __LINE__,
                         "CopyId = %d AND HasJobInterrupted = 0 AND ReservationId IN (SELECT ReservationId from "
                         "MMResourceToJob Where JobId_h = %d and JobId_l = %d)",
                         copyId, job.high, job.low);
    if (inUse >= 0)
        return listWhere(list, count, __LINE__,
                         "HasJobInterrupted = 0 AND ReservationId IN (SELECT ReservationId from MMResourceToJob Where "
                         "JobId_h = %d and JobId_l = %d AND InUse = %d)",
                         job.high, job.low, inUse);
    return listWhere(list, count, __LINE__,
                     "HasJobInterrupted = 0 AND ReservationId IN (SELECT ReservationId from MMResourceToJob Where "
                     "JobId_h = %d and JobId_l = %d)",
                     job.high, job.low);
}

// The same four-way choice as getListForAllocatedStreams, with a ClientTokenId filter always added
// to the ResourceToJob subquery.
MmStatus MMResourceDB::getAllocatedStreamsByClientToken(long long jobId, int copyId, int inUse, int clientTokenId,
                                                        MMResource_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    if (copyId >= 1 && inUse >= 0)
        return listWhere(list, count, __LINE__,
                         "CopyId = %d AND HasJobInterrupted = 0 AND ReservationId IN (SELECT ReservationId from "
                         "MMResourceToJob Where JobId_h = %d and JobId_l = %d AND ClientTokenId = %d AND InUse = %d)",
                         copyId, job.high, job.low, clientTokenId, inUse);
    if (copyId >= 1)
        return listWhere(list, count, __LINE__,
                         "CopyId = %d AND HasJobInterrupted = 0 AND ReservationId IN (SELECT ReservationId from "
                         "MMResourceToJob Where JobId_h = %d and JobId_l = %d AND ClientTokenId = %d)",
                         copyId, job.high, job.low, clientTokenId);
    if (inUse >= 0)
        return listWhere(list, count, __LINE__,
                         "HasJobInterrupted = 0 AND ReservationId IN (SELECT ReservationId from MMResourceToJob Where "
                         "JobId_h = %d and JobId_l = %d AND ClientTokenId = %d AND InUse = %d)",
                         job.high, job.low, clientTokenId, inUse);
    return listWhere(list, count, __LINE__,
                     "HasJobInterrupted = 0 AND ReservationId IN (SELECT ReservationId from MMResourceToJob Where "
                     "JobId_h = %d and JobId_l = %d AND ClientTokenId = %d)",
                     job.high, job.low, clientTokenId);
}

// Deletes every reservation row with no holder check and no counter changes.
MmStatus MMResourceDB::releaseAllStreams(DBtran* tran) {
    char where[] = "1 = 1";
    return deleteRowForQuery(where, tran);
}

// Runs inside runInTransaction. It picks reservations that nothing holds and that are either plain
// (no interrupt and no logical release), interrupted by a job whose low half no holder carries, or
// marked as having interrupted a job. It then releases each one in full with copyManager false, so
// copy-manager counts are not lowered.
MmStatus MMResourceDB::releaseAllDanglings(DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        char where[] =
            "ReservationId NOT IN (SELECT DISTINCT ReservationId FROM MMResourceToJob) AND (\t\t"
            "((IntrJobId_h = 0 AND IntrJobId_l = 0) AND HasJobInterrupted = 0 AND LogicalRelease = 0)\tOR\t"
            "(IntrJobId_l > 0 AND NOT EXISTS (SELECT DISTINCT ReservationId FROM MMResourceToJob WHERE JobId_l = "
            "IntrJobId_l))\tOR\t(HasJobInterrupted > 0))";
        MMResource_t* list = nullptr;
        int count = 0;
        // The candidate list is read with nullptr while the releases use the transaction's handle.
        if (GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__) != 0) return -1;
        MmStatus answer = 0;
        for (int i = 0; i < count && answer == 0; ++i)
            answer = releaseResource(list[i].ReservationId, false, false, use);
        DeleteList(list, __FILE__, __LINE__);
        return answer;
    });
}
