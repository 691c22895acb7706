#pragma once

// Procedure that prunes every job of a media old enough to go; it answers one row per pruned job,
// or a status row with a negative job id.

#include "Db/RowModel/RowDeclare.h"

#define ArchDeleteBackupByMedia_COLUMNS(C) \
    C(o_jobId, i, 0)                       \
    C(o_appId, i, 0)                       \
    C(o_appTypeId, i, 0)                   \
    C(o_backupSetId, i, 0)                 \
    C(o_forceNextBkpFull, i, 0)
#define ArchDeleteBackupByMedia_INPUTS(A) A(mediaId, i) A(cutOffTime, i) A(agedFlag, i)

MMDB_PROCEDURE(ArchDeleteBackupByMedia, "ArchDeleteBackupByMedia", "00010076003400080000", "i|i|i|i|i|");
