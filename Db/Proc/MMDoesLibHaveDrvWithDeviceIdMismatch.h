#pragma once

// Procedure that tells whether a library has drives whose device identifier does not match
// (o_hasMismatch greater than 0).

#include "Db/RowModel/RowDeclare.h"

#define MMDoesLibHaveDrvWithDeviceIdMismatch_COLUMNS(C) C(o_hasMismatch, i, 0) C(o_reserveOutput, i, 0)
#define MMDoesLibHaveDrvWithDeviceIdMismatch_INPUTS(A) A(libraryId, i) A(reserveInput, i)

MMDB_PROCEDURE(MMDoesLibHaveDrvWithDeviceIdMismatch, "MMDoesLibHaveDrvWithDeviceIdMismatch",
               "00010002030400010000", "i|i|");
