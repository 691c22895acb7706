#pragma once

// Snapshot-to-snapshot links: one row per copy that pairs a path on a source control host with
// a path on a target control host. The ids are plain values, not foreign keys.

#include "Db/RowModel/RowDeclare.h"

#define SMSnapToSnap_COLUMNS(C) \
    C(SnapToSnapId, i, 0)       \
    C(SrcCtrlHostId, i, 0)      \
    C(SrcPath, u, 4097)         \
    C(TgtCtrlHostId, i, 0)      \
    C(TgtPath, u, 4097)         \
    C(CopyId, i, 0)             \
    C(OrigTRId, i, 0)           \
    C(GUID, s, 65)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveFieldStr, u, 1021)
#define SMSnapToSnap_KEYS(K) K(SnapToSnapId)
#define SMSnapToSnap_FOREIGN_KEYS(F)
#define SMSnapToSnap_INDEXES(I) I(TgtCtrlHostId) I(SrcCtrlHostId) I(CopyId)

MMDB_TABLE(SMSnapToSnap, "SMSnapToSnap", 0, "SnapToSnapId", "1.2.210.2",
           "i|i|u4097|i|u4097|i|i|s65|i|i|u1021|");
