#pragma once

// Typed metadata texts of the snapshot catalogue: one row per text of any length, naming its
// owner by a reference kind and id.

#include "Db/RowModel/RowDeclare.h"

#define SMMetaData_COLUMNS(C)   \
    C(MetaDataId, i, 0)         \
    C(MetaDataType, i, 0)       \
    C(RefType, i, 0)            \
    C(RefId, i, 0)              \
    C(PruneFlags, i, 0)         \
    C(MetaData, s, 0)           \
    C(OrigTRId, i, 0)           \
    C(GUID, s, 65)              \
    C(ReserveField1, i, 0)      \
    C(ReserveField2, i, 0)      \
    C(ReserveFieldStr, u, 1021) \
    C(Flags, b, 0)
#define SMMetaData_KEYS(K) K(MetaDataId)
#define SMMetaData_FOREIGN_KEYS(F)
#define SMMetaData_INDEXES(I) I(RefId) I(RefType) I(MetaDataType)

MMDB_TABLE(SMMetaData, "SMMetaData", 0, "MetaDataId", "1.12.12.3",
           "i|i|i|i|i|s|i|s65|i|i|u1021|b|");
