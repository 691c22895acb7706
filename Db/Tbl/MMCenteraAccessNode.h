#pragma once

// The access nodes of content-addressed storage clusters: host name or address of each node
// and the cluster it belongs to.

#include "Db/RowModel/RowDeclare.h"

#define MMCenteraAccessNode_COLUMNS(C) \
    C(AccessNodeId, i, 0)              \
    C(NetHostName, s, 1025)            \
    C(CenteraId, i, 0)
#define MMCenteraAccessNode_KEYS(K) K(AccessNodeId)
#define MMCenteraAccessNode_FOREIGN_KEYS(F) F(MMCenteraInfo, CenteraId, CenteraId)
// No secondary index: one row per access node of a configured storage cluster, whatever the site's size.
#define MMCenteraAccessNode_INDEXES(I)

MMDB_TABLE(MMCenteraAccessNode, "MMCenteraAccessNode", 0, "AccessNodeId", "", "i|s1025|i|");
