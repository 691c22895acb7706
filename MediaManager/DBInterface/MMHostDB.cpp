#include "MediaManager/DBInterface/MMHostDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMHostDB::MMHostDB(MMDebug& logger) { initBase(logger, "MMHostDB"); }

MMHostDB::~MMHostDB() = default;

MmStatus MMHostDB::getInfoByLmsId(int libraryControllerId, MMHost_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "ClientId = (select LC.ClientId from MMLibraryController as LC where LC.LibraryControllerId = %d)",
                      libraryControllerId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMHostDB::getRowForQuery(char* where, MMHost_t& row, DBtran* tran) {
    return rowForQuery<MMHost>(where, row, tran);
}
