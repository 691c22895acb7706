#pragma once

// Procedure that changes the state of the jobs held on a media and lists them with their copies.

#include "Db/RowModel/RowDeclare.h"

#define ArchModifyJobStateByMedia_COLUMNS(C) \
    C(o_jobId, i, 0)                         \
    C(o_copyId, i, 0)
#define ArchModifyJobStateByMedia_INPUTS(A) A(mediaId, i) A(allowCopy, i)

MMDB_PROCEDURE(ArchModifyJobStateByMedia, "archModifyJobStateByMedia", "00010006021000030000", "i|i|");
