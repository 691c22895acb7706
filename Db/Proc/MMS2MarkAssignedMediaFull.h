#pragma once

// Procedure that marks full the media an installation domain left assigned.

#include "Db/RowModel/RowDeclare.h"

#define MMS2MarkAssignedMediaFull_COLUMNS(C) \
    C(numVolsMarkedFull, i, 0)
#define MMS2MarkAssignedMediaFull_INPUTS(A) A(tarrovinId, i)

MMDB_PROCEDURE(MMS2MarkAssignedMediaFull, "MMS2MarkAssignedMediaFull", "00010024006000080000", "i|");
