#pragma once

// Links each job to the scheduled task that started it (backup, restore or administrative
// task), with the job's operation type, level, status and schedule run.

#include "Db/RowModel/RowDeclare.h"

#define JMJobTaskLink_COLUMNS(C) \
    C(ID, i, 0)                  \
    C(bkpTaskID, i, 0)           \
    C(rstTaskID, i, 0)           \
    C(adminTaskID, i, 0)         \
    C(appid, i, 0)               \
    C(bkpLevel, i, 0)            \
    C(timeStamp, i, 0)           \
    C(jobId, i, 0)               \
    C(opType, i, 0)              \
    C(initFrom, i, 0)            \
    C(status, i, 0)              \
    C(userId, i, 0)              \
    C(scheduleRunId, b, 0)       \
    C(tarrovinId, i, 0)
#define JMJobTaskLink_KEYS(K) K(ID)
#define JMJobTaskLink_FOREIGN_KEYS(F)       \
    F(SchedBackupTask, bkpTaskID, id)       \
    F(SchedRestoreTask, rstTaskID, id)      \
    F(SchedAdminTask, adminTaskID, id)
#define JMJobTaskLink_INDEXES(I) I(jobId) I(timeStamp)

MMDB_TABLE(JMJobTaskLink, "JMJobTaskLink", 0, "ID", "1.7.210.1", "i|i|i|i|i|i|i|i|i|i|i|i|b|i|");
