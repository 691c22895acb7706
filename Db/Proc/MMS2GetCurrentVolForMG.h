#pragma once

// Procedure that answers the current volume of a media group, with its media and schedule run.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetCurrentVolForMG_COLUMNS(C) \
    C(r_retcode, i, 0)                    \
    C(r_volumeId, i, 0)                   \
    C(r_mediaid, i, 0)                    \
    C(r_scheduleRunId, b, 0)
#define MMS2GetCurrentVolForMG_INPUTS(A) \
    A(mediaGroupId, i)                   \
    A(value, b)                          \
    A(flagOne, i)                        \
    A(flagTwo, i)                        \
    A(value32, i)                        \
    A(reserveParam, i)

MMDB_PROCEDURE(MMS2GetCurrentVolForMG, "MMS2GetCurrentVolForMG", "00010033004400060000", "i|i|i|b|");
