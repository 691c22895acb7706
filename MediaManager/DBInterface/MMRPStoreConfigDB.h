#pragma once

// RP stores: named stores that a library keeps on one of its mount paths, with a lower and an
// upper space bound in gigabytes (the rows of MMRPStoreConfig). Replication pairs and store
// properties refer to a store by its RPStoreId.
//
//   MMRPStoreConfigDB stores(log);
//   int id = 0;
//   stores.addRPStoreConfig(store, id, tran);
//   store.MaxSpacePerRPStoreGB = 500;
//   stores.updateRPStoreConfig(store, RPSTORE_MAX_SPACE, tran);
//
// Reads answer 261 when nothing matches; lists null and 0, by RPStoreId. Deletes and updates
// that match nothing answer 0. No operation opens a transaction. Several stores may lie on one
// mount path.

#include "Db/Tbl/MMRPStoreConfig.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Fields of updateRPStoreConfig's mask, written in this order; other bits are ignored.
enum MMRPStoreConfigField : int {
    RPSTORE_NAME = 1,
    RPSTORE_MIN_SPACE = 4,
    RPSTORE_MAX_SPACE = 8,
};

class MMRPStoreConfigDB : public MMBaseDB {
public:
    explicit MMRPStoreConfigDB(MMDebug& logger);
    ~MMRPStoreConfigDB() override;

    // createdTime = now, then the insert (264 or 288); the stored row is copied back. newId
    // receives the row's RPStoreId whatever the result (the caller's own number on failure).
    MmStatus addRPStoreConfig(MMRPStoreConfig_t& store, int& newId, DBtran* tran);
    MmStatus getInfo(int rpStoreId, MMRPStoreConfig_t& store, DBtran* tran);
    // The lowest-numbered store on the mount path.
    MmStatus getRPStoreForMP(int mountPathId, MMRPStoreConfig_t& store, DBtran* tran);
    MmStatus getList(MMRPStoreConfig_t*& list, int& count, DBtran* tran);
    MmStatus getRPStoresForLibrary(int libraryId, MMRPStoreConfig_t*& list, int& count, DBtran* tran);
    // Writes the masked fields (MMRPStoreConfigField) of the store with the row's RPStoreId, the
    // name whole. RPStoreId 0 answers 103; a mask without those bits runs nothing; a failure 289
    // with an error line.
    MmStatus updateRPStoreConfig(MMRPStoreConfig_t& store, int mask, DBtran* tran);
    // A failure 287 with an error line.
    MmStatus deleteRPStore(int rpStoreId, DBtran* tran);
    // Every store on the mount path.
    MmStatus deleteRPStoreForMP(int mountPathId, DBtran* tran);

    // ---- Wrappers of the generic row operations ------------------------------------------------------
    MmStatus getRowForQuery(char* where, MMRPStoreConfig_t& store, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMRPStoreConfig_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Trusted WHERE and SET texts; a null WHERE updates every store.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    void DeleteList(MMRPStoreConfig_t*& list, const char* file, int line);
};
