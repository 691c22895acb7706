#pragma once

// Procedure that answers the space a disk volume needs and the mount path, with its free space, on
// which that space is counted.

#include "Db/RowModel/RowDeclare.h"

#define MMTransformMountPathOfVolume_COLUMNS(C) \
    C(o_spaceRequiredByVolumeMB, i, 0)          \
    C(o_transformedMPId, i, 0)                  \
    C(o_freeSpaceOfTranformedMPMB, b, 0)        \
    C(o_reserveOutput, i, 0)
#define MMTransformMountPathOfVolume_INPUTS(A) A(volumeId, i) A(reserveParam, i)

MMDB_PROCEDURE(MMTransformMountPathOfVolume, "MMTransformMountPathOfVolume", "00010010019000020000",
               "i|i|b|i|");
