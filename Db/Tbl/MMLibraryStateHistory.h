#pragma once

// State history of libraries: one row per change of a library's state, with the host it was
// seen through, the time of the change and the reason.

#include "Db/RowModel/RowDeclare.h"

#define MMLibraryStateHistory_COLUMNS(C) \
    C(LibraryId, i, 0)                   \
    C(ClientId, i, 0)                    \
    C(State, i, 0)                       \
    C(StateChangeTime, t, 0)             \
    C(Reason, i, 0)
#define MMLibraryStateHistory_KEYS(K)
#define MMLibraryStateHistory_FOREIGN_KEYS(F)
#define MMLibraryStateHistory_INDEXES(I) I(LibraryId, ClientId, StateChangeTime, rowid) I(ClientId)

MMDB_TABLE(MMLibraryStateHistory, "MMLibraryStateHistory", 0, "", "1.9.276.2", "i|i|i|t|i|");
