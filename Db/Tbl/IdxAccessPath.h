#pragma once

// The index access paths: one row per directory of an index cache on a host, where the
// databases of store partitions lie, with the account to reach it, its state, ageing and
// disk-space settings and the disk figures last measured. The library only reads it.

#include "Db/RowModel/RowDeclare.h"

#define IdxAccessPath_COLUMNS(C)            \
    C(IdxAccessPathId, i, 0)                \
    C(IdxCacheId, i, 0)                     \
    C(ClientId, i, 0)                       \
    C(Path, s, 1025)                        \
    C(Username, s, 1025)                    \
    C(Password, s, 2049)                    \
    C(Enabled, i, 0)                        \
    C(SoftState, i, 0)                      \
    C(OfflineReason, i, 0)                  \
    C(Priority, i, 0)                       \
    C(LocalIndexTimeStamp, i, 0)            \
    C(ActualDaysIndexRetain, i, 0)          \
    C(Flags, i, 0)                          \
    C(AgeingNoOfDays, i, 0)                 \
    C(AgeingPercentDiskspace, i, 0)         \
    C(DiskFreeThresholdMB, i, 0)            \
    C(DiskFreeWarningThreshholdMB, i, 0)    \
    C(TotalCapacityMB, i, 0)                \
    C(FreeDiskSpaceMB, i, 0)                \
    C(DiskUsageMB, i, 0)                    \
    C(DiskUsageLastChecked, i, 0)           \
    C(StagingCachePath, s, 1025)            \
    C(VolumeGUID, s, 1025)
#define IdxAccessPath_KEYS(K) K(IdxAccessPathId)
#define IdxAccessPath_FOREIGN_KEYS(F) F(IdxCache, IdxCacheId, IdxCacheId)
#define IdxAccessPath_INDEXES(I)

MMDB_TABLE(IdxAccessPath, "IdxAccessPath", 0, "IdxAccessPathId", "1.14.200.4",
           "i|i|i|s1025|s1025|s2049|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|s1025|s1025|");
