/*
 * Reads and changes rows of table MMTask, which hold background tasks, their statuses, retry
 * counts and error codes. New tasks are created through the procedure binding MMGetSetMMTask. All
 * other writes are single UPDATE statements built as WHERE and SET texts in 4096-byte buffers and
 * run through executeUpdateQuery. The methods that write a time first check it with fitsColumn,
 * because the value is cast to a 32-bit int in the SET text. On failure, each writer logs a line
 * naming the task and answers -1.
 */
#include "MediaManager/DBInterface/MMTaskDB.h"

#include <climits>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// True when value fits a 32-bit int column; e.g. 2147483647 fits and 2147483648 does not.
bool fitsColumn(long long value) { return value >= INT_MIN && value <= INT_MAX; }

}  // namespace

MMTaskDB::MMTaskDB(MMDebug& logger) { initBase(logger, "MMTaskDB"); }

MMTaskDB::~MMTaskDB() = default;

MmStatus MMTaskDB::getInfoByTaskId(int taskId, MMTask_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "TaskId = %d", taskId);
    // For example, taskId 42 reads the row matching "TaskId = 42" through getRowForQuery.
    return getRowForQuery(where, row, tran);
}

MmStatus MMTaskDB::insertTask(int taskType, const std::string& metadata, int, DBtran* tran) {
    MMGetSetMMTask call(tran);
    // The procedure binding runs inside the caller's transaction, which may be null. The type and
    // metadata text are the only caller values passed, and insertTask's third argument is ignored.
    call.setValues(0, 0, taskType, metadata.c_str(), 0);
    int state = 0;
    int returnCode = 0;
    // The procedure answers the new task's row; it is not needed here.
    while ((returnCode = getNextRow(call, &state, -1, 0)) == mmdb::db::kOk) {
    }
    // kNoData after the drain means the call finished cleanly. Any other code is logged and
    // answered -1 without setting the error state here.
    if (returnCode == mmdb::db::kNoData) return 0;
    // The metadata of a mount-path task carries the mount path's details, account data
    // included, so only its length reaches the log.
    if (MMDebug* logger = getLogger())
        logger->Error("insertTask", "Failed to insert new MMTask[%d-%s], MetaData[%zu characters, not logged]",
                      taskType, getMMTaskTypesStr(taskType), metadata.size());
    return -1;
}

MmStatus MMTaskDB::markTaskCompleted(int taskId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "TaskId = %d", taskId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Status = %d", kStatusCompleted);
    // For example, task 42 gives WHERE "TaskId = 42" and SET "Status = 1", with no guard on the
    // current status.
    if (executeUpdateQuery(where, set, tran) == 0) return 0;
    if (MMDebug* logger = getLogger()) logger->Error("markTaskCompleted", "Failed to mark MMTask[%d] completed", taskId);
    return -1;
}

MmStatus MMTaskDB::pauseTaskTill(int taskId, long pauseTillTime, DBtran* tran) {
    MmStatus answer = -1;
    // The range is checked before any text is built. A time out of range sets
    // MM_STATUS_INVALID_ARGUMENT and runs no statement, and answer stays -1 so the log line below
    // is still written.
    if (!fitsColumn(pauseTillTime)) {
        // A cut time would wake the task at a wrong moment; the column holds 32 bits.
        setError(MM_STATUS_INVALID_ARGUMENT);
    } else {
        char where[4096];
        char set[4096];
        // For example, (42, 1700000000) gives WHERE "TaskId = 42 AND Status NOT IN (2, 1)" and SET
        // "PauseTillTime = 1700000000, Status = 3", so the status and the time change in one
        // statement.
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "TaskId = %d AND Status NOT IN (%d, %d)", taskId,
                          kStatusTerminal, kStatusCompleted);
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "PauseTillTime = %d, Status = %d",
                          static_cast<int>(pauseTillTime), kStatusPaused);
        answer = executeUpdateQuery(where, set, tran);
    }
    if (answer != 0) {
        if (MMDebug* logger = getLogger())
            logger->Error("pauseTaskTill", "Failed to pauseTask MMTask[%d], PauseTillTime[%d]", taskId,
                          static_cast<int>(pauseTillTime));
    }
    return answer;
}

