#pragma once

// Procedure that tells whether a reconstruction job runs for a deduplication store and
// partition: one result row, 1 or more when one does.

#include "Db/RowModel/RowDeclare.h"

#define MMIsReconRunningForStoreAndSubStore_COLUMNS(C) C(o_isReconRunning, i, 0)
#define MMIsReconRunningForStoreAndSubStore_INPUTS(A) A(SIDBStoreId, i) A(subStoreId, i)

MMDB_PROCEDURE(MMIsReconRunningForStoreAndSubStore, "MMIsReconRunningForStoreAndSubStore", "00010001000200010000",
               "i|");
