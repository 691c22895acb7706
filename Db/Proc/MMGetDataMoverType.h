#pragma once

// Procedure that answers the data-mover type of a copy's default data path and the type of its
// drive pool, in one result row.

#include "Db/RowModel/RowDeclare.h"

#define MMGetDataMoverType_COLUMNS(C) C(o_DataMoverType, i, 0) C(o_DrivePoolType, i, 0) C(o_MMErrorCode, i, 0)
// The second and fourth inputs are 0 in every call.
#define MMGetDataMoverType_INPUTS(A) A(copyId, i) A(reserved1, i) A(drivePoolId, i) A(reserved2, i)

MMDB_PROCEDURE(MMGetDataMoverType, "MMGetDataMoverType", "00010009027400070000", "i|i|i|");
