#pragma once

// Mount-path moves: one row per move, with its current phase and batch and what the services
// running the move keep for it. MoveId is assigned by the database; Metadata is a heap text the
// record owns.

#include "Db/RowModel/RowDeclare.h"

#define MMMountPathMove_COLUMNS(C)  \
    C(MoveId, i, 0)                 \
    C(JobId, i, 0)                  \
    C(StreamId, i, 0)               \
    C(PhaseId, i, 0)                \
    C(Flags, i, 0)                  \
    C(Status, i, 0)                 \
    C(ReserveField, i, 0)           \
    C(ReserveString, s, 1025)       \
    C(DeviceId, i, 0)               \
    C(Metadata, s, 0)               \
    C(CurrBatchId, i, 0)            \
    C(TotalNoOfBatches, i, 0)       \
    C(TotalDataSizeMB, b, 0)
#define MMMountPathMove_KEYS(K) K(MoveId)
#define MMMountPathMove_FOREIGN_KEYS(F)
#define MMMountPathMove_INDEXES(I)

MMDB_TABLE(MMMountPathMove, "MMMountPathMove", 0, "MoveId", "1.2.42.4", "i|i|i|i|i|i|i|s1025|i|s|i|i|b|");
