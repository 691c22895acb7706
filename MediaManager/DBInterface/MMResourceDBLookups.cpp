// The reading side of MMResource: lists, single rows, counts and presence checks. Every read runs
// outside the caller's transaction; only isMediaSideReserved hands it on.

#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"

namespace {
// Answers read-only questions about reservation rows: filtered lists, single rows, counts and
// yes/no presence checks. Almost every method builds one printf-style filter and hands it to
// listWhere, rowWhere, countWhere or heldWhere, which run the query and fill the out-parameters. A
// 64-bit job id is split by MMJobHalves into high and low ints, and a reservation is matched to a
// job through MMResourceToJob's JobId_h and JobId_l columns. List results are heap lists that each
// caller here frees with DeleteList after reading them. The constants below are the error codes
// set when an exact-one lookup finds no row or several rows.
constexpr int kResourceLookupNoReservation = 282;
// Set by getNonInterruptedInfo when more than one row matches, so a caller can tell "ambiguous"
// apart from "absent".
constexpr int kResourceLookupSeveralReservations = 294;
// Holder bits that keep a reservation's drive: 1 and 4.
constexpr int kResourceLookupDriveBits = 5;
// MMDataPath Flag bit of a data path with failover enabled.
constexpr int kResourceLookupFailoverFlag = 4;
}  // namespace

// Null where and order clauses make GetListForQuery return every reservation row, unfiltered.
MmStatus MMResourceDB::getList(MMResource_t*& list, int& count, DBtran*) {
    return GetListForQuery(nullptr, nullptr, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMResourceDB::getList(int volumeId, int driveId, MMResource_t*& list, int& count, DBtran*) {
    // Matches any reservation on this volume and drive, interrupted or not; getNonInterruptedInfo
    // adds the IntrJobId test to the same filter.
    return listWhere(list, count, __LINE__, "%s = %d AND %s = %d", "VolumeId", volumeId, "DriveId", driveId);
}

// The subquery picks each ReservationId that MMResourceToJob links to this job, so one job may
// yield several reservations.
MmStatus MMResourceDB::getListByJobId(long long jobId, MMResource_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "ReservationId IN (SELECT ReservationId from MMResourceToJob Where JobId_h = %d and JobId_l = %d)",
                     job.high, job.low);
}

// Same as getListByJobId, but only link rows with ReleaseTime = 0 count, so a reservation whose
// link to this job has a release time set is left out.
MmStatus MMResourceDB::getListByJobIdIfActive(long long jobId, MMResource_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "ReservationId IN (SELECT ReservationId from MMResourceToJob Where JobId_h = %d and JobId_l = %d "
                     "AND ReleaseTime = 0)",
                     job.high, job.low);
}

// Keeps only rows that are neither marked HasJobInterrupted nor carry an IntrJobId, in either
// half.
MmStatus MMResourceDB::getListByCopyId(int copyId, MMResource_t*& list, int& count, DBtran*) {
    return listWhere(list, count, __LINE__,
                     "CopyId = %d AND HasJobInterrupted = 0 AND IntrJobId_h = 0 AND IntrJobId_l = 0", copyId);
}

MmStatus MMResourceDB::getListByCopyAndStream(int copyId, int streamId, MMResource_t*& list, int& count, DBtran*) {
    return listWhere(list, count, __LINE__,
                     "CopyId = %d AND StreamId = %d AND HasJobInterrupted = 0 AND IntrJobId_h = 0 AND IntrJobId_l = 0",
                     copyId, streamId);
}

MmStatus MMResourceDB::getListByCopyAndDrivePool(int copyId, int drivePoolId, MMResource_t*& list, int& count,
                                                 DBtran*) {
    return listWhere(list, count, __LINE__,
                     "CopyId = %d AND DrivePoolId = %d AND HasJobInterrupted = 0 AND IntrJobId_h = 0 AND "
                     "IntrJobId_l = 0",
                     copyId, drivePoolId);
}

