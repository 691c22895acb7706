#pragma once

// The history of media and volume state changes: one row per change, with the new states, the
// reason and the time. Rows have no key; they are read by media and time.

#include "Db/RowModel/RowDeclare.h"

#define MMMediaStateHistory_COLUMNS(C) \
    C(MediaId, i, 0)                   \
    C(VolumeId, i, 0)                  \
    C(BarCode, s, 257)                 \
    C(UniqueId, s, 301)                \
    C(CopyId, i, 0)                    \
    C(LastWriteLibrary, i, 0)          \
    C(MediaState, i, 0)                \
    C(VolumeState, i, 0)               \
    C(StateChangeTime, t, 0)           \
    C(Reason, i, 0)                    \
    C(JobId, b, 0)
#define MMMediaStateHistory_KEYS(K)
#define MMMediaStateHistory_FOREIGN_KEYS(F)
#define MMMediaStateHistory_INDEXES(I) I(MediaId, VolumeId, StateChangeTime, rowid) I(VolumeId)

MMDB_TABLE(MMMediaStateHistory, "MMMediaStateHistory", 0, "", "1.12.276.3", "i|i|s257|s301|i|i|i|i|t|i|b|");
