#pragma once

// Procedure that marks a volume full with a reason and a job, and tells whether the volume-full
// event should be reported. The job id comes as two 32-bit halves.

#include "Db/RowModel/RowDeclare.h"

#define MMS2SetVolumeFull_COLUMNS(C) \
    C(i_RetCode, i, 0)               \
    C(o_LogEvent, i, 0)
#define MMS2SetVolumeFull_INPUTS(A) \
    A(volumeId, i)                  \
    A(logEvent, i)                  \
    A(fullReason, i)                \
    A(jobIdLow, i)                  \
    A(jobIdHigh, i)                 \
    A(reserveParam, i)

MMDB_PROCEDURE(MMS2SetVolumeFull, "MMS2SetVolumeFull", "00010017008000030000", "i|i|");
