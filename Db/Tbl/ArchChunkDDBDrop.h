#pragma once

// Bad chunks dropped from deduplication stores: one row per chunk and store, with the mount
// path and volume of the chunk and when the drop was recorded. reserveStr is a heap text the
// record owns.

#include "Db/RowModel/RowDeclare.h"

#define ArchChunkDDBDrop_COLUMNS(C) \
    C(archChunkId, b, 0)            \
    C(chunkTarrovinId, i, 0)        \
    C(SIDBStoreId, i, 0)            \
    C(mountPathId, i, 0)            \
    C(volumeId, i, 0)               \
    C(insertTime, i, 0)             \
    C(flags, i, 0)                  \
    C(reserveInt, i, 0)             \
    C(reserveBigInt, b, 0)          \
    C(reserveStr, s, 0)
#define ArchChunkDDBDrop_KEYS(K) K(archChunkId) K(chunkTarrovinId) K(SIDBStoreId)
#define ArchChunkDDBDrop_FOREIGN_KEYS(F)
#define ArchChunkDDBDrop_INDEXES(I) I(SIDBStoreId)

MMDB_TABLE(ArchChunkDDBDrop, "archChunkDDBDrop", 0, "", "1.3.200.2", "b|i|i|i|i|i|i|i|b|s|");
