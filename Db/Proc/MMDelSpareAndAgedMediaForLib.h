#pragma once

// Procedure that deletes a library's spare and aged media when the library is uninstalled; it
// reports its own failure as an error number and message in its one result row.

#include "Db/RowModel/RowDeclare.h"

#define MMDelSpareAndAgedMediaForLib_COLUMNS(C) \
    C(o_ErrorNumber, i, 0)                      \
    C(o_ErrorMessage, s, 1025)                  \
    C(o_ReserveParam1, i, 0)                    \
    C(o_ReserveParam2, i, 0)                    \
    C(o_ReserveStrParam, s, 1025)
#define MMDelSpareAndAgedMediaForLib_INPUTS(A) \
    A(libraryId, i) A(reserveParam1, i) A(reserveParam2, i) A(reserveStrParam, s)

MMDB_PROCEDURE(MMDelSpareAndAgedMediaForLib, "MMDelSpareAndAgedMediaForLib", "00010012003400060000",
               "i|s1025|i|i|s1025|");
