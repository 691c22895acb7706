#pragma once

// Procedure that sets to not mounted every stand-alone drive that is mounting or unmounting;
// it answers a count.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetAllStdAlnDrivesAsNotMountedForMountingAndUnmounting_COLUMNS(C) C(rowCount, i, 0)
#define MMS2SetAllStdAlnDrivesAsNotMountedForMountingAndUnmounting_INPUTS(A) A(selector, i)

MMDB_PROCEDURE(MMS2SetAllStdAlnDrivesAsNotMountedForMountingAndUnmounting, "MMS2SetAllStdAlnDrivesAsNotMountedForMountingAndUnmounting",
               "00010001030400010000", "i|");
