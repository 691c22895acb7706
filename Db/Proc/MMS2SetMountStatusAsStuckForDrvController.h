#pragma once

// Procedure that sets to stuck the mount status of the drives of one drive controller; it
// answers a count.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetMountStatusAsStuckForDrvController_COLUMNS(C) C(rowCount, i, 0)
#define MMS2SetMountStatusAsStuckForDrvController_INPUTS(A) A(driveControllerId, i)

MMDB_PROCEDURE(MMS2SetMountStatusAsStuckForDrvController, "MMS2SetMountStatusAsStuckForDrvController",
               "00010001030400010000", "i|");
