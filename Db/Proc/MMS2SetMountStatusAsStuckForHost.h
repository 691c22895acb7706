#pragma once

// Procedure that marks as stuck the mount status of the drives a host was using; it answers
// the number of drives changed.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetMountStatusAsStuckForHost_COLUMNS(C) C(rowCount, i, 0)
#define MMS2SetMountStatusAsStuckForHost_INPUTS(A) A(id, i)

MMDB_PROCEDURE(MMS2SetMountStatusAsStuckForHost, "MMS2SetMountStatusAsStuckForHost", "00010002008800010000", "i|");
