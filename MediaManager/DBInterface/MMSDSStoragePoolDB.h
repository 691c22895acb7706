#pragma once

// Distributed-storage pools: the rows of MMSDSStoragePool, one per pool, whose name is the name
// of its GlusterFS volume. The storage-policy code also uses the binding MMSDSStoragePool
// directly (insert, update, read by library).
//
//   MMSDSStoragePoolDB pools(log);
//   MMSDSStoragePool_t pool;
//   if (pools.getInfoByGlusterVolumeName("vol7", pool, tran) != 0) report(pools.getErrorCode());
//
// Reads: 0 with the caller's record replaced (its texts freed, the row's copied); -1 with 261
// and the record untouched. No operation opens a transaction.

#include "Db/Tbl/MMSDSStoragePool.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMSDSStoragePoolDB : public MMBaseDB {
public:
    explicit MMSDSStoragePoolDB(MMDebug& logger);
    ~MMSDSStoragePoolDB() override;

    MmStatus getInfoByGlobalDedupPolicyId(int storagePolicyId, MMSDSStoragePool_t& row, DBtran* tran);
    // The name is data: a quote in it is matched as a quote.
    MmStatus getInfoByGlusterVolumeName(const char* volumeName, MMSDSStoragePool_t& row, DBtran* tran);

    MmStatus getRowForQuery(char* where, MMSDSStoragePool_t& row, DBtran* tran);
    // Null order keeps StoragePoolId; the list is freed with BaseDeleteList (texts with it).
    MmStatus GetListForQuery(char* where, char* orderBy, MMSDSStoragePool_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // A trusted SET text (and WHERE text, or null for every pool); no row matched is success.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
};
