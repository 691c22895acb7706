#pragma once

// Procedure that tells whether a media is stuck in a drive, and in which one.

#include "Db/RowModel/RowDeclare.h"

#define MMS2IsStuckMedia_COLUMNS(C) \
    C(IsStuck, i, 0)                \
    C(DriveId, i, 0)                \
    C(DriveName, s, 257)
#define MMS2IsStuckMedia_INPUTS(A) A(mediaId, i)

MMDB_PROCEDURE(MMS2IsStuckMedia, "MMS2IsStuckMedia", "00010001030400010000", "i|i|s257|");
