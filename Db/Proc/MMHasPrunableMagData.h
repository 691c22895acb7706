#pragma once

// Procedure that tells whether data on disk volumes waits to be pruned.

#include "Db/RowModel/RowDeclare.h"

#define MMHasPrunableMagData_COLUMNS(C) \
    C(o_hasMagData, i, 0)               \
    C(o_reserveOutput, i, 0)
#define MMHasPrunableMagData_INPUTS(A) A(reserveParam, i)

MMDB_PROCEDURE(MMHasPrunableMagData, "MMHasPrunableMagData", "00010001030000030000", "i|i|");
