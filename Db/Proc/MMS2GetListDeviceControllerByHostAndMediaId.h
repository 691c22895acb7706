#pragma once

// The device controller of a host for the device of a media.
// Each row has the device controller table's columns in its order, as MMS2GetDeviceControllerInfoByDevCtrlId's.

#include "Db/Proc/MMS2GetDeviceControllerInfoByDevCtrlId.h"
#include "Db/RowModel/RowDeclare.h"

#define MMS2GetListDeviceControllerByHostAndMediaId_COLUMNS(C) MMS2GetDeviceControllerInfoByDevCtrlId_COLUMNS(C)
#define MMS2GetListDeviceControllerByHostAndMediaId_INPUTS(A) A(clientId, i) A(mediaId, i)

MMDB_PROCEDURE(MMS2GetListDeviceControllerByHostAndMediaId, "MMS2GetListDeviceControllerByHostAndMediaId",
               "00010001000200020000", "i|i|i|i|i|i|i|s1025|s2049|s1025|i|i|i|i|i|i|i|i|i|");
