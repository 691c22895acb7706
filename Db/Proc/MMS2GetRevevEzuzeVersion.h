#pragma once

// The software release and service-pack version of a data mover.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetRevevEzuzeVersion_COLUMNS(C) \
    C(o_releaseId, i, 0)                    \
    C(o_spVersion, i, 0)
#define MMS2GetRevevEzuzeVersion_INPUTS(A) A(clientId, i)

MMDB_PROCEDURE(MMS2GetRevevEzuzeVersion, "MMS2GetRevevEzuzeVersion", "00010001000200010000", "i|i|");
