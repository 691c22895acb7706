/*
 * Stores which cache mount path serves each volume as rows of MMCloudVolCacheMountPath, holding
 * volumeId and cacheMountPathId. Inserts, reads, lists and deletes all go through the shared row
 * templates instantiated for that table. Each keyed call formats its WHERE text into a 4096 byte
 * stack buffer with MMCallMMDBsprintf and runs it in the transaction it is given. Lists from
 * getListByMountPathId are released with DeleteList.
 */
#include "MediaManager/DBInterface/MMCloudVolCacheMountPathDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMCloudVolCacheMountPathDB::MMCloudVolCacheMountPathDB(MMDebug& logger) {
    initBase(logger, "MMCloudVolCacheMountPathDB");
}

MMCloudVolCacheMountPathDB::~MMCloudVolCacheMountPathDB() = default;

MmStatus MMCloudVolCacheMountPathDB::addCloudVolCacheMountPath(MMCloudVolCacheMountPath_t& row, DBtran* tran) {
    return insertRow<MMCloudVolCacheMountPath>(row, tran);
}

MmStatus MMCloudVolCacheMountPathDB::addCloudVolCacheMP(int volumeId, int cacheMountPathId, DBtran* tran) {
    // The row starts from its default state; only the two key columns are set before the insert.
    MMCloudVolCacheMountPath_t row;
    row.volumeId = volumeId;
    row.cacheMountPathId = cacheMountPathId;
    return addCloudVolCacheMountPath(row, tran);
}

MmStatus MMCloudVolCacheMountPathDB::deleteCloudVolCacheMountPathByVolId(int volumeId, DBtran* tran) {
    char where[4096];
    // Every row of the volume is removed by this one statement, so a volume linked to several
    // mount paths loses all of its links.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "volumeId = %d", volumeId);
    return deleteForQuery<MMCloudVolCacheMountPath>(where, tran);
}

MmStatus MMCloudVolCacheMountPathDB::deleteCloudVolCacheMountPathByMountPathId(int cacheMountPathId, DBtran* tran) {
    char where[4096];
    // The same pattern keyed by mount path: all volumes cached on it are unlinked.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "cacheMountPathId = %d", cacheMountPathId);
    return deleteForQuery<MMCloudVolCacheMountPath>(where, tran);
}

MmStatus MMCloudVolCacheMountPathDB::getInfoByVolId(int volumeId, MMCloudVolCacheMountPath_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "volumeId", volumeId);
    // With more than one row for the volume, only one row comes back.
    return getRowForQuery(where, row, tran);
}

MmStatus MMCloudVolCacheMountPathDB::getListByMountPathId(int cacheMountPathId, MMCloudVolCacheMountPath_t*& list,
                                                          int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "cacheMountPathId", cacheMountPathId);
    // A null order passes no ORDER BY text to the list query.
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMCloudVolCacheMountPathDB::getRowForQuery(char* where, MMCloudVolCacheMountPath_t& row, DBtran* tran) {
    return rowForQuery<MMCloudVolCacheMountPath>(where, row, tran);
}

MmStatus MMCloudVolCacheMountPathDB::GetListForQuery(char* where, char* orderBy, MMCloudVolCacheMountPath_t*& list,
                                                     int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMCloudVolCacheMountPath>(where, orderBy, list, count, tran, file, line);
}

void MMCloudVolCacheMountPathDB::DeleteList(MMCloudVolCacheMountPath_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
