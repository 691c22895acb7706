#pragma once

// Procedure that sets when an operation on an entity becomes enabled and answers the old and
// new enable time and time zone as texts, with an error code (0 on success) and text.

#include "Db/RowModel/RowDeclare.h"

#define MMSetEntityAction_COLUMNS(C) \
    C(o_oldTime, s, 256)             \
    C(o_oldTimeZone, s, 256)         \
    C(o_newTime, s, 256)             \
    C(o_newTimeZone, s, 256)         \
    C(o_errorCode, i, 0)             \
    C(o_errorMsg, s, 2049)
#define MMSetEntityAction_INPUTS(A) \
    A(entityId, i)                  \
    A(entityType, i)                \
    A(operationType, i)             \
    A(timeZone, i)                  \
    A(enableTime, i)

MMDB_PROCEDURE(MMSetEntityAction, "MMSetEntityAction", "00010001000200060000", "s256|s256|s256|s256|i|s2049|");
