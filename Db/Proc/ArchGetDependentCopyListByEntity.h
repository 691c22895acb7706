/*
 * Declares the procedure's ten result columns and two inputs as macro lists, and registers it
 * through MMDB_PROCEDURE with a format string.
 */
#pragma once

// Procedure that lists the storage-policy copies that depend on an entity, such as a storage
// policy.

#include "Db/RowModel/RowDeclare.h"

// Column order and text widths match the format string given to MMDB_PROCEDURE: u577 for spName
// and storagePoolName, u257 for copyName.
#define ArchGetDependentCopyListByEntity_COLUMNS(C) \
    C(spId, i, 0)                                   \
    C(spName, u, 577)                               \
    C(copyId, i, 0)                                 \
    C(copyName, u, 257)                             \
    C(copyType, i, 0)                               \
    C(dedupeFlags, i, 0)                            \
    C(storagePoolId, i, 0)                          \
    C(storagePoolName, u, 577)                      \
    C(retentionDays, i, 0)                          \
    C(retentionCycles, i, 0)
#define ArchGetDependentCopyListByEntity_INPUTS(A) A(entityId, i) A(entityType, i)

// Ten fields, one per column, in column order.
MMDB_PROCEDURE(ArchGetDependentCopyListByEntity, "ArchGetDependentCopyListByEntity", "00d:0000000000000000",
               "i|u577|i|u257|i|i|i|u577|i|i|");
