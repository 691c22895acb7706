/*
 * Lists storage pools by arrayNum or storagePoolId, adds one under the caller's StoragePoolId
 * through addRow, and deletes by that key or by array. Each is a single call into the catalogue
 * frame.
 */
#include "MediaManager/DBInterface/SProvStoragePoolDB.h"

#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

template class SMCatalogueDB<SProvStoragePoolDB, SProvStoragePoolDBTraits>;

SProvStoragePoolDB::SProvStoragePoolDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvStoragePoolDB::~SProvStoragePoolDB() = default;

MmStatus SProvStoragePoolDB::getListByArrayNum(int arrayNum, SProvStoragePool_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "arrayNum = %d", arrayNum);
}

MmStatus SProvStoragePoolDB::getListByStoragePoolId(int storagePoolId, SProvStoragePool_t*& list, int& count,
                                                    DBtran* tran) {
    // Filters on the key column itself, so the pool's row comes back in list form rather than as a
    // single record, and is freed like the other lists.
    return listWhere(list, count, tran, "storagePoolId = %d", storagePoolId);
}

MmStatus SProvStoragePoolDB::addStoragePool(SProvStoragePool_t& row, DBtran* tran) { return addRow(row, tran); }

MmStatus SProvStoragePoolDB::deleteStoragePool(int storagePoolId, DBtran* tran) {
    return deleteByKey(storagePoolId, tran);
}

MmStatus SProvStoragePoolDB::deleteByArrayNum(int arrayNum, DBtran* tran) {
    return deleteWhere(tran, "arrayNum = %d", arrayNum);
}
