#pragma once

// LUNs handed out by storage provisioning: one row per LUN, keyed by its inventory id, with the
// volume, pool and array it was cut from, its user, criteria, expiration date, water marks, state,
// description and allocation policy. The caller supplies the key: there is no serial column.

#include "Db/RowModel/RowDeclare.h"

#define SProvLUN_COLUMNS(C)     \
    C(LUNId, i, 0)              \
    C(VolumeId, i, 0)           \
    C(StoragePoolId, i, 0)      \
    C(ArrayNum, i, 0)           \
    C(UserId, i, 0)             \
    C(Criteria, i, 0)           \
    C(ExpirationDate, t, 0)     \
    C(HighWaterMark, i, 0)      \
    C(WarningWaterMark, i, 0)   \
    C(Enabled, i, 0)            \
    C(Flags, i, 0)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveFieldStr, u, 1021) \
    C(OSType, i, 0)             \
    C(Description, u, 0)        \
    C(Status, i, 0)             \
    C(PolicyId, i, 0)
#define SProvLUN_KEYS(K) K(LUNId)
#define SProvLUN_FOREIGN_KEYS(F)                      \
    F(SMLUN, LUNId, Id)                               \
    F(SProvArrayVolume, VolumeId, VolumeId)           \
    F(SProvStoragePool, StoragePoolId, StoragePoolId) \
    F(SProvArray, ArrayNum, ArrayNum)                 \
    F(UMUsers, UserId, id)                            \
    F(SProvAllocationPolicy, PolicyId, policyId)
#define SProvLUN_INDEXES(I) I(VolumeId) I(StoragePoolId) I(ArrayNum)

MMDB_TABLE(SProvLUN, "SProvLUN", 0, "", "1.2.44.3",
           "i|i|i|i|i|i|t|i|i|i|i|i|i|u1021|i|u|i|i|");
