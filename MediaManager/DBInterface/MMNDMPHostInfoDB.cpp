#include "MediaManager/DBInterface/MMNDMPHostInfoDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMNDMPHostInfoDB::MMNDMPHostInfoDB(MMDebug& logger) { initBase(logger, "MMHostInfoDB"); }

MMNDMPHostInfoDB::~MMNDMPHostInfoDB() = default;

MmStatus MMNDMPHostInfoDB::getInfoByClientId(int clientId, MMNDMPHostInfo_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "Clientid", clientId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMNDMPHostInfoDB::getRowForQuery(char* where, MMNDMPHostInfo_t& row, DBtran* tran) {
    return rowForQuery<MMNDMPHostInfo>(where, row, tran);
}
