/*
 * Declares the task manager's table TM_Task for the row-model macros. Its 27 columns are listed in
 * the order of its type string, and rows are keyed by taskId alone, with no foreign keys and no
 * secondary index. The created and modified columns are plain integers, not time columns.
 */
#pragma once

// The task manager's tasks (schedules and their kind, owner, state marks and texts); a task is
// retired by setting its deletion mark.

#include "Db/RowModel/RowDeclare.h"

#define TM_Task_COLUMNS(C)      \
    C(taskId, i, 0)             \
    C(taskName, s, 511)         \
    C(taskType, i, 0)           \
    C(flags, i, 0)              \
    C(status, i, 0)             \
    C(created, i, 0)            \
    C(modified, i, 0)           \
    C(alertId, i, 0)            \
    C(ownerId, i, 0)            \
    C(runUserId, i, 0)          \
    C(initiatedFrom, i, 0)      \
    C(sequenceNumber, s, 256)   \
    C(localeId, i, 0)           \
    C(description, s, 4097)     \
    C(deleted, i, 0)            \
    C(disabled, i, 0)           \
    C(uninstalled, i, 0)        \
    C(invalid, i, 0)            \
    C(defaultTask, i, 0)        \
    C(savedReport, i, 0)        \
    C(serial, i, 0)             \
    C(policyType, i, 0)         \
    C(origTRId, i, 0)           \
    C(GUID, s, 41)              \
    C(isEZOperation, i, 0)      \
    C(isAgentlessSRM, i, 0)     \
    C(hidden, i, 0)
#define TM_Task_KEYS(K) K(taskId)
#define TM_Task_FOREIGN_KEYS(F)
#define TM_Task_INDEXES(I)

// The serial column argument names taskId, not the column called serial. The type string has one
// entry per column of TM_Task_COLUMNS, in the same order and with the same widths (s511 for
// taskName, s4097 for description), so a column added to one must be added to the other.
MMDB_TABLE(TM_Task, "TM_Task", 0, "taskId", "1.22.200.2",
           "i|s511|i|i|i|i|i|i|i|i|i|s256|i|s4097|i|i|i|i|i|i|i|i|i|s41|i|i|i|");
