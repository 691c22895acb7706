#pragma once

// Deletes the SILO archive files of a deduplication store in an installation domain; answers 0
// or a negative failure code with a message.

#include "Db/RowModel/RowDeclare.h"

#define ArchDeleteSILOArchiveFiles_COLUMNS(C) \
    C(retVal, i, 0)                           \
    C(retStr, s, 2049)
#define ArchDeleteSILOArchiveFiles_INPUTS(A) A(storeId, i) A(tarrovinId, i) A(reserved, i)

// No version code is known for this procedure; twenty zeros stand in for it.
MMDB_PROCEDURE(ArchDeleteSILOArchiveFiles, "archDeleteSILOArchiveFiles", "00000000000000000000", "i|s2049|");
