#pragma once

// The device controllers of a device.
// Each row has the device controller table's columns in its order, as MMS2GetDeviceControllerInfoByDevCtrlId's.

#include "Db/Proc/MMS2GetDeviceControllerInfoByDevCtrlId.h"
#include "Db/RowModel/RowDeclare.h"

#define MMS2GetListDeviceControllerByDeviceId_COLUMNS(C) MMS2GetDeviceControllerInfoByDevCtrlId_COLUMNS(C)
#define MMS2GetListDeviceControllerByDeviceId_INPUTS(A) A(deviceId, i)

MMDB_PROCEDURE(MMS2GetListDeviceControllerByDeviceId, "MMS2GetListDeviceControllerByDeviceId", "00010001000200020000",
               "i|i|i|i|i|i|i|s1025|s2049|s1025|i|i|i|i|i|i|i|i|i|");
