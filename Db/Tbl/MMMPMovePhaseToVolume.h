#pragma once

// The volumes of a mount-path move, each with the batch it belongs to. The table has no key.

#include "Db/RowModel/RowDeclare.h"

#define MMMPMovePhaseToVolume_COLUMNS(C) C(MoveId, i, 0) C(VolumeId, i, 0) C(Flags, i, 0) C(BatchId, i, 0)
#define MMMPMovePhaseToVolume_KEYS(K)
#define MMMPMovePhaseToVolume_FOREIGN_KEYS(F) F(MMMountPathMove, MoveId, MoveId)
#define MMMPMovePhaseToVolume_INDEXES(I) I(MoveId)

MMDB_TABLE(MMMPMovePhaseToVolume, "MMMPMovePhaseToVolume", 0, "", "1.1.44.4", "i|i|i|i|");
