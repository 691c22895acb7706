#include "MediaManager/DBInterface/MMLibraryDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMLibraryDB::MMLibraryDB(MMDebug& logger) { initBase(logger, "MMLibraryDB"); }

MMLibraryDB::~MMLibraryDB() = default;

MmStatus MMLibraryDB::getInfo(int libraryId, MMLibrary_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryId", libraryId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMLibraryDB::getRowForQuery(char* where, MMLibrary_t& row, DBtran* tran) {
    return rowForQuery<MMLibrary>(where, row, tran);
}

MmStatus MMLibraryDB::getInfoByMountPathId(int mountPathId, MMLibrary_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "LibraryId = (select MP.LibraryId from MMMountPath as MP where MP.MountPathId = %d)", mountPathId);
    return getRowForQuery(where, row, tran);
}
