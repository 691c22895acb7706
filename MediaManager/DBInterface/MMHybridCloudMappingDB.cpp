/*
 * Reads and writes the rows of MMHybridCloudMapping, which pair a cloud library id with a disk
 * library id. Each public method formats a WHERE or SET text with MMCallMMDBsprintf and hands it
 * to the generic row operations below. Those operations forward to the MMBaseDB row templates
 * instantiated for MMHybridCloudMapping. The caller's transaction is passed straight through on
 * every path.
 */
#include "MediaManager/DBInterface/MMHybridCloudMappingDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

// Registers the class name with the base, which uses it for its error and log state.
MMHybridCloudMappingDB::MMHybridCloudMappingDB(MMDebug& logger) { initBase(logger, "MMHybridCloudMappingDB"); }

MMHybridCloudMappingDB::~MMHybridCloudMappingDB() = default;

MmStatus MMHybridCloudMappingDB::addHybridCloudMapping(MMHybridCloudMapping_t& row, DBtran* tran) {
    return insertRow<MMHybridCloudMapping>(row, tran);
}

// Fills only the two id fields and inserts through the row overload.
MmStatus MMHybridCloudMappingDB::addHybridCloudMapping(int cloudLibId, int diskLibId, DBtran* tran) {
    MMHybridCloudMapping_t row;
    row.cloudLibId = cloudLibId;
    row.diskLibId = diskLibId;
    return addHybridCloudMapping(row, tran);
}

MmStatus MMHybridCloudMappingDB::deleteHybridCloudMappingByCloudLib(int cloudLibId, DBtran* tran) {
    char where[4096];
    // Deletes every mapping of the cloud library; the disk-library variant below does the same
    // from the other side.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "cloudLibId = %d", cloudLibId);
    return deleteForQuery<MMHybridCloudMapping>(where, tran);
}

MmStatus MMHybridCloudMappingDB::deleteHybridCloudMappingByDiskLib(int diskLibId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "diskLibId = %d", diskLibId);
    return deleteForQuery<MMHybridCloudMapping>(where, tran);
}

// Gives one matching row; a cloud library with no mapping gives the base's no-row answer.
MmStatus MMHybridCloudMappingDB::getInfoByCloudLibId(int cloudLibId, MMHybridCloudMapping_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "cloudLibId", cloudLibId);
    return getRowForQuery(where, row, tran);
}

// Gives every mapping of the disk library, unordered because no ORDER BY is given.
MmStatus MMHybridCloudMappingDB::getListByDiskLibId(int diskLibId, MMHybridCloudMapping_t*& list, int& count,
                                                    DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "diskLibId", diskLibId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMHybridCloudMappingDB::updateHybridCloudMapping(int cloudLibId, int diskLibId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // SET moves every row of the cloud library to the new disk library. For example, cloudLibId 5
    // with diskLibId 9 repoints all of library 5's rows to 9.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "diskLibId", diskLibId);
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "cloudLibId", cloudLibId);
    return executeUpdateQuery(where, set, tran);
}

// The four generic operations below only bind the table type to the base templates.
MmStatus MMHybridCloudMappingDB::getRowForQuery(char* where, MMHybridCloudMapping_t& row, DBtran* tran) {
    return rowForQuery<MMHybridCloudMapping>(where, row, tran);
}

MmStatus MMHybridCloudMappingDB::GetListForQuery(char* where, char* orderBy, MMHybridCloudMapping_t*& list,
                                                 int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMHybridCloudMapping>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMHybridCloudMappingDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMHybridCloudMapping>(where, set, tran);
}

void MMHybridCloudMappingDB::DeleteList(MMHybridCloudMapping_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
