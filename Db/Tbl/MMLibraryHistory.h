#pragma once

// Usage history of libraries: one row per report, with error, media, data and job counts and
// the time of the report.

#include "Db/RowModel/RowDeclare.h"

#define MMLibraryHistory_COLUMNS(C) \
    C(LibraryId, i, 0)              \
    C(HistoryType, i, 0)            \
    C(TimeStart, t, 0)              \
    C(NumberOfSoftErrors, i, 0)     \
    C(NumberOfHardErrors, i, 0)     \
    C(NumberOfMediaUsed, i, 0)      \
    C(NumberOfMediaFreed, i, 0)     \
    C(DataWritten, b, 0)            \
    C(DataRead, b, 0)               \
    C(NumberOfBackups, i, 0)        \
    C(NumberOfRestores, i, 0)       \
    C(CapacityFreedMB, b, 0)        \
    C(Modified, t, 0)               \
    C(Version, i, 0)
#define MMLibraryHistory_KEYS(K)
#define MMLibraryHistory_FOREIGN_KEYS(F)
#define MMLibraryHistory_INDEXES(I) I(LibraryId)

MMDB_TABLE(MMLibraryHistory, "MMLibraryHistory", 0, "", "1.11.276.1", "i|i|t|i|i|i|i|b|b|i|i|b|t|i|");
