// Moving a reservation to another volume or drive, and the single-resource setters and releases.

#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {
constexpr int kResourceExchangeNoReservation = 282;
constexpr int kResourceExchangeSeveralReservations = 294;
}  // namespace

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
        setErrorCode(kResourceExchangeNoReservation);
    } else if (count > 1) {
        setErrorCode(kResourceExchangeSeveralReservations);
    } else {
        answer = exchangeVolume(list[0].ReservationId, oldVolumeId, newVolumeId, newMediaId, tran);
    }
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

