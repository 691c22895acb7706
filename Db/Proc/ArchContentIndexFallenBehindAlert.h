#pragma once

// Procedure that lists the storage policies whose content indexing has fallen behind: bytes and
// jobs not yet indexed and the end time of the oldest such job. It takes no arguments.

#include "Db/RowModel/RowDeclare.h"

#define ArchContentIndexFallenBehindAlert_COLUMNS(C) \
    C(o_policyId, i, 0)                              \
    C(o_policyName, u, 1021)                         \
    C(o_bytesNotContentIndexed, b, 0)                \
    C(o_nJobsNotContentIndexed, i, 0)                \
    C(o_oldestJobEndTime, i, 0)
#define ArchContentIndexFallenBehindAlert_INPUTS(A)

MMDB_PROCEDURE(ArchContentIndexFallenBehindAlert, "archContentIndexFallenBehindAlert", "00010003007200040000",
               "i|u1021|b|i|i|");
