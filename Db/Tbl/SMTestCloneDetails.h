/*
 * Declares the SMTestCloneDetails row as X-macro lists with a key on Id, no foreign keys and one
 * index on OpJobId. The MMDB_TABLE line repeats the column types in order as a type string.
 */
#pragma once

// Test clone operations: one row per operation, with its job, source and target entities, status,
// reason, message and four 64-bit times.

#include "Db/RowModel/RowDeclare.h"

// StatusMsg is an s column of size 1025 and shows as s1025 in the type string, while both entity
// names are u4097. A size change goes in both places.
#define SMTestCloneDetails_COLUMNS(C) \
    C(Id, i, 0)                       \
    C(OpJobId, i, 0)                  \
    C(SourceClientId, i, 0)           \
    C(SourceInstanceId, i, 0)         \
    C(SourceSubclientId, i, 0)        \
    C(TargetClientId, i, 0)           \
    C(TargetInstanceId, i, 0)         \
    C(TargetSubclientId, i, 0)        \
    C(ParentJobId, i, 0)              \
    C(SrcEntityType, i, 0)            \
    C(SourceEntityName, u, 4097)      \
    C(TgtEntityType, i, 0)            \
    C(TargetEntityName, u, 4097)      \
    C(CreationTime, x, 0)             \
    C(DeleteTime, x, 0)               \
    C(ModifyTime, x, 0)               \
    C(LastAlertTime, x, 0)            \
    C(OpStatus, i, 0)                 \
    C(GUID, s, 65)                    \
    C(ReasonCode, i, 0)               \
    C(StatusMsg, s, 1025)             \
    C(ParentId, i, 0)                 \
    C(Flags, i, 0)                    \
    C(ReserveField1, i, 0)            \
    C(ReserveField2, i, 0)            \
    C(ReserveFieldStr, u, 1021)       \
    C(UserId, i, 0)
#define SMTestCloneDetails_KEYS(K) K(Id)
// The client, instance, subclient, parent and job ids are plain values with no declared reference.
#define SMTestCloneDetails_FOREIGN_KEYS(F)
#define SMTestCloneDetails_INDEXES(I) I(OpJobId)

MMDB_TABLE(SMTestCloneDetails, "SMTestCloneDetails", 0, "Id", "1.1.2.3",
           "i|i|i|i|i|i|i|i|i|i|u4097|i|u4097|x|x|x|x|i|s65|i|s1025|i|i|i|i|u1021|i|");