// Unlike getListByCopyId this drops only rows with an IntrJobId and keeps rows marked
// HasJobInterrupted; the job test goes through MMResourceToJob.
MmStatus MMResourceDB::getListByCopyAndJob(int copyId, long long jobId, MMResource_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "CopyId = %d AND IntrJobId_h = 0 AND IntrJobId_l = 0 AND ReservationId In (Select ReservationId "
                     "From MMResourceToJob where JobId_h = %d AND JobId_l = %d)",
                     copyId, job.high, job.low);
}

// The job id comes first in this overload; isVolumeReservedByJob calls it with (jobId, volumeId),
// while isVolumeReserved calls the volume-only form.
MmStatus MMResourceDB::getListByVolumeId(long long jobId, int volumeId, MMResource_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "VolumeId = %d AND ReservationId IN (Select ReservationId from MMResourceToJob where JobId_h = "
                     "%d and JobId_l = %d)",
                     volumeId, job.high, job.low);
}

MmStatus MMResourceDB::getListByDriveId(int driveId, MMResource_t*& list, int& count, DBtran*) {
    return listWhere(list, count, __LINE__, "DriveId = %d", driveId);
}

// The job-scoped overload of the drive lookup; both halves of the job id must match the link row.
MmStatus MMResourceDB::getListByDriveId(long long jobId, int driveId, MMResource_t*& list, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "DriveId = %d AND ReservationId IN (Select ReservationId from MMResourceToJob where JobId_h = %d "
                     "and JobId_l = %d)",
                     driveId, job.high, job.low);
}

MmStatus MMResourceDB::getListByVolAndDrive(int volumeId, int driveId, MMResource_t*& list, int& count, DBtran*) {
    return listWhere(list, count, __LINE__, "VolumeId = %d AND DriveId = %d", volumeId, driveId);
}

MmStatus MMResourceDB::getListByVolAndDrive(long long jobId, int volumeId, int driveId, MMResource_t*& list,
                                            int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "VolumeId = %d AND DriveId = %d AND ReservationId IN (Select ReservationId from MMResourceToJob "
                     "where JobId_h = %d and JobId_l = %d)",
                     volumeId, driveId, job.high, job.low);
}

MmStatus MMResourceDB::getListByHostId(int clientId, MMResource_t*& list, int& count, DBtran*) {
    return listWhere(list, count, __LINE__, "ClientId = %d", clientId);
}

MmStatus MMResourceDB::getListByMasterPool(int masterPoolId, MMResource_t*& list, int& count, DBtran*) {
    return listWhere(list, count, __LINE__, "MasterPoolId = %d", masterPoolId);
}

MmStatus MMResourceDB::getListByDrivePool(int drivePoolId, MMResource_t*& list, int& count, DBtran*) {
    return listWhere(list, count, __LINE__, "DrivePoolId = %d", drivePoolId);
}

// Excludes rows marked HasJobInterrupted; getAllListByVolAndJobId below runs the same filter
// without that test.
MmStatus MMResourceDB::getListByVolAndJobId(int volumeId, long long jobId, MMResource_t*& list, int& count,
                                            DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "VolumeId = %d AND HasJobInterrupted = 0 AND ReservationId in (Select reservationId from "
                     "MMResourceToJob where JobId_h = %d AND JobId_l = %d)",
                     volumeId, job.high, job.low);
}

MmStatus MMResourceDB::getAllListByVolAndJobId(int volumeId, long long jobId, MMResource_t*& list, int& count,
                                               DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "VolumeId = %d AND ReservationId in (Select reservationId from MMResourceToJob where JobId_h = %d "
                     "AND JobId_l = %d)",
                     volumeId, job.high, job.low);
}

MmStatus MMResourceDB::getListByVolAndDrivePool(long long jobId, int volumeId, int drivePoolId, MMResource_t*& list,
                                                int& count, DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "VolumeId = %d AND DrivePoolId = %d AND HasJobInterrupted = 0 AND ReservationId in (Select "
                     "reservationId from MMResourceToJob where JobId_h = %d AND JobId_l = %d)",
                     volumeId, drivePoolId, job.high, job.low);
}

