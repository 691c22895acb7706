#pragma once

// Procedure that recycles the media whose volumes hold no more data, from the recycle marker rows
// of the data waiting to be pruned.

#include "Db/RowModel/RowDeclare.h"

#define RecycleVolumesInDeletedAF_COLUMNS(C) \
    C(numMediaRecycled, i, 0)
#define RecycleVolumesInDeletedAF_INPUTS(A) A(reserveParam1, i) A(reserveParam2, i) A(reserveParam3, i)

MMDB_PROCEDURE(RecycleVolumesInDeletedAF, "RecycleVolumesInDeletedAF", "00010125000200250000", "i|");
