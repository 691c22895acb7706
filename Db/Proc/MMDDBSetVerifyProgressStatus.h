#pragma once

// Marks whether a verification of a deduplication store is in progress; answers the store and
// an error code.

#include "Db/RowModel/RowDeclare.h"

#define MMDDBSetVerifyProgressStatus_COLUMNS(C) \
    C(o_StoreId, i, 0)                          \
    C(o_ErrorCode, i, 0)
#define MMDDBSetVerifyProgressStatus_INPUTS(A) A(storeId, i) A(inProgress, i) A(flag, i)

// No version code is known for this procedure; twenty zeros stand in for it.
MMDB_PROCEDURE(MMDDBSetVerifyProgressStatus, "MMDDBSetVerifyProgressStatus", "00000000000000000000", "i|i|");
