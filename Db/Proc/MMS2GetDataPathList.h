#pragma once

// Procedure that lists the data paths of a copy a subclient may use: every row carries the
// number of rows to come (o_NumRows) and one data path's columns.

#include "Db/RowModel/RowDeclare.h"

#define MMS2GetDataPathList_COLUMNS(C)  \
    C(o_NumRows, i, 0)                  \
    C(o_CopyId, i, 0)                   \
    C(o_DrivePoolId, i, 0)              \
    C(o_HostClientId, i, 0)             \
    C(o_Flag, i, 0)                     \
    C(o_SpareGroupId, i, 0)             \
    C(o_DataPathId, i, 0)               \
    C(o_ReadinessFlag, i, 0)            \
    C(o_Priority, i, 0)                 \
    C(o_IsHardwareCompressed, i, 0)     \
    C(o_ChunkSizeMB, i, 0)              \
    C(o_FlushBlockSizeKB, i, 0)         \
    C(o_UseHardwareEncryption, i, 0)
#define MMS2GetDataPathList_INPUTS(A) \
    A(copyId, i) A(componentNameId, i) A(dataType, i) A(backupType, i) A(reserved, i) A(allEnabled, i)

MMDB_PROCEDURE(MMS2GetDataPathList, "MMS2GetDataPathList", "00010002030200010000", "i|i|i|i|i|i|i|i|i|i|i|i|i|");
