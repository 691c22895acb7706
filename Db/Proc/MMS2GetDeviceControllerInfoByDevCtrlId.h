#pragma once

// One device controller by its number.
// Each row has the device controller table's columns in its order; the other device controller
// procedures return rows of this same list and reuse its column macro.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetDeviceControllerInfoByDevCtrlId_COLUMNS(C) \
    C(o_deviceControllerId, i, 0)                         \
    C(o_clientId, i, 0)                                   \
    C(o_deviceId, i, 0)                                   \
    C(o_deviceControllerActive, i, 0)                     \
    C(o_deviceControllerEnabled, i, 0)                    \
    C(o_SNRVolumeId, i, 0)                                \
    C(o_useCount, i, 0)                                   \
    C(o_userName, s, 1025)                                \
    C(o_userPassword, s, 2049)                            \
    C(o_folder, s, 1025)                                  \
    C(o_deviceMounted, i, 0)                              \
    C(o_deviceAccessible, i, 0)                           \
    C(o_volumeRecoveryStatus, i, 0)                       \
    C(o_volumeRecoveryTime, i, 0)                         \
    C(o_volumeScsiReserved, i, 0)                         \
    C(o_DeviceAccessType, i, 0)                           \
    C(o_RMStatus, i, 0)                                   \
    C(o_RMStatusUpdateTime, i, 0)                         \
    C(o_credentialAssocId, i, 0)
#define MMS2GetDeviceControllerInfoByDevCtrlId_INPUTS(A) A(deviceControllerId, i)

MMDB_PROCEDURE(MMS2GetDeviceControllerInfoByDevCtrlId, "MMS2GetDeviceControllerInfoByDevCtrlId", "00010001000200020000",
               "i|i|i|i|i|i|i|s1025|s2049|s1025|i|i|i|i|i|i|i|i|i|");
