#include "MediaManager/DBInterface/MMCopyManagerCtrlDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMCopyManagerCtrlDB::MMCopyManagerCtrlDB(MMDebug& logger) { initBase(logger, "MMCopyManagerCtrlDB"); }

MMCopyManagerCtrlDB::~MMCopyManagerCtrlDB() = default;

MmStatus MMCopyManagerCtrlDB::getInfo(int copyManagerCtrlId, MMCopyManagerCtrl_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf("MMCopyManagerCtrlDB", __LINE__, where, sizeof where - 1, "%s = %d", "CopyManagerCtrlId",
                      copyManagerCtrlId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMCopyManagerCtrlDB::getRowForQuery(char* where, MMCopyManagerCtrl_t& row, DBtran* tran) {
    return rowForQuery<MMCopyManagerCtrl>(where, row, tran);
}
