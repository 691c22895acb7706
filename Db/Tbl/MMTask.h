#pragma once

// Queued background work: one row per task, with its type, parameters as text, status, run
// times, retry count, last error and the time until which it is paused.

#include "Db/RowModel/RowDeclare.h"

#define MMTask_COLUMNS(C)        \
    C(TaskId, i, 0)              \
    C(TaskType, i, 0)            \
    C(MetaData, s, 0)            \
    C(Status, i, 0)              \
    C(CreateTime, i, 0)          \
    C(LastExecutionTime, i, 0)   \
    C(RetryCount, i, 0)          \
    C(LastErrorCode, i, 0)       \
    C(PauseTillTime, i, 0)
#define MMTask_KEYS(K) K(TaskId)
#define MMTask_FOREIGN_KEYS(F) F(MMTaskType, TaskType, TaskType)
#define MMTask_INDEXES(I) I(Status)

MMDB_TABLE(MMTask, "MMTask", 0, "TaskId", "1.1.2.2", "i|i|s|i|i|i|i|i|i|");
