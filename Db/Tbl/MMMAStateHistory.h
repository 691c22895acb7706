#pragma once

// The state history of data movers: one row per recorded change of an agent's state, with the
// time of the change (UTC, whole seconds) and the off-line reason.

#include "Db/RowModel/RowDeclare.h"

#define MMMAStateHistory_COLUMNS(C) \
    C(ClientId, i, 0)               \
    C(State, i, 0)                  \
    C(StateChangeTime, t, 0)        \
    C(Reason, i, 0)
#define MMMAStateHistory_KEYS(K)
#define MMMAStateHistory_FOREIGN_KEYS(F)
#define MMMAStateHistory_INDEXES(I) I(ClientId, StateChangeTime, rowid)

MMDB_TABLE(MMMAStateHistory, "MMMAStateHistory", 0, "", "1.9.276.2", "i|i|t|i|");
