#pragma once

// Procedure that sets to stuck the mount status of the drives of one library controller; it
// answers a count.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetMountStatusAsStuckForLibraryController_COLUMNS(C) C(rowCount, i, 0)
#define MMS2SetMountStatusAsStuckForLibraryController_INPUTS(A) A(libraryControllerId, i)

MMDB_PROCEDURE(MMS2SetMountStatusAsStuckForLibraryController, "MMS2SetMountStatusAsStuckForLibraryController",
               "00010001030400010000", "i|");
