/*
 * Reads distributed-storage pool rows by global dedup policy id or by pool name. Both lookups
 * build a WHERE text and pass it through getRowForQuery to the shared rowForQuery template. The
 * list and update methods forward directly to listForQuery and updateForQuery for
 * MMSDSStoragePool. Every method uses the caller's tran as given.
 */
#include "MediaManager/DBInterface/MMSDSStoragePoolDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMSDSStoragePoolDB::MMSDSStoragePoolDB(MMDebug& logger) { initBase(logger, "MMSDSStoragePoolDB"); }

MMSDSStoragePoolDB::~MMSDSStoragePoolDB() = default;

// storagePolicyId is matched against the GlobalDedupPolicyId column, not against any
// storage-policy id column.
MmStatus MMSDSStoragePoolDB::getInfoByGlobalDedupPolicyId(int storagePolicyId, MMSDSStoragePool_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "GlobalDedupPolicyId = %d", storagePolicyId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMSDSStoragePoolDB::getInfoByGlusterVolumeName(const char* volumeName, MMSDSStoragePool_t& row,
                                                        DBtran* tran) {
    char where[4096];
    // The name is placed between single quotes in the WHERE text by MMCallMMDBsprintf, with the
    // buffer bounded by sizeof where - 1.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "StoragePoolName = '%s'", volumeName);
    return getRowForQuery(where, row, tran);
}

MmStatus MMSDSStoragePoolDB::getRowForQuery(char* where, MMSDSStoragePool_t& row, DBtran* tran) {
    return rowForQuery<MMSDSStoragePool>(where, row, tran);
}

MmStatus MMSDSStoragePoolDB::GetListForQuery(char* where, char* orderBy, MMSDSStoragePool_t*& list, int& count,
                                             DBtran* tran, const char* file, int line) {
    return listForQuery<MMSDSStoragePool>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMSDSStoragePoolDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMSDSStoragePool>(where, set, tran);
}
