#pragma once

// The batches of a mount-path move: one row per batch, with the data-transfer stream that
// carries it, its phase and its progress.

#include "Db/RowModel/RowDeclare.h"

#define MMMountPathMoveBatches_COLUMNS(C)   \
    C(MoveId, i, 0)                         \
    C(BatchId, i, 0)                        \
    C(StreamId, i, 0)                       \
    C(PhaseId, i, 0)                        \
    C(DataToCopyMB, b, 0)                   \
    C(DataCopiedMB, b, 0)                   \
    C(CurrentTransferSpeed, i, 0)           \
    C(PercentVerified, i, 0)                \
    C(TotalNumberOfFiles, i, 0)             \
    C(NumberOfFilesProcessed, i, 0)
#define MMMountPathMoveBatches_KEYS(K) K(MoveId) K(BatchId)
#define MMMountPathMoveBatches_FOREIGN_KEYS(F)      \
    F(MMMountPathMove, MoveId, MoveId)              \
    F(MMDataTransferStreams, StreamId, TransferStreamId)
#define MMMountPathMoveBatches_INDEXES(I)

MMDB_TABLE(MMMountPathMoveBatches, "MMMountPathMoveBatches", 0, "", "1.1.2.2", "i|i|i|i|b|b|i|i|i|i|");
