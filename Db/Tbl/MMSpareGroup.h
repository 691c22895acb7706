#pragma once

// The table of spare pools: the named pools of scratch media of a library, with their type,
// watermarks, attribute bits, media type and preferred recording format.

#include "Db/RowModel/RowDeclare.h"

#define MMSpareGroup_COLUMNS(C)         \
    C(SpareGroupId, i, 0)               \
    C(SpareGroupName, u, 769)           \
    C(LibraryId, i, 0)                  \
    C(LowWaterMark, i, 0)               \
    C(SpareGroupType, i, 0)             \
    C(LastUpdateTime, x, 0)             \
    C(ExternalGUID, s, 34)              \
    C(IsLowWaterMark, i, 0)             \
    C(LowWaterMarkTime, x, 0)           \
    C(HighWaterMark, i, 0)              \
    C(Attributes, i, 0)                 \
    C(MediaTypeId, i, 0)                \
    C(UsableSpareCountInLib, i, 0)      \
    C(PrefferedRecordingFormatId, i, 0)
#define MMSpareGroup_KEYS(K) K(SpareGroupId)
#define MMSpareGroup_FOREIGN_KEYS(F)                                     \
    F(MMLibrary, LibraryId, LibraryId)                                   \
    F(MMMediaType, MediaTypeId, MediaTypeId)                             \
    F(MMRecordingFormats, PrefferedRecordingFormatId, RecordingFormatId)
// No secondary index: one row per spare pool of a library, whatever the site's size.
#define MMSpareGroup_INDEXES(I)

MMDB_TABLE(MMSpareGroup, "MMSpareGroup", 0, "SpareGroupId", "1.23.208.2",
           "i|u769|i|i|i|x|s34|i|x|i|i|i|i|i|");
