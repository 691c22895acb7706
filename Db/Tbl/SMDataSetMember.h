#pragma once

// The members of data sets: one row per member, with its data set, application, relation, the
// array's own id and name for it and its times. The serial number is not declared as a key.

#include "Db/RowModel/RowDeclare.h"

#define SMDataSetMember_COLUMNS(C)   \
    C(DataSetMemberId, i, 0)         \
    C(DataSetId, i, 0)               \
    C(AppId, i, 0)                   \
    C(ExtDataSetMemberId, u, 2049)   \
    C(ExtDataSetMemberName, u, 1021) \
    C(SMRelationId, i, 0)            \
    C(Flags, i, 0)                   \
    C(OrigTRId, i, 0)                \
    C(GUID, s, 65)                   \
    C(CreatedTime, i, 0)             \
    C(ModifiedTime, i, 0)            \
    C(AgedTime, i, 0)                \
    C(AgedBy, b, 0)
#define SMDataSetMember_KEYS(K)
#define SMDataSetMember_FOREIGN_KEYS(F)       \
    F(SMDataSet, DataSetId, DataSetId)        \
    F(SMRelation, SMRelationId, SMRelationId)
#define SMDataSetMember_INDEXES(I)

MMDB_TABLE(SMDataSetMember, "SMDataSetMember", 0, "DataSetMemberId", "1.2.42.2",
           "i|i|i|u2049|u1021|i|i|i|s65|i|i|i|b|");
