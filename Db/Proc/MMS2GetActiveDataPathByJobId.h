#pragma once

// Procedure that names the data path a job of a copy is to use. The job id comes in two
// 32-bit halves, low half first.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetActiveDataPathByJobId_COLUMNS(C) C(o_DataPathId, i, 0) C(o_ErrorCodeVal, i, 0)
#define MMS2GetActiveDataPathByJobId_INPUTS(A) A(jobIdLow, i) A(jobIdHigh, i) A(copyId, i)

MMDB_PROCEDURE(MMS2GetActiveDataPathByJobId, "MMS2GetActiveDataPathByJobId", "00010005020800010000", "i|i|");
