#pragma once

// The device controllers: one row per data-mover host that reaches a storage device, with the
// folder and account it uses, its enabled, mounted, accessible and SCSI-reserved state, access
// and attribute bits, flag bits (UseCount) and its credential association.

#include "Db/RowModel/RowDeclare.h"

#define MMDeviceController_COLUMNS(C) \
    C(DeviceControllerId, i, 0)       \
    C(ClientId, i, 0)                 \
    C(DeviceId, i, 0)                 \
    C(DeviceControllerActive, i, 0)   \
    C(DeviceControllerEnabled, i, 0)  \
    C(SNRVolumeId, i, 0)              \
    C(UseCount, i, 0)                 \
    C(UserName, s, 1025)              \
    C(UserPassword, s, 2049)          \
    C(Folder, s, 1025)                \
    C(DeviceMounted, i, 0)            \
    C(DeviceAccessible, i, 0)         \
    C(VolumeRecoveryStatus, i, 0)     \
    C(VolumeRecoveryTime, i, 0)       \
    C(VolumeScsiReserved, i, 0)       \
    C(DeviceAccessType, i, 0)         \
    C(RMStatus, i, 0)                 \
    C(RMStatusUpdateTime, i, 0)       \
    C(CredentialAssocId, i, 0)
#define MMDeviceController_KEYS(K) K(DeviceControllerId)
#define MMDeviceController_FOREIGN_KEYS(F) \
    F(MMDevice, DeviceId, DeviceId)        \
    F(VYPhysicalDevice, SNRVolumeId, id)
#define MMDeviceController_INDEXES(I) I(ClientId) I(DeviceId) I(SNRVolumeId)

MMDB_TABLE(MMDeviceController, "MMDeviceController", 0, "DeviceControllerId", "",
           "i|i|i|i|i|i|i|s1025|s2049|s1025|i|i|i|i|i|i|i|i|i|");
