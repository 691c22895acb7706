/*
 * Stores admin jobs in table MMAdminJob, keyed by JobId, CopyId and MountPathId. Inserts stamp
 * StartTime. Updates either rewrite the whole bound record or set one integer column whose name is
 * checked against the table description. Status updates write Status and StatusUpdateTime
 * together, opening and committing their own transaction when the caller passes none. Reads,
 * deletes and the cleanup build WHERE text and delegate to the generic row templates.
 */
#include "MediaManager/DBInterface/MMAdminJobDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Util/TimeSource.h"

namespace {

// JobId is 64-bit, hence %lld. Both setFieldValue and removeAdminJob address a row by this full
// key.
constexpr const char* kWhereRow = "JobId = %lld AND CopyId = %d AND MountPathId = %d";

}  // namespace

MMAdminJobDB::MMAdminJobDB(MMDebug& logger) { initBase(logger, "MMAdminJobDB"); }

MMAdminJobDB::~MMAdminJobDB() = default;

// Every failure status is reduced to -1.
MmStatus MMAdminJobDB::addAdminJob(MMAdminJob_t& row, DBtran* tran) { return addAdminJobRow(row, tran) == 0 ? 0 : -1; }

MmStatus MMAdminJobDB::addAdminJobRow(MMAdminJob_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    // StartTime is always overwritten with the current time, whatever the caller set.
    row.StartTime = static_cast<long long>(mmdb::nowSeconds());
    return insertRow<MMAdminJob>(row, tran);
}

MmStatus MMAdminJobDB::getInfo(int copyId, int mountPathId, MMAdminJob_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "CopyId = %d AND MountPathId = %d", copyId,
                      mountPathId);
    // The lookup uses CopyId and MountPathId only, not JobId.
    return getRowForQuery(where, row, tran);
}

MmStatus MMAdminJobDB::getList(MMAdminJob_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMAdminJobDB::getListOfRunningJobsForMP(int mountPathId, MMAdminJob_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // A mountPathId of 0 lists every running job. Any other value lists only running jobs that
    // have a MMVolReconTask on that mount path.
    if (mountPathId == 0) {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "Status = %d", kStatusRunning);
    } else {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "JobId IN (SELECT MAJ.JobId FROM MMAdminJob MAJ, MMVolReconTask MVRT WHERE MAJ.Status = %d "
                          "AND MVRT.AdminJobId = MAJ.JobId AND MVRT.MountPathId = %d)",
                          kStatusRunning, mountPathId);
    }
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMAdminJobDB::updateAdminJob(MMAdminJob_t& row, DBtran* tran) {
    // The local transaction is built on every call but started only when the caller passes none.
    DBtran local(false);
    DBtran* use = tran;
    int returnCode = 0;
    if (use == nullptr) {
        if (startTransaction(&local, returnCode) != 0) return -1;
        use = &local;
    }
    MMAdminJob binding(use);
    binding.setValues(&row);
    // No SET text: every column of the bound record, addressed by the table's key.
    returnCode = binding.rowUpdate(nullptr);
    // The raw database code is recorded before it is checked, so it is kept on success and on
    // failure.
    setDBError(returnCode);
    if (returnCode != mmdb::db::kOk) {
        setError(MM_STATUS_UPDATE_FAILED);
        // Only a transaction opened here is rolled back; the caller's own transaction is left to
        // the caller.
        if (use == &local) rollbackTransaction(&local);
        return -1;
    }
    // A failed commit is followed by a rollback, so the own transaction never stays open.
    if (use == &local && commitTransaction(&local, returnCode) != 0) {
        rollbackTransaction(&local);
        return -1;
    }
    return 0;
}

