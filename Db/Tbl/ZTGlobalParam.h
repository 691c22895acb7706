#pragma once

// Named global parameters of the installation, each value kept as text (numbers as decimal
// text). Rows are found by name; the table has no key of its own besides its serial id.

#include "Db/RowModel/RowDeclare.h"

#define ZTGlobalParam_COLUMNS(C) \
    C(id, i, 0)                  \
    C(name, s, 129)              \
    C(value, s, 0)               \
    C(created, x, 0)             \
    C(modified, x, 0)
#define ZTGlobalParam_KEYS(K)
#define ZTGlobalParam_FOREIGN_KEYS(F)
// No secondary index: one row per global parameter, whatever the site's size.
#define ZTGlobalParam_INDEXES(I)

MMDB_TABLE(ZTGlobalParam, "ZTGlobalParam", 0, "id", "1.120.88.3", "i|s129|s|x|x|");
