#pragma once

// The bays of libraries: one row per named bay with whether it is accessible.

#include "Db/RowModel/RowDeclare.h"

#define MMBay_COLUMNS(C)   \
    C(BayId, i, 0)         \
    C(LibraryId, i, 0)     \
    C(BayName, s, 17)      \
    C(BayAccessible, i, 0)
#define MMBay_KEYS(K) K(BayId)
#define MMBay_FOREIGN_KEYS(F)          \
    F(MMLibrary, LibraryId, LibraryId)
// No secondary index: one row per bay of a library, whatever the site's size.
#define MMBay_INDEXES(I)

MMDB_TABLE(MMBay, "MMBay", 0, "BayId", "1.8.304.2", "i|i|s17|i|");
