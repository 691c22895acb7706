#pragma once

// The data sets that array control hosts know: one row per data set, with its control host,
// relation, the array's own id and name for it, and when and by what it was aged. The serial
// number is not declared as a key, so rows are ordered by it.

#include "Db/RowModel/RowDeclare.h"

#define SMDataSet_COLUMNS(C)   \
    C(DataSetId, i, 0)         \
    C(ControlHostId, i, 0)     \
    C(SMRelationId, i, 0)      \
    C(ExtDataSetId, u, 2049)   \
    C(ExtDataSetName, u, 1021) \
    C(Flags, i, 0)             \
    C(OrigTRId, i, 0)          \
    C(GUID, s, 65)             \
    C(AgedTime, i, 0)          \
    C(AgedBy, b, 0)
#define SMDataSet_KEYS(K)
#define SMDataSet_FOREIGN_KEYS(F)                  \
    F(SMControlHost, ControlHostId, ControlHostId) \
    F(SMRelation, SMRelationId, SMRelationId)
#define SMDataSet_INDEXES(I)

MMDB_TABLE(SMDataSet, "SMDataSet", 0, "DataSetId", "1.2.42.2",
           "i|i|i|u2049|u1021|i|i|s65|i|b|");
