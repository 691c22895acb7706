#pragma once

// History of deleted volume-snap maps, in the history database: when the map was deleted, then
// the columns of the live map table. The map id is not a key here.

#include "Db/RowModel/RowDeclare.h"

#define SMVolSnapMapDeleted_COLUMNS(C) \
    C(DeleteTime, t, 0)                \
    C(SMVolSnapMapId, i, 0)            \
    C(SMVolumeId, i, 0)                \
    C(SMSnapId, i, 0)                  \
    C(MetaDataId, i, 0)                \
    C(GroupId, i, 0)                   \
    C(PruneFlags, i, 0)                \
    C(OrigTRId, i, 0)                  \
    C(GUID, s, 65)                     \
    C(ReserveField1, i, 0)             \
    C(ReserveField2, i, 0)             \
    C(ReserveFieldStr, u, 1021)        \
    C(Flags, b, 0)                     \
    C(GroupType, b, 0)
#define SMVolSnapMapDeleted_KEYS(K)
#define SMVolSnapMapDeleted_FOREIGN_KEYS(F)

MMDB_TABLE(SMVolSnapMapDeleted, "SMVolSnapMapDeleted", 5, "", "1.1.2.2",
           "t|i|i|i|i|i|i|i|s65|i|i|u1021|b|b|");
