#pragma once

// Procedure that deletes an export location and answers its result code and error text.

#include "Db/RowModel/RowDeclare.h"

#define DeleteExportLocation_COLUMNS(C) \
    C(retVal, i, 0)                     \
    C(errorString, s, 1025)
#define DeleteExportLocation_INPUTS(A) A(exportLocationId, i)

MMDB_PROCEDURE(DeleteExportLocation, "DeleteExportLocation", "00010011021000020000", "i|s1025|");
