#pragma once

// Procedure that sets to not mounted every unoccupied drive whose mount timed out; it answers
// a count.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetAllMountTimedOutNotOccupiedDrivesAsNotMounted_COLUMNS(C) C(rowCount, i, 0)
#define MMS2SetAllMountTimedOutNotOccupiedDrivesAsNotMounted_INPUTS(A) A(selector, i)

MMDB_PROCEDURE(MMS2SetAllMountTimedOutNotOccupiedDrivesAsNotMounted, "MMS2SetAllMountTimedOutNotOccupiedDrivesAsNotMounted",
               "00010001030400010000", "i|");
