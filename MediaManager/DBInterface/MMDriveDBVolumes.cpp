// MMDriveDB: the volume and media a drive holds.
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/Util/TimeSource.h"

MmStatus MMDriveDB::replaceVolumeIdInDrive(int oldVolumeId, int newVolumeId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "VolumeId = %d", oldVolumeId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "VolumeId = %d, CurrentFileMarker = -1, FileMarkerCacheType = 0, LastUseTime = %d", newVolumeId,
                      static_cast<int>(mmdb::nowSeconds()));
    return updateForQuery<MMDrive>(where, set, tran);
}

MmStatus MMDriveDB::unsetMediaIdForMedia(int mediaId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "MediaId", 0);
    return executeUpdateQuery(where, set, tran);
}
