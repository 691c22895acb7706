#pragma once

// Procedure that marks as stuck the mount status of the drives a library host was using; it
// answers the number of drives changed.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetMountStatusAsStuckForLibraryHost_COLUMNS(C) C(rowCount, i, 0)
#define MMS2SetMountStatusAsStuckForLibraryHost_INPUTS(A) A(id, i)

MMDB_PROCEDURE(MMS2SetMountStatusAsStuckForLibraryHost, "MMS2SetMountStatusAsStuckForLibraryHost",
               "00010001030400010000", "i|");
