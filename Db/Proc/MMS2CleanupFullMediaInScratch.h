#pragma once

// Procedure that cleans up full media left in the scratch pools of an installation domain.

#include "Db/RowModel/RowDeclare.h"

#define MMS2CleanupFullMediaInScratch_COLUMNS(C) \
    C(NumMediaAffected, i, 0)
#define MMS2CleanupFullMediaInScratch_INPUTS(A) A(tarrovinId, i)

MMDB_PROCEDURE(MMS2CleanupFullMediaInScratch, "MMS2CleanupFullMediaInScratch", "00010002000000000000", "i|");
