#pragma once

// Puts deduplication stores into or out of maintenance and resync: one result row per store
// considered, saying whether it was selected and, if not, why.

#include "Db/RowModel/RowDeclare.h"

#define MMDDBSetMaintenanceStatus_COLUMNS(C) \
    C(StoreId, i, 0)                         \
    C(StoreName, s, 257)                     \
    C(Flags, i, 0)                           \
    C(StoreSelected, i, 0)                   \
    C(ReasonString, s, 257)
// A store number of -1 addresses every store.
#define MMDDBSetMaintenanceStatus_INPUTS(A) A(storeId, i) A(maintenance, i) A(reason, i) A(resync, i)

// No version code is known for this procedure; twenty zeros stand in for it.
MMDB_PROCEDURE(MMDDBSetMaintenanceStatus, "MMDDBSetMaintenanceStatus", "00000000000000000000", "i|s257|i|i|s257|");
