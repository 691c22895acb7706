#pragma once

// Which client groups a storage pool is associated with: the rows of
// MMStoragePoolClientGroupAssociation, one per pair of storage pool (archGroup) and client group
// (APP_ClientGroup).
//
//   MMStoragePoolClientGroupAssociationDB pairs(log);
//   pairs.setValue(storagePoolId, clientGroupId, tran);   // recorded once
//
// getValue answers 261 when the pair is not there; setValue inserts only a missing pair (264 or
// 288 when the insert fails); deletes that match nothing answer 0. No operation opens a
// transaction. Lists come by storage pool, then client group.

#include "Db/Tbl/MMStoragePoolClientGroupAssociation.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMStoragePoolClientGroupAssociationDB : public MMBaseDB {
public:
    explicit MMStoragePoolClientGroupAssociationDB(MMDebug& logger);
    ~MMStoragePoolClientGroupAssociationDB() override;

    MmStatus getList(MMStoragePoolClientGroupAssociation_t*& list, int& count, DBtran* tran);
    MmStatus getValue(int storagePoolId, int clientGroupId, MMStoragePoolClientGroupAssociation_t& row, DBtran* tran);
    MmStatus setValue(int storagePoolId, int clientGroupId, DBtran* tran);
    MmStatus deleteValue(int storagePoolId, int clientGroupId, DBtran* tran);

    // ---- Wrappers of the generic row operations ------------------------------------------------------
    MmStatus GetListForQuery(char* where, char* orderBy, MMStoragePoolClientGroupAssociation_t*& list, int& count,
                             DBtran* tran, const char* file, int line);
    // Trusted WHERE and SET texts.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    // The allocation log names this unit, not the caller.
    void DeleteList(MMStoragePoolClientGroupAssociation_t*& list, const char* file, int line);
};
