#pragma once

// Background tasks: the rows of table MMTask, work queued to be run (and retried) later by the
// service's task runner. Creates a task through the procedure MMGetSetMMTask, reads one, and
// moves it between its states after each run.
//
//   MMDebug log;
//   MMTaskDB tasks(log);
//   tasks.insertTask(MMTaskDB::kDeletedMountPathPhysicalCleanUp, detailsXml, 0, nullptr);
//   ...
//   tasks.addANewRetry(taskId, MMTaskReturn(errorCode, MMTaskDB::kStatusPaused, retryAt), nullptr);
//
// Statuses: 0 ready, 1 completed, 2 the second terminal state, 3 paused until PauseTillTime.
// Every status change is one statement, so a change racing another process's lands whole. An
// update that matches no row (no such task, or a terminal task for pause and resume) succeeds.

#include <string>

#include "Db/Proc/MMGetSetMMTask.h"
#include "Db/Tbl/MMTask.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// The outcome of one run of a task, as the task runner reports it.
class MMTaskReturn {
public:
    MMTaskReturn() = default;
    MMTaskReturn(int errorCode, int newTaskStatus, long long pauseTillTime)
        : m_errorCode(errorCode), m_newTaskStatus(newTaskStatus), m_pauseTillTime(pauseTillTime) {}

    int getErrorCode() const { return m_errorCode; }
    // 1, 2 or 3 moves the task to that status; any other value leaves its status alone.
    int getNewTaskStatus() const { return m_newTaskStatus; }
    // Seconds since 1970 until which a task moved to status 3 waits.
    long long getPauseTillTime() const { return m_pauseTillTime; }

    void setErrorCode(int code) { m_errorCode = code; }
    void setNewTaskStatus(int status) { m_newTaskStatus = status; }
    void setPauseTillTime(long long time) { m_pauseTillTime = time; }

private:
    int m_errorCode = 0;
    int m_newTaskStatus = 0;
    long long m_pauseTillTime = 0;
};

class MMTaskDB : public MMBaseDB {
public:
    // Task types.
    static constexpr int kDeletedMountPathPhysicalCleanUp = 1;
    static constexpr int kProcessZkFwdDetectedOfflineMA = 2;
    // Task statuses.
    static constexpr int kStatusReady = 0;
    static constexpr int kStatusCompleted = 1;
    static constexpr int kStatusTerminal = 2;
    static constexpr int kStatusPaused = 3;

    explicit MMTaskDB(MMDebug& logger);
    ~MMTaskDB() override;

    // The task with this number: 0, or -1 with 261 (database code 100 when there is none).
    MmStatus getInfoByTaskId(int taskId, MMTask_t& row, DBtran* tran);

    // Creates a task of the type with the metadata text through MMGetSetMMTask (the third
    // argument is not used). -1 writes an error line (the metadata's length, never its text,
    // which may carry account data) and leaves the error state as it was.
    MmStatus insertTask(int taskType, const std::string& metadata, int unused, DBtran* tran);

    // ---- Status changes: -1 with 289 and an error line when the update fails -------------------
    // To status 1, from any status.
    MmStatus markTaskCompleted(int taskId, DBtran* tran);
    // To status 3 until the time (seconds since 1970), unless the task is 1 or 2. A time beyond
    // the 32-bit column fails with 103.
    MmStatus pauseTaskTill(int taskId, long pauseTillTime, DBtran* tran);
    // To status 0, unless the task is 1 or 2.
    MmStatus resumeTask(int taskId, DBtran* tran);
    MmStatus updateLastErrorcodeForTask(int taskId, int errorCode, DBtran* tran);
    // Records one run: RetryCount plus one, LastExecutionTime now, LastErrorCode from the run,
    // and Status (with PauseTillTime for 3) when the run reports 1, 2 or 3 (also out of a
    // terminal status). A pause time beyond the 32-bit column fails with 103.
    MmStatus addANewRetry(int taskId, const MMTaskReturn& outcome, DBtran* tran);

    // "DeletedMountPathPhysicalCleanUp", "ProcessZkFwdDetectedOfflineMA" or "MMTaskNameNotDefined".
    static const char* getMMTaskTypesStr(int taskType);

    // ---- Wrappers of the generic row operations on MMTask --------------------------------------
    // A list is freed with the generic BaseDeleteList.
    MmStatus getRowForQuery(char* where, MMTask_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMTask_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
};
