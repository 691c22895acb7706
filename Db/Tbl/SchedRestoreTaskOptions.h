#pragma once

// Named options of scheduled restore tasks, one row per option, each value kept as text (the
// data-mover host and drive pool of a restore as decimal numbers).

#include "Db/RowModel/RowDeclare.h"

#define SchedRestoreTaskOptions_COLUMNS(C) \
    C(restoreTaskId, i, 0)                 \
    C(name, s, 65)                         \
    C(value, s, 1025)
#define SchedRestoreTaskOptions_KEYS(K)
#define SchedRestoreTaskOptions_FOREIGN_KEYS(F) F(SchedRestoreTask, restoreTaskId, id)
#define SchedRestoreTaskOptions_INDEXES(I) I(restoreTaskId)

MMDB_TABLE(SchedRestoreTaskOptions, "SchedRestoreTaskOptions", 0, "", "1.4.304.3", "i|s65|s1025|");
