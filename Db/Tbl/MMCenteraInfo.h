#pragma once

// Content-addressed storage clusters: names, identifier, version, replication address and
// retry interval of each, with capacity and free space in MB as 64-bit values split into
// 32-bit halves (_h high, _l low).

#include "Db/RowModel/RowDeclare.h"

#define MMCenteraInfo_COLUMNS(C) \
    C(CenteraId, i, 0)           \
    C(FriendlyName, s, 513)      \
    C(ClusterName, s, 513)       \
    C(ClusterId, s, 513)         \
    C(Version, s, 513)           \
    C(CapacityMB_h, i, 0)        \
    C(CapacityMB_l, i, 0)        \
    C(FreeSpaceMB_h, i, 0)       \
    C(FreeSpaceMB_l, i, 0)       \
    C(ReplicateAddress, s, 513)  \
    C(ApiRetryInterval, i, 0)
#define MMCenteraInfo_KEYS(K) K(CenteraId)
#define MMCenteraInfo_FOREIGN_KEYS(F)
// No secondary index: one row per configured storage cluster, whatever the site's size.
#define MMCenteraInfo_INDEXES(I)

MMDB_TABLE(MMCenteraInfo, "MMCenteraInfo", 0, "CenteraId", "", "i|s513|s513|s513|s513|i|i|i|i|s513|i|");
