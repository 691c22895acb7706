#pragma once

// Procedure that makes barcodes for new shelf media: one result row per barcode, from a
// barcode text and a count.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GenerateBarCode_COLUMNS(C) C(r_barcode, s, 257)
#define MMS2GenerateBarCode_INPUTS(A) A(barCode, s) A(count, i)

MMDB_PROCEDURE(MMS2GenerateBarCode, "MMS2GenerateBarCode", "00010006030400020000", "s257|");
