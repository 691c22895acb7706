#pragma once

// Procedure that creates a background task of a type with its parameter text and answers the
// new task's row (number, type, parameters, retry count).

#include "Db/RowModel/RowDeclare.h"

#define MMGetSetMMTask_COLUMNS(C) \
    C(taskId, i, 0)               \
    C(taskType, i, 0)             \
    C(metadata, s, 0)             \
    C(retryCount, i, 0)
// The task creator passes 0 for the first, second and last argument.
#define MMGetSetMMTask_INPUTS(A) \
    A(value1, i)                 \
    A(value2, i)                 \
    A(taskType, i)               \
    A(metadata, s)               \
    A(value5, i)

MMDB_PROCEDURE(MMGetSetMMTask, "MMGetSetMMTask", "00d:0000000000000000", "i|i|s|i|");
