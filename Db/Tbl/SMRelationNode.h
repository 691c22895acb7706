#pragma once

// The nodes of relations: one row per node, with its relation, the array's own id for it and
// the virtual storage server it runs on. The serial number is not declared as a key.

#include "Db/RowModel/RowDeclare.h"

#define SMRelationNode_COLUMNS(C) \
    C(SMRelationNodeId, i, 0)     \
    C(SMRelationId, i, 0)         \
    C(ExtNodeId, u, 2049)         \
    C(vFiler, u, 1021)            \
    C(Flags, i, 0)                \
    C(GUID, s, 65)                \
    C(OrigTRId, i, 0)             \
    C(vFilerId, i, 0)
#define SMRelationNode_KEYS(K)
#define SMRelationNode_FOREIGN_KEYS(F) F(SMRelation, SMRelationId, SMRelationId)
#define SMRelationNode_INDEXES(I)

MMDB_TABLE(SMRelationNode, "SMRelationNode", 0, "SMRelationNodeId", "1.1.60.3",
           "i|i|u2049|u1021|i|s65|i|i|");
