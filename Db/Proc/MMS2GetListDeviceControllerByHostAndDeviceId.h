#pragma once

// The device controller of a host for a device (device first, host second); no row when the host has none.
// Each row has the device controller table's columns in its order, as MMS2GetDeviceControllerInfoByDevCtrlId's.

#include "Db/Proc/MMS2GetDeviceControllerInfoByDevCtrlId.h"
#include "Db/RowModel/RowDeclare.h"

#define MMS2GetListDeviceControllerByHostAndDeviceId_COLUMNS(C) MMS2GetDeviceControllerInfoByDevCtrlId_COLUMNS(C)
#define MMS2GetListDeviceControllerByHostAndDeviceId_INPUTS(A) A(deviceId, i) A(clientId, i)

MMDB_PROCEDURE(MMS2GetListDeviceControllerByHostAndDeviceId, "MMS2GetListDeviceControllerByHostAndDeviceId",
               "00010001000200020000", "i|i|i|i|i|i|i|s1025|s2049|s1025|i|i|i|i|i|i|i|i|i|");
