#pragma once

// Procedure that cleans up the table of data waiting to be pruned.

#include "Db/RowModel/RowDeclare.h"

#define MMCleanDeletedAF_COLUMNS(C) \
    C(errorCode, i, 0)
#define MMCleanDeletedAF_INPUTS(A) A(reserveParam, i)

MMDB_PROCEDURE(MMCleanDeletedAF, "MMCleanDeletedAF", "00010001000200020000", "i|");
