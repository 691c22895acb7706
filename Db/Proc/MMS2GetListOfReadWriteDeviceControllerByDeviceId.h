#pragma once

// The device controllers of a device that have read-write access.
// Each row has the device controller table's columns in its order, as MMS2GetDeviceControllerInfoByDevCtrlId's.

#include "Db/Proc/MMS2GetDeviceControllerInfoByDevCtrlId.h"
#include "Db/RowModel/RowDeclare.h"

#define MMS2GetListOfReadWriteDeviceControllerByDeviceId_COLUMNS(C) MMS2GetDeviceControllerInfoByDevCtrlId_COLUMNS(C)
#define MMS2GetListOfReadWriteDeviceControllerByDeviceId_INPUTS(A) A(deviceId, i)

MMDB_PROCEDURE(MMS2GetListOfReadWriteDeviceControllerByDeviceId, "MMS2GetListOfReadWriteDeviceControllerByDeviceId",
               "00010001000200020000", "i|i|i|i|i|i|i|s1025|s2049|s1025|i|i|i|i|i|i|i|i|i|");
