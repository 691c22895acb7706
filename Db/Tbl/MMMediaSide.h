#pragma once

// The table of media sides: one row per surface of a media that carries a volume, with its wear
// counters, last restore and backup times, space in MB, label state, failure reason and erasable
// state.

#include "Db/RowModel/RowDeclare.h"

#define MMMediaSide_COLUMNS(C)  \
    C(MediaSideId, i, 0)        \
    C(MediaId, i, 0)            \
    C(SideName, s, 81)          \
    C(MediaSideFlags, i, 0)     \
    C(NumberOfRestores, i, 0)   \
    C(NumberOfBackups, i, 0)    \
    C(NumberOfMounts, i, 0)     \
    C(NumberOfSoftErrors, i, 0) \
    C(NumberOfHardErrors, i, 0) \
    C(NumberOfReUses, i, 0)     \
    C(LastRestoreTime, x, 0)    \
    C(LastBackupTime, x, 0)     \
    C(TotalSpaceMB, b, 0)       \
    C(FreeBytesMB, b, 0)        \
    C(LogicalBytesMB, i, 0)     \
    C(PhysicalBytesMB, i, 0)    \
    C(IsOMLValid, i, 0)         \
    C(FailureReason, s, 65)     \
    C(ExternalGUID, s, 34)      \
    C(IsOMLWritten, i, 0)       \
    C(isErasable, i, 0)         \
    C(UploadDataMB, i, 0)       \
    C(DownloadDataMB, i, 0)
#define MMMediaSide_KEYS(K) K(MediaSideId)
#define MMMediaSide_FOREIGN_KEYS(F) \
    F(MMMedia, MediaId, MediaId)
#define MMMediaSide_INDEXES(I) I(MediaId) I(IsOMLWritten)

MMDB_TABLE(MMMediaSide, "MMMediaSide", 0, "MediaSideId", "1.16.190.2",
           "i|i|s81|i|i|i|i|i|i|i|x|x|b|b|i|i|i|s65|s34|i|i|i|i|");
