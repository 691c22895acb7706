#pragma once

// Procedure that answers the bytes of valid data held on a media.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetPhysicalBytes_COLUMNS(C) \
    C(ValidData, b, 0)
#define MMS2GetPhysicalBytes_INPUTS(A) A(mediaId, i)

MMDB_PROCEDURE(MMS2GetPhysicalBytes, "MMS2GetPhysicalBytes", "00010002000000000000", "b|");
