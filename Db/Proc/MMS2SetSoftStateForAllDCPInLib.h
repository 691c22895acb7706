#pragma once

// Procedure that switches the soft state of the drive controllers of a library in one go; it
// answers the number of rows changed.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetSoftStateForAllDCPInLib_COLUMNS(C) C(NumRows, i, 0)
#define MMS2SetSoftStateForAllDCPInLib_INPUTS(A) A(first, i) A(second, i) A(softState, i) A(reserved, i)

MMDB_PROCEDURE(MMS2SetSoftStateForAllDCPInLib, "MMS2SetSoftStateForAllDCPInLib", "00010005030000020000", "i|");
