#pragma once

// The device controllers of a device that can access it.
// Each row has the device controller table's columns in its order, as MMS2GetDeviceControllerInfoByDevCtrlId's.

#include "Db/Proc/MMS2GetDeviceControllerInfoByDevCtrlId.h"
#include "Db/RowModel/RowDeclare.h"

#define MMS2GetListOfAccessibleDeviceControllersByDeviceId_COLUMNS(C) MMS2GetDeviceControllerInfoByDevCtrlId_COLUMNS(C)
#define MMS2GetListOfAccessibleDeviceControllersByDeviceId_INPUTS(A) A(deviceId, i)

MMDB_PROCEDURE(MMS2GetListOfAccessibleDeviceControllersByDeviceId, "MMS2GetListOfAccessibleDeviceControllersByDeviceId",
               "00010001000200020000", "i|i|i|i|i|i|i|s1025|s2049|s1025|i|i|i|i|i|i|i|i|i|");
