#pragma once

// Procedure that turns on ransomware protection on a data-mover host when a drive pool is
// created for it. It answers no rows; callers take 0 and 100 alike.

#include "Db/RowModel/RowDeclare.h"

#define MMEnableRansomwareOnMA_COLUMNS(C)  // no result columns
#define MMEnableRansomwareOnMA_INPUTS(A) A(clientId, i) A(enable, i) A(reserved, i)

MMDB_PROCEDURE(MMEnableRansomwareOnMA, "MMEnableRansomwareOnMA", "00d:0000000000000000", "");
