#pragma once

// Procedure that marks inactive disk volumes full; it takes no arguments.

#include "Db/RowModel/RowDeclare.h"

#define MMMarkInactiveMagneticVolumesFull_COLUMNS(C) \
    C(o_retCode, i, 0)
#define MMMarkInactiveMagneticVolumesFull_INPUTS(A)

MMDB_PROCEDURE(MMMarkInactiveMagneticVolumesFull, "MMMarkInactiveMagneticVolumesFull", "00010001000400030000",
               "i|");
