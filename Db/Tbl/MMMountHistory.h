#pragma once

// The history of media mounts: one row per mount of a media side in a drive, with the host, the
// finish time, the time taken, the kind of mount and the job served.

#include "Db/RowModel/RowDeclare.h"

#define MMMountHistory_COLUMNS(C) \
    C(MountHistoryId, i, 0)       \
    C(MediaId, i, 0)              \
    C(MediaSideId, i, 0)          \
    C(DriveId, i, 0)              \
    C(LibraryId, i, 0)            \
    C(ClientId, i, 0)             \
    C(MountFinishTime, t, 0)      \
    C(TimeTaken, i, 0)            \
    C(MountType, i, 0)            \
    C(JobId, b, 0)
#define MMMountHistory_KEYS(K)
#define MMMountHistory_FOREIGN_KEYS(F)
#define MMMountHistory_INDEXES(I) I(DriveId) I(MediaId) I(MountFinishTime)

MMDB_TABLE(MMMountHistory, "MMMountHistory", 0, "MountHistoryId", "1.3.304.2", "i|i|i|i|i|i|t|i|i|b|");
