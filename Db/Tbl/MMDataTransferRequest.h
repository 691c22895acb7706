#pragma once

// Data-transfer requests: one row per job that moves a deduplication database or a mount path
// between data-mover hosts. TransferId is assigned by the database.

#include "Db/RowModel/RowDeclare.h"

#define MMDataTransferRequest_COLUMNS(C)    \
    C(TransferId, i, 0)                     \
    C(JobId, i, 0)                          \
    C(Flags, i, 0)                          \
    C(ReserveField1, i, 0)                  \
    C(ReserveField2, i, 0)                  \
    C(ReserveFieldStr, s, 2049)
#define MMDataTransferRequest_KEYS(K) K(TransferId)
#define MMDataTransferRequest_FOREIGN_KEYS(F)
#define MMDataTransferRequest_INDEXES(I) I(JobId)

MMDB_TABLE(MMDataTransferRequest, "MMDataTransferRequest", 0, "TransferId", "1.1.200.1", "i|i|i|i|i|s2049|");
