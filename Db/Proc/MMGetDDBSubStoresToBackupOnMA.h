#pragma once

// Procedure that lists, for one data-mover host and job, the partitions whose deduplication
// databases the host is to back up: one row per partition, o_flags 0 back up, 1 skipped as
// corrupt, 2 skipped as under maintenance.

#include "Db/RowModel/RowDeclare.h"

#define MMGetDDBSubStoresToBackupOnMA_COLUMNS(C) \
    C(o_SIDBStoreId, i, 0)                       \
    C(o_SubStoreId, i, 0)                        \
    C(o_path, s, 1025)                           \
    C(o_SIDBStoreName, u, 1025)                  \
    C(o_flags, i, 0)
#define MMGetDDBSubStoresToBackupOnMA_INPUTS(A) A(clientId, i) A(jobId, b)

MMDB_PROCEDURE(MMGetDDBSubStoresToBackupOnMA, "MMGetDDBSubStoresToBackupOnMA", "00010001000200050000",
               "i|i|s1025|u1025|i|");
