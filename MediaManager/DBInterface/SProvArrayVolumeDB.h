#pragma once

// Array volumes offered for storage provisioning (table SProvArrayVolume, keyed by the caller's
// VolumeId, the id of the volume in the inventory), each of one provisioning pool and array,
// with the removal of a volume's inventory row (SMArrayVolume).
//
//   SProvArrayVolumeDB volumes(log);
//   SProvArrayVolume_t volume;  volume.VolumeId = 21;  volume.StoragePoolId = 11;  volume.ArrayNum = 1;
//   volumes.addVolume(volume, tran);
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h).

#include "Db/Tbl/SProvArrayVolume.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvArrayVolumeDB;
struct SProvArrayVolumeDBTraits : SProvTraitsDefaults {
    using Binding = SProvArrayVolume;
    static constexpr const char* contextName = "SProvArrayVolumeDB";
    static constexpr const char* keyWhere = "volumeId = %d";
    static constexpr auto key = &SProvArrayVolume_t::VolumeId;
    static constexpr const char* unsetMessage = ":%s:%d: ArrayNum or StoragePoolId or VolumeId is not set.";
    static bool valuesSet(const SProvArrayVolume_t& row) {
        return row.ArrayNum != 0 && row.StoragePoolId != 0 && row.VolumeId != 0;
    }
};

class SProvArrayVolumeDB : public SMCatalogueDB<SProvArrayVolumeDB, SProvArrayVolumeDBTraits> {
public:
    explicit SProvArrayVolumeDB(MMDebug& logger);
    ~SProvArrayVolumeDB() override;

    // Lists in VolumeId order, freed with DeleteList.
    MmStatus getListByArrayNum(int arrayNum, SProvArrayVolume_t*& list, int& count, DBtran* tran);
    MmStatus getListByStoragePoolId(int storagePoolId, SProvArrayVolume_t*& list, int& count, DBtran* tran);

    // Checks (VolumeId, StoragePoolId and ArrayNum not 0, else 103) and inserts with the
    // caller's key.
    MmStatus addVolume(SProvArrayVolume_t& row, DBtran* tran);
    // Deletes the volume's row, or its inventory row: no row is a failure (287).
    MmStatus deleteVolume(int volumeId, DBtran* tran);
    MmStatus deleteSMArrayVolume(int inventoryId, DBtran* tran);
    // Deletes; no row is success.
    MmStatus deleteByArrayNum(int arrayNum, DBtran* tran);
    MmStatus deleteByStoragePoolId(int storagePoolId, DBtran* tran);
};
