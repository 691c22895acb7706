/*
 * Keeps the MMCopyManager table: each copy manager's name, firmware revision and concurrency
 * limit, and the count of copies now running on it. Single-column changes go through
 * updateManager, which can add a condition to the WHERE text and report the database code. The
 * concurrency setters use that code to see whether the guarded update matched a row. Adding
 * inserts the row and then renames it with its new number inside one transaction. Drive pools
 * reach their copy manager through MMCopyManagerCtrl.
 */
#include "MediaManager/DBInterface/MMCopyManagerDB.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Util/SafeString.h"

MMCopyManagerDB::MMCopyManagerDB(MMDebug& logger) { initBase(logger, "MMCopyManagerDB"); }

MMCopyManagerDB::~MMCopyManagerDB() = default;

int MMCopyManagerDB::checkString(const char* text, int allowed) { return MMBaseDB::checkString(text, allowed); }

MmStatus MMCopyManagerDB::checkValues(const MMCopyManager_t& row) {
    if (checkString(row.CopyMgrName, 256) != 0) return -1;
    // A new row must come in with id 0, since addCopyManager gets the real number from the insert.
    // A negative limit is refused.
    if (row.CopyManagerId != 0 || row.ConcurrencyLimit < 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

MmStatus MMCopyManagerDB::getRowForQuery(char* where, MMCopyManager_t& row, DBtran* tran) {
    return rowForQuery<MMCopyManager>(where, row, tran);
}

MmStatus MMCopyManagerDB::GetListForQuery(char* where, char* orderBy, MMCopyManager_t*& list, int& count, DBtran* tran,
                                          const char* file, int line) {
    return listForQuery<MMCopyManager>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMCopyManagerDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMCopyManager>(where, set, tran);
}

void MMCopyManagerDB::DeleteList(MMCopyManager_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

// One update of the copy manager; extraCondition (trusted SQL) narrows the WHERE text.
MmStatus MMCopyManagerDB::updateManager(int copyManagerId, const std::string& set, const char* extraCondition,
                                        DBtran* tran, int* returnCode) {
    // The extra condition is joined with AND, so it can only narrow the match to this one manager.
    std::string where = MMDBsprintfSized("%s = %d", "CopyManagerId", copyManagerId);
    if (extraCondition != nullptr) where += std::string(" AND ") + extraCondition;
    // The SET text is copied because updateForQuery takes a writable char pointer and set is
    // const.
    std::string setText = set;
    return updateForQuery<MMCopyManager>(where.data(), setText.data(), tran, returnCode);
}

MmStatus MMCopyManagerDB::getInfo(int copyManagerId, MMCopyManager_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized("%s = %d", "CopyManagerId", copyManagerId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMCopyManagerDB::getInfoByDrivePoolId(int drivePoolId, MMCopyManager_t& row, DBtran* tran) {
    // The manager is found through the pool's controller; a missing pool or controller gives no
    // row.
    std::string where = MMDBsprintfSized(
        "CopyManagerId = (select CMC.CopyManagerId from MMCopyManagerCtrl as CMC, MMDrivePool as DP WHERE "
        "CMC.CopyManagerCtrlId = DP.CopyManagerCtrlId AND DP.DrivePoolId = %d)",
        drivePoolId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMCopyManagerDB::getList(MMCopyManager_t*& list, int& count, DBtran* tran) {
    std::string where = MMDBsprintfSized("%s > %d", "CopyManagerId", 0);
    return GetListForQuery(where.data(), nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMCopyManagerDB::addCopyManager(MMCopyManager_t& row, int& id, char* name, DBtran* tran) {
    // An empty name defaults to "CopyManager" before the checks, so checkValues never sees it
    // empty.
    if (row.CopyMgrName[0] == '\0') zkstrcpy(row.CopyMgrName, "CopyManager", sizeof row.CopyMgrName);
    if (checkValues(row) != 0) return -1;
    row.CurrentConcurrency = 0;
    // Insert and naming together: a failed naming leaves no copy manager without its number.
    return runInTransaction(tran, [&](DBtran* work) -> MmStatus {
        if (insertRow<MMCopyManager>(row, work) != 0) return -1;
        // Example: the base name "CopyManager" and new id 7 give "CopyManager7". A result over 256
        // characters fails and rolls back the insert together with it.
        const std::string finalName = MMDBsprintfSized("%s%d", row.CopyMgrName, row.CopyManagerId);
        if (finalName.size() > 256) {
            setError(MM_STATUS_STRING_TOO_LONG);
            return -1;
        }
        zkstrcpy(row.CopyMgrName, finalName.c_str(), sizeof row.CopyMgrName);
        id = row.CopyManagerId;
        // The caller's buffer gets the full name and its terminator.
        if (name != nullptr) std::memcpy(name, finalName.c_str(), finalName.size() + 1);
        return setCopyManagerName(id, row.CopyMgrName, work);
    });
}

MmStatus MMCopyManagerDB::removeCopyManager(int copyManagerId, DBtran* tran) {
    std::string where = MMDBsprintfSized("CopyManagerId = %d", copyManagerId);
    return deleteForQuery<MMCopyManager>(where.data(), tran);
}

MmStatus MMCopyManagerDB::setCopyManagerName(int copyManagerId, char* name, DBtran* tran) {
    if (name == nullptr) return -1;
    if (checkString(name, 256) != 0) return -1;
    return updateManager(copyManagerId, MMDBsprintfSized("%s = '%s'", "CopyMgrName", name), nullptr, tran);
}

MmStatus MMCopyManagerDB::setFirmwareRevision(int copyManagerId, char* revision, DBtran* tran) {
    if (revision == nullptr) return -1;
    if (checkString(revision, 32) != 0) return -1;
    return updateManager(copyManagerId, MMDBsprintfSized("%s = '%s'", "FirmwareRevision", revision), nullptr, tran);
}

MmStatus MMCopyManagerDB::setConcurrencyLimit(int copyManagerId, int limit, DBtran* tran) {
    return updateManager(copyManagerId, MMDBsprintfSized("%s = %d", "ConcurrencyLimit", limit), nullptr, tran);
}

MmStatus MMCopyManagerDB::setConcurrencyCount(int copyManagerId, int count, DBtran* tran) {
    MMCopyManager_t row;
    if (getInfo(copyManagerId, row, tran) != 0) return -1;
    // The early check uses the limit as read, so a count over it fails without any write.
    if (count < 0 || count > row.ConcurrencyLimit) {
        setError(MM_STATUS_CONCURRENCY_OUT_OF_RANGE);
        return -1;
    }
    // The limit is tested again by the statement: a limit lowered since the read is kept.
    const std::string limitHolds = MMDBsprintfSized("ConcurrencyLimit >= %d", count);
    int returnCode = 0;
    if (updateManager(copyManagerId, MMDBsprintfSized("%s = %d", "CurrentConcurrency", count), limitHolds.c_str(), tran,
                      &returnCode) != 0)
        return -1;
    // No matching row means the condition failed. Example: limit 4, count 3 passes the read, but
    // if the limit drops to 2 meanwhile, "ConcurrencyLimit >= 3" matches nothing and the call
    // reports out of range.
    if (returnCode == mmdb::db::kNoData) {
        setError(MM_STATUS_CONCURRENCY_OUT_OF_RANGE);
        return -1;
    }
    return 0;
}

MmStatus MMCopyManagerDB::resetAllConcurrencyCount(DBtran* tran) {
    // "1 = 1" matches every row, so all managers go back to 0 in one statement.
    char where[] = "1 = 1";
    std::string set = MMDBsprintfSized("%s = %d", "CurrentConcurrency", 0);
    return executeUpdateQuery(where, set.data(), tran);
}

MmStatus MMCopyManagerDB::incrementConcurrencyCount(int drivePoolId, DBtran* tran) {
    MMCopyManager_t row;
    if (getInfoByDrivePoolId(drivePoolId, row, tran) != 0) return -1;
    // One statement raises the count only while it stays within 0 to the limit, so two callers
    // without a transaction never both pass the limit.
    int returnCode = 0;
    if (updateManager(row.CopyManagerId, "CurrentConcurrency = CurrentConcurrency + 1",
                      "CurrentConcurrency + 1 <= ConcurrencyLimit AND CurrentConcurrency + 1 >= 0", tran,
                      &returnCode) != 0)
        return -1;
    // Example: count 3 at limit 3 gives 4 <= 3, which is false, so no row is updated and the call
    // reports out of range, with the count still 3.
    if (returnCode == mmdb::db::kNoData) {
        setError(MM_STATUS_CONCURRENCY_OUT_OF_RANGE);
        return -1;
    }
    return 0;
}

MmStatus MMCopyManagerDB::decrementConcurrencyCount(int drivePoolId, DBtran* tran) {
    MMCopyManager_t row;
    if (getInfoByDrivePoolId(drivePoolId, row, tran) != 0) return -1;
    // Always lowered by one down to 0, also above a lowered limit, so a count never sticks.
    return updateManager(row.CopyManagerId,
                         "CurrentConcurrency = CASE WHEN CurrentConcurrency > 0 THEN CurrentConcurrency - 1 ELSE 0 END",
                         nullptr, tran);
}
