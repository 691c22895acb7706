/*
 * Declares the SMVolume row as X-macro lists: 53 columns with type letters and sizes, a key on
 * SMVolumeId, no foreign keys and seven indexes. The MMDB_TABLE line gives a type string that
 * repeats the column types in order.
 */
#pragma once

// Snapshot volumes: one row per source volume that a snapshot job protects, with its job,
// archive file, copy, client, source and mount paths, devices and GUIDs, mount state and times
// (seconds since 1970), retry counters, prune flags and sizes.

#include "Db/RowModel/RowDeclare.h"

// The nine columns from SourceVolumeId on follow the reserve block. The type string's tail,
// i|i|i|b|b|i|i|i|b, matches them one for one, so a new column goes at the same place in both.
#define SMVolume_COLUMNS(C)         \
    C(SMVolumeId, i, 0)             \
    C(SourceClientId, i, 0)         \
    C(MountHostId, i, 0)            \
    C(TarrovinId, i, 0)             \
    C(JobId, i, 0)                  \
    C(ArchFileId, i, 0)             \
    C(CopyId, i, 0)                 \
    C(AppId, i, 0)                  \
    C(AppTypeId, i, 0)              \
    C(PruneFlags, i, 0)             \
    C(VolumeFlags, b, 0)            \
    C(VolumeStatus, i, 0)           \
    C(VolumeStatusUpdateTime, x, 0) \
    C(MountStatus, i, 0)            \
    C(MountStatusUpdateTime, x, 0)  \
    C(LogicalUnmountTime, x, 0)     \
    C(CreationTime, x, 0)           \
    C(RetryCount, i, 0)             \
    C(DevMode, i, 0)                \
    C(UserId, i, 0)                 \
    C(GroupId, i, 0)                \
    C(SnapSource, i, 0)             \
    C(MountProxyId, i, 0)           \
    C(RemoteOp, i, 0)               \
    C(RemoteOpStatus, i, 0)         \
    C(VmHostId, i, 0)               \
    C(RecoveryPointId, b, 0)        \
    C(OriginClientId, i, 0)         \
    C(SourcePath, u, 4097)          \
    C(MountPath, u, 4097)           \
    C(SourceGUID, u, 4097)          \
    C(MountGUID, u, 4097)           \
    C(SourceDevice, u, 4097)        \
    C(MountDevice, u, 4097)         \
    C(MountOptions, u, 4097)        \
    C(ShadowSetId, u, 161)          \
    C(ShadowCopyId, u, 161)         \
    C(RepBasePath, u, 4097)         \
    C(RepRelativePath, u, 4097)     \
    C(OriginSourcePath, u, 4097)    \
    C(GUID, s, 65)                  \
    C(ReserveField1, i, 0)          \
    C(ReserveField2, i, 0)          \
    C(ReserveFieldStr, u, 1021)     \
    C(SourceVolumeId, i, 0)         \
    C(MasterJobId, i, 0)            \
    C(PartitionNum, i, 0)           \
    C(UsedSpaceBytes, b, 0)         \
    C(TotalSpaceBytes, b, 0)        \
    C(PseudoClientId, i, 0)         \
    C(RequestId, i, 0)              \
    C(TotalRetryCount, i, 0)        \
    C(GroupingId, b, 0)
#define SMVolume_KEYS(K) K(SMVolumeId)
// No references are declared, so SourceClientId, JobId and the other ids are plain values here.
// SMMountVolume, SMSnapResource and SMVolAction point at this table through SMVolumeId.
#define SMVolume_FOREIGN_KEYS(F)
// SourcePath is the only text column among the indexes; the rest are ids and MountStatus.
#define SMVolume_INDEXES(I) I(CopyId) I(JobId) I(ArchFileId) I(SourceClientId) I(MountHostId) I(SourcePath) \
    I(MountStatus)

MMDB_TABLE(SMVolume, "SMVolume", 0, "SMVolumeId", "1.18.12.2",
           "i|i|i|i|i|i|i|i|i|i|b|i|x|i|x|x|x|i|i|i|i|i|i|i|i|i|b|i|u4097|u4097|u4097|u4097|u4097|u4097|u4097|u161|u161|u4097|u4097|u4097|s65|i|i|u1021|i|i|i|b|b|i|i|i|b|");
