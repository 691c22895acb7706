#pragma once

// Usage history of drives, in the history database: one row per counted event (mounts,
// cleanings, errors, data moved, backups, restores) with the drive, the host it was used
// through and the time of writing.

#include "Db/RowModel/RowDeclare.h"

#define MMDriveHistory_COLUMNS(C)    \
    C(DriveId, i, 0)                 \
    C(ClientId, i, 0)                \
    C(HistoryType, i, 0)             \
    C(TimeStart, t, 0)               \
    C(NumberOfMounts, i, 0)          \
    C(NumberOfCleans, i, 0)          \
    C(NumberOfSoftErrors, i, 0)      \
    C(NumberOfHardErrors, i, 0)      \
    C(DataWritten, b, 0)             \
    C(DataRead, b, 0)                \
    C(NumberOfBackups, i, 0)         \
    C(NumberOfRestores, i, 0)        \
    C(Modified, t, 0)                \
    C(DataWriteDurationSec, i, 0)    \
    C(DataReadDurationSec, i, 0)     \
    C(Version, i, 0)                 \
    C(KeepMagInfoHourlyOnly, i, 0)
#define MMDriveHistory_KEYS(K)
#define MMDriveHistory_FOREIGN_KEYS(F)
#define MMDriveHistory_INDEXES(I)

MMDB_TABLE(MMDriveHistory, "MMDriveHistory", 5, "", "1.1.2.1", "i|i|i|t|i|i|i|i|b|b|i|i|t|i|i|i|i|");
