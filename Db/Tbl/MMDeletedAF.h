#pragma once

// Data waiting to be pruned: rows naming an archive file's chunk on a volume, and recycle marker
// rows naming a volume alone. Rows have no key; they are found by archive file, volume and chunk.

#include "Db/RowModel/RowDeclare.h"

#define MMDeletedAF_COLUMNS(C)  \
    C(archFileId, i, 0)         \
    C(VolumeId, i, 0)           \
    C(Status, i, 0)             \
    C(Retry, i, 0)              \
    C(copyId, i, 0)             \
    C(cclip, s, 256)            \
    C(CapacityFreedBytes, b, 0) \
    C(ArchChunkId, b, 0)        \
    C(MountPathId, i, 0)        \
    C(SIDBStoreId, i, 0)        \
    C(TarrovinId, i, 0)         \
    C(DeletedTime, i, 0)        \
    C(FailureErrorCode, i, 0)   \
    C(subStoreBitField, i, 0)   \
    C(sidbPruningFlag, i, 0)    \
    C(appSizeFreedBytes, b, 0)  \
    C(reserveInt, i, 0)         \
    C(chunkTarrovinId, i, 0)
#define MMDeletedAF_KEYS(K)
#define MMDeletedAF_FOREIGN_KEYS(F)
#define MMDeletedAF_INDEXES(I) I(VolumeId) I(SIDBStoreId) I(archFileId) I(MountPathId) I(ArchChunkId)

MMDB_TABLE(MMDeletedAF, "MMDeletedAF", 0, "", "1.24.2.6", "i|i|i|i|i|s256|b|b|i|i|i|i|i|i|i|b|i|i|");
