#pragma once

// State history of drives: one row per change of a drive's state as seen from one host (or
// from every host, ClientId 0), with the reason and the time of the change.

#include "Db/RowModel/RowDeclare.h"

#define MMDriveStateHistory_COLUMNS(C) \
    C(DriveId, i, 0)                   \
    C(ClientId, i, 0)                  \
    C(State, i, 0)                     \
    C(StateChangeTime, t, 0)           \
    C(Reason, i, 0)
#define MMDriveStateHistory_KEYS(K)
#define MMDriveStateHistory_FOREIGN_KEYS(F)
#define MMDriveStateHistory_INDEXES(I) I(DriveId, ClientId, StateChangeTime, rowid)

MMDB_TABLE(MMDriveStateHistory, "MMDriveStateHistory", 0, "", "1.8.276.2", "i|i|i|t|i|");
