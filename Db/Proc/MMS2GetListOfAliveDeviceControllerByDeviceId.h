#pragma once

// The device controllers of a device that are alive.
// Each row has the device controller table's columns in its order, as MMS2GetDeviceControllerInfoByDevCtrlId's.

#include "Db/Proc/MMS2GetDeviceControllerInfoByDevCtrlId.h"
#include "Db/RowModel/RowDeclare.h"

#define MMS2GetListOfAliveDeviceControllerByDeviceId_COLUMNS(C) MMS2GetDeviceControllerInfoByDevCtrlId_COLUMNS(C)
#define MMS2GetListOfAliveDeviceControllerByDeviceId_INPUTS(A) A(deviceId, i)

MMDB_PROCEDURE(MMS2GetListOfAliveDeviceControllerByDeviceId, "MMS2GetListOfAliveDeviceControllerByDeviceId",
               "00010001000200020000", "i|i|i|i|i|i|i|s1025|s2049|s1025|i|i|i|i|i|i|i|i|i|");
