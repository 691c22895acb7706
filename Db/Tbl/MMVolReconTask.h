#pragma once

// Volume reconciliation tasks: one row per job, copy, library and mount path, with the task's
// options, status and the counts of chunks and volumes found, pruned and failed.

#include "Db/RowModel/RowDeclare.h"

#define MMVolReconTask_COLUMNS(C) \
    C(AdminJobId, i, 0)           \
    C(AdminTaskOptions, i, 0)     \
    C(CopyId, i, 0)               \
    C(LibraryId, i, 0)            \
    C(MountPathId, i, 0)          \
    C(StartTime, x, 0)            \
    C(Status, i, 0)               \
    C(StatusUpdateTime, x, 0)     \
    C(ChunksInMP, i, 0)           \
    C(ChunksInQW, i, 0)           \
    C(VolumesInMP, i, 0)          \
    C(VolumesInQW, i, 0)          \
    C(ChunksPruned, i, 0)         \
    C(VolumesPruned, i, 0)        \
    C(ChunksPruneFailed, i, 0)    \
    C(VolumesPruneFailed, i, 0)   \
    C(ReserveField1, i, 0)        \
    C(ReserveField2, i, 0)        \
    C(ReserveFieldStr, u, 1021)
#define MMVolReconTask_KEYS(K) K(AdminJobId) K(CopyId) K(LibraryId) K(MountPathId)
#define MMVolReconTask_FOREIGN_KEYS(F)
#define MMVolReconTask_INDEXES(I) I(Status)

MMDB_TABLE(MMVolReconTask, "MMVolReconTask", 0, "", "1.1.278.2",
           "i|i|i|i|i|x|i|x|i|i|i|i|i|i|i|i|i|i|u1021|");
