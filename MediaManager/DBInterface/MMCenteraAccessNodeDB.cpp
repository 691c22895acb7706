/*
 * Gives typed access to the MMCenteraAccessNode table by instantiating the shared row templates
 * (insertRow, rowForQuery, deleteForQuery, listForQuery, updateForQuery) for that table. The named
 * lookups and deletes build their WHERE text with MMDBsprintfSized and pass it through listWhere
 * or deleteWhere, which copy it into a writable string for the char* wrappers. addAccessNode and
 * both deletes run their statement through runInTransaction, and every other call uses the
 * transaction it is given. Lists handed back must be released with DeleteList.
 */
#include "MediaManager/DBInterface/MMCenteraAccessNodeDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/ReadySqlValue.h"

MMCenteraAccessNodeDB::MMCenteraAccessNodeDB(MMDebug& logger) { initBase(logger, "MMCenteraAccessNodeDB"); }

MMCenteraAccessNodeDB::~MMCenteraAccessNodeDB() = default;

MmStatus MMCenteraAccessNodeDB::addRowToTable(MMCenteraAccessNode_t& row, DBtran* tran) {
    return insertRow<MMCenteraAccessNode>(row, tran);
}

MmStatus MMCenteraAccessNodeDB::getRowForQuery(char* where, MMCenteraAccessNode_t& row, DBtran* tran) {
    return rowForQuery<MMCenteraAccessNode>(where, row, tran);
}

MmStatus MMCenteraAccessNodeDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMCenteraAccessNode>(where, tran);
}

MmStatus MMCenteraAccessNodeDB::GetListForQuery(char* where, char* orderBy, MMCenteraAccessNode_t*& list, int& count,
                                                DBtran* tran, const char* file, int line) {
    return listForQuery<MMCenteraAccessNode>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMCenteraAccessNodeDB::executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran) {
    return updateForQuery<MMCenteraAccessNode>(where, set, tran, &rc);
}

void MMCenteraAccessNodeDB::DeleteList(MMCenteraAccessNode_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

MmStatus MMCenteraAccessNodeDB::listWhere(const std::string& where, MMCenteraAccessNode_t*& list, int& count,
                                          DBtran* tran) {
    // The wrappers take a non-const char*, so the const input is copied into a local string whose
    // buffer can be passed as one.
    std::string text = where;
    return GetListForQuery(text.data(), nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMCenteraAccessNodeDB::deleteWhere(const std::string& where, DBtran* tran) {
    std::string text = where;
    // The lambda captures text by reference, which stays valid because runInTransaction returns
    // before this frame ends; work is the transaction the delete runs in.
    return runInTransaction(tran, [&](DBtran* work) { return deleteRowForQuery(text.data(), work); });
}

MmStatus MMCenteraAccessNodeDB::getInfo(int accessNodeId, MMCenteraAccessNode_t& row, DBtran* tran) {
    // For accessNodeId 7 this builds "AccessNodeId = 7".
    std::string where = MMDBsprintfSized("%s = %d", "AccessNodeId", accessNodeId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMCenteraAccessNodeDB::getList(MMCenteraAccessNode_t*& list, int& count, DBtran* tran) {
    // Only rows with a positive AccessNodeId are listed; a row numbered 0 or below is left out.
    return listWhere("AccessNodeId > 0", list, count, tran);
}

MmStatus MMCenteraAccessNodeDB::getList(int centeraId, MMCenteraAccessNode_t*& list, int& count, DBtran* tran) {
    return listWhere(MMDBsprintfSized("CenteraId = %d ", centeraId), list, count, tran);
}

MmStatus MMCenteraAccessNodeDB::getListByMountPath(int mountPathId, MMCenteraAccessNode_t*& list, int& count,
                                                   DBtran* tran) {
    // The sub-query collects every CenteraId linked to the mount path in
    // MMMountPathToStorageDevice, so nodes of several clusters can come back together.
    return listWhere(
        MMDBsprintfSized("CenteraId IN (SELECT CenteraId from MMMountPathToStorageDevice where MountPathId = %d)",
                         mountPathId),
        list, count, tran);
}

MmStatus MMCenteraAccessNodeDB::addAccessNode(MMCenteraAccessNode_t& row, int& id, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* work) -> MmStatus {
        // If the insert fails, id is not written and the lambda's -1 becomes the answer.
        if (addRowToTable(row, work) != 0) return -1;
        // The new number is read from the row after the insert, so the insert must have filled in
        // AccessNodeId.
        id = row.AccessNodeId;
        return 0;
    });
}

MmStatus MMCenteraAccessNodeDB::deleteAccessNode(int accessNodeId, DBtran* tran) {
    return deleteWhere(MMDBsprintfSized("AccessNodeId = %d", accessNodeId), tran);
}

MmStatus MMCenteraAccessNodeDB::deleteAccessNodeByCentera(int centeraId, DBtran* tran) {
    return deleteWhere(MMDBsprintfSized("CenteraId = %d", centeraId), tran);
}

MmStatus MMCenteraAccessNodeDB::setNetHostName(int accessNodeId, const char* hostName, DBtran* tran) {
    std::string set;
    // readySqlAssignment builds the whole SET text; when it rejects the host name, the error is
    // recorded and no statement is sent.
    if (!readySqlAssignment("NetHostName", hostName, set)) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    std::string where = MMDBsprintfSized("AccessNodeId = %d ", accessNodeId);
    // rc takes the update's code but is never read, so only the MmStatus reaches the caller.
    int rc = 0;
    return executeUpdateQuery(where.data(), set.data(), rc, tran);
}
