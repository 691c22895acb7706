#pragma once

// Errors recorded against media, drives, libraries and hosts: one row per error, with when it
// happened, its code and the event id that goes with the code.

#include "Db/RowModel/RowDeclare.h"

#define MMErrorTracker_COLUMNS(C) \
    C(ErrorTrackerId, i, 0)       \
    C(MediaId, i, 0)              \
    C(MediaSideId, i, 0)          \
    C(DriveId, i, 0)              \
    C(LibraryId, i, 0)            \
    C(ClientId, i, 0)             \
    C(ErrorTime, t, 0)            \
    C(ErrorCode, i, 0)            \
    C(ErrorCodeEventId, i, 0)
#define MMErrorTracker_KEYS(K)
#define MMErrorTracker_FOREIGN_KEYS(F)
#define MMErrorTracker_INDEXES(I) I(DriveId) I(MediaId) I(ErrorTime)

MMDB_TABLE(MMErrorTracker, "MMErrorTracker", 0, "ErrorTrackerId", "1.6.302.2", "i|i|i|i|i|i|t|i|i|");
