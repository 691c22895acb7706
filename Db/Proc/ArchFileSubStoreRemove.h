#pragma once

// Procedure that removes an archive file's partition references on a volume and mount path.

#include "Db/RowModel/RowDeclare.h"

#define ArchFileSubStoreRemove_COLUMNS(C) \
    C(o_ErrorCode, i, 0)                  \
    C(o_RowCount, i, 0)
#define ArchFileSubStoreRemove_INPUTS(A) A(archFileId, i) A(volumeId, i) A(reserveParam, i) A(mountPathId, i)

MMDB_PROCEDURE(ArchFileSubStoreRemove, "archFileSubStoreRemove", "00010003008800010000", "i|i|");
