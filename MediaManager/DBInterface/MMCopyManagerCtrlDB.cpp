/*
 * Keeps the MMCopyManagerCtrl table, one row per host and copy manager pair. Lookups and lists
 * build a WHERE text and hand it to the base templates, and every call uses the caller's
 * transaction. Adding first lists the copy manager's controllers, so a host is never given a
 * second controller of the same manager. The SCSI id and access path are written through one
 * shared setter that checks length before building the SET text.
 */
#include "MediaManager/DBInterface/MMCopyManagerCtrlDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {
// The LAN copy manager's id is used only by removeLanManagerCtrlForHost.
constexpr int kLanCopyManagerId = 1;
}

MMCopyManagerCtrlDB::MMCopyManagerCtrlDB(MMDebug& logger) { initBase(logger, "MMCopyManagerCtrlDB"); }

MMCopyManagerCtrlDB::~MMCopyManagerCtrlDB() = default;

int MMCopyManagerCtrlDB::checkString(const char* text, int allowed) { return MMBaseDB::checkString(text, allowed); }

MmStatus MMCopyManagerCtrlDB::checkValues(const MMCopyManagerCtrl_t& row) {
    // The SCSI id is tested first, so its string status wins over the argument status when both
    // are bad.
    if (checkString(row.SCSIId, 32) != 0) return -1;
    if (row.ClientId == 0 || row.CopyManagerId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

MmStatus MMCopyManagerCtrlDB::getRowForQuery(char* where, MMCopyManagerCtrl_t& row, DBtran* tran) {
    return rowForQuery<MMCopyManagerCtrl>(where, row, tran);
}

MmStatus MMCopyManagerCtrlDB::GetListForQuery(char* where, char* orderBy, MMCopyManagerCtrl_t*& list, int& count,
                                              DBtran* tran, const char* file, int line) {
    return listForQuery<MMCopyManagerCtrl>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMCopyManagerCtrlDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMCopyManagerCtrl>(where, set, tran);
}

void MMCopyManagerCtrlDB::DeleteList(MMCopyManagerCtrl_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

MmStatus MMCopyManagerCtrlDB::getInfo(int copyManagerCtrlId, MMCopyManagerCtrl_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized("%s = %d", "CopyManagerCtrlId", copyManagerCtrlId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMCopyManagerCtrlDB::getInfoByDrivePoolId(int drivePoolId, MMCopyManagerCtrl_t& row, DBtran* tran) {
    std::string where = MMDBsprintfSized(
        "CopyManagerCtrlId = (SELECT CopyManagerCtrlId FROM MMDrivePool WHERE DrivePoolId = %d)", drivePoolId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMCopyManagerCtrlDB::getList(MMCopyManagerCtrl_t*& list, int& count, DBtran* tran) {
    // A positive id matches every real controller. No order is asked for, so the list comes back
    // in the order the database gives.
    std::string where = MMDBsprintfSized("%s > %d", "CopyManagerCtrlId", 0);
    return GetListForQuery(where.data(), nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMCopyManagerCtrlDB::getListByCopyMgrId(int copyManagerId, MMCopyManagerCtrl_t*& list, int& count,
                                                 DBtran* tran) {
    std::string where = MMDBsprintfSized("%s = %d", "CopyManagerId", copyManagerId);
    return GetListForQuery(where.data(), nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMCopyManagerCtrlDB::addCopyManagerCtrl(MMCopyManagerCtrl_t& row, int& id, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    MMCopyManagerCtrl_t* list = nullptr;
    int count = 0;
    // The duplicate check reads in the same transaction as the insert that follows.
    if (getListByCopyMgrId(row.CopyManagerId, list, count, tran) != 0) return -1;
    bool hostHasOne = false;
    // Example: copy manager 4 has controllers for clients 10 and 12. Adding client 12 finds a
    // match, and the call returns 0 with nothing inserted.
    for (int i = 0; i < count && !hostHasOne; ++i) hostHasOne = list[i].ClientId == row.ClientId;
    // The list is freed before either outcome, so neither the early return nor the insert leaks
    // it.
    DeleteList(list, __FILE__, __LINE__);
    if (hostHasOne) return 0;
    if (insertRow<MMCopyManagerCtrl>(row, tran) != 0) return -1;
    // The new number is read from the row that insertRow filled.
    id = row.CopyManagerCtrlId;
    return 0;
}

MmStatus MMCopyManagerCtrlDB::removeCopyManagerCtrl(int copyManagerCtrlId, DBtran* tran) {
    std::string where = MMDBsprintfSized("CopyManagerCtrlId = %d", copyManagerCtrlId);
    return deleteForQuery<MMCopyManagerCtrl>(where.data(), tran);
}

MmStatus MMCopyManagerCtrlDB::removeCopyMgrCtrlForHost(int hostClientId, int copyManagerId, DBtran* tran) {
    std::string where = MMDBsprintfSized("ClientId = %d AND CopyManagerId = %d", hostClientId, copyManagerId);
    return deleteForQuery<MMCopyManagerCtrl>(where.data(), tran);
}

MmStatus MMCopyManagerCtrlDB::removeLanManagerCtrlForHost(int hostClientId, DBtran* tran) {
    // Removes only the host's controller of copy manager 1; its controllers of other managers
    // stay.
    return removeCopyMgrCtrlForHost(hostClientId, kLanCopyManagerId, tran);
}

MmStatus MMCopyManagerCtrlDB::setText(int copyManagerCtrlId, const char* column, const char* text, int allowed,
                                      DBtran* tran) {
    // A null text fails with no status set, unlike a bad length, which sets 111 or 112.
    if (text == nullptr) return -1;
    if (checkString(text, allowed) != 0) return -1;
    std::string where = MMDBsprintfSized("%s = %d", "CopyManagerCtrlId", copyManagerCtrlId);
    // The column name comes only from the two fixed setters below.
    std::string set = MMDBsprintfSized("%s = '%s'", column, text);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

MmStatus MMCopyManagerCtrlDB::setSCSIId(int copyManagerCtrlId, char* scsiId, DBtran* tran) {
    return setText(copyManagerCtrlId, "SCSIId", scsiId, 32, tran);
}

MmStatus MMCopyManagerCtrlDB::setAccessPath(int copyManagerCtrlId, char* accessPath, DBtran* tran) {
    return setText(copyManagerCtrlId, "AccessPath", accessPath, 64, tran);
}
