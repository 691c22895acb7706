#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Util/TimeSource.h"

IDXSIDBStoreDB::IDXSIDBStoreDB(MMDebug& logger) { initBase(logger, "IdxSIDBStoreDB"); }

IDXSIDBStoreDB::~IDXSIDBStoreDB() = default;

MmStatus IDXSIDBStoreDB::getInfoByStoreIdAndTarrovinId(int storeId, int, IdxSIDBStore_t& row, DBtran* tran) {
    return getInfo(storeId, row, tran);
}

MmStatus IDXSIDBStoreDB::getInfo(int storeId, IdxSIDBStore_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", storeId);
    return getRowForQuery(where, row, tran);
}

MmStatus IDXSIDBStoreDB::addIdxSIDBStoreRow(IdxSIDBStore_t& row, DBtran* tran) {
    row.TarrovinId = 2;
    row.CreatedTime = static_cast<int>(mmdb::nowSeconds());
    row.SealedTime = 0;
    return insertRow<IdxSIDBStore>(row, tran);
}

MmStatus IDXSIDBStoreDB::getRowForQuery(char* where, IdxSIDBStore_t& row, DBtran* tran) {
    return rowForQuery<IdxSIDBStore>(where, row, tran);
}

MmStatus IDXSIDBStoreDB::GetListForQuery(char* where, char* orderBy, IdxSIDBStore_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<IdxSIDBStore>(where, orderBy, list, count, tran, file, line);
}

MmStatus IDXSIDBStoreDB::deleteRowForQuery(char* where, DBtran* tran) { return deleteForQuery<IdxSIDBStore>(where, tran); }

MmStatus IDXSIDBStoreDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<IdxSIDBStore>(where, set, tran);
}

void IDXSIDBStoreDB::DeleteList(IdxSIDBStore_t*& list, const char*, int) {
    // The allocation log names this unit, not the caller.
    BaseDeleteList(list, __FILE__, __LINE__);
}
