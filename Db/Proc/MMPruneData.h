#pragma once

// Procedure that prunes media-management data; its one result row carries a database error
// code, a media-management error code (both 0 on success) and an error text.

#include "Db/RowModel/RowDeclare.h"

#define MMPruneData_COLUMNS(C) \
    C(dbErrorCode, i, 0)       \
    C(mmErrorCode, i, 0)       \
    C(errorString, s, 256)
#define MMPruneData_INPUTS(A) A(value, i)

MMDB_PROCEDURE(MMPruneData, "MMPruneData", "00010002018600050000", "i|i|s256|");
