#pragma once

// Procedure that marks the jobs held on a media to be copied again.

#include "Db/RowModel/RowDeclare.h"

#define ArchRecopyJobsByMedia_COLUMNS(C) \
    C(o_retVal, i, 0)                    \
    C(o_copyId, i, 0)
#define ArchRecopyJobsByMedia_INPUTS(A) A(mediaId, i) A(recopyOption, i)

MMDB_PROCEDURE(ArchRecopyJobsByMedia, "archRecopyJobsByMedia", "00010012006000060000", "i|i|");
