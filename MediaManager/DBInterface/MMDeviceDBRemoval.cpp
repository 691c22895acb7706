// Storage devices: whether a host may reserve a mount path's device for a job, and removal with
// the device's properties and its client group's storage-pool setting.
#include <string>

#include "Db/Tbl/APP_AdvanceSettings.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "MediaManager/DBInterface/MMDeviceDB.h"
#include "MediaManager/DBInterface/MMEntityPropDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMResourceToJobDB.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Entity type under which MMEntityPropDB keeps a device's properties; removeDevice both reads the
// group property and deletes properties under it.
constexpr int kRemovalEntityTypeDevice = 8;
// Entity type of a client group in APP_AdvanceSettings; the StoragePool setting of the removed
// device's group is looked up under it.
constexpr int kRemovalEntityTypeClientGroup = 28;
constexpr const char* kDeviceClientGroupProperty = "DeviceClientGroup";
constexpr const char* kDeviceRemovalProperties[] = {"DeviceClientGroup", "DeviceDisperseFactor",
                                                    "DeviceRedundancyFactor"};

}  // namespace

// Answers through canReserve whether this job on hostClientId may use the mount path's media side.
// Every reservation on that side must belong to the host, and each one must either sit on a
// controller with SCSI volume reservation or already be held by this job. No reservations leaves
// canReserve true. Example: client 5 holds two reservations on a non-SCSI controller and the job
// holds only the first; the second gives false with DEVICE_RESERVED_BY_OTHER and status 0.
MmStatus MMDeviceDB::canDeviceBeReservedByHost(long long jobId, MMMountPath_t mountPath, int hostClientId,
                                               bool& canReserve) {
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
        // A reservation by another client stops the scan with a refusal, but the status stays 0
        // because this is an answer and not a failure.
        if (list[i].ClientId != hostClientId) {
            canReserve = false;
            setError(MM_STATUS_DEVICE_RESERVED_BY_OTHER);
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
        // When the host's controller for the device reserves the volume by SCSI, the host's
        // reservation is enough and the job's hold is not checked.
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
        // Only the count is needed, so the rows are freed before the count is tested.
        holders.DeleteList(held, __FILE__, __LINE__);
        if (heldCount == 0) {
            canReserve = false;
            setError(MM_STATUS_DEVICE_RESERVED_BY_OTHER);
            break;
        }
    }
    // Reached on every path out of the loop, so the list is freed after a refusal or a failed
    // lookup as well.
    reservations.DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// Deletes the device row. If the device has a DeviceClientGroup property, it then sets that
// group's StoragePool setting to false and deletes the listed properties. All of this runs in one
// transaction, so any failure rolls back the whole removal.
MmStatus MMDeviceDB::removeDevice(int deviceId, DBtran* tran) {
    std::string where = MMDBsprintfSized("DeviceId = %d", deviceId);
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    if (deleteForQuery<MMDevice>(where.data(), work.get()) != 0) return work.fail();

    MMEntityPropDB properties(*getLogger());
    int group = 0;
    if (properties.getIntValue(deviceId, kRemovalEntityTypeDevice, kDeviceClientGroupProperty, group, nullptr, 2) !=
        0) {
        // A missing group property is not an error, so the row delete is committed and nothing
        // further is done.
        if (properties.getDBError() == mmdb::db::kNoData) return work.commit();
        getErrCodeAndString(properties);
        return work.fail();
    }
    getLogger()->Debug("MMDeviceDB::removeDevice", "Reset the clientGroup[%d] setting to false", group);

    // The group's setting changes in the removal's transaction, so a rolled-back removal keeps it.
    std::string settingWhere =
        MMDBsprintfSized("entityType = %d AND entityId = %d AND relativePath= '%s' AND keyName = '%s'",
                         kRemovalEntityTypeClientGroup, group, "QuenwoldDB.RevevEzuze", "StoragePool");
    {
        APP_AdvanceSettings setting(work.get());
        setting.setWhere(settingWhere.data());
        // The read's code becomes this object's error code. A code of 0 means the setting row
        // exists, and only then does the update run.
        const int readCode = getOneRow(setting, false, -1, 0);
        setErrorCode(readCode);
    }
    // A setting row that is missing or cannot be read skips the update, and removal carries on
    // with the property deletes.
    if (getErrorCode() == 0) {
        APP_AdvanceSettings setting(work.get());
        setting.setWhere(settingWhere.data());
        const int updateCode = setting.rowUpdate("value = 'false'");
        setErrorCode(updateCode);
        if (updateCode != 0) return work.fail();
    }
    for (const char* name : kDeviceRemovalProperties) {
        if (properties.deleteValue(deviceId, kRemovalEntityTypeDevice, name, work.get()) != 0) {
            getErrCodeAndString(properties);
            return work.fail();
        }
    }
    return work.commit();
}

MmStatus MMDeviceDB::uninstallDevice(int deviceId, DBtran* tran) {
    // Hands runInTransaction's transaction to removeDevice, so the removal's steps all run within
    // that work.
    return runInTransaction(tran, [&](DBtran* work) { return removeDevice(deviceId, work); });
}
