#pragma once

// The table of library kinds: per kind its name, the default time-outs of media movements and
// the error thresholds libraries of that kind are measured against.

#include "Db/RowModel/RowDeclare.h"

#define MMLibraryType_COLUMNS(C)            \
    C(LibraryTypeId, i, 0)                  \
    C(LibraryTypeName, s, 33)               \
    C(ExportTimeoutSec, i, 0)               \
    C(ImportTimeoutSec, i, 0)               \
    C(MountTimeoutSec, i, 0)                \
    C(UnmountTimeoutSec, i, 0)              \
    C(CacheMountTimeSec, i, 0)              \
    C(SoftErrsSinceFixThreshold, i, 0)      \
    C(SoftErrsLifeTimeThreshold, i, 0)      \
    C(HardErrsSinceFixThreshold, i, 0)      \
    C(HardErrsLifeTimeThreshold, i, 0)
#define MMLibraryType_KEYS(K) K(LibraryTypeId)
#define MMLibraryType_FOREIGN_KEYS(F)
// No secondary index: a catalogue of library kinds, whatever the site's size.
#define MMLibraryType_INDEXES(I)

MMDB_TABLE(MMLibraryType, "MMLibraryType", 0, "LibraryTypeId", "1.21.304.2", "i|s33|i|i|i|i|i|i|i|i|i|");
