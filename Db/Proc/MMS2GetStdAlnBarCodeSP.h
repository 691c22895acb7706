#pragma once

// Procedure that generates the barcode of a stand-alone (dummy) media.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetStdAlnBarCodeSP_COLUMNS(C) \
    C(retVal, i, 0)                       \
    C(r_barcode, s, 257)
#define MMS2GetStdAlnBarCodeSP_INPUTS(A) A(mediaId, i) A(flag, i)

MMDB_PROCEDURE(MMS2GetStdAlnBarCodeSP, "MMS2GetStdAlnBarCodeSP", "00010022030400020000", "i|s257|");
