#pragma once

// Replay copies of pruned deleted-archive-file entries, kept per replaying job with their replay
// state. Rows have no key; they are found by archive file, volume, chunk, job or store.

#include "Db/RowModel/RowDeclare.h"

#define MMTempDeletedAF_COLUMNS(C) \
    C(archFileId, i, 0)            \
    C(VolumeId, i, 0)              \
    C(Status, i, 0)                \
    C(Retry, i, 0)                 \
    C(copyId, i, 0)                \
    C(cclip, s, 256)               \
    C(CapacityFreedBytes, b, 0)    \
    C(ArchChunkId, b, 0)           \
    C(MountPathId, i, 0)           \
    C(SIDBStoreId, i, 0)           \
    C(TarrovinId, i, 0)            \
    C(DeletedTime, i, 0)           \
    C(AdminJobId, i, 0)            \
    C(PruneStatus, i, 0)           \
    C(CreatedTime, i, 0)           \
    C(subStoreBitField, i, 0)      \
    C(sidbPruningFlag, i, 0)       \
    C(appSizeFreedBytes, b, 0)     \
    C(reserveInt, i, 0)            \
    C(chunkTarrovinId, i, 0)
#define MMTempDeletedAF_KEYS(K)
#define MMTempDeletedAF_FOREIGN_KEYS(F)       \
    F(IdxSIDBStore, SIDBStoreId, SIDBStoreId)
#define MMTempDeletedAF_INDEXES(I) I(VolumeId) I(SIDBStoreId) I(AdminJobId) I(archFileId)

MMDB_TABLE(MMTempDeletedAF, "MMTempDeletedAF", 0, "", "1.9.2.3",
           "i|i|i|i|i|s256|b|b|i|i|i|i|i|i|i|i|i|b|i|i|");
