/*
 * Keeps the pairs of storage pool and client group in table MMStoragePoolClientGroupAssociation,
 * using the base class's generic row operations typed on that table. The pair methods format one
 * WHERE text from kPairWhere into a zeroed 4096-byte buffer. setValue reads the pair through
 * getValue before inserting, so a pair that is already recorded is left as it is. getList and
 * DeleteList pass kUnit as the file name given to the generic list code.
 */
#include "MediaManager/DBInterface/MMStoragePoolClientGroupAssociationDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// Passed as the file name by getList and DeleteList in place of __FILE__.
constexpr const char* kUnit = "MMStoragePoolClientGroupAssociationDB";
// Filter for one pair; e.g. (4, 9) gives "storagePoolId = 4 AND clientGroupId = 9". Both getValue
// and deleteValue use it.
constexpr const char* kPairWhere = "storagePoolId = %d AND clientGroupId = %d";

}  // namespace

MMStoragePoolClientGroupAssociationDB::MMStoragePoolClientGroupAssociationDB(MMDebug& logger) {
    initBase(logger, "MMStoragePoolClientGroupAssociationDB");
}

MMStoragePoolClientGroupAssociationDB::~MMStoragePoolClientGroupAssociationDB() = default;

MmStatus MMStoragePoolClientGroupAssociationDB::getList(MMStoragePoolClientGroupAssociation_t*& list, int& count,
                                                        DBtran* tran) {
    // Passes neither a WHERE nor an ORDER BY text, so no filter is built here.
    return GetListForQuery(nullptr, nullptr, list, count, tran, kUnit, __LINE__);
}

MmStatus MMStoragePoolClientGroupAssociationDB::getValue(int storagePoolId, int clientGroupId,
                                                         MMStoragePoolClientGroupAssociation_t& row, DBtran* tran) {
    char where[4096] = {};
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kPairWhere, storagePoolId, clientGroupId);
    return rowForQuery<MMStoragePoolClientGroupAssociation>(where, row, tran);
}

MmStatus MMStoragePoolClientGroupAssociationDB::setValue(int storagePoolId, int clientGroupId, DBtran* tran) {
    MMStoragePoolClientGroupAssociation_t row;
    row.storagePoolId = storagePoolId;
    row.clientGroupId = clientGroupId;
    MMStoragePoolClientGroupAssociation_t recorded;
    // Any nonzero answer from getValue leads on to the insert attempt, not only a missing pair.
    // Only a 0 answer, meaning the pair was read, skips the insert.
    if (getValue(storagePoolId, clientGroupId, recorded, tran) == 0) return 0;
    return insertRow<MMStoragePoolClientGroupAssociation>(row, tran);
}

MmStatus MMStoragePoolClientGroupAssociationDB::deleteValue(int storagePoolId, int clientGroupId, DBtran* tran) {
    char where[4096] = {};
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kPairWhere, storagePoolId, clientGroupId);
    // Goes through the public deleteRowForQuery wrapper with the same pair filter that getValue
    // uses.
    return deleteRowForQuery(where, tran);
}

MmStatus MMStoragePoolClientGroupAssociationDB::GetListForQuery(char* where, char* orderBy,
                                                                MMStoragePoolClientGroupAssociation_t*& list,
                                                                int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMStoragePoolClientGroupAssociation>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMStoragePoolClientGroupAssociationDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMStoragePoolClientGroupAssociation>(where, set, tran);
}

MmStatus MMStoragePoolClientGroupAssociationDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMStoragePoolClientGroupAssociation>(where, tran);
}

void MMStoragePoolClientGroupAssociationDB::DeleteList(MMStoragePoolClientGroupAssociation_t*& list, const char*,
                                                       int) {
    // The caller's file and line are dropped, and BaseDeleteList receives kUnit and this line.
    BaseDeleteList(list, kUnit, __LINE__);
}
