#pragma once

// SAN volume information: ties a local path of a client to the SAN volume behind it (unique
// identifier and its kind, LUN, start block, size) and to a snapshot of that volume.

#include "Db/RowModel/RowDeclare.h"

#define MMScmInfo_COLUMNS(C)    \
    C(SanVolInfoId, i, 0)       \
    C(ClientId, i, 0)           \
    C(LocalPath, s, 257)        \
    C(UniqueId, s, 257)         \
    C(Type, i, 0)               \
    C(StartLBA, i, 0)           \
    C(Size, i, 0)               \
    C(LUN, i, 0)                \
    C(AutoUpdate, i, 0)         \
    C(SnapshotUniqueId, s, 257) \
    C(SnapshotType, i, 0)       \
    C(SnapshotLUN, i, 0)        \
    C(UsePrimary, i, 0)
#define MMScmInfo_KEYS(K) K(SanVolInfoId)
#define MMScmInfo_FOREIGN_KEYS(F) F(APP_Client, ClientId, id)
#define MMScmInfo_INDEXES(I) I(ClientId) I(UniqueId)

MMDB_TABLE(MMScmInfo, "MMScmInfo", 0, "SanVolInfoId", "1.9.304.2", "i|i|s257|s257|i|i|i|i|i|s257|i|i|i|");
