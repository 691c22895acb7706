/*
 * Gives typed access to the MMCenteraInfo table, where each row is a cluster with its names,
 * version, capacity and free space split into _h/_l halves, a replicate address and an API retry
 * interval. The generic wrappers instantiate the shared row templates for MMCenteraInfo. The
 * cluster setters all go through updateCluster, which puts "CenteraId = <id>" in front of a SET
 * text and runs one update. setCapacityMB and setFreeSpaceMB split a 64-bit size with
 * dLongToLongDB in setHalves. addCenteraInfo and deleteCenteraInfo run their statements through
 * runInTransaction.
 */
#include "MediaManager/DBInterface/MMCenteraInfoDB.h"

#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/ReadySqlValue.h"
#include "Platform/Util/LongSplit.h"
#include "Platform/Util/SafeString.h"

MMCenteraInfoDB::MMCenteraInfoDB(MMDebug& logger) { initBase(logger, "MMCenteraInfoDB"); }

MMCenteraInfoDB::~MMCenteraInfoDB() = default;

// ---- Generic row operations ---------------------------------------------------------------------

MmStatus MMCenteraInfoDB::addRowToTable(MMCenteraInfo_t& row, DBtran* tran) {
    return insertRow<MMCenteraInfo>(row, tran);
}

MmStatus MMCenteraInfoDB::getRowForQuery(char* where, MMCenteraInfo_t& row, DBtran* tran) {
    return rowForQuery<MMCenteraInfo>(where, row, tran);
}

MmStatus MMCenteraInfoDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMCenteraInfo>(where, tran);
}

