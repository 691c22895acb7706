#pragma once

// Procedure that lists the auxiliary copies of storage policies that have fallen behind: bytes,
// media and jobs not yet copied, the oldest such job, and why an alert is due.

#include "Db/RowModel/RowDeclare.h"

#define ArchAuxCopyFallenBehindAlert_COLUMNS(C) \
    C(o_policyId, i, 0)                         \
    C(o_policyName, u, 1021)                    \
    C(o_copyId, i, 0)                           \
    C(o_copyName, u, 1021)                      \
    C(o_bytesNotCopied, b, 0)                   \
    C(o_nMediaNotCopied, i, 0)                  \
    C(o_nJobsNotCopied, i, 0)                   \
    C(o_oldestJobEndTime, i, 0)                 \
    C(o_hoursForCopy, i, 0)                     \
    C(o_nSubClients, i, 0)                      \
    C(o_alertReason, i, 0)                      \
    C(o_onlyEvent, i, 0)
#define ArchAuxCopyFallenBehindAlert_INPUTS(A) A(value, i)

MMDB_PROCEDURE(ArchAuxCopyFallenBehindAlert, "archAuxCopyFallenBehindAlert", "00010020001200110000",
               "i|u1021|i|u1021|b|i|i|i|i|i|i|i|");
