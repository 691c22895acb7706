#pragma once

// History of deleted snapshot metadata, in the history database: when the row was deleted, then
// the columns of the live metadata table. No key, serial column or order of its own.

#include "Db/RowModel/RowDeclare.h"

#define SMMetaDataDeleted_COLUMNS(C) \
    C(DeleteTime, t, 0)              \
    C(MetaDataId, i, 0)              \
    C(MetaDataType, i, 0)            \
    C(RefType, i, 0)                 \
    C(RefId, i, 0)                   \
    C(PruneFlags, i, 0)              \
    C(MetaData, s, 0)                \
    C(OrigTRId, i, 0)                \
    C(GUID, s, 65)                   \
    C(ReserveField1, i, 0)           \
    C(ReserveField2, i, 0)           \
    C(ReserveFieldStr, u, 1021)      \
    C(Flags, b, 0)
#define SMMetaDataDeleted_KEYS(K)
#define SMMetaDataDeleted_FOREIGN_KEYS(F)

MMDB_TABLE(SMMetaDataDeleted, "SMMetaDataDeleted", 5, "", "1.1.2.2",
           "t|i|i|i|i|i|s|i|s65|i|i|u1021|b|");
