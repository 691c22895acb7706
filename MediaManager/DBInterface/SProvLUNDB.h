#pragma once

// Provisioned LUNs (table SProvLUN, keyed by the LUN's id in the array inventory), with the
// removal of their mounts (SProvMountLUN) and of their inventory rows (SMLUN).
//
//   SProvLUNDB luns(log);
//   SProvLUN_t lun;  lun.LUNId = 31;  lun.VolumeId = 21;  lun.StoragePoolId = 11;  lun.ArrayNum = 1;
//   int id = 0;
//   luns.addLUN(lun, id, tran);                          // id == 31
//   // Removing a LUN completely, as one unit:
//   luns.deleteMountLUNByLUNId(31, &tran);  luns.deleteLUN(31, &tran);  luns.deleteSMLUN(31, &tran);
//
// The row operations and their answers are the catalogue frame's (SMCatalogueDB.h). No
// operation opens a transaction of its own; each delete touches only the table it names.

#include "Db/Tbl/SProvLUN.h"
#include "MediaManager/DBInterface/SMCatalogueDB.h"

class SProvLUNDB;
struct SProvLUNDBTraits : SProvTraitsDefaults {
    using Binding = SProvLUN;
    static constexpr const char* contextName = "SProvLUNDB";
    static constexpr const char* keyWhere = "lunId = %d";
    static constexpr auto key = &SProvLUN_t::LUNId;
    static constexpr const char* unsetMessage = ":%s:%d: ArrayNum or StoragePoolId or VolumeId or LUNId is not set.";
    static bool valuesSet(const SProvLUN_t& row) {
        return row.ArrayNum != 0 && row.StoragePoolId != 0 && row.VolumeId != 0 && row.LUNId != 0;
    }
};

class SProvLUNDB : public SMCatalogueDB<SProvLUNDB, SProvLUNDBTraits> {
public:
    explicit SProvLUNDB(MMDebug& logger);
    ~SProvLUNDB() override;

    // Lists in LUNId order, freed with DeleteList.
    MmStatus getListByArrayNum(int arrayNum, SProvLUN_t*& list, int& count, DBtran* tran);
    MmStatus getListByStoragePoolId(int storagePoolId, SProvLUN_t*& list, int& count, DBtran* tran);
    MmStatus getListByVolumeId(int volumeId, SProvLUN_t*& list, int& count, DBtran* tran);

    // Checks and inserts with the caller's LUNId, which comes back in lunId (untouched on
    // failure: 103, 264 or 288).
    MmStatus addLUN(SProvLUN_t& row, int& lunId, DBtran* tran);
    // Checks and rewrites the row of the record's LUNId, or adds the record when there is none
    // (264 when another writer stored it in between). A failed rewrite answers -1 with 289 alone
    // and a log line.
    MmStatus updateLUN(SProvLUN_t& row, DBtran* tran);
    // ExpirationDate := the integer, read by the database as days since 1900-01-01. 0 when done
    // or when no row has the id; else the table layer's code (a day outside 1753-01-01 to
    // 9999-12-31 is refused).
    MmStatus updateExpirationDate(int lunId, int value, DBtran* tran);

    // Deletes; no row is success.
    MmStatus deleteLUN(int lunId, DBtran* tran);
    MmStatus deleteByArrayNum(int arrayNum, DBtran* tran);
    MmStatus deleteByStoragePoolId(int storagePoolId, DBtran* tran);
    MmStatus deleteByVolumeId(int volumeId, DBtran* tran);
    // Delete the LUN's inventory row, a mount, or all mounts of the LUN: no row is a failure (287).
    MmStatus deleteSMLUN(int lunId, DBtran* tran);
    MmStatus deleteMountLUNByMountLUNId(int mountLunId, DBtran* tran);
    MmStatus deleteMountLUNByLUNId(int lunId, DBtran* tran);
};
