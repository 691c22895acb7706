// MMMiscDB: restore tasks, jobs, data paths of sub-clients, cluster peers, notification users,
// schedules, global parameters and two maintenance procedures.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "Db/Proc/JZ5UpdateSearchServerCoreInfo.h"
#include "Db/Proc/MMPruneData.h"
#include "Db/Tbl/JMJobInfo.h"
#include "Db/Tbl/JMJobStats.h"
#include "Db/Tbl/JMJobTaskLink.h"
#include "Db/Tbl/NTnotificationUsers.h"
#include "Db/Tbl/SchedRestoreTaskOptions.h"
#include "Db/Tbl/SimInstalledPackages.h"
#include "Db/Tbl/TM_Task.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Log/MMDebug.h"

namespace {

// The own installation domain.
constexpr int kOwnTarrovin = 2;
// The job id callers pass when there is no job.
constexpr int kNoJob = -123456;
// Data paths whose Flag has this bit are the ones a sub-client may use.
constexpr int kDataPathUsableFlag = 4;
// The schedule option that names the library of a task.
constexpr int kLibraryOptionId = 270662226;

// The job number stored in the job tables: the low 32 bits of a job id, without sign.
long jobNumber(long long jobId) { return static_cast<long>(static_cast<unsigned int>(jobId)); }

// A decimal option value: its leading number ("12abc" gives 12), 0 when it has none; values
// beyond an int's range are clamped rather than left undefined.
int leadingNumber(const char* text) {
    // A null text reads as 0 without calling strtol.
    if (text == nullptr) return 0;
    errno = 0;
    // strtol skips leading whitespace and stops at the first non-digit. On overflow it returns
    // LONG_MAX or LONG_MIN, which the two checks below turn into INT_MAX or INT_MIN. Where long is
    // 64 bits, "3000000000" gives 3000000000, which exceeds INT_MAX and so yields INT_MAX.
    const long value = std::strtol(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// ---- Restore tasks ---------------------------------------------------------------------------------

MmStatus MMMiscDB::getRestoreTask(long long jobId, ZKOpType& opType, long& restoreTaskId, DBtran* tran) {
    // Both outputs are reset first, so a job with no link row, or a failed read, leaves a default
    // op type and task id 0.
    opType = ZKOpType{};
    restoreTaskId = 0;
    JMJobTaskLink binding(tran);
    // The isolation level is set only when there is no caller transaction; inside a caller's
    // transaction the binding runs as that transaction sets it.
    if (tran == nullptr) binding.setIsolationType(4);
    // Only the low 32 bits of the id are matched. A job id of 4294967301 (2^32 + 5) looks up job
    // 5.
    binding.setWhere("jobId = %ld", jobNumber(jobId));
    const int rc = getOneRow(binding, false, -1, 0);
    // A job with no link row is not an error: the call succeeds with restoreTaskId 0, so callers
    // tell "no restore task" apart by the zero id.
    if (rc == mmdb::db::kNoData) return 0;
    if (rc != 0) return -1;
    opType = static_cast<ZKOpType>(binding.getDataPtr()->opType);
    restoreTaskId = static_cast<long>(binding.getDataPtr()->rstTaskID);
    return 0;
}

namespace {

// Shared by both restore-option getters. It reads the single option row named by option for the
// task and parses its text with leadingNumber. An absent option gives value 0 with success; any
// other read failure gives -1.
MmStatus readRestoreOption(long restoreTaskId, const char* option, int& value, DBtran* tran) {
    value = 0;
    SchedRestoreTaskOptions binding(tran);
    if (tran == nullptr) binding.setIsolationType(4);
    // The task id is narrowed to int for the %d format.
    binding.setWhere("restoreTaskId = %d AND name = '%s'", static_cast<int>(restoreTaskId), option);
    const int rc = getOneRow(binding, false, -1, 0);
    if (rc == mmdb::db::kNoData) return 0;
    if (rc != 0) return -1;
    // A value of "12abc" stores 12, and text with no leading digits stores 0.
    value = leadingNumber(binding.getDataPtr()->value);
    return 0;
}

}  // namespace

// Reads the DATA_MOVER_ID option; 0 means either that the option is absent or that it reads 0.
MmStatus MMMiscDB::getRestoreRevevEzuze(long restoreTaskId, int& revevEzuzeId, DBtran* tran) {
    return readRestoreOption(restoreTaskId, "DATA_MOVER_ID", revevEzuzeId, tran);
}

// Reads the DRIVE_POOL_ID option with the same absent-means-0 rule.
MmStatus MMMiscDB::getRestoreDrivePool(long restoreTaskId, int& drivePoolId, DBtran* tran) {
    return readRestoreOption(restoreTaskId, "DRIVE_POOL_ID", drivePoolId, tran);
}

// ---- Jobs ------------------------------------------------------------------------------------------

MmStatus MMMiscDB::getJobStatus(long long jobId, bool& flag) {
    // flag stays false unless a row is found whose state is exactly 1.
    flag = false;
    JMJobInfo binding(nullptr);
    binding.setWhere("jobId = %ld AND tarrovinId = %ld", jobNumber(jobId), static_cast<long>(kOwnTarrovin));
    binding.setIsolationType(4);
    const int rc = getOneRow(binding, false, -1, 0);
    if (rc == 0) flag = binding.getDataPtr()->state == 1;
    // A missing job counts as success with flag false. Only other database results return -1.
    return rc == 0 || rc == mmdb::db::kNoData ? 0 : -1;
}

MmStatus MMMiscDB::getJobOpType(int jobId, ZKOpType& opType) {
    opType = ZKOpType{};
    // The no-job sentinel returns success with the default op type and never touches the database.
    if (jobId == kNoJob) return 0;
    JMJobStats binding(nullptr);
    binding.setWhere("jobId = %ld AND tarrovinId = %d", static_cast<long>(jobId), kOwnTarrovin);
    binding.setIsolationType(4);
    const int rc = getOneRow(binding, false, -1, 0);
    // Unlike getJobStatus, a missing row here is a failure. It goes to the log below together with
    // rc and returns -1.
    if (rc == 0) {
        opType = static_cast<ZKOpType>(binding.getDataPtr()->opType);
        return 0;
    }
    getLogger()->mmDebug(0, 0, "MMMiscDB::getJobOpType", "Failed to find the OpType for JobID[%d]. Error[%d:%s]", jobId,
                         rc, binding.getErrorStr(rc));
    return -1;
}

MmStatus MMMiscDB::getBkpJobInfo(int jobId, int tarrovinId, JMBkpJobInfo_t& row, DBtran* tran) {
    JMBkpJobInfo binding(tran);
    // The isolation level is set even when a caller transaction is given, unlike the readers above
    // that set it only without one.
    binding.setIsolationType(4);
    char where[4096];
    // The buffer size minus one is passed as the limit, which keeps the last byte of the 4096
    // free.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "jobid = %d AND tarrovinId = %d", jobId,
                      tarrovinId);
    int returnCode = 0;
    // baseGetRowForQuery fills row and its status is returned. The returnCode it reports is not
    // passed on.
    return baseGetRowForQuery(row, binding, returnCode, where);
}

bool MMMiscDB::isIncrementalSPUsedByJob(int subClientId, int storagePolicyId, int backupLevel) {
    // At backup level 4 a sub-client with a log policy of its own uses that; otherwise its data policy.
    char where[4096];
    // The filter matches sub-client id only when storagePolicyId is the policy that sub-client
    // uses at this level. Example: logArchGrpId 7, dataArchGrpId 3 and storagePolicyId 7 at level
    // 4 take the second branch, so the count is 1. The same values at level 1 need dataArchGrpId =
    // 7 in the first branch and fail the 4 = level test in the second, so the count is 0.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "id = %d and \t\t( \t\t\t((logArchGrpId = 0 or logArchGrpId = dataArchGrpId or 4 != %d ) and "
                      "dataArchGrpId = %d ) \t\t\tor \t\t\t((logArchGrpId != 0 and logArchGrpId != dataArchGrpId and "
                      "4 = %d) and logArchGrpId = %d) \t\t)",
                      subClientId, backupLevel, storagePolicyId, backupLevel, storagePolicyId);
    APP_Application binding(nullptr);
    int count = 0;
    int returnCode = 0;
    // True only when the count query succeeds and finds no row, that is, when the given policy is
    // not the one the sub-client uses. A failed query gives false.
    return baseGetRowsInTable(binding, where, count, returnCode) == 0 && count == 0;
}

// ---- Data paths of a sub-client --------------------------------------------------------------------

MmStatus MMMiscDB::getDataPathCountForSC(int componentNameId, int dataType, int, int& count) {
    char where[4096];
    // Counts every mapping of the component and data type, with no backup-type or Flag filter.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "componentNameId = %d and dataType = %d",
                      componentNameId, dataType);
    APP_AppToDataPath binding(nullptr);
    int returnCode = 0;
    // count is filled by baseGetRowsInTable, and its status is the result.
    return baseGetRowsInTable(binding, where, count, returnCode);
}

