#pragma once

// Deduplication stores: the rows of table IdxSIDBStore, one per store.
//
//   MMDebug log;
//   IDXSIDBStoreDB stores(log);
//   IdxSIDBStore_t store;
//   if (stores.getInfo(storeId, store, tran) != 0 && stores.getDBError() == 100) { /* no such store */ }

#include "Db/Tbl/IdxSIDBStore.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class IDXSIDBStoreDB : public MMBaseDB {
public:
    explicit IDXSIDBStoreDB(MMDebug& logger);
    ~IDXSIDBStoreDB() override;

    // The store with this number: 0 with the row; -1 with 261 (database code 100 when none).
    MmStatus getInfo(int storeId, IdxSIDBStore_t& row, DBtran* tran);
    // The same read by number alone: the installation domain takes no part in it.
    MmStatus getInfoByStoreIdAndTarrovinId(int storeId, int tarrovinId, IdxSIDBStore_t& row, DBtran* tran);

    // Adds a store of the own installation (domain 2), created now and not sealed; the row
    // receives the store's number. 264 for an existing key, 288 for another failure.
    MmStatus addIdxSIDBStoreRow(IdxSIDBStore_t& row, DBtran* tran);

    // ---- Wrappers of the generic row operations on IdxSIDBStore --------------------------------
    MmStatus getRowForQuery(char* where, IdxSIDBStore_t& row, DBtran* tran);
    // Null WHERE reads every store; null order keeps the order by SIDBStoreId. file and line
    // name the caller in the allocation log.
    MmStatus GetListForQuery(char* where, char* orderBy, IdxSIDBStore_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Deleting no row is success.
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(IdxSIDBStore_t*& list, const char* file, int line);
};
