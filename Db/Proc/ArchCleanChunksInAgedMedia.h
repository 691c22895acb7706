#pragma once

// Procedure that deletes the chunk records of an aged media.

#include "Db/RowModel/RowDeclare.h"

#define ArchCleanChunksInAgedMedia_COLUMNS(C) \
    C(notAged, i, 0)                          \
    C(retVal, i, 0)
#define ArchCleanChunksInAgedMedia_INPUTS(A) A(mediaId, i)

MMDB_PROCEDURE(ArchCleanChunksInAgedMedia, "archCleanChunksInAgedMedia", "00010026001400020000", "i|i|");
