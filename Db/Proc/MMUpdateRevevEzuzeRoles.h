#pragma once

// Recomputes the role bits of a data mover from what is attached to it.

#include "Db/RowModel/RowDeclare.h"

#define MMUpdateRevevEzuzeRoles_COLUMNS(C) \
    C(clientId, i, 0)                      \
    C(rolesBitMask, i, 0)                  \
    C(isHostOnline, i, 0)
#define MMUpdateRevevEzuzeRoles_INPUTS(A) A(clientId, i)

MMDB_PROCEDURE(MMUpdateRevevEzuzeRoles, "MMUpdateRevevEzuzeRoles", "00d:0000000000000000", "i|i|i|");
