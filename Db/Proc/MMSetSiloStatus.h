#pragma once

// Procedure that sets the silo status of the volumes listed in an XML text and answers the rows
// changed and a database error code.

#include "Db/RowModel/RowDeclare.h"

#define MMSetSiloStatus_COLUMNS(C) \
    C(o_RowCount, i, 0)            \
    C(o_DbErrorCode, i, 0)
#define MMSetSiloStatus_INPUTS(A) A(siloStatus, i) A(secondValue, i) A(volumeListXml, s)

MMDB_PROCEDURE(MMSetSiloStatus, "MMSetSiloStatus", "00010002027800010000", "i|i|");
