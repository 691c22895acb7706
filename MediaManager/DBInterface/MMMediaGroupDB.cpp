#include "MediaManager/DBInterface/MMMediaGroupDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMMediaGroupDB::MMMediaGroupDB(MMDebug& logger) { initBase(logger, "MMMediaGroupDB"); }

MMMediaGroupDB::~MMMediaGroupDB() = default;

MmStatus MMMediaGroupDB::getInfo(int mediaGroupId, MMMediaGroup_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaGroupId", mediaGroupId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMMediaGroupDB::getInfoByVolId(int volumeId, MMMediaGroup_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaGroupId > 0 AND MediaGroupId = (select distinct MediaGroupId from MMVolume where VolumeId = "
                      "%d)",
                      volumeId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMMediaGroupDB::getRowForQuery(char* where, MMMediaGroup_t& row, DBtran* tran) {
    return rowForQuery<MMMediaGroup>(where, row, tran);
}
