#pragma once

// Barcode patterns: named patterns with a flag and a description; their conditions are rows of
// MMBarCodePatternConditions.

#include "Db/RowModel/RowDeclare.h"

#define MMBarCodePatterns_COLUMNS(C) \
    C(PatternId, i, 0)               \
    C(Name, s, 129)                  \
    C(Flag, i, 0)                    \
    C(Descript, s, 1025)
#define MMBarCodePatterns_KEYS(K) K(PatternId)
#define MMBarCodePatterns_FOREIGN_KEYS(F)
// No secondary index: one row per configured barcode pattern, whatever the site's size.
#define MMBarCodePatterns_INDEXES(I)

MMDB_TABLE(MMBarCodePatterns, "MMBarCodePatterns", 0, "PatternId", "1.7.304.2", "i|s129|i|s1025|");
