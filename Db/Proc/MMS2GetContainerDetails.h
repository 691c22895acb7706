#pragma once

// Procedure that answers the capacity, flags and media type of a container and the number of media
// in it.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetContainerDetails_COLUMNS(C) \
    C(Capacity, i, 0)                      \
    C(NumMediaInContainer, i, 0)           \
    C(Flag, i, 0)                          \
    C(MediaType, i, 0)
#define MMS2GetContainerDetails_INPUTS(A) A(containerId, i)

MMDB_PROCEDURE(MMS2GetContainerDetails, "MMS2GetContainerDetails", "00010002030400010000", "i|i|i|i|");
