// MMMiscDB: mount paths of distributed storages, sub-client log-cache dumps on mount paths, the
// distributed-storage pools of libraries, and the combinations a storage pool lacks.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Db/Proc/MMGetMPDeviceAndMACombinationMissingFromStoragePool.h"
#include "Db/Tbl/APP_SubclientToMountpathMapping.h"
#include "Db/Tbl/MMMountPathToDistributedStorage.h"
#include "Db/Tbl/MMSDSStoragePool.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Config/ZKGlobalParam.h"
#include "Platform/DB/ReturnCodes.h"

// ---- Storage pools --------------------------------------------------------------------------------

MmStatus MMMiscDB::getMissingMPDeviceAndMAFromStoragePool(MissingStoragePoolCombinations& combinations,
                                                          std::string& storagePoolName, int input, DBtran* tran) {
    MMGetMPDeviceAndMACombinationMissingFromStoragePool call(tran);
    combinations.clear();
    // enabled starts at 0, so unless the parameter reads non-zero, the call answers 0 with the map
    // already emptied.
    int enabled = 0;
    ZKGlobalParam::get("EnableStoragePool", enabled, nullptr);
    if (enabled == 0) return 0;
    call.setIsolationType(4);
    call.setValues(input);
    int state = 0;
    int rc = 0;
    while ((rc = getNextRow(call, &state, -1, 0)) == 0) {
        const auto& row = *call.getDataPtr();
        // Each entry is keyed by mount path id and holds the device id, then the MA id and the
        // mount path name, as nested pairs.
        combinations.emplace(row.o_MountPathId,
                             std::make_pair(row.o_DeviceId, std::make_pair(row.o_MAId, std::string(row.o_MountPathName))));
        // The name left is the last row's; when no row comes back, the caller's storagePoolName is
        // not changed.
        storagePoolName = row.o_StoragePoolName;
    }
    return rc == mmdb::db::kNoData ? 0 : -1;
}

MmStatus MMMiscDB::addSDSStoragePool(MMSDSStoragePool_t& pool, DBtran* tran) {
    MMSDSStoragePool pools(tran);
    pools.setValues(&pool);
    // Any insert failure answers -1 without recording an error status.
    return pools.rowInsert(true) == 0 ? 0 : -1;
}

MmStatus MMMiscDB::updateSDSStoragePool(MMSDSStoragePool_t& pool, DBtran* tran) {
    MMSDSStoragePool pools(tran);
    // The row to change is chosen by the StoragePoolId inside pool itself.
    pools.setWhere("StoragePoolId = %d", pool.StoragePoolId);
    pools.setValues(&pool);
    return pools.rowUpdate(nullptr) == 0 ? 0 : -1;
}

MmStatus MMMiscDB::getSDSStoragePoolByLibraryId(int libraryId, MMSDSStoragePool_t& pool, DBtran* tran) {
    MMSDSStoragePool pools(tran);
    pools.setWhere("LibraryId= %d", libraryId);
    // "No row" and a failed read both answer -1, and pool is then left as the caller had it.
    if (getOneRow(pools, false, -1, 0) != 0) return -1;
    pool = *pools.getDataPtr();
    return 0;
}

// ---- Sub-client log-cache dumps and distributed storages ------------------------------------------
// These run outside any transaction.

MmStatus MMMiscDB::isMPHasSubclientLogCacheDump(int mountPathId, bool& has) {
    APP_SubclientToMountpathMapping links(nullptr);
    has = false;
    links.setWhere("mountPathId = %d", mountPathId);
    const int rc = getOneRow(links, false, -1, 0);
    if (rc == 0) has = true;
    // No row is a success with has false; only other database failures answer -1.
    return rc == 0 || rc == mmdb::db::kNoData ? 0 : -1;
}

// A mount path may hold two link rows (the key is both columns): the first one decides, and the
// update addresses every row of the mount path.
MmStatus MMMiscDB::setDistributedStorageForMountPath(int mountPathId, int distributedStorageId) {
    MMMountPathToDistributedStorage links(nullptr);
    links.setWhere("mountPathId = %d", mountPathId);
    int rc = getOneRow(links, false, -1, 0);
    if (rc == 0) {
        // An equal id answers 0 without writing anything.
        if (links.getDataPtr()->DistributedStorageId == distributedStorageId) return 0;
        rc = links.rowUpdate("DistributedStorageId = %d", distributedStorageId);
        if (rc == 0) return 0;
        setFailureCode(MM_STATUS_UPDATE_FAILED, rc);
        return -1;
    }
    // A failed read, as opposed to "no row", is recorded as row-not-found along with the database
    // code.
    if (rc != mmdb::db::kNoData) {
        setFailureCode(MM_STATUS_ROW_NOT_FOUND, rc);
        return -1;
    }
    // Reached only on "no row": the mount path gets its first link row.
    MMMountPathToDistributedStorage_t row;
    row.MountPathId = mountPathId;
    row.DistributedStorageId = distributedStorageId;
    links.setValues(&row);
    rc = links.rowInsert(true);
    if (rc == 0) return 0;
    setFailureCode(MM_STATUS_INSERT_FAILED, rc);
    return -1;
}

MmStatus MMMiscDB::getDistributedStorageForMountPath(int mountPathId, int& distributedStorageId) {
    MMMountPathToDistributedStorage links(nullptr);
    links.setWhere("MountPathId = %d", mountPathId);
    const int rc = getOneRow(links, false, -1, 0);
    if (rc == 0) {
        distributedStorageId = links.getDataPtr()->DistributedStorageId;
        return 0;
    }
    // "No row" and a failed read are both recorded as row-not-found, with the database code kept
    // apart.
    setFailureCode(MM_STATUS_ROW_NOT_FOUND, rc);
    return -1;
}

MmStatus MMMiscDB::getMountPathsForDistributedStorage(int distributedStorageId, std::vector<int>& mountPaths) {
    MMMountPathToDistributedStorage links(nullptr);
    links.setWhere("DistributedStorageId = %d", distributedStorageId);
    int state = 0;
    int rc = 0;
    while ((rc = getNextRow(links, &state, -1, 0)) == 0) mountPaths.push_back(links.getDataPtr()->MountPathId);
    // Ids are appended to the caller's vector without clearing it; on failure, the ids read before
    // it remain.
    if (rc == mmdb::db::kNoData) return 0;
    setFailureCode(MM_STATUS_ROW_NOT_FOUND, rc);
    return -1;
}

// Status, error flag and database code are recorded together, so a caller reads all three from one
// failure.
void MMMiscDB::setFailureCode(int status, int returnCode) {
    setErrorCode(status);
    setErrorFlag(true);
    setDBError(returnCode);
}
