#pragma once

// Pending inventory searches for media: which media to look for in which library, drive pool, slot
// and volume, for which job, and how the search stands. Rows have no key.

#include "Db/RowModel/RowDeclare.h"

#define MMInventoryParams_COLUMNS(C) \
    C(MediaId, i, 0)                 \
    C(DrivePoolId, i, 0)             \
    C(SlotId, i, 0)                  \
    C(VolumeId, i, 0)                \
    C(LibraryId, i, 0)               \
    C(OrigJobId_h, i, 0)             \
    C(OrigJobId_l, i, 0)             \
    C(SearchStatus, i, 0)
#define MMInventoryParams_KEYS(K)
#define MMInventoryParams_FOREIGN_KEYS(F)    \
    F(MMDrivePool, DrivePoolId, DrivePoolId) \
    F(MMSlot, SlotId, SlotId)                \
    F(MMVolume, VolumeId, VolumeId)          \
    F(MMLibrary, LibraryId, LibraryId)
#define MMInventoryParams_INDEXES(I) I(MediaId) I(LibraryId) I(OrigJobId_l) I(DrivePoolId)

MMDB_TABLE(MMInventoryParams, "MMInventoryParams", 0, "", "1.4.304.2", "i|i|i|i|i|i|i|i|");
