#include "MediaManager/DBInterface/MMSpareGroupDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMSpareGroupDB::MMSpareGroupDB(MMDebug& logger) { initBase(logger, "MMSpareGroupDB"); }

MMSpareGroupDB::~MMSpareGroupDB() = default;

MmStatus MMSpareGroupDB::getInfo(int spareGroupId, MMSpareGroup_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "SpareGroupId", spareGroupId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMSpareGroupDB::getRowForQuery(char* where, MMSpareGroup_t& row, DBtran* tran) {
    return rowForQuery<MMSpareGroup>(where, row, tran);
}
