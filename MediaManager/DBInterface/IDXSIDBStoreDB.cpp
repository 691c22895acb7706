#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Util/TimeSource.h"

IDXSIDBStoreDB::IDXSIDBStoreDB(MMDebug& logger) { initBase(logger, "IdxSIDBStoreDB"); }

IDXSIDBStoreDB::~IDXSIDBStoreDB() = default;

MmStatus IDXSIDBStoreDB::getInfo(int storeId, IdxSIDBStore_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", storeId);
    return getRowForQuery(where, row, tran);
}

MmStatus IDXSIDBStoreDB::addIdxSIDBStoreRow(IdxSIDBStore_t& row, DBtran* tran) {
    row.TarrovinId = 2;
    row.CreatedTime = static_cast<int>(mmdb::nowSeconds());
    row.SealedTime = 0;
    IdxSIDBStore* selector = nullptr;
    int returnCode = 0;
    return baseRowInsert(selector, row, returnCode, tran);
}

MmStatus IDXSIDBStoreDB::getRowForQuery(char* where, IdxSIDBStore_t& row, DBtran* tran) {
    IdxSIDBStore binding(tran);
    int returnCode = 0;
    return baseGetRowForQuery(row, binding, returnCode, where);
}

MmStatus IDXSIDBStoreDB::GetListForQuery(char* where, char* orderBy, IdxSIDBStore_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    IdxSIDBStore binding(tran);
    return BaseGetListForQuery(binding, where, orderBy, list, count, file, line);
}

MmStatus IDXSIDBStoreDB::deleteRowForQuery(char* where, DBtran* tran) {
    IdxSIDBStore* selector = nullptr;
    int returnCode = 0;
    if (baseRowDelete(selector, where, returnCode, tran) == 0 || returnCode == mmdb::db::kNoData) return 0;
    return -1;
}

MmStatus IDXSIDBStoreDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    IdxSIDBStore* selector = nullptr;
    int returnCode = 0;
    return baseExecuteUpdateQuery(selector, where, set, returnCode, tran);
}

void IDXSIDBStoreDB::DeleteList(IdxSIDBStore_t*& list, const char*, int) {
    // The allocation log names this unit, not the caller.
    BaseDeleteList(list, __FILE__, __LINE__);
}
