#pragma once

// Lists the active streams of a copy in the order the database ranks them (by data size).

#include "Db/RowModel/RowDeclare.h"

#define ArchCopyGetActiveStreamOnDataSize_COLUMNS(C) \
    C(o_ArchGroupId, i, 0)                           \
    C(o_ArchGroupCopyId, i, 0)                       \
    C(o_StreamId, i, 0)                              \
    C(o_MediaGroupId, i, 0)                          \
    C(o_IsActive, i, 0)                              \
    C(o_LastUsedTime, i, 0)
#define ArchCopyGetActiveStreamOnDataSize_INPUTS(A) A(arg1, i) A(arg2, i)

MMDB_PROCEDURE(ArchCopyGetActiveStreamOnDataSize, "ArchCopyGetActiveStreamOnDataSize", "00010004000000000000",
               "i|i|i|i|i|i|");
