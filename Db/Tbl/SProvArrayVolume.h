#pragma once

// Array volumes offered for storage provisioning: one row per volume, keyed by its inventory id,
// naming its pool and array, with enabled value, flags and a user id. No serial column.

#include "Db/RowModel/RowDeclare.h"

#define SProvArrayVolume_COLUMNS(C) \
    C(VolumeId, i, 0)               \
    C(StoragePoolId, i, 0)          \
    C(ArrayNum, i, 0)               \
    C(Enabled, i, 0)                \
    C(Flags, i, 0)                  \
    C(ReserveField1, i, 0)          \
    C(ReserveField2, i, 0)          \
    C(ReserveFieldStr, u, 1021)     \
    C(UserId, i, 0)
#define SProvArrayVolume_KEYS(K) K(VolumeId)
#define SProvArrayVolume_FOREIGN_KEYS(F)              \
    F(SMArrayVolume, VolumeId, id)                    \
    F(SProvStoragePool, StoragePoolId, StoragePoolId) \
    F(SProvArray, ArrayNum, ArrayNum)
#define SProvArrayVolume_INDEXES(I) I(UserId) I(StoragePoolId) I(ArrayNum)

MMDB_TABLE(SProvArrayVolume, "SProvArrayVolume", 0, "", "1.2.40.2",
           "i|i|i|i|i|i|i|u1021|i|");
