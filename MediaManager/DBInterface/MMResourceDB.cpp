#include "MediaManager/DBInterface/MMResourceDB.h"

#include <vector>

#include "Db/Proc/MMGetReservationInfoList.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/LongSplit.h"
#include "Platform/Util/TimeSource.h"

namespace {
constexpr int kStatusNoReservation = 282;
constexpr int kStatusSeveralReservations = 294;
}  // namespace

MMResourceDB::MMResourceDB(MMDebug& logger) { initBase(logger, "MMResourceDB"); }

MMResourceDB::~MMResourceDB() = default;

MmStatus MMResourceDB::GetListForQuery(char* where, char* orderBy, MMResource_t*& list, int& count, DBtran* tran,
                                       const char* file, int line) {
    return listForQuery<MMResource>(where, orderBy, list, count, tran, file, line);
}

void MMResourceDB::DeleteList(MMResource_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

MmStatus MMResourceDB::getResCountByDrivePool(int drivePoolId, int& count, DBtran*) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DrivePoolid = %d AND HasJobInterrupted = 0",
                      drivePoolId);
    return countForQuery<MMResource>(where, count, nullptr);
}

MmStatus MMResourceDB::getList(long long jobId, int arg2, int arg3, int arg4, int arg5, int arg6, int arg7, int arg8,
                               MMResource_t*& list, int& count, DBtran* tran) {
    list = nullptr;
    count = 0;
    MMGetReservationInfoList call(tran);
    call.setIsolationType(4);
    call.setValues(static_cast<int>(jobId & 0xFFFFFFFFLL), arg2, arg3, arg4, arg5, arg6, arg7, arg8);
    std::vector<MMGetReservationInfoList_t> rows;
    int state = 0;
    int returnCode = 0;
    while ((returnCode = getNextRow(call, &state, -1, 0)) == mmdb::db::kOk) rows.push_back(*call.getDataPtr());
    setDBError(returnCode);
    if (returnCode != mmdb::db::kNoData) {
        setFailure(MM_STATUS_FETCH_FAILED, call, returnCode);
        return -1;
    }
    if (rows.empty()) return 0;
    list = new MMResource_t[rows.size()];
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The procedure's columns are the table's, each with the prefix "o_".
#define MMRESOURCE_COPY_OUTPUT(name, letter, width, ...) list[i].name = rows[i].o_##name;
        MMResource_COLUMNS(MMRESOURCE_COPY_OUTPUT)
#undef MMRESOURCE_COPY_OUTPUT
    }
    count = static_cast<int>(rows.size());
    return 0;
}

MmStatus MMResourceDB::getListByVolumeId(int volumeId, MMResource_t*& list, int& count, DBtran* tran) {
    return getList(-1, -1, volumeId, -1, -1, -1, -1, -1, list, count, tran);
}

MmStatus MMResourceDB::isVolumeReserved(int volumeId, bool& held, DBtran*) {
    held = false;
    MMResource_t* list = nullptr;
    int count = 0;
    if (getListByVolumeId(volumeId, list, count, nullptr) != 0) return -1;
    held = count >= 1;
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMResourceDB::getListByDriveId(int driveId, MMResource_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DriveId = %d", driveId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMResourceDB::getWriteListByMediaId(int mediaId, MMResource_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId = %d AND HasJobInterrupted = 0 AND ReservationType = %d", mediaId, 2);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMResourceDB::isHeld(const char* format, int id, bool& held) {
    held = false;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, id);
    int count = 0;
    if (countForQuery<MMResource>(where, count, nullptr) != 0) return -1;
    held = count > 0;
    return 0;
}

MmStatus MMResourceDB::isMediaGroupReserved(int mediaGroupId, bool& held, DBtran*) {
    return isHeld("MediaGroupId = %d", mediaGroupId, held);
}

MmStatus MMResourceDB::isMediaReserved(int mediaId, bool& held, DBtran*) {
    return isHeld("MediaId = %d", mediaId, held);
}

MmStatus MMResourceDB::getListByMediaSideId(int mediaSideId, MMResource_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "HasJobInterrupted = 0 AND MediaId in (Select MediaId from MMMediaSide where MediaSideId = %d)",
                      mediaSideId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMResourceDB::getListByVolAndJobId(int volumeId, long long jobId, MMResource_t*& list, int& count,
                                            DBtran* tran) {
    long high = 0;
    long low = 0;
    dLongToLongDB(jobId, &high, &low);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "VolumeId = %d AND HasJobInterrupted = 0 AND ReservationId in (Select reservationId from "
                      "MMResourceToJob where JobId_h = %d AND JobId_l = %d)",
                      volumeId, static_cast<int>(high), static_cast<int>(low));
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMResourceDB::exchangeVolume(int reservationId, int oldVolumeId, int newVolumeId, int newMediaId,
                                      DBtran* tran) {
    static const char* const kFunction = "MMResourceDB::exchangeVolume";
    MMMediaGroupDB groups(*getLogger());
    MMMediaGroup_t group;
    if (groups.getInfoByVolId(newVolumeId, group, nullptr) != 0) {
        getErrCodeAndString(groups);
        getLogger()->Error(kFunction,
                           "%s:%d: Error getting media group info for volume: %d  for ReservationId %d, Old VolId: %d, "
                           "new MediaId: %d due to error %d %s",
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
                      static_cast<int>(mmdb::nowSeconds()), group.MediaGroupId);
    if (executeUpdateQuery(where, set, tran) != 0) {
        getLogger()->Error(kFunction,
                           ":%s:%d: Could not update the VolumeId, ReservationTime and MediaGroupId for this "
                           "ReservationId %d  to VolumeId %d, MediaId %d and MediaGroupId %d due to error %d, string: %s",
                           __FILE__, __LINE__, reservationId, newVolumeId, newMediaId, group.MediaGroupId,
                           getErrorCode(), getLastErrorText());
        return -1;
    }
    MMResourceToJobDB holders(*getLogger());
    if (holders.resetReleaseTime(reservationId, tran) != 0) {
        getErrCodeAndString(holders);
        getLogger()->Error(kFunction,
                           ":%s:%d: Could not Reset the ReleaseTime for this Reservation in the ResourceToJob entry for "
                           "ReservationId: %d to error %d, string: %s",
                           __FILE__, __LINE__, reservationId, getErrorCode(), getLastErrorText());
        return -1;
    }
    return 0;
}

MmStatus MMResourceDB::exchangeVolume(long long jobId, int oldVolumeId, int newVolumeId, int newMediaId,
                                      DBtran* tran) {
    MMResource_t* list = nullptr;
    int count = 0;
    if (getListByVolAndJobId(oldVolumeId, jobId, list, count, tran) != 0) return -1;
    MmStatus answer = -1;
    if (count == 0) {
        setErrorCode(kStatusNoReservation);
    } else if (count > 1) {
        setErrorCode(kStatusSeveralReservations);
    } else {
        answer = exchangeVolume(list[0].ReservationId, oldVolumeId, newVolumeId, newMediaId, tran);
    }
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

MmStatus MMResourceDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMResource>(where, set, tran);
}
