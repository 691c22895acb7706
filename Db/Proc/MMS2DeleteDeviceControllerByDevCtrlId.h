#pragma once

// Deletes one device controller with what depends on it; reports the database and own error
// codes and a message.

#include "Db/RowModel/RowDeclare.h"

#define MMS2DeleteDeviceControllerByDevCtrlId_COLUMNS(C) \
    C(dbErrorCode, i, 0)                                 \
    C(errorCode, i, 0)                                   \
    C(errorString, s, 256)
#define MMS2DeleteDeviceControllerByDevCtrlId_INPUTS(A) A(deviceControllerId, i)

MMDB_PROCEDURE(MMS2DeleteDeviceControllerByDevCtrlId, "MMS2DeleteDeviceControllerByDevCtrlId", "00010001000200020000",
               "i|i|s256|");
