#pragma once

// Procedure that gives a media another media type within its library and spare pool.

#include "Db/RowModel/RowDeclare.h"

#define MMS2ChangeMediaTypeForMedia_COLUMNS(C) \
    C(errorCode, i, 0)                         \
    C(errorString, s, 256)
#define MMS2ChangeMediaTypeForMedia_INPUTS(A) \
    A(mediaId, i)                             \
    A(libraryId, i)                           \
    A(spareGroupId, i)                        \
    A(mediaTypeId, i)

MMDB_PROCEDURE(MMS2ChangeMediaTypeForMedia, "MMS2ChangeMediaTypeForMedia", "00010003030000020000", "i|s256|");
