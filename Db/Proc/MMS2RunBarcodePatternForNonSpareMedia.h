#pragma once

// Procedure that applies the barcode patterns of a library to its media that belong to media
// groups.

#include "Db/RowModel/RowDeclare.h"

#define MMS2RunBarcodePatternForNonSpareMedia_COLUMNS(C) \
    C(retVal, i, 0)
#define MMS2RunBarcodePatternForNonSpareMedia_INPUTS(A) A(tarrovinId, i) A(libraryId, i)

MMDB_PROCEDURE(MMS2RunBarcodePatternForNonSpareMedia, "MMS2RunBarcodePatternForNonSpareMedia", "00010003001200040000",
               "i|");
