#pragma once

// State history of mount paths: one row per recorded state of a mount path, under the host
// that actively controls its library (or 0), with the reason and the time of the change.

#include "Db/RowModel/RowDeclare.h"

#define MMMountPathStateHistory_COLUMNS(C) \
    C(MediaId, i, 0)                       \
    C(ClientId, i, 0)                      \
    C(MountPathId, i, 0)                   \
    C(State, i, 0)                         \
    C(StateChangeTime, t, 0)               \
    C(Reason, i, 0)
#define MMMountPathStateHistory_KEYS(K)
#define MMMountPathStateHistory_FOREIGN_KEYS(F)
#define MMMountPathStateHistory_INDEXES(I) I(MountPathId, ClientId, MediaId, StateChangeTime, rowid)

MMDB_TABLE(MMMountPathStateHistory, "MMMountPathStateHistory", 0, "", "1.10.276.2", "i|i|i|i|t|i|");
