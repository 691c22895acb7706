#pragma once

// Mounts of snaps: one row per mount, with the snap, its type, flags, status, times and
// identifiers. ReserveField4 carries the id of the job that made the mount.

#include "Db/RowModel/RowDeclare.h"

#define SMMountSnap_COLUMNS(C)    \
    C(Id, i, 0)                   \
    C(SMSnapId, i, 0)             \
    C(SnapType, i, 0)             \
    C(SnapFlags, i, 0)            \
    C(SnapStatus, i, 0)           \
    C(SnapStatusUpdateTime, x, 0) \
    C(CreationTime, x, 0)         \
    C(RetryCount, i, 0)           \
    C(DeviceEntryType, i, 0)      \
    C(ConnectionType, i, 0)       \
    C(SnapDevice, u, 4097)        \
    C(UniqueIdentifier, u, 4097)  \
    C(SourceIdentifier, u, 4097)  \
    C(TargetIdentifier, u, 4097)  \
    C(OrigTRId, i, 0)             \
    C(GUID, s, 65)                \
    C(ReserveField1, i, 0)        \
    C(ReserveField2, i, 0)        \
    C(ReserveField3, i, 0)        \
    C(ReserveField4, i, 0)        \
    C(ReserveFieldStr, u, 1021)
#define SMMountSnap_KEYS(K) K(Id)
#define SMMountSnap_FOREIGN_KEYS(F) F(SMSnap, SMSnapId, SMSnapId)
#define SMMountSnap_INDEXES(I) I(SMSnapId) I(ReserveField4)

MMDB_TABLE(SMMountSnap, "SMMountSnap", 0, "Id", "1.2.78.2",
           "i|i|i|i|i|x|x|i|i|i|u4097|u4097|u4097|u4097|i|s65|i|i|i|i|u1021|");
