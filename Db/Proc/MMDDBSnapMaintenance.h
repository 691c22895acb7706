#pragma once

// Procedure that runs the maintenance following a new snapshot of one partition's
// deduplication database; one result row with a failure code (0 done) and text.

#include "Db/RowModel/RowDeclare.h"

#define MMDDBSnapMaintenance_COLUMNS(C) C(o_errorCode, i, 0) C(o_errorString, s, 513)
#define MMDDBSnapMaintenance_INPUTS(A) A(subStoreId, i)

MMDB_PROCEDURE(MMDDBSnapMaintenance, "MMDDBSnapMaintenance", "00010002008800020000", "i|s513|");
