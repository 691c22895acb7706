#pragma once

// The catalogue of drive kinds: per kind its name, the error and usage thresholds at which a
// drive of that kind needs cleaning or counts as broken, its cleaning duration, rated
// throughput, cost category and default media type.

#include "Db/RowModel/RowDeclare.h"

#define MMDriveType_COLUMNS(C)              \
    C(DriveTypeId, i, 0)                    \
    C(DriveTypeName, s, 17)                 \
    C(TypeOfDrive, i, 0)                    \
    C(EjectIfStandAlone, i, 0)              \
    C(SoftErrsSinceCleanThreshold, i, 0)    \
    C(SoftErrsLifeTimeThreshold, i, 0)      \
    C(HardErrsSinceCleanThreshold, i, 0)    \
    C(HardErrsLifeTimeThreshold, i, 0)      \
    C(MtsUsedSinceCleanThreshold, i, 0)     \
    C(MtsUsedLifeTimeThreshold, i, 0)       \
    C(CanBeCleaned, i, 0)                   \
    C(CleaningDurationSec, i, 0)            \
    C(RatedThroughputInMBPerSec, f, 0)      \
    C(CostCategoryId, i, 0)                 \
    C(DefaultMediaTypeId, i, 0)
#define MMDriveType_KEYS(K) K(DriveTypeId)
#define MMDriveType_FOREIGN_KEYS(F) F(MMMediaType, DefaultMediaTypeId, MediaTypeId)
// No secondary index: a catalogue of drive kinds, whatever the site's size.
#define MMDriveType_INDEXES(I)

MMDB_TABLE(MMDriveType, "MMDriveType", 0, "DriveTypeId", "1.77.304.2", "i|s17|i|i|i|i|i|i|i|i|i|i|f|i|i|");
