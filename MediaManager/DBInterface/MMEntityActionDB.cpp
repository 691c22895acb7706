/*
 * Reads, inserts and updates MMEntityAction rows keyed by entity id, entity type and operation
 * type. Each of these runs on a local transaction object that is never started. Enable times are
 * set through the MMSetEntityAction procedure instead, which can run in a caller's transaction and
 * returns the old and new values.
 */
#include "MediaManager/DBInterface/MMEntityActionDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Log/MMDebug.h"

MMEntityActionDB::MMEntityActionDB(MMDebug& logger) { initBase(logger, "MMentityActionDB"); }

MMEntityActionDB::~MMEntityActionDB() = default;

namespace {

// Three name/value pairs joined by AND. The read and the update fill it with the same three
// columns, so both address the same row.
constexpr const char* kRowKey = "%s = %d AND %s = %d AND %s = %d";

}  // namespace

MmStatus MMEntityActionDB::getEntityActionValues(int entityId, int entityType, int operationType, int& enableTimeZone,
                                                 int& uncEnableTime) {
    // Never started: the read runs as if it had no transaction.
    DBtran own(false);
    MMEntityAction_t row;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kRowKey, "EntityId", entityId, "EntityType",
                      entityType, "OperationType", operationType);
    int returnCode = 0;
    const MmStatus answer = getRowForQuery(where, row, returnCode, &own);
    // Both outputs are assigned before the status is tested, so every path sets them, either from
    // the row or to 0.
    enableTimeZone = answer == 0 ? row.EnableTimeZone : 0;
    uncEnableTime = answer == 0 ? row.UNCEnableTime : 0;
    // Only the table layer's no-data code turns a failed read into success. For example, a missing
    // row gives 0, and any other failure gives -1.
    if (answer == 0 || returnCode == mmdb::db::kNoData) return 0;
    return -1;
}

MmStatus MMEntityActionDB::updateEntityActionValues(int entityId, int entityType, int operationType,
                                                    int enableTimeZone, int enableTime, int uncEnableTime) {
    DBtran own(false);
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kRowKey, "EntityId", entityId, "EntityType",
                      entityType, "OperationType", operationType);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d", "EnableTimeZone",
                      enableTimeZone, "EnableTime", enableTime, "UNCEnableTime", uncEnableTime);
    int returnCode = 0;
    // returnCode is filled but not examined; the answer is the update's status alone.
    return executeUpdateQuery(where, set, returnCode, &own);
}

MmStatus MMEntityActionDB::setEntityActionValues(int entityId, int entityType, int operationType, int enableTimeZone,
                                                 int enableTime, int uncEnableTime) {
    DBtran own(false);
    MMEntityAction_t row;
    row.EntityId = entityId;
    row.EntityType = entityType;
    row.OperationType = operationType;
    row.EnableTimeZone = enableTimeZone;
    row.EnableTime = enableTime;
    row.UNCEnableTime = uncEnableTime;
    int returnCode = 0;
    return executeInsertQuery(row, returnCode, &own);
}

MmStatus MMEntityActionDB::setOrUpdateEnableTime(int entityId, int entityType, int operationType, int enableTimeZone,
                                                 int enableTime, std::string& oldTime, std::string& oldTimeZone,
                                                 std::string& newTime, std::string& newTimeZone, DBtran* tran) {
    MMSetEntityAction call(tran);
    call.setValues(entityId, entityType, operationType, enableTimeZone, enableTime);
    // Any result other than kOk from fetching the procedure's row answers -1 without touching the
    // outputs or logging.
    if (getOneRow(call, false, -1, 0) != mmdb::db::kOk) return -1;
    const MMSetEntityAction_t& result = *call.getDataPtr();
    // The procedure reports its own failure in o_errorCode, separate from the call's status, and
    // the outputs are copied only when it is 0.
    if (result.o_errorCode != 0) {
        if (MMDebug* logger = getLogger()) logger->Error("setOrUpdateEnableTime", "Failed to set or update to table");
        return -1;
    }
    oldTime = result.o_oldTime;
    oldTimeZone = result.o_oldTimeZone;
    newTime = result.o_newTime;
    newTimeZone = result.o_newTimeZone;
    return 0;
}

MmStatus MMEntityActionDB::setOrUpdateEnableTime(int entityId, int entityType, int operationType, int enableTimeZone,
                                                 int enableTime, std::string& oldTime, std::string& oldTimeZone,
                                                 std::string& newTime, std::string& newTimeZone) {
    return setOrUpdateEnableTime(entityId, entityType, operationType, enableTimeZone, enableTime, oldTime, oldTimeZone,
                                 newTime, newTimeZone, nullptr);
}

MmStatus MMEntityActionDB::getRowForQuery(char* where, MMEntityAction_t& row, int& rc, DBtran* tran) {
    return rowForQuery<MMEntityAction>(where, row, tran, &rc);
}

MmStatus MMEntityActionDB::executeInsertQuery(MMEntityAction_t& row, int& rc, DBtran* tran) {
    return insertRow<MMEntityAction>(row, tran, &rc);
}

MmStatus MMEntityActionDB::executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran) {
    return updateForQuery<MMEntityAction>(where, set, tran, &rc);
}