MmStatus MMAdminJobDB::updateAdminJobStatus(long long jobId, int copyId, int mountPathId, int status, DBtran* tran) {
    DBtran local(false);
    DBtran* use = tran;
    int returnCode = 0;
    if (use == nullptr) {
        if (startTransaction(&local, returnCode) != 0) return -1;
        use = &local;
    }
    // The short-circuit writes StatusUpdateTime only after Status succeeded. With a local
    // transaction, both writes commit or roll back together.
    bool done = setFieldValue(jobId, copyId, mountPathId, "Status", status, use) == 0 &&
                setFieldValue(jobId, copyId, mountPathId, "StatusUpdateTime",
                              static_cast<long long>(mmdb::nowSeconds()), use) == 0;
    if (done && use == &local) done = commitTransaction(&local, returnCode) == 0;
    if (!done) {
        if (use == &local) rollbackTransaction(&local);
        return -1;
    }
    return 0;
}

MmStatus MMAdminJobDB::setIntValueForField(long long jobId, int copyId, int mountPathId, const char* column, int value,
                                           DBtran* tran) {
    // The int value is widened to the 64-bit form that setFieldValue formats.
    return setFieldValue(jobId, copyId, mountPathId, column, value, tran);
}

MmStatus MMAdminJobDB::setFieldValue(long long jobId, int copyId, int mountPathId, const char* column,
                                     long long value, DBtran* tran) {
    // The column name put into the SQL comes from the table description, not from the caller's
    // text. A null result rejects unknown and non-integer columns.
    const char* declared = declaredIntegerColumn(MMAdminJob_t2::tableDesc(), column);
    if (declared == nullptr) {
        setError(MM_STATUS_INVALID_ARGUMENT, "not an integer column of MMAdminJob");
        return -1;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereRow, jobId, copyId, mountPathId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %lld", declared, value);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMAdminJobDB::removeAdminJob(long long jobId, int copyId, int mountPathId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereRow, jobId, copyId, mountPathId);
    return deleteRowForQuery(where, tran);
}

MmStatus MMAdminJobDB::cleanupFailedDiskVolumeReconJobs() {
    char where[4096];
    char set[4096];
    // Selects running jobs whose entry in JMAdminJobStatsTable has one of the listed statuses and
    // the listed opType.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "Status = %d AND JobId IN (SELECT J.JobId FROM JMAdminJobStatsTable J WHERE J.Status IN (%d, %d) "
                      "AND J.opType = %d)",
                      kStatusRunning, 2, 4, 63);
    // StatusUpdateTime is a 64-bit column: the time goes in whole.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Status = %d, StatusUpdateTime = %lld",
                      kStatusEndedByCleanup, static_cast<long long>(mmdb::nowSeconds()));
    // No transaction is passed, so the update runs as its own statement.
    return executeUpdateQuery(where, set, nullptr);
}

MmStatus MMAdminJobDB::checkValues(const MMAdminJob_t&) { return 0; }

int MMAdminJobDB::checkString(const char* text, int limit) {
    // Null text counts as length 0, and a negative limit is treated as 0. For example, limit 5
    // rejects "abcdef" (length 6) with -1 and sets the error code and flag.
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length > static_cast<std::size_t>(limit < 0 ? 0 : limit)) {
        setErrorCode(MM_STATUS_STRING_TOO_LONG);
        setErrorFlag(true);
        return -1;
    }
    return 0;
}

MmStatus MMAdminJobDB::getRowForQuery(char* where, MMAdminJob_t& row, DBtran* tran) {
    return rowForQuery<MMAdminJob>(where, row, tran);
}

MmStatus MMAdminJobDB::GetListForQuery(char* where, char* orderBy, MMAdminJob_t*& list, int& count, DBtran* tran,
                                       const char* file, int line) {
    return listForQuery<MMAdminJob>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMAdminJobDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMAdminJob>(where, set, tran);
}

MmStatus MMAdminJobDB::deleteRowForQuery(char* where, DBtran* tran) { return deleteForQuery<MMAdminJob>(where, tran); }

void MMAdminJobDB::DeleteList(MMAdminJob_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
