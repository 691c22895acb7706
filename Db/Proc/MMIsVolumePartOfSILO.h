#pragma once

// Procedure that tells whether a volume is part of a silo.

#include "Db/RowModel/RowDeclare.h"

#define MMIsVolumePartOfSILO_COLUMNS(C) \
    C(o_isPartOfSILO, i, 0)             \
    C(o_reserveOutput, i, 0)
#define MMIsVolumePartOfSILO_INPUTS(A) A(volumeId, i) A(reserveParam, i)

MMDB_PROCEDURE(MMIsVolumePartOfSILO, "MMIsVolumePartOfSILO", "00010006027400020000", "i|i|");
