#pragma once

// Centera clusters that hold disk mount paths (table MMCenteraInfo): names, version, capacity and
// free space (64-bit megabytes in _h/_l halves), replication address and API retry interval. A
// mount path is tied to its cluster through MMMountPathToStorageDevice.
//
//   MMCenteraInfoDB clusters(log);
//   MMCenteraInfo_t cluster;
//   int centeraId = 0;
//   if (clusters.addCenteraInfo(cluster, centeraId, nullptr) == 0) show(cluster.FriendlyName);
//
// Every operation answers 0, or -1 with the reason in the error state. Only addCenteraInfo and
// deleteCenteraInfo open a transaction of their own (when the caller passes none); every other
// statement runs in the caller's or alone at isolation type 4. One object serves one caller at a
// time.

#include <string>

#include "Db/Tbl/MMCenteraInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMCenteraInfoDB : public MMBaseDB {
public:
    explicit MMCenteraInfoDB(MMDebug& logger);
    ~MMCenteraInfoDB() override;

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) ---------------------------
    // The row comes back with its new CenteraId; 264 or 288.
    MmStatus addRowToTable(MMCenteraInfo_t& row, DBtran* tran);
    // The first matching row; -1 with 261 when none matches.
    MmStatus getRowForQuery(char* where, MMCenteraInfo_t& row, DBtran* tran);
    // None matched is success (287 stays recorded); -1 with 287 otherwise.
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMCenteraInfo_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // rc receives the table layer's code; no row matched is success; 289 otherwise.
    MmStatus executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran);
    void DeleteList(MMCenteraInfo_t*& list, const char* file, int line);

    // ---- Clusters ------------------------------------------------------------------------------
    MmStatus getInfo(int centeraId, MMCenteraInfo_t& row, DBtran* tran);
    // The cluster linked to the mount path; -1 with 261 when there is none.
    MmStatus getInfoByMountPath(int mountPathId, MMCenteraInfo_t& row, DBtran* tran);
    MmStatus getList(MMCenteraInfo_t*& list, int& count, DBtran* tran);
    // Inserts the row and names it "CenteraCluster_<id>" in one transaction (its own when the
    // caller passes none): a failed naming leaves no cluster. id and the row carry the new number.
    MmStatus addCenteraInfo(MMCenteraInfo_t& row, int& id, DBtran* tran);
    // The cluster row only (access nodes and mount-path links stay); none is no failure.
    MmStatus deleteCenteraInfo(int centeraId, DBtran* tran);
    // Writes the ten columns but CenteraId from the row (texts quoted by the formatter).
    MmStatus updateCenteraInfo(int centeraId, const MMCenteraInfo_t& row, DBtran* tran);
    // Both halves in one statement; each half is its signed 32-bit value, so every 64-bit size
    // fits the columns and longToDlongDB joins them back.
    MmStatus setCapacityMB(int centeraId, long long megabytes, DBtran* tran);
    MmStatus setFreeSpaceMB(int centeraId, long long megabytes, DBtran* tran);
    // A ready SQL value: one literal ('…', N'…', a number or NULL), written as that one value;
    // anything else, null included, answers 103 with no statement.
    MmStatus setReplicateAddress(int centeraId, const char* address, DBtran* tran);
    MmStatus setApiRetryInterval(int centeraId, int interval, DBtran* tran);

private:
    MmStatus updateCluster(int centeraId, const std::string& set, DBtran* tran);
    MmStatus setHalves(int centeraId, const char* highColumn, const char* lowColumn, long long value, DBtran* tran);
};
