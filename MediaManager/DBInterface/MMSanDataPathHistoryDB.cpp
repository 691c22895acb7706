/*
 * Keeps each client's SAN data path history. Reads by client build a one-%d WHERE in listWhere and
 * all list reads end in GetListForQuery; getList without a client passes a null WHERE. Changes to
 * last access time and validity go through updateValid, which only ever touches the client's
 * IsValid = 1 rows. Inserts pass checkValues, which accepts every row, before insertRow. Removal
 * deletes the client's rows whatever their validity.
 */
#include "MediaManager/DBInterface/MMSanDataPathHistoryDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMSanDataPathHistoryDB::MMSanDataPathHistoryDB(MMDebug& logger) { initBase(logger, "MMSanDataPathHistoryDB"); }

MMSanDataPathHistoryDB::~MMSanDataPathHistoryDB() = default;

// format must take exactly one %d and nothing else, because clientId is its only argument; every
// caller passes a literal of that form.
MmStatus MMSanDataPathHistoryDB::listWhere(const char* format, int clientId, MMSanDataPathHistory_t*& list,
                                           int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, clientId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSanDataPathHistoryDB::getList(MMSanDataPathHistory_t*& list, int& count, DBtran* tran) {
    // A null WHERE lists every row of the table, valid or not.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSanDataPathHistoryDB::getList(int clientId, MMSanDataPathHistory_t*& list, int& count, DBtran* tran) {
    return listWhere("ClientId = %d", clientId, list, count, tran);
}

MmStatus MMSanDataPathHistoryDB::getValidList(MMSanDataPathHistory_t*& list, int& count, DBtran* tran) {
    // A writable array, because GetListForQuery takes char* rather than a string literal.
    char where[] = "IsValid = 1";
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSanDataPathHistoryDB::getValidList(int clientId, MMSanDataPathHistory_t*& list, int& count,
                                              DBtran* tran) {
    return listWhere("ClientId = %d AND IsValid = 1", clientId, list, count, tran);
}

MmStatus MMSanDataPathHistoryDB::addMMS2SanDataPathHistory(MMSanDataPathHistory_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertRow<MMSanDataPathHistory>(row, tran);
}

MmStatus MMSanDataPathHistoryDB::removeMMS2SanDataPathHistory(int clientId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %d", clientId);
    return deleteRowForQuery(where, tran);
}

// Both updaters share this WHERE, so a client with no valid row gets no change. rc is a local, so
// whatever executeUpdateQuery stores in it is not passed back.
MmStatus MMSanDataPathHistoryDB::updateValid(int clientId, const char* set, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %d AND IsValid = 1", clientId);
    int rc = 0;
    // set is only cast to the char* that the wrapper's parameter type needs.
    return executeUpdateQuery(where, const_cast<char*>(set), rc, tran);
}

MmStatus MMSanDataPathHistoryDB::updateLastAccessTime(int clientId, int accessTime, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "LastAccessTime = %d", accessTime);
    return updateValid(clientId, set, tran);
}

// Once cleared, the rows no longer match updateValid, so a second call changes nothing and a later
// updateLastAccessTime skips them too.
MmStatus MMSanDataPathHistoryDB::setDataPathInvalid(int clientId, DBtran* tran) {
    return updateValid(clientId, "IsValid = 0", tran);
}

MmStatus MMSanDataPathHistoryDB::GetRowForQuery(char* where, MMSanDataPathHistory_t& row, int& rc, DBtran* tran) {
    return rowForQuery<MMSanDataPathHistory>(where, row, tran, &rc);
}

MmStatus MMSanDataPathHistoryDB::GetListForQuery(char* where, char* orderBy, MMSanDataPathHistory_t*& list,
                                                 int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMSanDataPathHistory>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMSanDataPathHistoryDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMSanDataPathHistory>(where, tran);
}

MmStatus MMSanDataPathHistoryDB::executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran) {
    return updateForQuery<MMSanDataPathHistory>(where, set, tran, &rc);
}

MmStatus MMSanDataPathHistoryDB::checkValues(const MMSanDataPathHistory_t&) { return 0; }

// The file and line given by the caller are ignored; this file's own position is passed to
// BaseDeleteList instead.
void MMSanDataPathHistoryDB::DeleteList(MMSanDataPathHistory_t*& list, const char*, int) {
    BaseDeleteList(list, __FILE__, __LINE__);
}
