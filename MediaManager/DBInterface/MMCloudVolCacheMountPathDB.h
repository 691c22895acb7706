#pragma once

// Which mount path caches a volume of a hybrid cloud library: the rows of
// MMCloudVolCacheMountPath (volumeId, cacheMountPathId). No key is declared: lists come in the
// database's order.
//
//   MMCloudVolCacheMountPathDB caches(log);
//   caches.addCloudVolCacheMP(volumeId, mountPathId, tran);
//
// Reads answer 261 when nothing matches; lists null and 0. Inserts 264 (duplicate) or 288;
// deletes 0 also when nothing matched (the error state then holds 287). No operation opens a
// transaction.

#include "Db/Tbl/MMCloudVolCacheMountPath.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMCloudVolCacheMountPathDB : public MMBaseDB {
public:
    explicit MMCloudVolCacheMountPathDB(MMDebug& logger);
    ~MMCloudVolCacheMountPathDB() override;

    // The row as stored is copied back.
    MmStatus addCloudVolCacheMountPath(MMCloudVolCacheMountPath_t& row, DBtran* tran);
    MmStatus addCloudVolCacheMP(int volumeId, int cacheMountPathId, DBtran* tran);
    MmStatus deleteCloudVolCacheMountPathByVolId(int volumeId, DBtran* tran);
    MmStatus deleteCloudVolCacheMountPathByMountPathId(int cacheMountPathId, DBtran* tran);
    MmStatus getInfoByVolId(int volumeId, MMCloudVolCacheMountPath_t& row, DBtran* tran);
    // The volumes the mount path caches; freed with DeleteList.
    MmStatus getListByMountPathId(int cacheMountPathId, MMCloudVolCacheMountPath_t*& list, int& count, DBtran* tran);

    MmStatus getRowForQuery(char* where, MMCloudVolCacheMountPath_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMCloudVolCacheMountPath_t*& list, int& count,
                             DBtran* tran, const char* file, int line);
    void DeleteList(MMCloudVolCacheMountPath_t*& list, const char* file, int line);
};
