/*
 * Lists, adds and deletes provisioning volumes through the catalogue frame, selecting by arrayNum
 * or storagePoolId, and can also remove a volume's inventory row. SMArrayVolume.h supplies the
 * binding that deleteSMArrayVolume passes to deleteMatching.
 */
#include "MediaManager/DBInterface/SProvArrayVolumeDB.h"

#include "Db/Tbl/SMArrayVolume.h"
#include "MediaManager/DBInterface/SMCatalogueDBOps.h"

template class SMCatalogueDB<SProvArrayVolumeDB, SProvArrayVolumeDBTraits>;

SProvArrayVolumeDB::SProvArrayVolumeDB(MMDebug& logger) : SMCatalogueDB(logger) {}

SProvArrayVolumeDB::~SProvArrayVolumeDB() = default;

MmStatus SProvArrayVolumeDB::getListByArrayNum(int arrayNum, SProvArrayVolume_t*& list, int& count, DBtran* tran) {
    return listWhere(list, count, tran, "arrayNum = %d", arrayNum);
}

MmStatus SProvArrayVolumeDB::getListByStoragePoolId(int storagePoolId, SProvArrayVolume_t*& list, int& count,
                                                    DBtran* tran) {
    return listWhere(list, count, tran, "storagePoolId = %d", storagePoolId);
}

MmStatus SProvArrayVolumeDB::addVolume(SProvArrayVolume_t& row, DBtran* tran) { return addRow(row, tran); }

MmStatus SProvArrayVolumeDB::deleteVolume(int volumeId, DBtran* tran) {
    // Using deleteMatching rather than deleteByKey is what makes a missing VolumeId a failure
    // here, while the bulk deletes succeed on no row.
    return deleteMatching(tran, "VolumeId = %d", volumeId);
}

MmStatus SProvArrayVolumeDB::deleteSMArrayVolume(int inventoryId, DBtran* tran) {
    // The explicit template argument points the delete at the SMArrayVolume table, matched by its
    // Id, rather than at this class's own binding.
    return deleteMatching<SMArrayVolume>(tran, "Id = %d", inventoryId);
}

MmStatus SProvArrayVolumeDB::deleteByArrayNum(int arrayNum, DBtran* tran) {
    return deleteWhere(tran, "arrayNum = %d", arrayNum);
}

MmStatus SProvArrayVolumeDB::deleteByStoragePoolId(int storagePoolId, DBtran* tran) {
    return deleteWhere(tran, "storagePoolId = %d", storagePoolId);
}
