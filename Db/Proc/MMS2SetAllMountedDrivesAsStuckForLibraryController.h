#pragma once

// Procedure that sets to stuck every mounted drive of one library controller; it answers a
// count.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetAllMountedDrivesAsStuckForLibraryController_COLUMNS(C) C(rowCount, i, 0)
#define MMS2SetAllMountedDrivesAsStuckForLibraryController_INPUTS(A) A(libraryControllerId, i)

MMDB_PROCEDURE(MMS2SetAllMountedDrivesAsStuckForLibraryController, "MMS2SetAllMountedDrivesAsStuckForLibraryController",
               "00010001030400010000", "i|");
