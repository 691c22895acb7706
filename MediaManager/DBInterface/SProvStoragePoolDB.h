#pragma once

// Storage pools offered for storage provisioning (table SProvStoragePool, keyed by the caller's
// StoragePoolId, the id of the pool in the inventory), each of one provisioning array.
//
//   SProvStoragePoolDB pools(log);
//   SProvStoragePool_t pool;  pool.StoragePoolId = 11;  pool.ArrayNum = 1;
//   pools.addStoragePool(pool, tran);
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h).

#include "Db/Tbl/SProvStoragePool.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvStoragePoolDB;
struct SProvStoragePoolDBTraits : SProvTraitsDefaults {
    using Binding = SProvStoragePool;
    static constexpr const char* contextName = "SProvStoragePoolDB";
    static constexpr const char* infoWhere = "StoragePoolId = %d";
    static constexpr const char* keyWhere = "storagePoolId = %d";
    static constexpr auto key = &SProvStoragePool_t::StoragePoolId;
    static constexpr const char* unsetMessage = ":%s:%d: ArrayNum or StoragePoolId is not set.";
    static bool valuesSet(const SProvStoragePool_t& row) { return row.ArrayNum != 0 && row.StoragePoolId != 0; }
};

class SProvStoragePoolDB : public SMCatalogueDB<SProvStoragePoolDB, SProvStoragePoolDBTraits> {
public:
    explicit SProvStoragePoolDB(MMDebug& logger);
    ~SProvStoragePoolDB() override;

    // Lists in StoragePoolId order, freed with DeleteList.
    MmStatus getListByArrayNum(int arrayNum, SProvStoragePool_t*& list, int& count, DBtran* tran);
    MmStatus getListByStoragePoolId(int storagePoolId, SProvStoragePool_t*& list, int& count, DBtran* tran);

    // Checks (ArrayNum and StoragePoolId not 0, else 103) and inserts with the caller's key.
    MmStatus addStoragePool(SProvStoragePool_t& row, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteStoragePool(int storagePoolId, DBtran* tran);
    MmStatus deleteByArrayNum(int arrayNum, DBtran* tran);
};