// Set difference of two jobs' reservations: a reservation linked to both jobs is excluded, and one
// linked only to the second never appears.
MmStatus MMResourceDB::getListResByOneNotByAnother(long long firstJobId, long long secondJobId, MMResource_t*& list,
                                                   int& count, DBtran*) {
    const MMJobHalves first(firstJobId);
    const MMJobHalves second(secondJobId);
    return listWhere(list, count, __LINE__,
                     "ReservationId IN (SELECT ReservationId from MMResourceToJob Where JobId_h = %d and JobId_l = %d) "
                     "AND ReservationId NOT IN (Select ReservationId from MMResourceToJob where JobId_h = %d and "
                     "JobId_l = %d)",
                     first.high, first.low, second.high, second.low);
}

// Rows marked HasJobInterrupted are left out, so an interrupted reservation on the media is not
// listed.
MmStatus MMResourceDB::getListByMediaId(int mediaId, MMResource_t*& list, int& count, DBtran*) {
    return listWhere(list, count, __LINE__, "MediaId = %d AND HasJobInterrupted = 0", mediaId);
}

MmStatus MMResourceDB::getWriteListByMediaId(int mediaId, MMResource_t*& list, int& count, DBtran*) {
    // The enum is cast to int so it matches the %d conversion in the format string.
    return listWhere(list, count, __LINE__, "MediaId = %d AND HasJobInterrupted = 0 AND ReservationType = %d", mediaId,
                     static_cast<int>(RESERVATION_TYPE_WRITE));
}

// A media side is resolved to its MediaId through MMMediaSide, so every reservation on the side's
// media is returned, not just the one side.
MmStatus MMResourceDB::getListByMediaSideId(int mediaSideId, MMResource_t*& list, int& count, DBtran*) {
    return listWhere(list, count, __LINE__,
                     "HasJobInterrupted = 0 AND MediaId in (Select MediaId from MMMediaSide where MediaSideId = %d)",
                     mediaSideId);
}

MmStatus MMResourceDB::getListByPrimaryRCID(int primaryRcid, long long jobId, MMResource_t*& list, int& count,
                                            DBtran*) {
    const MMJobHalves job(jobId);
    return listWhere(list, count, __LINE__,
                     "ReservationId IN (Select ReservationId from MMResourceToJob where PrimaryRCID = %d and JobId_h = "
                     "%d and JobId_l = %d)",
                     primaryRcid, job.high, job.low);
}

MmStatus MMResourceDB::getListByArchGroup(long long jobId, int archGroupId, MMResource_t*& list, int& count,
                                          DBtran*) {
    const MMJobHalves job(jobId);
    // The archive group is matched through archGroupCopy ids, so reservations of any copy in the
    // group qualify.
    return listWhere(list, count, __LINE__,
                     "ReservationId IN (SELECT ReservationId FROM MMResourceToJob WHERE JobId_h = %d AND JobId_l = %d) "
                     "AND CopyId IN (SELECT id FROM archGroupCopy WHERE archGroupId = %d)",
                     job.high, job.low, archGroupId);
}

MmStatus MMResourceDB::getListByFailoverEnabledCopy(int copyId, MMResource_t*& list, int& count, DBtran*) {
    // The flag value is passed twice so the test reads Flag & 4 = 4; for example Flag 6 gives 4
    // and matches, while Flag 3 gives 0 and does not.
    return listWhere(list, count, __LINE__,
                     "DrivePoolId in (Select DrivePoolId from MMDataPath where CopyId = %d AND (Flag & %d = %d))",
                     copyId, kResourceLookupFailoverFlag, kResourceLookupFailoverFlag);
}

MmStatus MMResourceDB::getListByFailoverEnabledCopyAndClient(int copyId, int clientId, MMResource_t*& list, int& count,
                                                             DBtran*) {
    return listWhere(list, count, __LINE__,
                     "DrivePoolId in (Select DrivePoolId from MMDataPath where CopyId = %d and HostClientId = %d AND "
                     "(Flag & %d = %d))",
                     copyId, clientId, kResourceLookupFailoverFlag, kResourceLookupFailoverFlag);
}

