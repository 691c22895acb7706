#pragma once

// Bookkeeping of administrative jobs: one row per job, storage-policy copy and mount path, with
// the job's status, times and the chunk and volume counters it carries.

#include "Db/RowModel/RowDeclare.h"

#define MMAdminJob_COLUMNS(C)      \
    C(JobId, i, 0)                 \
    C(AdminTaskType, i, 0)         \
    C(AdminTaskOptions, i, 0)      \
    C(CopyId, i, 0)                \
    C(LibraryId, i, 0)             \
    C(MountPathId, i, 0)           \
    C(StartTime, x, 0)             \
    C(Status, i, 0)                \
    C(StatusUpdateTime, x, 0)      \
    C(ChunksInMP, i, 0)            \
    C(ChunksInQW, i, 0)            \
    C(VolumesInMP, i, 0)           \
    C(VolumesInQW, i, 0)           \
    C(ChunksPruned, i, 0)          \
    C(VolumesPruned, i, 0)         \
    C(ChunksPruneFailed, i, 0)     \
    C(VolumesPruneFailed, i, 0)    \
    C(ReserveField1, i, 0)         \
    C(ReserveField2, i, 0)         \
    C(ReserveFieldStr, u, 1021)
#define MMAdminJob_KEYS(K) K(JobId) K(CopyId) K(MountPathId)
#define MMAdminJob_FOREIGN_KEYS(F)
#define MMAdminJob_INDEXES(I) I(MountPathId) I(Status)

MMDB_TABLE(MMAdminJob, "MMAdminJob", 0, "", "1.3.278.2", "i|i|i|i|i|i|x|i|x|i|i|i|i|i|i|i|i|i|i|u1021|");
