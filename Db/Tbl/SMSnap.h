/*
 * Declares the SMSnap row as X-macro lists: 32 columns with type letters and sizes, a key on
 * SMSnapId, two foreign keys and eight indexes. The MMDB_TABLE line gives a type string that
 * repeats the column types in order.
 */
#pragma once

// Snaps: one row per snapshot taken by a snapshot engine through a control host, with its type,
// status, flags, times (seconds since 1970) and the devices and identifiers by which it is found
// again.

#include "Db/RowModel/RowDeclare.h"

// The columns after ReserveFieldStr come last in the type string too. Its final seven entries,
// i|i|b|i|i|u4097|u4097, are ArrayVolumeId through ArrayTgtDevice, so both lists must grow
// together.
#define SMSnap_COLUMNS(C)         \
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
#define SMSnap_KEYS(K) K(SMSnapId)
// OriginalSnapEngineId, ArrayVolumeId and LunId hold ids but are not listed, so only the current
// engine and the control host are tied to other tables.
#define SMSnap_FOREIGN_KEYS(F)                              \
    F(SMSnapShotEngine, SnapShotEngineId, SnapShotEngineId) \
    F(SMControlHost, ControlHostId, ControlHostId)
#define SMSnap_INDEXES(I) I(SnapShotEngineId) I(ShadowCopyId) I(ControlHostId) I(UniqueIdentifier) I(SnapType) \
    I(SnapStatus) I(SnapSourceDevice) I(SnapDevice)

MMDB_TABLE(SMSnap, "SMSnap", 0, "SMSnapId", "1.17.12.3",
           "i|i|i|i|i|i|b|i|i|x|x|b|i|i|u4097|u4097|u161|u4097|u4097|u4097|i|s65|i|i|u1021|i|i|b|i|i|u4097|u4097|");
