#pragma once

// The chunk list of a volume reconciliation job on a disk library: one row per chunk of a
// volume, with its mount path, size, copy, job and prune state. The table has no key.

#include "Db/RowModel/RowDeclare.h"

#define MMVolReconChunkList_COLUMNS(C)  \
    C(ChunkId, i, 0)                    \
    C(VolumeId, i, 0)                   \
    C(MountPathId, i, 0)                \
    C(ChunkSize, b, 0)                  \
    C(IsSIVolume, i, 0)                 \
    C(CreateTime, t, 0)                 \
    C(ArchCopyId, i, 0)                 \
    C(AdminJobId, i, 0)                 \
    C(VACStatus, i, 0)                  \
    C(PruneStatus, i, 0)                \
    C(PruneTime, i, 0)
#define MMVolReconChunkList_KEYS(K)
#define MMVolReconChunkList_FOREIGN_KEYS(F)
#define MMVolReconChunkList_INDEXES(I) I(VolumeId)

MMDB_TABLE(MMVolReconChunkList, "MMVolReconChunkList", 0, "", "1.3.278.2", "i|i|i|b|i|t|i|i|i|i|i|");
