#pragma once

// The relations that array control hosts know: one row per relation, with its control host and
// the array's own id and name for it. The serial number is not declared as a key.

#include "Db/RowModel/RowDeclare.h"

#define SMRelation_COLUMNS(C)   \
    C(SMRelationId, i, 0)       \
    C(GUID, s, 65)              \
    C(OrigTRId, i, 0)           \
    C(ControlHostId, i, 0)      \
    C(ExtRelationId, u, 2049)   \
    C(ExtRelationName, u, 1025) \
    C(Flags, i, 0)
#define SMRelation_KEYS(K)
#define SMRelation_FOREIGN_KEYS(F) F(SMControlHost, ControlHostId, ControlHostId)
#define SMRelation_INDEXES(I)

MMDB_TABLE(SMRelation, "SMRelation", 0, "SMRelationId", "1.4.60.2",
           "i|s65|i|i|u2049|u1025|i|");
