#pragma once

// Procedure that tells whether a mount path holds single-instanced (deduplicated) data, with
// the list of stores on it (a text owned by the record).

#include "Db/RowModel/RowDeclare.h"

#define MMIsMountPathSingleInstanced_COLUMNS(C) C(o_isSingleInstanced, i, 0) C(o_StoreList, s, 0) C(o_reserveOutput, i, 0)
#define MMIsMountPathSingleInstanced_INPUTS(A) A(mountPathId, i) A(reserved, i)

MMDB_PROCEDURE(MMIsMountPathSingleInstanced, "MMIsMountPathSingleInstanced", "00010017008800090000", "i|s|i|");
