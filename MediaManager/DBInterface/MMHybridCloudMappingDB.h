#pragma once

// Which disk library serves a hybrid cloud library: the rows of MMHybridCloudMapping
// (cloudLibId, diskLibId). No key is declared: lists come in the database's order.
//
//   MMHybridCloudMappingDB mappings(log);
//   mappings.addHybridCloudMapping(cloudLibraryId, diskLibraryId, tran);
//   mappings.updateHybridCloudMapping(cloudLibraryId, otherDiskLibraryId, tran);
//
// Reads answer 261 when nothing matches; lists null and 0. Inserts 264 (duplicate) or 288;
// deletes 0 also when nothing matched (the error state then holds 287); updates 289. No
// operation opens a transaction.

#include "Db/Tbl/MMHybridCloudMapping.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMHybridCloudMappingDB : public MMBaseDB {
public:
    explicit MMHybridCloudMappingDB(MMDebug& logger);
    ~MMHybridCloudMappingDB() override;

    // The row as stored is copied back.
    MmStatus addHybridCloudMapping(MMHybridCloudMapping_t& row, DBtran* tran);
    MmStatus addHybridCloudMapping(int cloudLibId, int diskLibId, DBtran* tran);
    MmStatus deleteHybridCloudMappingByCloudLib(int cloudLibId, DBtran* tran);
    MmStatus deleteHybridCloudMappingByDiskLib(int diskLibId, DBtran* tran);
    MmStatus getInfoByCloudLibId(int cloudLibId, MMHybridCloudMapping_t& row, DBtran* tran);
    // The cloud libraries the disk library serves; freed with DeleteList.
    MmStatus getListByDiskLibId(int diskLibId, MMHybridCloudMapping_t*& list, int& count, DBtran* tran);
    // Moves the cloud library's mappings to another disk library; none is no failure.
    MmStatus updateHybridCloudMapping(int cloudLibId, int diskLibId, DBtran* tran);

    MmStatus getRowForQuery(char* where, MMHybridCloudMapping_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMHybridCloudMapping_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Trusted WHERE and SET texts; a null WHERE updates every row.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMHybridCloudMapping_t*& list, const char* file, int line);
};
