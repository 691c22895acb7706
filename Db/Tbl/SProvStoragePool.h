#pragma once

// Provisioning settings of array storage pools: one row per pool, keyed by the pool's inventory
// id and naming its array, with water marks, enabled value and flags. No serial column.

#include "Db/RowModel/RowDeclare.h"

#define SProvStoragePool_COLUMNS(C) \
    C(StoragePoolId, i, 0)          \
    C(ArrayNum, i, 0)               \
    C(HighWaterMark, i, 0)          \
    C(WarningWaterMark, i, 0)       \
    C(Enabled, i, 0)                \
    C(Flags, i, 0)                  \
    C(ReserveField1, i, 0)          \
    C(ReserveField2, i, 0)          \
    C(ReserveFieldStr, u, 1021)
#define SProvStoragePool_KEYS(K) K(StoragePoolId)
#define SProvStoragePool_FOREIGN_KEYS(F) \
    F(SMStoragePool, StoragePoolId, Id)  \
    F(SProvArray, ArrayNum, ArrayNum)
#define SProvStoragePool_INDEXES(I) I(ArrayNum)

MMDB_TABLE(SProvStoragePool, "SProvStoragePool", 0, "", "1.1.64.2",
           "i|i|i|i|i|i|i|i|u1021|");
