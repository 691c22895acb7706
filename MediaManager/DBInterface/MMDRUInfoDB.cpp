/*
 * Implements DRU table access by forwarding to the MMBaseDBRowOps templates instantiated for
 * MMDRUInfo, with WHERE texts formatted from a DRU or mount-path number. addDRU inserts a copy of
 * the caller's row and hands it back only on success. removeDRU and uninstallDRU go through
 * runInTransaction so a caller without a transaction still gets one. The credential update first
 * turns each value into a column assignment with readySqlAssignment, then joins the two into one
 * SET text.
 */
#include "MediaManager/DBInterface/MMDRUInfoDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/ReadySqlValue.h"

MMDRUInfoDB::MMDRUInfoDB(MMDebug& logger) { initBase(logger, "MMDRUInfoDB"); }

MMDRUInfoDB::~MMDRUInfoDB() = default;

MmStatus MMDRUInfoDB::checkValues(const MMDRUInfo_t& row) {
    // Only a zero DRUId passes, because the insert assigns the number; any other value records the
    // invalid-argument status before answering -1.
    if (row.DRUId == 0) return 0;
    setError(MM_STATUS_INVALID_ARGUMENT);
    return -1;
}

// Forwards unchanged to the base check.
int MMDRUInfoDB::checkString(const char* text, int allowed) { return MMBaseDB::checkString(text, allowed); }

MmStatus MMDRUInfoDB::getRowForQuery(char* where, MMDRUInfo_t& row, DBtran* tran) {
    return rowForQuery<MMDRUInfo>(where, row, tran);
}

MmStatus MMDRUInfoDB::GetListForQuery(char* where, char* orderBy, MMDRUInfo_t*& list, int& count, DBtran* tran,
                                      const char* file, int line) {
    return listForQuery<MMDRUInfo>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDRUInfoDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMDRUInfo>(where, set, tran);
}

void MMDRUInfoDB::DeleteList(MMDRUInfo_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

MmStatus MMDRUInfoDB::getInfo(int druId, MMDRUInfo_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized("DRUId = %d", druId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMDRUInfoDB::getInfoByMountPath(int mountPathId, MMDRUInfo_t& row, DBtran* tran) {
    // Walks from the mount path to its devices in MMMountPathToStorageDevice, then to the DRUs
    // those devices name in MMDevice.
    std::string where = MMDBsprintfSized(
        "DRUId in (select DRUId from MMDevice where DeviceId in (select DeviceId from MMMountPathToStorageDevice where "
        "MountPathId = %d))",
        mountPathId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMDRUInfoDB::getList(MMDRUInfo_t*& list, int& count, DBtran* tran) {
    // Rows with DRUId 0 or below are left out; the text is a writable array because
    // GetListForQuery takes char*.
    char where[] = "DRUId > 0";
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDRUInfoDB::addDRU(MMDRUInfo_t& row, int& druId, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    // The insert works on a copy, so a failed insert leaves the caller's row exactly as given;
    // only success copies back the stored row with its new DRUId.
    MMDRUInfo_t stored = row;
    if (insertRow<MMDRUInfo>(stored, tran) != 0) return -1;
    row = stored;
    druId = row.DRUId;
    return 0;
}

// Identical to addDRU; no step of its own.
MmStatus MMDRUInfoDB::installDRU(MMDRUInfo_t& row, int& druId, DBtran* tran) { return addDRU(row, druId, tran); }

MmStatus MMDRUInfoDB::removeDRU(int druId, DBtran* tran) {
    std::string where = MMDBsprintfSized("DRUId = %d", druId);
    // The lambda captures where by reference, which holds because runInTransaction finishes before
    // where goes out of scope.
    return runInTransaction(tran, [&](DBtran* work) { return deleteForQuery<MMDRUInfo>(where.data(), work); });
}

MmStatus MMDRUInfoDB::uninstallDRU(int druId, DBtran* tran) {
    // removeDRU receives the work transaction, so the delete runs inside the transaction set up
    // here.
    return runInTransaction(tran, [&](DBtran* work) { return removeDRU(druId, work); });
}

MmStatus MMDRUInfoDB::setUserNameAndPassword(int druId, const char* userName, const char* password, DBtran* tran) {
    std::string user;
    std::string secret;
    // Both values are converted before anything runs; if the user name fails, the password is not
    // even converted and no column is written.
    if (!readySqlAssignment("DRUUserName", userName, user) || !readySqlAssignment("DRUPassword", password, secret)) {
        setError(MM_STATUS_INVALID_ARGUMENT, "a credential is not one SQL literal");
        return -1;
    }
    std::string where = MMDBsprintfSized("DRUId = %d", druId);
    // Each part already holds a whole column assignment, so a comma join gives a two-column SET,
    // e.g. DRUUserName = 'a', DRUPassword = 'b'.
    std::string set = user + ", " + secret;
    return executeUpdateQuery(where.data(), set.data(), tran);
}
