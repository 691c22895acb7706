#pragma once

// Links between spare pools and barcode patterns: one row per pool and pattern whose media belong
// in that pool.

#include "Db/RowModel/RowDeclare.h"

#define MMSpareGroupToPatterns_COLUMNS(C) \
    C(SpareGroupId, i, 0)                 \
    C(PatternId, i, 0)
#define MMSpareGroupToPatterns_KEYS(K) K(SpareGroupId) K(PatternId)
#define MMSpareGroupToPatterns_FOREIGN_KEYS(F)  \
    F(MMSpareGroup, SpareGroupId, SpareGroupId) \
    F(MMBarCodePatterns, PatternId, PatternId)
// No secondary index: one row per spare pool and barcode pattern, whatever the site's size.
#define MMSpareGroupToPatterns_INDEXES(I)

MMDB_TABLE(MMSpareGroupToPatterns, "MMSpareGroupToPatterns", 0, "", "1.4.304.1", "i|i|");
