#pragma once

// The table of media groups: the named set of volumes a copy writes to, with its drive pool, spare
// pool, media type, recording format and data path.

#include "Db/RowModel/RowDeclare.h"

#define MMMediaGroup_COLUMNS(C) \
    C(MediaGroupId, i, 0)       \
    C(MediaGroupName, s, 65)    \
    C(DrivePoolId, i, 0)        \
    C(SpareGroupId, i, 0)       \
    C(DesiredMediaTypeId, i, 0) \
    C(RecordingFormatId, i, 0)  \
    C(DataPathId, i, 0)
#define MMMediaGroup_KEYS(K) K(MediaGroupId)
#define MMMediaGroup_FOREIGN_KEYS(F)                            \
    F(MMDrivePool, DrivePoolId, DrivePoolId)                    \
    F(MMSpareGroup, SpareGroupId, SpareGroupId)                 \
    F(MMMediaType, DesiredMediaTypeId, MediaTypeId)             \
    F(MMRecordingFormats, RecordingFormatId, RecordingFormatId) \
    F(MMDataPath, DataPathId, DataPathId)
#define MMMediaGroup_INDEXES(I) I(DrivePoolId) I(SpareGroupId)

MMDB_TABLE(MMMediaGroup, "MMMediaGroup", 0, "MediaGroupId", "1.16.210.3", "i|s65|i|i|i|i|i|");
