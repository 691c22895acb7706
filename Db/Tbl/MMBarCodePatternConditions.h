#pragma once

// The conditions of barcode patterns: pattern text, auxiliary parameter and condition type. Rows
// have no key; they are found by their pattern.

#include "Db/RowModel/RowDeclare.h"

#define MMBarCodePatternConditions_COLUMNS(C) \
    C(PatternId, i, 0)                        \
    C(Pattern, s, 257)                        \
    C(PatternAuxParam, s, 257)                \
    C(PatternType, i, 0)
#define MMBarCodePatternConditions_KEYS(K)
#define MMBarCodePatternConditions_FOREIGN_KEYS(F) \
    F(MMBarCodePatterns, PatternId, PatternId)
// No secondary index: the conditions of the configured barcode patterns, whatever the site's size.
#define MMBarCodePatternConditions_INDEXES(I)

MMDB_TABLE(MMBarCodePatternConditions, "MMBarCodePatternConditions", 0, "", "1.2.304.3", "i|s257|s257|i|");
