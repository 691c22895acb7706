// The service-bookkeeping procedures: the task queue and the entity actions.
//
// MMGetSetMMTask(0, 0, type, metadata, 0): inserts a task of the type with the metadata, in
// status 0, created now, no retries, and answers the new row (taskId, taskType, metadata,
// retryCount); the caller's fetch loop then ends with 100.
// MMSetEntityAction(entity, type, operation, zone, time): inserts or updates the MMEntityAction
// row (UNCEnableTime follows the enable time) and answers one row with the old time and zone
// ("" when there was no row), the new ones as decimal texts, error code 0 and an empty message.

#include <string>

#include "Db/Embedded/BuiltIn.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/TimeSource.h"

namespace mmdb::embedded {
namespace {

db::ProcedureResult getSetTask(db::ProcedureCall& call) {
    db::ProcedureResult result;
    const db::SqlValue now{static_cast<std::int64_t>(nowSeconds())};
    result.rc = call.exec(
        "INSERT INTO MMTask (TaskType, MetaData, Status, CreateTime, LastExecutionTime, RetryCount, LastErrorCode, "
        "PauseTillTime) VALUES (?, ?, 0, ?, 0, 0, 0, 0)",
        {call.input(2), call.input(3), now});
    if (result.rc != db::kOk) return result;
    result.rc = call.query("SELECT TaskId, TaskType, MetaData, RetryCount FROM MMTask WHERE TaskId = ?",
                           {call.lastInsertId()}, result.rows);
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

void install() {
    db::registerProcedure("MMGetSetMMTask", getSetTask);
    db::registerProcedure("MMSetEntityAction", setEntityAction);
}

}  // namespace

MMDB_EMBEDDED_PROCEDURES(install)

}  // namespace mmdb::embedded
