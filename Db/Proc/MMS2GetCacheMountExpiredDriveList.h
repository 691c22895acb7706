#pragma once

// Procedure that lists the drives whose cached mount has expired: one row per drive with its
// states, media, master pool, volume and mount status.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetCacheMountExpiredDriveList_COLUMNS(C) \
    C(DriveId, i, 0)                                 \
    C(DriveSoftState, i, 0)                          \
    C(DriveEnabled, i, 0)                            \
    C(DriveBroken, i, 0)                             \
    C(CleaningRequired, i, 0)                        \
    C(DriveOccupied, i, 0)                           \
    C(MediaId, i, 0)                                 \
    C(MasterPoolId, i, 0)                            \
    C(VolumeId, i, 0)                                \
    C(MountStatus, i, 0)
#define MMS2GetCacheMountExpiredDriveList_INPUTS(A) A(selector, i)

MMDB_PROCEDURE(MMS2GetCacheMountExpiredDriveList, "MMS2GetCacheMountExpiredDriveList", "00010003027400010000",
               "i|i|i|i|i|i|i|i|i|i|");
