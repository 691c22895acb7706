#pragma once

// The streams of a data transfer: one per source data-mover host, with its target host, state,
// flags and progress counters. TransferStreamId is assigned by the database; ReserveFieldStr is
// a heap text the record owns.

#include "Db/RowModel/RowDeclare.h"

#define MMDataTransferStreams_COLUMNS(C)    \
    C(TransferStreamId, i, 0)               \
    C(TransferId, i, 0)                     \
    C(SourceMAClientId, i, 0)               \
    C(TargetMAClientId, i, 0)               \
    C(DataToCopyMB, b, 0)                   \
    C(DataCopiedMB, b, 0)                   \
    C(CurrentTransferSpeed, i, 0)           \
    C(StreamStatus, i, 0)                   \
    C(PercentVerified, i, 0)                \
    C(Flags, i, 0)                          \
    C(LastUpdateTime, i, 0)                 \
    C(ReserveField1, i, 0)                  \
    C(ReserveField2, i, 0)                  \
    C(ReserveFieldStr, s, 0)                \
    C(TotalNumberOfFiles, i, 0)             \
    C(NumberOfFilesProcessed, i, 0)
#define MMDataTransferStreams_KEYS(K) K(TransferStreamId)
#define MMDataTransferStreams_FOREIGN_KEYS(F) F(MMDataTransferRequest, TransferId, TransferId)
#define MMDataTransferStreams_INDEXES(I) I(TransferId)

MMDB_TABLE(MMDataTransferStreams, "MMDataTransferStreams", 0, "TransferStreamId", "1.2.74.4",
           "i|i|i|i|b|b|i|i|i|i|i|i|i|s|i|i|");
