#pragma once

// Gathers what must be cleared when a data mover's associations are reset: each row names a
// drive pool to delete (type 1), a library to uninstall (type 2) or reports an error (type 0).

#include "Db/RowModel/RowDeclare.h"

#define MMForceResetMAInformation_COLUMNS(C) \
    C(o_entityType, i, 0)                    \
    C(o_intValue, i, 0)                      \
    C(o_strValue, s, 2049)
#define MMForceResetMAInformation_INPUTS(A) A(clientId, i) A(value, i)

MMDB_PROCEDURE(MMForceResetMAInformation, "MMForceResetMAInformation", "00010001000200080000", "i|i|s2049|");
