#pragma once

// Procedure that deletes the invalid chunk records of a volume.

#include "Db/RowModel/RowDeclare.h"

#define ArchDeleteInvalidChunks_COLUMNS(C) \
    C(errorCode, i, 0)
#define ArchDeleteInvalidChunks_INPUTS(A) A(volumeId, i) A(option, i)

MMDB_PROCEDURE(ArchDeleteInvalidChunks, "archDeleteInvalidChunks", "00010027005000080000", "i|");
