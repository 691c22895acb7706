/*
 * Deletes every TRRToSubClient row of one data path through a DBtable on the caller's transaction.
 * A path with no rows counts as success; any other table-layer code is logged with the data path
 * id and returned.
 */
#include "Platform/AppManager/TRRToSubClientDB.h"

#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

int TRRToSubClientDB::deleteTRRToSubClientByDPId(int, int dataPathId, DBtran* tran) {
    DBtable links("TRRToSubClient", 0, tran);
    if (tran == nullptr) links.setIsolationType(4);
    links.setWhere("DataPathId = %d", dataPathId);
    const int rc = links.rowDelete();
    if (rc == mmdb::db::kOk || rc == mmdb::db::kNoData) return 0;
    logger_.Error("TRRToSubClientDB::deleteTRRToSubClientByDPId", "Failed to delete links of data path [%d]: %s",
                  dataPathId, links.getErrorStr(rc));
    return rc;
}
