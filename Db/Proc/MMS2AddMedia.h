#pragma once

// Procedure that adds a media row and answers its new id, or an error code when the media may not
// be added.

#include "Db/RowModel/RowDeclare.h"

#define MMS2AddMedia_COLUMNS(C) \
    C(i_MediaId, i, 0)          \
    C(i_ErrorCode, i, 0)
#define MMS2AddMedia_INPUTS(A) \
    A(tarrovinId, i)           \
    A(barCode, s)              \
    A(mediaTypeId, i)          \
    A(recordingFormatId, i)    \
    A(libraryId, i)            \
    A(spareGroupId, i)         \
    A(mediaLocation, i)        \
    A(isOMLWritten, i)         \
    A(externalGUID, s)         \
    A(exportLocationId, i)

MMDB_PROCEDURE(MMS2AddMedia, "MMS2AddMedia", "00010038020000040000", "i|i|");
