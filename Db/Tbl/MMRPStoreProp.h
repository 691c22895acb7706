#pragma once

// Named properties of recovery-point stores: one row per store and property name, with the
// value text of any length and when it was first and last set (seconds since 1970).

#include "Db/RowModel/RowDeclare.h"

#define MMRPStoreProp_COLUMNS(C) \
    C(id, i, 0)                  \
    C(RPStoreId, i, 0)           \
    C(propName, u, 1025)         \
    C(propType, i, 0)            \
    C(propVal, s, 0)             \
    C(created, x, 0)             \
    C(modified, x, 0)            \
    C(trId, i, 0)
#define MMRPStoreProp_KEYS(K) K(id)
#define MMRPStoreProp_FOREIGN_KEYS(F) F(MMRPStoreConfig, RPStoreId, RPStoreId)
#define MMRPStoreProp_INDEXES(I) I(propName)

MMDB_TABLE(MMRPStoreProp, "MMRPStoreProp", 0, "id", "1.1.2.1",
           "i|i|u1025|i|s|x|x|i|");
