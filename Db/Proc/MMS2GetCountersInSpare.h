#pragma once

// Procedure that counts the media of a spare pool that are outside the library and that are stuck.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetCountersInSpare_COLUMNS(C) \
    C(OutSideMediaCount, i, 0)            \
    C(StuckMediaCount, i, 0)
#define MMS2GetCountersInSpare_INPUTS(A) A(spareGroupId, i)

MMDB_PROCEDURE(MMS2GetCountersInSpare, "MMS2GetCountersInSpare", "00010001030400010000", "i|i|");
