#pragma once

// Procedure that lists the backup copies of storage policies that have fallen behind, with the
// number of jobs still to be copied.

#include "Db/RowModel/RowDeclare.h"

#define ArchBackupCopyFallenBehindAlert_COLUMNS(C) \
    C(o_StoragePolicyId, i, 0)                     \
    C(o_StoragePolicyName, u, 1021)                \
    C(o_CopyId, i, 0)                              \
    C(o_CopyName, u, 1021)                         \
    C(o_NoOfJobsToBeBackupCopied, i, 0)
#define ArchBackupCopyFallenBehindAlert_INPUTS(A) A(value, i)

MMDB_PROCEDURE(ArchBackupCopyFallenBehindAlert, "ArchBackupCopyFallenBehindAlert", "00010001000200030000",
               "i|u1021|i|u1021|i|");
