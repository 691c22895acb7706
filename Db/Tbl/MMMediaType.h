#pragma once

// The table of media types: name, cleaning and write-once marks, sides, capacity, the wear
// thresholds media and sides of the type are judged against, and reader and writer limits.

#include "Db/RowModel/RowDeclare.h"

#define MMMediaType_COLUMNS(C)              \
    C(MediaTypeId, i, 0)                    \
    C(MediaTypeName, s, 33)                 \
    C(IsCleaningMedia, i, 0)                \
    C(NumberOfSides, i, 0)                  \
    C(SectorSize, i, 0)                     \
    C(TypeOfMedia, i, 0)                    \
    C(MaxUncompressCapacityMB, i, 0)        \
    C(ShortLengthDurabilityThreshold, i, 0) \
    C(NumberOfSoftErrorsThreshold, i, 0)    \
    C(NumberOfHardErrorsThreshold, i, 0)    \
    C(NumberOfReUsesThreshold, i, 0)        \
    C(MonthsInUseThreshold, i, 0)           \
    C(MaxConcurrentReaders, i, 0)           \
    C(MaxConcurrentWriters, i, 0)           \
    C(MaxConcurrentReadersAndWriters, i, 0) \
    C(CostCategoryId, i, 0)                 \
    C(IsWormMedia, i, 0)
#define MMMediaType_KEYS(K) K(MediaTypeId)
#define MMMediaType_FOREIGN_KEYS(F)
// No secondary index: a catalogue of media types, whatever the site's size.
#define MMMediaType_INDEXES(I)

MMDB_TABLE(MMMediaType, "MMMediaType", 0, "MediaTypeId", "1.84.304.2",
           "i|s33|i|i|i|i|i|i|i|i|i|i|i|i|i|i|i|");
