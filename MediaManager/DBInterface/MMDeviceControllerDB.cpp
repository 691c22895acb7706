#include "MediaManager/DBInterface/MMDeviceControllerDB.h"

#include "Db/Proc/MMS2GetListDeviceControllerByHostAndDeviceId.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/SafeString.h"

MMDeviceControllerDB::MMDeviceControllerDB(MMDebug& logger) { initBase(logger, "MMDeviceControllerDB"); }

MMDeviceControllerDB::~MMDeviceControllerDB() = default;

MmStatus MMDeviceControllerDB::getInfoByHstAndDeviceId(int hostClientId, int deviceId, MMDeviceController_t& row,
                                                      DBtran* tran) {
    MMS2GetListDeviceControllerByHostAndDeviceId call(tran);
    call.setIsolationType(4);
    call.setValues(deviceId, hostClientId);  // the procedure takes the device first
    const int returnCode = getOneRow(call, false, -1, 0);
    if (returnCode == mmdb::db::kOk) {
        const auto& got = *call.getDataPtr();
        MMDeviceController_t copy;
        copy.DeviceControllerId = got.o_deviceControllerId;
        copy.ClientId = got.o_clientId;
        copy.DeviceId = got.o_deviceId;
        copy.DeviceControllerActive = got.o_deviceControllerActive;
        copy.DeviceControllerEnabled = got.o_deviceControllerEnabled;
        copy.SNRVolumeId = got.o_SNRVolumeId;
        copy.UseCount = got.o_useCount;
        zkstrcpy(copy.UserName, got.o_userName, sizeof copy.UserName);
        zkstrcpy(copy.UserPassword, got.o_userPassword, sizeof copy.UserPassword);
        zkstrcpy(copy.Folder, got.o_folder, sizeof copy.Folder);
        copy.DeviceMounted = got.o_deviceMounted;
        copy.DeviceAccessible = got.o_deviceAccessible;
        copy.VolumeRecoveryStatus = got.o_volumeRecoveryStatus;
        copy.VolumeRecoveryTime = got.o_volumeRecoveryTime;
        copy.VolumeScsiReserved = got.o_volumeScsiReserved;
        copy.DeviceAccessType = got.o_DeviceAccessType;
        copy.RMStatus = got.o_RMStatus;
        copy.RMStatusUpdateTime = got.o_RMStatusUpdateTime;
        copy.CredentialAssocId = got.o_credentialAssocId;
        row = copy;
        return 0;
    }
    if (returnCode == mmdb::db::kNoData) {
        setErrorCode(MM_STATUS_NO_DEVICE_CONTROLLER);
        return -1;
    }
    setErrorCode(MM_STATUS_ROW_NOT_FOUND);
    setErrorFlag(true);
    return -1;
}
