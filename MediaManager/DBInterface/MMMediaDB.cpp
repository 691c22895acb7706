#include "MediaManager/DBInterface/MMMediaDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMMediaDB::MMMediaDB(MMDebug& logger) { initBase(logger, "MMMediaDB"); }

MMMediaDB::~MMMediaDB() = default;

MmStatus MMMediaDB::getInfo(int mediaId, MMMedia_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaId", mediaId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMMediaDB::getDiscoveredMedia(int libraryId, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryId = %d", libraryId);
    return countForQuery<MMMedia>(where, count, tran);
}

MmStatus MMMediaDB::getRowForQuery(char* where, MMMedia_t& row, DBtran* tran) {
    return rowForQuery<MMMedia>(where, row, tran);
}
