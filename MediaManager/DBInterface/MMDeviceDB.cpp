#include "MediaManager/DBInterface/MMDeviceDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"

namespace {

constexpr const char* kWhereById = "DeviceId = %d";
constexpr const char* kWhereByMountPath =
    "DeviceId IN (SELECT DeviceId from MMMountPathToStorageDevice WHERE MountPathId = %d)";

}  // namespace

MMDeviceDB::MMDeviceDB(MMDebug& logger) { initBase(logger, "MMDeviceDB"); }

MMDeviceDB::~MMDeviceDB() = default;

MmStatus MMDeviceDB::getRowForQuery(char* where, MMDevice_t& row, DBtran* tran) {
    return rowForQuery<MMDevice>(where, row, tran);
}

MmStatus MMDeviceDB::GetListForQuery(char* where, char* orderBy, MMDevice_t*& list, int& count, DBtran* tran,
                                     const char* file, int line) {
    return listForQuery<MMDevice>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDeviceDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMDevice>(where, set, tran);
}

void MMDeviceDB::DeleteList(MMDevice_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

MmStatus MMDeviceDB::getInfo(int deviceId, MMDevice_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf("MMDeviceDB", __LINE__, where, sizeof where - 1, kWhereById, deviceId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDeviceDB::getInfoByMountPath(int mountPathId, MMDevice_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf("MMDeviceDB", __LINE__, where, sizeof where - 1, kWhereByMountPath, mountPathId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDeviceDB::canDeviceBeReservedByHost(long long jobId, MMMountPath_t mountPath, int hostClientId,
                                               bool& canReserve) {
    constexpr int kStatusHeldByOther = 457;
    canReserve = true;
    MMDevice_t device;
    if (getInfoByMountPath(mountPath.MountPathId, device, nullptr) != 0) return -1;
    MMResourceDB reservations(*getLogger());
    MMResource_t* list = nullptr;
    int count = 0;
    if (reservations.getListByMediaSideId(mountPath.MediaSideId, list, count, nullptr) != 0) {
        getErrCodeAndString(reservations);
        canReserve = false;
        return -1;
    }
    MmStatus answer = 0;
    for (int i = 0; i < count; ++i) {
        if (list[i].ClientId != hostClientId) {
            canReserve = false;
            setError(kStatusHeldByOther);
            break;
        }
        MMDeviceControllerDB controllers(*getLogger());
        MMDeviceController_t controller;
        if (controllers.getInfoByHstAndDeviceId(hostClientId, device.DeviceId, controller, nullptr) != 0) {
            getErrCodeAndString(controllers);
            canReserve = false;
            answer = -1;
            break;
        }
        if (controller.VolumeScsiReserved != 0) continue;
        MMResourceToJobDB holders(*getLogger());
        MMResourceToJob_t* held = nullptr;
        int heldCount = 0;
        if (holders.getListByJobAndResId(jobId, list[i].ReservationId, held, heldCount, nullptr) != 0) {
            getErrCodeAndString(holders);
            canReserve = false;
            answer = -1;
            break;
        }
        holders.DeleteList(held, __FILE__, __LINE__);
        if (heldCount == 0) {
            canReserve = false;
            setError(kStatusHeldByOther);
            break;
        }
    }
    reservations.DeleteList(list, __FILE__, __LINE__);
    return answer;
}
