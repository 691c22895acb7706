#pragma once

// The SAN data paths recorded per client: the path text (of any length), whether it is the
// client's valid one, and when it was recorded and last used. Rows are found by client and
// validity only, so the table has neither key nor serial column and lists come in database order.

#include "Db/RowModel/RowDeclare.h"

#define MMSanDataPathHistory_COLUMNS(C) \
    C(ClientId, i, 0)                   \
    C(SanDataPath, s, 0)                \
    C(IsValid, i, 0)                    \
    C(LastAccessTime, x, 0)             \
    C(CreationTime, x, 0)
#define MMSanDataPathHistory_KEYS(K)
#define MMSanDataPathHistory_FOREIGN_KEYS(F)
#define MMSanDataPathHistory_INDEXES(I) I(IsValid) I(ClientId)

MMDB_TABLE(MMSanDataPathHistory, "MMSanDataPathHistory", 0, "", "1.9.304.3", "i|s|i|x|x|");
