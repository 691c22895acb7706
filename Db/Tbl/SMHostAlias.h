#pragma once

// Host alias names: one row per alias of the entity that the reference kind and id name, with
// its status, flags and creation time.

#include "Db/RowModel/RowDeclare.h"

#define SMHostAlias_COLUMNS(C)  \
    C(Id, i, 0)                 \
    C(RefType, i, 0)            \
    C(RefId, i, 0)              \
    C(Status, i, 0)             \
    C(Flags, i, 0)              \
    C(AliasName, u, 1601)       \
    C(CreationTime, t, 0)       \
    C(OrigTRId, i, 0)           \
    C(GUID, s, 65)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveField3, i, 0)      \
    C(ReserveField4, i, 0)      \
    C(ReserveFieldStr, u, 1021)
#define SMHostAlias_KEYS(K) K(Id)
#define SMHostAlias_FOREIGN_KEYS(F)
#define SMHostAlias_INDEXES(I) I(RefId) I(AliasName)

MMDB_TABLE(SMHostAlias, "SMHostAlias", 0, "Id", "1.1.202.3",
           "i|i|i|i|i|u1601|t|i|s65|i|i|i|i|u1021|");
