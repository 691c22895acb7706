#pragma once

// Procedure that sets to stuck every occupied drive whose mount timed out, one result row
// per drive changed.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetAllMountTimedOutOccupiedDrivesAsStuck_COLUMNS(C) C(DriveId, i, 0)
#define MMS2SetAllMountTimedOutOccupiedDrivesAsStuck_INPUTS(A) A(selector, i)

MMDB_PROCEDURE(MMS2SetAllMountTimedOutOccupiedDrivesAsStuck, "MMS2SetAllMountTimedOutOccupiedDrivesAsStuck",
               "00010002029400010000", "i|");
