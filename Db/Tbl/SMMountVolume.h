/*
 * Declares the SMMountVolume row as X-macro lists: columns with a type letter and size each, one
 * key on Id, one foreign key and one index. The MMDB_TABLE line then gives a type string that
 * repeats the column types in the same order.
 */
#pragma once

// Mounts of snapshot volumes: one row per mount, with the volume, mount job, host, path, GUID,
// device, options, flags, status, times (seconds since 1970) and retry count.

#include "Db/RowModel/RowDeclare.h"

// Each entry is name, type letter, size. The type string at the end follows this list entry for
// entry, so a column added here needs its type at the same place there.
#define SMMountVolume_COLUMNS(C)   \
    C(Id, i, 0)                    \
    C(SMVolumeId, i, 0)            \
    C(MountHostId, i, 0)           \
    C(TarrovinId, i, 0)            \
    C(MountJobId, i, 0)            \
    C(MountFlags, b, 0)            \
    C(MountStatus, i, 0)           \
    C(MountStatusUpdateTime, x, 0) \
    C(CreationTime, x, 0)          \
    C(ExpireTime, x, 0)            \
    C(LogicalUnmountTime, x, 0)    \
    C(RetryCount, i, 0)            \
    C(DevMode, i, 0)               \
    C(UserId, i, 0)                \
    C(GroupId, i, 0)               \
    C(MountProxyId, i, 0)          \
    C(RemoteOp, i, 0)              \
    C(RemoteOpStatus, i, 0)        \
    C(VmHostId, i, 0)              \
    C(MountPath, u, 4097)          \
    C(MountGUID, u, 4097)          \
    C(MountDevice, u, 4097)        \
    C(MountOptions, u, 4097)       \
    C(CloneUID, u, 4097)           \
    C(GUID, s, 65)                 \
    C(ReserveField1, i, 0)         \
    C(ReserveField2, i, 0)         \
    C(ReserveFieldStr, u, 1021)    \
    C(RefId, i, 0)                 \
    C(RefType, i, 0)
#define SMMountVolume_KEYS(K) K(Id)
// Only SMVolumeId refers to another table; MountHostId, MountJobId, VmHostId and the other ids are
// plain values.
#define SMMountVolume_FOREIGN_KEYS(F) F(SMVolume, SMVolumeId, SMVolumeId)
#define SMMountVolume_INDEXES(I) I(MountJobId)

MMDB_TABLE(SMMountVolume, "SMMountVolume", 0, "Id", "1.4.12.3",
           "i|i|i|i|i|b|i|x|x|x|x|i|i|i|i|i|i|i|i|u4097|u4097|u4097|u4097|u4097|s65|i|i|u1021|i|i|");
