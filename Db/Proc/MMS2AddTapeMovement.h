#pragma once

// Procedure that records the movement of a newly added media.

#include "Db/RowModel/RowDeclare.h"

#define MMS2AddTapeMovement_COLUMNS(C) \
    C(o_ErrorCode, i, 0)
#define MMS2AddTapeMovement_INPUTS(A) A(mediaId, i)

MMDB_PROCEDURE(MMS2AddTapeMovement, "MMS2AddTapeMovement", "00010001000200030000", "i|");
