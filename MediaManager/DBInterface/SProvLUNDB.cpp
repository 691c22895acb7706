/*
 * Keeps the provisioned LUN rows through the catalogue frame. It lists and bulk-deletes by
 * arrayNum, storagePoolId or volumeId, adds a row handing back the caller's LUNId, and updates
 * with a fallback to that add. Deletes of a LUN's own row succeed on no row. Deletes of its SMLUN
 * inventory row and SProvMountLUN mounts go through deleteMatching with those bindings, which the
 * two extra includes supply.
 */
#include "MediaManager/DBInterface/SProvLUNDB.h"

#include "Db/Tbl/SMLUN.h"
#include "Db/Tbl/SProvMountLUN.h"
#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

template class SMCatalogueDB<SProvLUNDB, SProvLUNDBTraits>;

SProvLUNDB::SProvLUNDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvLUNDB::~SProvLUNDB() = default;

MmStatus SProvLUNDB::getListByArrayNum(int arrayNum, SProvLUN_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "arrayNum = %d", arrayNum);
}

MmStatus SProvLUNDB::getListByStoragePoolId(int storagePoolId, SProvLUN_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "storagePoolId = %d", storagePoolId);
}

MmStatus SProvLUNDB::getListByVolumeId(int volumeId, SProvLUN_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "volumeId = %d", volumeId);
}

MmStatus SProvLUNDB::addLUN(SProvLUN_t& row, int& lunId, DBtran* tran) {
    return insertHandingBackKey(row, lunId, tran);
}

MmStatus SProvLUNDB::updateLUN(SProvLUN_t& row, DBtran* tran) {
    // A row that fails the traits' checks stops here with -1, before either the rewrite or the add
    // runs.
    if (checkValues(row) != 0) return -1;
    return updateOrInsert(row, tran, true, "SProvLUNDB::updateLUN", [&] {
        // The add path needs an int for the handed-back key. The caller already holds that key in
        // row.LUNId, so this copy is dropped.
        int lunId = 0;
        return addLUN(row, lunId, tran);
    });
}

MmStatus SProvLUNDB::updateExpirationDate(int lunId, int value, DBtran* tran) {
    return updateColumn(lunId, "expirationDate = %d", value, tran);
}

MmStatus SProvLUNDB::deleteLUN(int lunId, DBtran* tran) { return deleteByKey(lunId, tran); }

MmStatus SProvLUNDB::deleteByArrayNum(int arrayNum, DBtran* tran) {
    return deleteWhere(tran, "arrayNum = %d", arrayNum);
}

MmStatus SProvLUNDB::deleteByStoragePoolId(int storagePoolId, DBtran* tran) {
    return deleteWhere(tran, "storagePoolId = %d", storagePoolId);
}

MmStatus SProvLUNDB::deleteByVolumeId(int volumeId, DBtran* tran) {
    return deleteWhere(tran, "volumeId = %d", volumeId);
}

MmStatus SProvLUNDB::deleteSMLUN(int lunId, DBtran* tran) { return deleteMatching<SMLUN>(tran, "Id = %d", lunId); }

MmStatus SProvLUNDB::deleteMountLUNByMountLUNId(int mountLunId, DBtran* tran) {
    return deleteMatching<SProvMountLUN>(tran, "MountLunId = %d", mountLunId);
}

MmStatus SProvLUNDB::deleteMountLUNByLUNId(int lunId, DBtran* tran) {
    return deleteMatching<SProvMountLUN>(tran, "LUNId = %d", lunId);
}