MmStatus MMMiscDB::getDataPathListForSC(int componentNameId, int dataType, int backupType,
                                        APP_AppToDataPath_t*& list, int& count, DBtran*) {
    // The sub-select tests the data path's own Flag column (APP_AppToDataPath has a flags column
    // of its own, which a misspelt name would silently reach).
    char where[4096];
    // A data path qualifies only when bit 4 of its Flag is set. Flag 6 gives 6 & 4 = 4, so it is
    // kept; Flag 3 gives 0, so it is dropped.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "componentNameId = %d and dataType = %d and backupType = %d AND dataPathId in (Select "
                      "DataPathId from MMDataPath where ((Flag & %d) = %d))",
                      componentNameId, dataType, backupType, kDataPathUsableFlag, kDataPathUsableFlag);
    // Rows come back ordered by precedence.
    char order[] = "precedence";
    // list is allocated by listForQuery and is released through DeleteList.
    return listForQuery<APP_AppToDataPath>(where, order, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMMiscDB::getDataPathListByCopyForSC(int copyId, int componentNameId, int dataType, int,
                                              APP_AppToDataPath_t*& list, int& count, DBtran*) {
    char where[4096];
    // The same Flag test as above, narrowed to data paths of one copy, with no backupType
    // condition.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "componentNameId = %d and dataType = %d and dataPathId in (Select DataPathId from MMDataPath "
                      "where CopyId = %d AND ((Flag & %d) = %d))",
                      componentNameId, dataType, copyId, kDataPathUsableFlag, kDataPathUsableFlag);
    char order[] = "precedence";
    return listForQuery<APP_AppToDataPath>(where, order, list, count, nullptr, __FILE__, __LINE__);
}

