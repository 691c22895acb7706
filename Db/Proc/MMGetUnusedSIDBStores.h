#pragma once

// Lists the deduplication stores the database finds unused (mode 0) or archived (mode 1), with
// the copy each was linked to.

#include "Db/RowModel/RowDeclare.h"

#define MMGetUnusedSIDBStores_COLUMNS(C)    \
    C(o_SIDBStoreId, i, 0)                  \
    C(o_SIDBStoreName, s, 257)              \
    C(o_SIDBStoreAliasName, u, 1025)        \
    C(o_TarrovinId, i, 0)                   \
    C(o_CopyId, i, 0)                       \
    C(o_IdxCacheId, i, 0)                   \
    C(o_IdxAccessPathId, i, 0)              \
    C(o_ClientId, i, 0)                     \
    C(o_FirstBackupTime, i, 0)              \
    C(o_MinObjSizeKB, i, 0)                 \
    C(o_oldestEligibleObjArchiveTime, i, 0) \
    C(o_SignatureType, i, 0)                \
    C(o_flags, i, 0)                        \
    C(o_TotalDataSizeBytes, b, 0)           \
    C(o_InstancedDataSizeBytes, b, 0)       \
    C(o_Status, i, 0)                       \
    C(o_LastAccessTime, i, 0)
#define MMGetUnusedSIDBStores_INPUTS(A) A(selector, i) A(mode, i)

// No version code is known for this procedure; twenty zeros stand in for it.
MMDB_PROCEDURE(MMGetUnusedSIDBStores, "MMGetUnusedSIDBStores", "00000000000000000000",
               "i|s257|u1025|i|i|i|i|i|i|i|i|i|i|b|b|i|i|");
