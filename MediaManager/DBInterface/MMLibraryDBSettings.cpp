// Libraries: the settings columns, one update each.
#include "MediaManager/DBInterface/MMLibraryDB.h"

MmStatus MMLibraryDB::setDefaultMediaType(int libraryId, int mediaTypeId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryId", libraryId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "DefaultMediaTypeId", mediaTypeId);
    return executeUpdateQuery(where, set, tran);
}