MmStatus MMResourceDB::getListByFailoverEnabledCopyForSC(int copyId, int componentNameId, int dataType, int,
                                                         MMResource_t*& list, int& count, DBtran*) {
    // Joins each data path to APP_AppToDataPath by dataPathId, so the drive pool must be on a
    // failover-enabled path of this copy that is also mapped to the given component name and data
    // type.
    return listWhere(list, count, __LINE__,
                     "DrivePoolId in (Select DP.DrivePoolId from MMDataPath as DP, APP_AppToDataPath as AD where "
                     "DP.CopyId = %d AND (DP.Flag & %d = %d) AND AD.componentNameId = %d AND AD.dataType = %d AND "
                     "AD.dataPathId = DP.DataPathId)",
                     copyId, kResourceLookupFailoverFlag, kResourceLookupFailoverFlag, componentNameId, dataType);
}

MmStatus MMResourceDB::getListByFailoverEnabledCopyAndClientForSC(int copyId, int clientId, int componentNameId,
                                                                  int dataType, int, MMResource_t*& list, int& count,
                                                                  DBtran*) {
    return listWhere(list, count, __LINE__,
                     "DrivePoolId in (Select DP.DrivePoolId from MMDataPath as DP, APP_AppToDataPath as AD where "
                     "DP.CopyId = %d and DP.HostClientId = %d AND (DP.Flag & %d = %d) AND AD.componentNameId = %d AND "
                     "AD.dataType = %d AND AD.dataPathId = DP.DataPathId)",
                     copyId, clientId, kResourceLookupFailoverFlag, kResourceLookupFailoverFlag, componentNameId,
                     dataType);
}

MmStatus MMResourceDB::getInfo(int reservationId, MMResource_t& row, DBtran*) {
    // A null return-code pointer tells rowWhere that the caller does not want the row-level code.
    return rowWhere(row, nullptr, __LINE__, "%s = %d", "ReservationId", reservationId);
}

MmStatus MMResourceDB::getInfoByRCID(int rcid, MMResource_t& row, int& returnCode, DBtran*) {
    // The return code is handed back so the caller can tell an empty result apart from a query
    // failure.
    return rowWhere(row, &returnCode, __LINE__,
                    "ReservationId IN (Select ReservationId from MMResourceToJob where RCID = %d)", rcid);
}

MmStatus MMResourceDB::getInfoByMGId(int mediaGroupId, MMResource_t& row, DBtran*) {
    // StreamId > 0 limits the match to reservations that carry a stream for this media group.
    return rowWhere(row, nullptr, __LINE__, "MediaGroupId = %d and StreamId > 0", mediaGroupId);
}

