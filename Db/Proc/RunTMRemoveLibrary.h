#pragma once

// Procedure that removes a library from the task manager and answers a result code, an error text
// and the number of destinations affected.

#include "Db/RowModel/RowDeclare.h"

#define RunTMRemoveLibrary_COLUMNS(C) \
    C(retVal, i, 0)                   \
    C(errorString, s, 1025)           \
    C(numDestination, i, 0)
#define RunTMRemoveLibrary_INPUTS(A) A(tarrovinId, i) A(libraryId, i)

MMDB_PROCEDURE(RunTMRemoveLibrary, "RunTMRemoveLibrary", "00010011029400020000", "i|s1025|i|");
