#pragma once

// Procedure that writes the description of a row of a described table (drives, drive pools,
// hosts, libraries, master pools, media), named by table and row number; it answers a
// return code.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetDescription_COLUMNS(C) C(RetCode, i, 0)
#define MMS2SetDescription_INPUTS(A) \
    A(tableName, s) A(id, i) A(text1, u) A(text2, u) A(text3, u) A(text4, u) A(text5, u) A(text6, u)

MMDB_PROCEDURE(MMS2SetDescription, "MMS2SetDescription", "00010003029400020000", "i|");
