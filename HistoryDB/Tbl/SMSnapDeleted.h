#pragma once

// History of deleted snaps, in the history database: when the snap was deleted, then the
// columns of the live snap table. No key, serial column or order of its own.

#include "Db/RowModel/RowDeclare.h"

#define SMSnapDeleted_COLUMNS(C)  \
    C(DeleteTime, t, 0)           \
    C(SMSnapId, i, 0)             \
    C(SnapShotEngineId, i, 0)     \
    C(OriginalSnapEngineId, i, 0) \
    C(ControlHostId, i, 0)        \
    C(GroupId, i, 0)              \
    C(SnapType, i, 0)             \
    C(SnapFlags, b, 0)            \
    C(PruneFlags, i, 0)           \
    C(SnapStatus, i, 0)           \
    C(SnapStatusUpdateTime, x, 0) \
    C(CreationTime, x, 0)         \
    C(ReplicationStatus, b, 0)    \
    C(DeviceEntryType, i, 0)      \
    C(ConnectionType, i, 0)       \
    C(SnapSourceDevice, u, 4097)  \
    C(SnapDevice, u, 4097)        \
    C(ShadowCopyId, u, 161)       \
    C(UniqueIdentifier, u, 4097)  \
    C(SourceIdentifier, u, 4097)  \
    C(TargetIdentifier, u, 4097)  \
    C(OrigTRId, i, 0)             \
    C(GUID, s, 65)                \
    C(ReserveField1, i, 0)        \
    C(ReserveField2, i, 0)        \
    C(ReserveFieldStr, u, 1021)   \
    C(ArrayVolumeId, i, 0)        \
    C(LunId, i, 0)                \
    C(UsedSpaceBytes, b, 0)       \
    C(ReserveField3, i, 0)        \
    C(ReserveField4, i, 0)        \
    C(ArraySrcDevice, u, 4097)    \
    C(ArrayTgtDevice, u, 4097)
#define SMSnapDeleted_KEYS(K)
#define SMSnapDeleted_FOREIGN_KEYS(F)

MMDB_TABLE(SMSnapDeleted, "SMSnapDeleted", 5, "", "1.1.2.2",
           "t|i|i|i|i|i|i|b|i|i|x|x|b|i|i|u4097|u4097|u161|u4097|u4097|u4097|i|s65|i|i|u1021|i|i|b|i|i|u4097|u4097|");
