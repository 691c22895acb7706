#include "tests/support/BookkeepingStandIns.h"

#include <string>

#include "Platform/DB/ReturnCodes.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/StandIns.h"
#include "Platform/Util/TimeSource.h"

namespace mmdb::test {
namespace {

db::ProcedureResult getSetTask(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const db::SqlValue now{static_cast<std::int64_t>(nowSeconds())};
    result.rc = call.exec(
        "INSERT INTO MMTask (TaskType, MetaData, Status, CreateTime, LastExecutionTime, RetryCount, LastErrorCode, "
        "PauseTillTime) VALUES (?, ?, 0, ?, 0, 0, 0, 0)",
        {call.input(2), call.input(3), now});
    if (result.rc != db::kOk) return result;
    result.rc = call.query("SELECT TaskId, TaskType, MetaData, RetryCount FROM MMTask WHERE TaskId = last_insert_rowid()",
                           {}, result.rows);
    return result;
}

db::ProcedureResult setEntityAction(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const std::vector<db::SqlValue> key{call.input(0), call.input(1), call.input(2)};
    std::vector<db::ResultRow> old;
    result.rc = call.query(
        "SELECT EnableTime, EnableTimeZone FROM MMEntityAction WHERE EntityId = ? AND EntityType = ? AND OperationType = ?",
        key, old);
    if (result.rc != db::kOk) return result;
    if (old.empty()) {
        result.rc = call.exec(
            "INSERT INTO MMEntityAction (EntityId, EntityType, OperationType, EnableTimeZone, EnableTime, UNCEnableTime) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {call.input(0), call.input(1), call.input(2), call.input(3), call.input(4), call.input(4)});
    } else {
        result.rc = call.exec(
            "UPDATE MMEntityAction SET EnableTimeZone = ?, EnableTime = ?, UNCEnableTime = ? WHERE EntityId = ? AND "
            "EntityType = ? AND OperationType = ?",
            {call.input(3), call.input(4), call.input(4), call.input(0), call.input(1), call.input(2)});
    }
    if (result.rc != db::kOk) return result;
    const std::string oldTime = old.empty() ? "" : db::asText(old[0][0]);
    const std::string oldZone = old.empty() ? "" : db::asText(old[0][1]);
    result.rows.push_back({oldTime, oldZone, db::asText(call.input(4)), db::asText(call.input(3)), std::int64_t{0},
                           std::string()});
    return result;
}

}  // namespace

void registerBookkeepingStandIns() {
    db::registerProcedure("MMGetSetMMTask", getSetTask);
    db::registerProcedure("MMSetEntityAction", setEntityAction);
}

int createJobManagerStatsTable() {
    return db::executeSql(
        "CREATE TABLE IF NOT EXISTS JMAdminJobStatsTable (JobId INTEGER NOT NULL, Status INTEGER NOT NULL, "
        "opType INTEGER NOT NULL)");
}

int addJobManagerStats(int jobId, int status, int opType) {
    return db::executeSql("INSERT INTO JMAdminJobStatsTable (JobId, Status, opType) VALUES (" + std::to_string(jobId) +
                          ", " + std::to_string(status) + ", " + std::to_string(opType) + ")");
}

}  // namespace mmdb::test