MmStatus MMCenteraInfoDB::GetListForQuery(char* where, char* orderBy, MMCenteraInfo_t*& list, int& count, DBtran* tran,
                                          const char* file, int line) {
    return listForQuery<MMCenteraInfo>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMCenteraInfoDB::executeUpdateQuery(char* where, char* set, int& rc, DBtran* tran) {
    return updateForQuery<MMCenteraInfo>(where, set, tran, &rc);
}

void MMCenteraInfoDB::DeleteList(MMCenteraInfo_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

MmStatus MMCenteraInfoDB::updateCluster(int centeraId, const std::string& set, DBtran* tran) {
    std::string where = MMDBsprintfSized("CenteraId = %d ", centeraId);
    // executeUpdateQuery takes a writable char*, so the const SET text is copied first.
    std::string setText = set;
    int rc = 0;
    return executeUpdateQuery(where.data(), setText.data(), rc, tran);
}

// ---- Clusters -----------------------------------------------------------------------------------

MmStatus MMCenteraInfoDB::getInfo(int centeraId, MMCenteraInfo_t& row, DBtran* tran) {
    // For centeraId 3 this builds "CenteraId = 3".
    std::string where = MMDBsprintfSized("%s = %d", "CenteraId", centeraId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMCenteraInfoDB::getInfoByMountPath(int mountPathId, MMCenteraInfo_t& row, DBtran* tran) {
    // The cluster is found through its link row in MMMountPathToStorageDevice, not by a column of
    // MMCenteraInfo.
    std::string where = MMDBsprintfSized(
        "CenteraId IN (SELECT CenteraId from MMMountPathToStorageDevice WHERE MountPathId = %d)", mountPathId);
    return getRowForQuery(where.data(), row, tran);
}

MmStatus MMCenteraInfoDB::getList(MMCenteraInfo_t*& list, int& count, DBtran* tran) {
    // A char array rather than a literal, because GetListForQuery needs a writable char*; only
    // clusters with a positive CenteraId are listed.
    char where[] = "CenteraId > 0";
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMCenteraInfoDB::addCenteraInfo(MMCenteraInfo_t& row, int& id, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* work) -> MmStatus {
        // The naming below needs the CenteraId that the insert writes back into row, so the insert
        // must come first.
        if (addRowToTable(row, work) != 0) return -1;
        id = row.CenteraId;
        char name[512];
        // For a new CenteraId of 5 the name is "CenteraCluster_5"; 512 bytes is ample for the
        // prefix and any int.
        std::snprintf(name, sizeof name, "CenteraCluster_%d", row.CenteraId);
        std::string where = MMDBsprintfSized("CenteraId = %d", row.CenteraId);
        std::string set = MMDBsprintfSized("%s = '%s'", "FriendlyName", name);
        int rc = 0;
        // The naming update runs in the same work transaction as the insert; if it fails the
        // lambda answers -1 and row.FriendlyName is left unchanged.
        if (executeUpdateQuery(where.data(), set.data(), rc, work) != 0) return -1;
        // Copies the stored name into the caller's row, bounded by the field's size, so the record
        // matches what was written.
        zkstrcpy(row.FriendlyName, name, sizeof row.FriendlyName);
        return 0;
    });
}

MmStatus MMCenteraInfoDB::deleteCenteraInfo(int centeraId, DBtran* tran) {
    std::string where = MMDBsprintfSized("CenteraId = %d", centeraId);
    // where lives in this frame and is captured by reference, which is valid because
    // runInTransaction returns before the frame ends.
    return runInTransaction(tran, [&](DBtran* work) { return deleteRowForQuery(where.data(), work); });
}

MmStatus MMCenteraInfoDB::updateCenteraInfo(int centeraId, const MMCenteraInfo_t& row, DBtran* tran) {
    // Builds one SET text for ten columns; the four sizes go in as their raw _h and _l ints, so
    // the row must already hold split halves.
    return updateCluster(centeraId,
                         MMDBsprintfSized("ClusterName = '%s', FriendlyName = '%s', ClusterId = '%s', Version = '%s', "
                                          "CapacityMB_h = %d, CapacityMB_l = %d, FreeSpaceMB_h = %d, FreeSpaceMB_l = "
                                          "%d, ReplicateAddress = '%s', ApiRetryInterval = %d",
                                          row.ClusterName, row.FriendlyName, row.ClusterId, row.Version,
                                          row.CapacityMB_h, row.CapacityMB_l, row.FreeSpaceMB_h, row.FreeSpaceMB_l,
                                          row.ReplicateAddress, row.ApiRetryInterval),
                         tran);
}

MmStatus MMCenteraInfoDB::setHalves(int centeraId, const char* highColumn, const char* lowColumn, long long value,
                                    DBtran* tran) {
    long high = 0;
    long low = 0;
    // dLongToLongDB writes the two halves of value into high and low.
    dLongToLongDB(value, &high, &low);
    // The low half goes in as its signed 32-bit value, as every _l column holds it.
    return updateCluster(centeraId,
                         MMDBsprintfSized("%s = %d, %s = %d", highColumn, static_cast<int>(high), lowColumn,
                                          static_cast<int>(static_cast<unsigned int>(low))),
                         tran);
}

MmStatus MMCenteraInfoDB::setCapacityMB(int centeraId, long long megabytes, DBtran* tran) {
    // Only the column pair differs between the two size setters.
    return setHalves(centeraId, "CapacityMB_h", "CapacityMB_l", megabytes, tran);
}

MmStatus MMCenteraInfoDB::setFreeSpaceMB(int centeraId, long long megabytes, DBtran* tran) {
    return setHalves(centeraId, "FreeSpaceMB_h", "FreeSpaceMB_l", megabytes, tran);
}

MmStatus MMCenteraInfoDB::setReplicateAddress(int centeraId, const char* address, DBtran* tran) {
    std::string set;
    // When readySqlAssignment rejects the address, the error is recorded and no update runs.
    if (!readySqlAssignment("ReplicateAddress", address, set)) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return updateCluster(centeraId, set, tran);
}

MmStatus MMCenteraInfoDB::setApiRetryInterval(int centeraId, int interval, DBtran* tran) {
    // For interval 30 the SET text is "ApiRetryInterval = 30".
    return updateCluster(centeraId, MMDBsprintfSized("%s = %d", "ApiRetryInterval", interval), tran);
}