MmStatus MMMiscDB::getDataPathListByCopyAndClientForSC(int copyId, int hostClientId, int componentNameId,
                                                       int dataType, int, APP_AppToDataPath_t*& list, int& count,
                                                       DBtran*) {
    char where[4096];
    // Narrows the copy query further to data paths whose host client is hostClientId.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "componentNameId = %d and dataType = %d and dataPathId in (Select DataPathId from MMDataPath "
                      "where CopyId = %d AND HostClientId = %d AND ((Flag & %d) = %d))",
                      componentNameId, dataType, copyId, hostClientId, kDataPathUsableFlag, kDataPathUsableFlag);
    char order[] = "precedence";
    return listForQuery<APP_AppToDataPath>(where, order, list, count, nullptr, __FILE__, __LINE__);
}

// Forwards to BaseDeleteList with the caller's file and line. It takes list by reference, so
// BaseDeleteList can reset it.
void MMMiscDB::DeleteList(APP_AppToDataPath_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// ---- Cluster nodes and peers -----------------------------------------------------------------------

MmStatus MMMiscDB::getPeersInClusterForMountPathId(int mountPathId, std::vector<std::string>& hosts, DBtran* tran) {
    char where[4096];
    // Selects the clients that host the storage device behind the mount path, counting only disk
    // hardware rows with bit 1 of flags set. The inner select of deviceId is compared with =, so
    // it must yield one device.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "id in (\tSELECT DISTINCT hostId FROM MMDiskHwInfo WHERE deviceId = \t(SELECT deviceId FROM "
                      "MMMountPathToStorageDevice WHERE MountPathId = %d) AND flags & %d = %d ) ",
                      mountPathId, 1, 1);
    APP_Client_t* list = nullptr;
    int count = 0;
    // hosts is appended to and never cleared, so names already in it are kept.
    if (listForQuery<APP_Client>(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) return -1;
    for (int i = 0; i < count; ++i) hosts.emplace_back(list[i].net_hostname);
    // The names have already been copied into std::string, so freeing the row list here leaves
    // hosts intact.
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMMiscDB::updateActiveNode(const char* node, DBtran* tran) {
    // A null node is refused before any lookup, and the null-argument status is recorded.
    if (node == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    APP_Tarrovin_t own;
    // The own installation's client id selects which package rows to change. A failed lookup
    // returns -1 before any transaction starts.
    if (getTarrovinInfo(kOwnTarrovin, own, nullptr) != 0) return -1;

    // Without a caller's transaction both updates run in one of our own, so the client is never
    // seen (or left, after a failure) with no active node.
    DBtran ownTran(false);
    DBtran* used = tran;
    int returnCode = 0;
    if (used == nullptr) {
        if (startTransaction(&ownTran, returnCode) != 0) return -1;
        used = &ownTran;
    }
    // Each update builds its binding on whichever transaction is in use. A result of no data
    // counts as success, so a client with nothing to change does not fail. setDBError records
    // every result.
    auto update = [&](const char* whereFormat, const char* set) {
        SimInstalledPackages binding(used);
        binding.setWhere(whereFormat, own.clientId, node);
        const int rc = binding.rowUpdate(set);
        setDBError(rc);
        return rc == 0 || rc == mmdb::db::kNoData;
    };
    // The first update clears IsActive on rows whose Node is set and differs from node; the second
    // sets it on rows whose Node matches or is empty. Example: with node 'A', rows with Node 'A',
    // 'B' and '' become active, inactive and active. The && skips the second update when the first
    // fails.
    const bool done = update("Clientid = %d and (Node <> '%s' AND ISNULL(Node,'') <> '')", "IsActive = 0") &&
                      update("ClientId = %d and (Node = '%s' OR ISNULL(Node,'') = '')", "IsActive = 1");
    if (!done) {
        // Only a transaction begun here is rolled back; a caller's transaction is left to the
        // caller.
        if (used == &ownTran) rollbackTransaction(&ownTran);
        setErrorCode(MM_STATUS_UPDATE_FAILED);
        return -1;
    }
    // A caller's transaction is never committed here. Only the local one is, and a commit failure
    // returns -1.
    if (used == &ownTran && commitTransaction(&ownTran, returnCode) != 0) return -1;
    return 0;
}

// ---- Notifications, schedules, parameters ----------------------------------------------------------

MmStatus MMMiscDB::getUsersForMediaInMailSlotAlert(std::vector<unsigned long>& users, DBtran* tran) {
    NTnotificationUsers binding(tran);
    if (tran == nullptr) binding.setIsolationType(4);
    binding.setWhere(
        "NTNotificationId in\t\t\t\t\t\t\t(select id from ntnotificationrule where alertTypeId = 18 AND id in\t\t\t\t\t"
        "\t\t(select ruleId from ntselcriteria where availCriteriaId = 10))");
    int state = 0;
    int rc = 0;
    // Reads every matching row through the state cursor. The loop ends on the first non-zero
    // result.
    while ((rc = getNextRow(binding, &state, -1, 0)) == 0)
        users.push_back(static_cast<unsigned long>(static_cast<unsigned int>(binding.getDataPtr()->userId)));
    // No data marks the normal end of rows. Any other result returns -1 and leaves the users read
    // so far in the vector.
    return rc == mmdb::db::kNoData ? 0 : -1;
}

MmStatus MMMiscDB::deleteAssociatedScheduleToLibrary(int libraryId, int operationType, DBtran* tran) {
    TM_Task binding(tran);
    if (tran == nullptr) binding.setIsolationType(4);
    // Selects the tasks with a subtask of this operation type whose library option value equals
    // libraryId.
    binding.setWhere(
        "taskId in (select taskID from TM_SubTask where operationType=%d and subtaskId in(select subTaskId from "
        "TM_SubTaskOptions where optionId = %d and value =%d))",
        operationType, kLibraryOptionId, libraryId);
    // The tasks are flagged deleted = 1 and their rows stay in the table.
    const int rc = binding.rowUpdate("deleted = 1");
    // A library with no matching tasks counts as success.
    return rc == 0 || rc == mmdb::db::kNoData ? 0 : -1;
}

MmStatus MMMiscDB::getGlobalParamsPasswordInfo(ZTGlobalParam_t& row, DBtran* tran) {
    // Reads the global parameter row named MediaPassword into row, and rowForQuery's status is the
    // result.
    char where[] = "name = 'MediaPassword'";
    return rowForQuery<ZTGlobalParam>(where, row, tran);
}

// ---- Maintenance procedures ------------------------------------------------------------------------

MmStatus MMMiscDB::pruneData(DBtran* tran) {
    MMPruneData call(tran);
    call.setValues(0);
    // The procedure runs through getOneRow. A non-zero rc here is a failure of the call itself.
    const int rc = getOneRow(call, false, -1, 0);
    if (rc != 0) {
        getLogger()->mmDebug(0, 0, "MMMiscDB::pruneData", "Failed to run proc MMPruneData due to DB error [%s].",
                             call.getErrorStr(rc));
        return -1;
    }
    const MMPruneData_t& result = *call.getDataPtr();
    // Even when the call succeeds, the procedure's own result row can report failure. Both codes
    // must be 0, and its error string is recorded as the status text.
    if (result.dbErrorCode != 0 || result.mmErrorCode != 0) {
        getLogger()->mmDebug(0, 0, "MMMiscDB::pruneData",
                             "Failed to run proc MMPruneData due to DB error[%d] mmError[%d], errorString [%s].",
                             result.dbErrorCode, result.mmErrorCode, result.errorString);
        setError(MM_STATUS_PROCEDURE_FAILED, result.errorString);
        return -1;
    }
    getLogger()->mmDebug(3, 0, "MMMiscDB::pruneData", "Successfully Pruned data for MM tables.");
    return 0;
}

MmStatus MMMiscDB::updateMASearchServerCoreCollectionInfo(int clientId, int coreId, unsigned long long collectionSize,
                                                          unsigned long long freeSpace,
                                                          unsigned long long occupiedSpace, unsigned long long value13,
                                                          unsigned long long value14, unsigned long long value15,
                                                          unsigned long long value16, int value17,
                                                          unsigned long long value18, int value19, DBtran* tran) {
    constexpr const char* function = "MMMiscDB::updateMASearchServerCoreCollectionInfo";
    JZ5UpdateSearchServerCoreInfo call(tran);
    // Converts each unsigned size to the signed 64-bit type passed to the procedure.
    auto big = [](unsigned long long v) { return static_cast<long long>(v); };
    // Only the client, the core, the three sizes and value13 to value19 come from the caller. The
    // other arguments are fixed values written on every call.
    call.setValues(clientId, coreId, "", "", -1, -1, 0, 0, big(collectionSize), big(freeSpace), big(occupiedSpace),
                   "", big(value13), big(value14), big(value15), big(value16), value17, big(value18), value19);
    // A non-zero rc means the procedure call itself failed. Its own error code is checked
    // separately below.
    const int rc = getOneRow(call, false, -1, 0);
    if (rc != 0) {
        getLogger()->mmDebug(0, 0, function,
                             "Failed to run proc JZ5UpdateSearchServerCoreInfo to update SearchServer Core Colletion "
                             "info for CoreId [%d], ClientId [%d] due to DB error [%s].",
                             coreId, clientId, call.getErrorStr(rc));
        return -1;
    }
    const JZ5UpdateSearchServerCoreInfo_t& result = *call.getDataPtr();
    if (result.o_errorCode != 0) {
        // A null error string is logged and recorded as empty text.
        const char* text = result.o_errorString ? result.o_errorString : "";
        getLogger()->mmDebug(0, 0, function,
                             "Failed to run proc JZ5UpdateSearchServerCoreInfo to update SearchServer Core Colletion "
                             "info for CoreId [%d], ClientId [%d] due to error [%d], errorString [%s].",
                             coreId, clientId, result.o_errorCode, text);
        setError(MM_STATUS_PROCEDURE_FAILED, text);
        return -1;
    }
    getLogger()->mmDebug(3, 0, function,
                         "Successfully update SearchServer Core collection info for CoreId [%d], ClientId [%d], "
                         "CollectionSize [%llu], freeSpace [%llu], and occupiedSpace [%llu].",
                         coreId, clientId, collectionSize, freeSpace, occupiedSpace);
    return 0;
}
