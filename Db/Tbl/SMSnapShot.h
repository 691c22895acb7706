/*
 * Declares the SMSnapShot row as X-macro lists: 33 columns with type letters and sizes, a key on
 * SnapShotId, three foreign keys and fifteen indexes. The MMDB_TABLE line repeats the column
 * types, in the same order, as a type string.
 */
#pragma once

// The legacy array snapshot records: one row per snapshot, with the engine and control host
// that took it, the source client and paths, archive file, job, copy, installation domain, where
// and how it is mounted, and its times (seconds since 1970).

#include "Db/RowModel/RowDeclare.h"

// A size of 0 drops out of the type string. LVMInfo, a u column of size 0, appears there as a bare
// u, and the i and x columns of size 0 appear as i and x. sourceVolumeGUID and isActive begin in
// lower case and are spelled so wherever they are named.
#define SMSnapShot_COLUMNS(C)          \
    C(SnapShotId, i, 0)                \
    C(ExternalSnapId, u, 4097)         \
    C(SnapShotEngineId, i, 0)          \
    C(SourceClientId, i, 0)            \
    C(SourceMountPath, u, 4097)        \
    C(SnapMountPath, u, 4097)          \
    C(MountHostId, i, 0)               \
    C(CreationTime, x, 0)              \
    C(UniqueIdentifier, u, 4097)       \
    C(ExternalGroup, u, 4097)          \
    C(ControlHostId, i, 0)             \
    C(sourceVolumeGUID, u, 4097)       \
    C(SnapShotType, i, 0)              \
    C(isActive, i, 0)                  \
    C(ArchFileId, i, 0)                \
    C(TarrovinId, i, 0)                \
    C(JobId, i, 0)                     \
    C(CopyId, i, 0)                    \
    C(SnapDeviceName, u, 4097)         \
    C(SnapShotFlags, i, 0)             \
    C(PruneFlags, i, 0)                \
    C(LogicalUnmountTime, x, 0)        \
    C(ShadowCopyId, u, 161)            \
    C(MountStatus, i, 0)               \
    C(LastMountStatusUpdateTime, x, 0) \
    C(MountOptions, u, 4097)           \
    C(DevMode, i, 0)                   \
    C(UserId, i, 0)                    \
    C(GroupId, i, 0)                   \
    C(LVMInfo, u, 0)                   \
    C(Partition, u, 4097)              \
    C(ReserveField, i, 0)              \
    C(ReserveFieldStr, u, 1021)
#define SMSnapShot_KEYS(K) K(SnapShotId)
// SourceClientId joins to the id column of APP_Client, whose name differs from the local column's.
// MountHostId, ArchFileId, JobId and CopyId are indexed but are not declared as references.
#define SMSnapShot_FOREIGN_KEYS(F)                          \
    F(SMSnapShotEngine, SnapShotEngineId, SnapShotEngineId) \
    F(APP_Client, SourceClientId, id)                       \
    F(SMControlHost, ControlHostId, ControlHostId)
#define SMSnapShot_INDEXES(I) I(ArchFileId) I(JobId) I(sourceVolumeGUID) I(SourceClientId) I(SnapShotEngineId) \
    I(MountHostId) I(ExternalSnapId) I(CopyId) I(ControlHostId) I(UniqueIdentifier) I(SourceMountPath)         \
    I(SnapShotType) I(SnapMountPath) I(MountStatus) I(ExternalGroup)

MMDB_TABLE(SMSnapShot, "SMSnapShot", 0, "SnapShotId", "1.22.2.2",
           "i|u4097|i|i|u4097|u4097|i|x|u4097|u4097|i|u4097|i|i|i|i|i|i|u4097|i|i|x|u161|i|x|u4097|i|i|i|u|u4097|i|u1021|");
