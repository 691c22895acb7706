#include "MediaManager/DBInterface/MMExportLocationDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMExportLocationDB::MMExportLocationDB(MMDebug& logger) { initBase(logger, "MMExportLocationDB"); }

MMExportLocationDB::~MMExportLocationDB() = default;

MmStatus MMExportLocationDB::getInfo(int exportLocationId, MMExportLocation_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "ExportLocationId", exportLocationId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMExportLocationDB::getRowForQuery(char* where, MMExportLocation_t& row, DBtran* tran) {
    return rowForQuery<MMExportLocation>(where, row, tran);
}
