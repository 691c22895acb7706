#pragma once

// Procedure that sets to stuck every drive caught in a mount or an unmount; it answers a count.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetAllDrivesAsStuckForMountAndUnmount_COLUMNS(C) C(rowCount, i, 0)
#define MMS2SetAllDrivesAsStuckForMountAndUnmount_INPUTS(A) A(selector, i)

MMDB_PROCEDURE(MMS2SetAllDrivesAsStuckForMountAndUnmount, "MMS2SetAllDrivesAsStuckForMountAndUnmount",
               "00010001030400010000", "i|");