// Demands exactly one uninterrupted reservation on the volume and drive; returns 0 only in that
// case, with the row copied into row.
MmStatus MMResourceDB::getNonInterruptedInfo(int volumeId, int driveId, MMResource_t& row, DBtran*) {
    MMResource_t* list = nullptr;
    int count = 0;
    // A query failure returns -1 at once, without setting either lookup error code here.
    if (listWhere(list, count, __LINE__, "%s = %d AND %s = %d AND IntrJobId_h = 0 AND IntrJobId_l = 0", "VolumeId",
                  volumeId, "DriveId", driveId) != 0)
        return -1;
    MmStatus answer = -1;
    if (count == 1) {
        // The row is copied out before DeleteList frees the list below.
        row = list[0];
        answer = 0;
    } else if (count > 1) {
        // For example, two matching rows give count 2, set this error and return -1 with row
        // untouched.
        setError(kResourceLookupSeveralReservations);
    } else {
        setError(kResourceLookupNoReservation);
    }
    // Freed on every path that got past the query, including the zero- and several-row cases.
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

MmStatus MMResourceDB::getNoOfClaimedResources(long long jobId, int& count, DBtran*) {
    const MMJobHalves job(jobId);
    // Counts only this job's reservations that are neither interrupted nor interrupting another
    // job.
    return countWhere(count, __LINE__,
                      "HasJobInterrupted = 0 AND IntrJobId_h = 0 AND IntrJobId_l = 0 AND ReservationId IN (SELECT "
                      "ReservationId from MMResourceToJob Where JobId_h = %d and JobId_l = %d)",
                      job.high, job.low);
}

MmStatus MMResourceDB::getNumRsvsByMasterPool(int masterPoolId, int& count, DBtran*) {
    // Counts interrupted rows too, unlike getResCountByMasterPool below.
    return countWhere(count, __LINE__, "MasterPoolId = %d ", masterPoolId);
}

MmStatus MMResourceDB::getResCountByMasterPool(int masterPoolId, int& count, DBtran*) {
    return countWhere(count, __LINE__, "MasterPoolId = %d AND HasJobInterrupted = 0", masterPoolId);
}

MmStatus MMResourceDB::getWriteResCountByMasterPool(int masterPoolId, int& count, DBtran*) {
    return countWhere(count, __LINE__, "ReservationType = %d AND MasterPoolId = %d AND HasJobInterrupted = 0",
                      static_cast<int>(RESERVATION_TYPE_WRITE), masterPoolId);
}

MmStatus MMResourceDB::getResCountByDrivePool(int drivePoolId, int& count, DBtran*) {
    return countWhere(count, __LINE__, "DrivePoolid = %d AND HasJobInterrupted = 0", drivePoolId);
}

MmStatus MMResourceDB::getWriteResCountByDrivePool(int drivePoolId, int& count, DBtran*) {
    return countWhere(count, __LINE__, "ReservationType = %d AND DrivePoolid = %d AND HasJobInterrupted = 0",
                      static_cast<int>(RESERVATION_TYPE_WRITE), drivePoolId);
}

MmStatus MMResourceDB::isDriveReserved(int driveId, bool& held, DBtran*) {
    // The mask test keeps link rows with bit 1 or bit 4 set; for example masks 1, 4 and 5 match,
    // while a mask of 2 gives 2 & 5 = 0 and does not.
    return heldWhere(held, 0, __LINE__,
                     "DriveId = %d AND ReservationId IN (Select ReservationId from MMResourceToJob WHERE "
                     "(ReserveBitMask & (%d) > 0)) ",
                     driveId, kResourceLookupDriveBits);
}

MmStatus MMResourceDB::isDriveReservedForRunningJob(int driveId, bool& held, DBtran*) {
    // Reads MMResourceToJob and JMJobInfo with NOLOCK and joins them where JMJobInfo's jobId
    // equals either half of the link row's job id; the drive-bit mask test is the same as in
    // isDriveReserved.
    return heldWhere(held, 1, __LINE__,
                     "DriveId = %d AND ReservationId IN (Select ReservationId from MMResourceToJob RMJOB WITH (NOLOCK) "
                     "INNER JOIN JMJobInfo JM WITH (NOLOCK) ON (JM.jobId = RMJob.JobId_h OR JM.jobId = RMJob.JobId_l) "
                     "AND (RMJOB.ReserveBitMask & (%d) > 0)) ",
                     driveId, kResourceLookupDriveBits);
}

MmStatus MMResourceDB::isLibraryReserved(int libraryId, bool& held, DBtran*) {
    // A library is matched through the master pools that belong to it, and the reservation must
    // also hold a drive bit in MMResourceToJob.
    return heldWhere(held, 0, __LINE__,
                     "MasterpoolId IN (Select MasterPoolId from MMMasterPool where LibraryId = %d)AND ReservationId IN "
                     "(Select ReservationId from MMResourceToJob WHERE (ReserveBitMask & (%d) > 0)) ",
                     libraryId, kResourceLookupDriveBits);
}

MmStatus MMResourceDB::isMediaGroupReserved(int mediaGroupId, bool& held, DBtran*) {
    return heldWhere(held, 0, __LINE__, "MediaGroupId = %d", mediaGroupId);
}

MmStatus MMResourceDB::isCopyReserved(int copyId, bool& held, DBtran*) {
    return heldWhere(held, 0, __LINE__, "CopyId = %d", copyId);
}

MmStatus MMResourceDB::isMediaReserved(int mediaId, bool& held, DBtran*) {
    return heldWhere(held, 0, __LINE__, "MediaId = %d", mediaId);
}

MmStatus MMResourceDB::isDrivePoolReserved(int drivePoolId, bool& held, DBtran*) {
    return heldWhere(held, 0, __LINE__, "DrivePoolId = %d", drivePoolId);
}

MmStatus MMResourceDB::isMasterPoolReserved(int masterPoolId, bool& held, DBtran*) {
    return heldWhere(held, 0, __LINE__, "MasterPoolId = %d", masterPoolId);
}

MmStatus MMResourceDB::isStoreReserved(int storeId, bool& held, DBtran*) {
    // The store is mapped to volumes through mmvolume's sidbstoreid, so any reservation on any of
    // the store's volumes counts.
    return heldWhere(held, 0, __LINE__, "volumeid IN (select volumeid from mmvolume where sidbstoreid = %d)", storeId);
}

MmStatus MMResourceDB::isReservationPresent(int reservationId, bool& held, DBtran*) {
    return heldWhere(held, -1, __LINE__, "ReservationId = %d", reservationId);
}

MmStatus MMResourceDB::isDeviceReservedByJob(int deviceId, bool& held, DBtran*) {
    // Walks media side, mount path and mount-path-to-device links to reach every MediaId stored on
    // the device, then checks for a reservation on any of them.
    return heldWhere(held, -1, __LINE__,
                     "MediaId in (Select MediaId from MMMediaSide as MS, MMMountPath as MP, MMMountPathToStorageDevice "
                     "as MPD WHERE MS.MediaSideId = MP.MediaSideId AND MP.MountPathId = MPD.MountPathId AND "
                     "MPD.DeviceId = %d)",
                     deviceId);
}

MmStatus MMResourceDB::isVolumeReserved(int volumeId, bool& held, DBtran*) {
    // Cleared first, so held reads false whenever the query fails and -1 is returned.
    held = false;
    MMResource_t* list = nullptr;
    int count = 0;
    if (getListByVolumeId(volumeId, list, count, nullptr) != 0) return -1;
    // Any row, interrupted or not, counts as held.
    held = count >= 1;
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMResourceDB::isVolumeReservedByJob(int volumeId, long long jobId, bool& held, DBtran*) {
    held = false;
    MMResource_t* list = nullptr;
    int count = 0;
    if (getListByVolumeId(jobId, volumeId, list, count, nullptr) != 0) return -1;
    held = count >= 1;
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// Delegates to MMMediaSideDB, built on this object's logger, and is the one read here that passes
// the caller's transaction on.
MmStatus MMResourceDB::isMediaSideReserved(int mediaSideId, bool& held, DBtran* tran) {
    held = false;
    MMMediaSideDB sides(*getLogger());
    MMMediaSide_t* list = nullptr;
    int count = 0;
    if (sides.getListByReservedVolIdForSide(mediaSideId, list, count, tran) != 0) {
        // Copies the side lookup's error code and text into this object so the caller sees the
        // real cause.
        getErrCodeAndString(sides);
        return -1;
    }
    held = count > 0;
    // The list was filled by the sides object, so that object's DeleteList frees it.
    sides.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// Returns the ReservationType of the first listed row on the volume not marked HasJobInterrupted =
// 1, or RESERVATION_TYPE_READ when there is no such row or the query fails.
int MMResourceDB::getReservationType(int volumeId) {
    int type = RESERVATION_TYPE_READ;
    MMResource_t* list = nullptr;
    int count = 0;
    if (getListByVolumeId(volumeId, list, count, nullptr) == 0) {
        for (int i = 0; i < count; ++i) {
            if (list[i].HasJobInterrupted != 1) {
                type = list[i].ReservationType;
                break;
            }
        }
    }
    // Reached whether or not the query succeeded.
    DeleteList(list, __FILE__, __LINE__);
    return type;
}
