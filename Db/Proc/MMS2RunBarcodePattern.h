#pragma once

// Procedure that redistributes the spare media of a library over spare pools by their barcode
// patterns.

#include "Db/RowModel/RowDeclare.h"

#define MMS2RunBarcodePattern_COLUMNS(C) \
    C(retVal, i, 0)
#define MMS2RunBarcodePattern_INPUTS(A) A(tarrovinId, i) A(libraryId, i)

MMDB_PROCEDURE(MMS2RunBarcodePattern, "MMS2RunBarcodePattern", "00010039030400020000", "i|");
