/*
 * Keeps the rows of MMVolReconTask, one per job, copy, library and mount path, and reads, lists,
 * inserts, rewrites, removes and updates them. The row-level entries are thin wrappers over the
 * shared MMBaseDB templates, and the task-level methods build a WHERE text from the four key parts
 * and pass it to them. Status and option changes go through setIntValueForField, which only
 * accepts a declared integer column of the table. The three update operations run inside
 * runInTransaction, so a caller's transaction is used when one is given.
 */
#include "MediaManager/DBInterface/MMVolReconTaskDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Util/TimeSource.h"

namespace {

// The job number is printed with %d here and with %lld in the wide form below, because
// setIntValueForField takes the job as long long while getInfo and removeVolReconTask take an int.
constexpr const char* kWhereTask = "AdminJobId = %d AND CopyId = %d AND LibraryId = %d AND MountPathId = %d";
constexpr const char* kWhereTaskWide = "AdminJobId = %lld AND CopyId = %d AND LibraryId = %d AND MountPathId = %d";

}  // namespace

MMVolReconTaskDB::MMVolReconTaskDB(MMDebug& logger) { initBase(logger, "MMVolReconTaskDB"); }

MMVolReconTaskDB::~MMVolReconTaskDB() = default;

MmStatus MMVolReconTaskDB::getRowForQuery(char* where, MMVolReconTask_t& row, DBtran* tran) {
    return rowForQuery<MMVolReconTask>(where, row, tran);
}

MmStatus MMVolReconTaskDB::GetListForQuery(char* where, char* orderBy, MMVolReconTask_t*& list, int& count,
                                           DBtran* tran, const char* file, int line) {
    return listForQuery<MMVolReconTask>(where, orderBy, list, count, tran, file, line);
}

int MMVolReconTaskDB::checkString(const char* text, int greatest) {
    // A null text passes. A negative greatest counts as 0, so then any non-empty text fails, for
    // example "a" with greatest -5.
    if (text != nullptr && std::strlen(text) > static_cast<std::size_t>(greatest < 0 ? 0 : greatest)) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    return 0;
}

// Accepts every row, so addVolReconTaskRow never stops at this check.
int MMVolReconTaskDB::checkValues(const MMVolReconTask_t&) { return 0; }

MmStatus MMVolReconTaskDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMVolReconTask>(where, tran);
}

MmStatus MMVolReconTaskDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMVolReconTask>(where, set, tran);
}

MmStatus MMVolReconTaskDB::addVolReconTaskRow(MMVolReconTask_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    // The stamp overwrites whatever StatusUpdateTime the caller put in the row, so the stored row
    // always carries the insert time.
    row.StatusUpdateTime = static_cast<long long>(mmdb::nowSeconds());
    return insertRow<MMVolReconTask>(row, tran);
}

MmStatus MMVolReconTaskDB::setIntValueForField(long long jobId, int copyId, int libraryId, int mountPathId,
                                               const char* column, int value, DBtran* tran) {
    // The column name written into the SET text is the one the table declares, not the caller's
    // spelling. So no text from the caller reaches the SQL, and a name that is not an integer
    // column stops here before any statement is built.
    const char* declared = declaredIntegerColumn(MMVolReconTask_t2::tableDesc(), column);
    if (declared == nullptr) {
        setError(MM_STATUS_INVALID_ARGUMENT, "not an integer column of MMVolReconTask");
        return -1;
    }
    char where[4096];
    char set[4096];
    // The size passed is one less than the buffer, which leaves room for the terminator.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereTaskWide, jobId, copyId, libraryId,
                      mountPathId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", declared, value);
    return executeUpdateQuery(where, set, tran);
}

void MMVolReconTaskDB::DeleteList(MMVolReconTask_t*& list, const char* file, int line) {
    // A null file falls back to this file and line for the list bookkeeping.
    BaseDeleteList(list, file != nullptr ? file : __FILE__, file != nullptr ? line : __LINE__);
}

MmStatus MMVolReconTaskDB::getInfo(int jobId, int copyId, int libraryId, int mountPathId, MMVolReconTask_t& row,
                                   DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereTask, jobId, copyId, libraryId, mountPathId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMVolReconTaskDB::getList(MMVolReconTask_t*& list, int& count, DBtran* tran) {
    // With no WHERE and no ORDER BY, every task is answered.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMVolReconTaskDB::addVolReconTask(MMVolReconTask_t& row, DBtran* tran) {
    // Any nonzero result of the row insert is reported as -1.
    return addVolReconTaskRow(row, tran) == 0 ? 0 : -1;
}

MmStatus MMVolReconTaskDB::removeVolReconTask(int jobId, int copyId, int libraryId, int mountPathId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereTask, jobId, copyId, libraryId, mountPathId);
    return deleteRowForQuery(where, tran);
}

MmStatus MMVolReconTaskDB::updateVolReconTask(MMVolReconTask_t& row, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) {
        MMVolReconTask binding(use);
        binding.setValues(&row);
        // No SET text: every column of the bound record, addressed by the table's key.
        const int returnCode = binding.rowUpdate(nullptr);
        // The database code is recorded before it is tested, so the error state holds it even on
        // success.
        setDBError(returnCode);
        if (returnCode == mmdb::db::kOk) return 0;
        setErrorCode(MM_STATUS_UPDATE_FAILED);
        return -1;
    });
}

MmStatus MMVolReconTaskDB::updateVolReconTaskStatus(long long jobId, int copyId, int libraryId, int mountPathId,
                                                    int status, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) {
        // Status is written first. If that fails, StatusUpdateTime is not attempted. The time is
        // cut to 32 bits here, unlike the 64-bit stamp made at insert.
        if (setIntValueForField(jobId, copyId, libraryId, mountPathId, "Status", status, use) != 0) return -1;
        return setIntValueForField(jobId, copyId, libraryId, mountPathId, "StatusUpdateTime",
                                   static_cast<int>(mmdb::nowSeconds()), use);
    });
}

MmStatus MMVolReconTaskDB::updateVolReconTaskOption(long long jobId, int copyId, int libraryId, int mountPathId,
                                                    int options, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) {
        // A single column change, kept in runInTransaction so a call without a transaction still
        // gets its own.
        return setIntValueForField(jobId, copyId, libraryId, mountPathId, "AdminTaskOptions", options, use);
    });
}
