#pragma once

// Which storage-policy copy and application hold a replica group: one row per group, copy and
// application. No serial column; the three ids are the key and the order.

#include "Db/RowModel/RowDeclare.h"

#define SMReplicaGroupMap_COLUMNS(C) \
    C(ReplicaGroupId, i, 0)          \
    C(CopyId, i, 0)                  \
    C(AppId, i, 0)                   \
    C(Flags, b, 0)                   \
    C(ReserveFieldInt1, i, 0)        \
    C(ReserveFieldInt2, i, 0)        \
    C(ReserveFieldStr, u, 1021)
#define SMReplicaGroupMap_KEYS(K) K(AppId) K(CopyId) K(ReplicaGroupId)
#define SMReplicaGroupMap_FOREIGN_KEYS(F) F(SMReplicaGroup, ReplicaGroupId, ReplicaGroupId)
#define SMReplicaGroupMap_INDEXES(I)

MMDB_TABLE(SMReplicaGroupMap, "SMReplicaGroupMap", 0, "", "1.1.2.2",
           "i|i|i|b|i|i|u1021|");