MmStatus MMTaskDB::resumeTask(int taskId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // This is the same status guard as pauseTaskTill: a task in status 1 or 2 matches nothing and
    // keeps its status.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "TaskId = %d AND Status NOT IN (%d, %d)", taskId,
                      kStatusTerminal, kStatusCompleted);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Status = %d", kStatusReady);
    if (executeUpdateQuery(where, set, tran) == 0) return 0;
    if (MMDebug* logger = getLogger()) logger->Error("resumeTask", "Failed to resume MMTask[%d]", taskId);
    return -1;
}

MmStatus MMTaskDB::updateLastErrorcodeForTask(int taskId, int errorCode, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "TaskId = %d", taskId);
    // Only LastErrorCode changes; status, retry count and times are left as they are.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "LastErrorCode = %d", errorCode);
    if (executeUpdateQuery(where, set, tran) == 0) return 0;
    if (MMDebug* logger = getLogger())
        logger->Error("updateLastErrorcodeForTask", "Failed to update errorCode[%d], for MMTask[%d]", errorCode, taskId);
    return -1;
}

MmStatus MMTaskDB::addANewRetry(int taskId, const MMTaskReturn& outcome, DBtran* tran) {
    const int newStatus = outcome.getNewTaskStatus();
    MmStatus answer = -1;
    // The range check applies only when the run asks for a pause, because only then is the time
    // written.
    if (newStatus == kStatusPaused && !fitsColumn(outcome.getPauseTillTime())) {
        setError(MM_STATUS_INVALID_ARGUMENT);
    } else {
        std::string tail;
        // Status 0, or any value outside 1 to 3, leaves tail empty, so only the retry columns
        // change. For example, status 3 with time 1700000000 gives the tail ", Status = 3,
        // PauseTillTime = 1700000000".
        if (newStatus == kStatusCompleted || newStatus == kStatusTerminal || newStatus == kStatusPaused) {
            tail += ", Status = " + std::to_string(newStatus);
            if (newStatus == kStatusPaused) tail += ", PauseTillTime = " + std::to_string(outcome.getPauseTillTime());
        }
        char where[4096];
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "TaskId = %d", taskId);
        // The database does RetryCount += 1 inside the same statement, so the count is never read
        // into the program first. The format puts " %s" at the end, so an empty tail leaves only a
        // trailing space.
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "RetryCount += 1, LastExecutionTime = %d, LastErrorCode = %d %s",
                          static_cast<int>(mmdb::nowSeconds()), outcome.getErrorCode(), tail.c_str());
        answer = executeUpdateQuery(where, set, tran);
    }
    if (answer != 0) {
        if (MMDebug* logger = getLogger())
            logger->Error("addANewRetry", "Failed to add new Retry for MMTask[%d], RetryErrorCode[%d], NewStatus[%d]",
                          taskId, outcome.getErrorCode(), newStatus);
    }
    return answer;
}

// Any unknown type, 0 included, falls to the default name.
const char* MMTaskDB::getMMTaskTypesStr(int taskType) {
    switch (taskType) {
        case kDeletedMountPathPhysicalCleanUp: return "DeletedMountPathPhysicalCleanUp";
        case kProcessZkFwdDetectedOfflineMA: return "ProcessZkFwdDetectedOfflineMA";
        default: return "MMTaskNameNotDefined";
    }
}

// These three wrappers only forward to the generic row operations typed on MMTask. The status
// methods above reach the table through executeUpdateQuery.
MmStatus MMTaskDB::getRowForQuery(char* where, MMTask_t& row, DBtran* tran) {
    return rowForQuery<MMTask>(where, row, tran);
}

MmStatus MMTaskDB::GetListForQuery(char* where, char* orderBy, MMTask_t*& list, int& count, DBtran* tran,
                                   const char* file, int line) {
    return listForQuery<MMTask>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMTaskDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMTask>(where, set, tran);
}
