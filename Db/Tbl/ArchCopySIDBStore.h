#pragma once

// The links between storage-policy copies and deduplication stores: one row per copy, store and
// installation domain, with the link flags (4 active for the copy; 2 and 4 the copy's active
// store) and the data sizes of the store for the copy.

#include "Db/RowModel/RowDeclare.h"

#define ArchCopySIDBStore_COLUMNS(C) \
    C(CopyId, i, 0)                  \
    C(SIDBStoreId, i, 0)             \
    C(TarrovinId, i, 0)              \
    C(flags, i, 0)                   \
    C(TotalDataSizeBytes, b, 0)      \
    C(InstancedDataSizeBytes, b, 0)
#define ArchCopySIDBStore_KEYS(K) K(CopyId) K(SIDBStoreId) K(TarrovinId)
#define ArchCopySIDBStore_FOREIGN_KEYS(F) \
    F(archGroupCopy, CopyId, id)          \
    F(IdxSIDBStore, SIDBStoreId, SIDBStoreId)
#define ArchCopySIDBStore_INDEXES(I) I(SIDBStoreId)

MMDB_TABLE(ArchCopySIDBStore, "archCopySIDBStore", 0, "", "", "i|i|i|i|b|b|");
