#include "MediaManager/DBInterface/MMDataPathDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMDataPathDB::MMDataPathDB(MMDebug& logger) { initBase(logger, "MMDataPathDB"); }

MMDataPathDB::~MMDataPathDB() = default;

MmStatus MMDataPathDB::getInfoByDataPathId(int dataPathId, MMDataPath_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "DataPathId = %d", dataPathId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDataPathDB::getFluBlockSizeByMGNSGId(int mediaGroupId, int spareGroupId, int& flushBlockSizeKB,
                                                DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "CopyId in(select ArchGroupCopyId from ArchStream where MediaGroupId = %d) AND SpareGroupId = %d",
                      mediaGroupId, spareGroupId);
    MMDataPath_t row;
    flushBlockSizeKB = getRowForQuery(where, row, tran) == 0 ? row.FlushBlockSizeKB : 0;
    return 0;
}

MmStatus MMDataPathDB::getRowForQuery(char* where, MMDataPath_t& row, DBtran* tran) {
    return rowForQuery<MMDataPath>(where, row, tran);
}
