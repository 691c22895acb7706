#pragma once

// Centera clusters that hold disk mount paths (table MMCenteraInfo).
//
//   MMCenteraInfoDB clusters(log);
//   MMCenteraInfo_t cluster;
//   if (clusters.getInfoByMountPath(mountPathId, cluster, nullptr) == 0) show(cluster.FriendlyName);
//
// Every operation answers 0, or -1 with the reason in the error state. One object serves one
// caller at a time.

#include "Db/Tbl/MMCenteraInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMCenteraInfoDB : public MMBaseDB {
public:
    explicit MMCenteraInfoDB(MMDebug& logger);
    ~MMCenteraInfoDB() override;

    // The cluster linked to the mount path; -1 with 261 when there is none.
    MmStatus getInfoByMountPath(int mountPathId, MMCenteraInfo_t& row, DBtran* tran);
    // The first matching row (trusted WHERE text); -1 with 261 when none matches.
    MmStatus getRowForQuery(char* where, MMCenteraInfo_t& row, DBtran* tran);
};
