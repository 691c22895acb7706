#pragma once

// Procedure that sets the default data path of the copies depending on a copy, after that
// copy's default data path changed. It answers no rows; callers take 0 and 100 alike.

#include "Db/RowModel/RowDeclare.h"

#define ArchSetDefaultDataPathForDependentCopies_COLUMNS(C)  // no result columns
#define ArchSetDefaultDataPathForDependentCopies_INPUTS(A) A(copyId, i) A(reserved, i)

MMDB_PROCEDURE(ArchSetDefaultDataPathForDependentCopies, "archSetDefaultDataPathForDependentCopies",
               "00010001000200100000", "");
