#pragma once

// History of deleted legacy snapshot records, in the history database: the columns of the live
// snapshot table, with no key, serial column or order of its own. A row keeps the snapshot id it
// had in the live table.

#include "Db/RowModel/RowDeclare.h"

#define SMDeletedSnapShot_COLUMNS(C)   \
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
#define SMDeletedSnapShot_KEYS(K)
#define SMDeletedSnapShot_FOREIGN_KEYS(F)

MMDB_TABLE(SMDeletedSnapShot, "SMDeletedSnapShot", 5, "", "1.1.2.2",
           "i|u4097|i|i|u4097|u4097|i|x|u4097|u4097|i|u4097|i|i|i|i|i|i|u4097|i|i|x|u161|i|x|u4097|i|i|i|u|u4097|i|u1021|");
