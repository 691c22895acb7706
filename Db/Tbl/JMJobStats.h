#pragma once

// The job manager's jobs: one row per job of an installation domain, with its status,
// operation type and sub-type, category, description, XML job information and foreign token.

#include "Db/RowModel/RowDeclare.h"

#define JMJobStats_COLUMNS(C) \
    C(jobId, i, 0)            \
    C(status, i, 0)           \
    C(opType, i, 0)           \
    C(tarrovinId, i, 0)       \
    C(jobCategory, i, 0)      \
    C(jobDescription, s, 0)   \
    C(xmlJobInfo, s, 0)       \
    C(subOpType, i, 0)        \
    C(foreignToken, s, 4097)
#define JMJobStats_KEYS(K) K(jobId) K(tarrovinId)
#define JMJobStats_FOREIGN_KEYS(F) F(APP_Tarrovin, tarrovinId, id)
#define JMJobStats_INDEXES(I)

MMDB_TABLE(JMJobStats, "JMJobStats", 0, "", "1.16.200.2", "i|i|i|i|i|s|s|i|s4097|");
