#pragma once

// Miscellaneous per-job items of the job manager: one row per job and item type, with an
// integer value and a text of any length (for example the DDB reconstruction flag, type 75, and
// phase, type 80, in intData).

#include "Db/RowModel/RowDeclare.h"

#define JMMisc_COLUMNS(C) \
    C(id, i, 0)           \
    C(jobId, i, 0)        \
    C(selfRefId, i, 0)    \
    C(itemType, i, 0)     \
    C(attribute, i, 0)    \
    C(intData, i, 0)      \
    C(data, s, 0)         \
    C(tarrovinId, i, 0)
#define JMMisc_KEYS(K) K(id) K(tarrovinId)
#define JMMisc_FOREIGN_KEYS(F)  \
    F(JMJobStats, jobId, jobId) \
    F(JMJobStats, tarrovinId, tarrovinId)
#define JMMisc_INDEXES(I) I(tarrovinId)

MMDB_TABLE(JMMisc, "JMMisc", 0, "id", "", "i|i|i|i|i|i|s|i|");
