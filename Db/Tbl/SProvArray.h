#pragma once

// Provisioning settings of disk arrays: one row per array, keyed by the array's inventory
// number, with its water marks, enabled value and flags. No serial column.

#include "Db/RowModel/RowDeclare.h"

#define SProvArray_COLUMNS(C)   \
    C(ArrayNum, i, 0)           \
    C(HighWaterMark, i, 0)      \
    C(WarningWaterMark, i, 0)   \
    C(Enabled, i, 0)            \
    C(Flags, i, 0)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveFieldStr, u, 1021)
#define SProvArray_KEYS(K) K(ArrayNum)
#define SProvArray_FOREIGN_KEYS(F) F(SMArray, ArrayNum, id)
#define SProvArray_INDEXES(I)

MMDB_TABLE(SProvArray, "SProvArray", 0, "", "1.1.64.2",
           "i|i|i|i|i|i|i|u1021|");
