/*
 * Keeps one disk hardware record per disk and host. Adding skips a disk whose host and OS path are
 * already recorded, updates write only the fields chosen by a bit mask, and deletes go by disk, by
 * device and host, or by device. Lookups and lists go by disk, host, device or path. Flag bit 0x1
 * marks a disk as configured into GlusterFS, and it drives both the to-configure list and the
 * membership checks. Most WHERE texts are formatted into 4096-byte buffers and handed to the
 * wrapper methods at the end, which pass them to the generic row templates.
 */
#include "MediaManager/DBInterface/MMDiskHWInfoDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Log/MMDebug.h"

namespace {

// The flags bit that getDisksToConfigureForHost and anyConfigured test.
constexpr long long kConfiguredIntoGluster = 0x1;
// The mountPathUsageType value that isBrickExistForHost requires.
constexpr int kBrickUsageType = 2;
// APP_AdvanceSettings keeps the settings of a client group under this entity type.
constexpr int kClientGroupEntityType = 28;

}  // namespace

MMDiskHWInfoDB::MMDiskHWInfoDB(MMDebug& logger) { initBase(logger, "MMDiskHWInfoDB"); }

MMDiskHWInfoDB::~MMDiskHWInfoDB() = default;

// ---- Writing ---------------------------------------------------------------------------------------

MmStatus MMDiskHWInfoDB::addDiskHWInfo(MMDiskHWInfo_t& disk, DBtran* tran) {
    MMDiskHWInfo_t recorded;
    // A record with the same host and OS path counts as success; nothing is inserted and the
    // caller's disk is left unchanged.
    if (getInfoByHostAndDiskPath(disk.hostId, disk.deviceOSPath, recorded, tran) == 0) {
        getLogger()->Debug("MMDiskHWInfoDB::addDiskHWInfo", "Disk already configured with host[%d] path[%s]",
                           disk.hostId, disk.deviceOSPath);
        return 0;
    }
    return insertRow<MMDiskHWInfo>(disk, tran);
}

MmStatus MMDiskHWInfoDB::updateDiskHWInfo(MMDiskHWInfo_t& disk, unsigned long long mask, DBtran* tran) {
    // Each assignment is formatted to its own length, so long paths and properties are stored
    // whole.
    std::string set;
    // Appends an assignment only when its bit is in the mask, putting commas between assignments.
    // Example: DISKHW_HOST_ID with DISKHW_FLAGS gives "hostId = 7, flags = 1".
    auto assign = [&](unsigned long long bit, const std::string& assignment) {
        if ((mask & bit) == 0) return;
        if (!set.empty()) set += ", ";
        set += assignment;
    };
    assign(DISKHW_SERIAL_NUM, MMDBsprintfSized("diskSerialNum = '%s'", disk.diskSerialNum));
    assign(DISKHW_HOST_ID, MMDBsprintfSized("hostId = %d", disk.hostId));
    assign(DISKHW_BLOCK_SIZE, MMDBsprintfSized("blockSize = %d", disk.blockSize));
    assign(DISKHW_NUM_BLOCKS, MMDBsprintfSized("numBlocks = %lld", disk.numBlocks));
    assign(DISKHW_FLAGS, MMDBsprintfSized("flags = %lld", disk.flags));
    assign(DISKHW_DEVICE_LOCATION, MMDBsprintfSized("deviceLocation = '%s'", disk.deviceLocation));
    assign(DISKHW_DEVICE_OS_PATH, MMDBsprintfSized("deviceOSPath = '%s'", disk.deviceOSPath));
    assign(DISKHW_CAPACITY_MB, MMDBsprintfSized("diskCapacityMB = %lld", disk.diskCapacityMB));
    assign(DISKHW_ERROR_CODE, MMDBsprintfSized("ErrorCode = %d", disk.ErrorCode));
    // A null Properties text is stored as empty text.
    assign(DISKHW_PROPERTIES,
           MMDBsprintfSized("Properties = '%s'", disk.Properties != nullptr ? disk.Properties : ""));
    assign(DISKHW_DEVICE_ID, MMDBsprintfSized("deviceId = %d", disk.deviceId));
    assign(DISKHW_BLOCK_NUMBER, MMDBsprintfSized("blockNumber = %d", disk.blockNumber));
    // An empty mask, or one with no known bit, returns 0 without touching the database.
    if (set.empty()) return 0;

    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "diskId = %d", disk.diskId);
    if (executeUpdateQuery(where, set.data(), tran) == 0) return 0;
    // The failure is logged with the database code and text before returning -1.
    getLogger()->Error("MMDiskHWInfoDB::updateDiskHWInfo",
                       "Update diskHWInfo diskId[%d] failed due to dbErr[%d]. Error Message [%s]", disk.diskId,
                       getDBError(), getLastErrorText());
    return -1;
}

MmStatus MMDiskHWInfoDB::deleteDiskHWInfo(int diskId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "diskId = %d", diskId);
    return deleteForQuery<MMDiskHWInfo>(where, tran);
}

MmStatus MMDiskHWInfoDB::deleteDiskHWInfoByDeviceAndHost(int deviceId, int hostId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "deviceId = %d AND hostId = %d", deviceId, hostId);
    return deleteForQuery<MMDiskHWInfo>(where, tran);
}

MmStatus MMDiskHWInfoDB::deleteDiskHwInfoByDeviceId(int deviceId, DBtran* tran) {
    MMDiskHWInfo binding(tran);
    binding.setWhere("deviceId = %d", deviceId);
    // Any nonzero result of rowDelete becomes -1, and no error status is recorded on this object.
    return binding.rowDelete() == 0 ? 0 : -1;
}

// ---- Reading ---------------------------------------------------------------------------------------

MmStatus MMDiskHWInfoDB::getInfoByDiskId(int diskId, MMDiskHWInfo_t& disk, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "diskId = %d", diskId);
    return getRowForQuery(where, disk, tran);
}

MmStatus MMDiskHWInfoDB::getInfoByHostAndDiskPath(int hostId, const char* path, MMDiskHWInfo_t& disk, DBtran* tran) {
    if (path == nullptr) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    // A path of 1,024 characters, every quote doubled, still fits.
    char where[4096];
    // The host and path must both match exactly; the lookup returns the first such row.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "hostId = %d AND deviceOSPath = '%s'", hostId, path);
    return getRowForQuery(where, disk, tran);
}

MmStatus MMDiskHWInfoDB::getInfoByHostAndDevice(int hostId, int deviceId, MMDiskHWInfo_t& disk, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "hostId = %d AND deviceId = %d", hostId, deviceId);
    return getRowForQuery(where, disk, tran);
}

MmStatus MMDiskHWInfoDB::getListByHostId(int hostId, MMDiskHWInfo_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "hostId = %d", hostId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDiskHWInfoDB::getListByHostAndDevice(int hostId, int deviceId, MMDiskHWInfo_t*& list, int& count,
                                                DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "hostId = %d AND deviceId = %d", hostId, deviceId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDiskHWInfoDB::getListByDeviceId(int deviceId, MMDiskHWInfo_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "deviceId = %d", deviceId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDiskHWInfoDB::getDisksToConfigureForHost(int hostId, MMDiskHWInfo_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // Selects the host's disks whose flags lack bit 0x1, which are the ones not yet configured
    // into GlusterFS.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "hostId = %d AND (flags & %d) = 0", hostId,
                      static_cast<int>(kConfiguredIntoGluster));
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

namespace {

// Scans the selected disks in diskId order for one configured into GlusterFS.
MmStatus anyConfigured(MMBaseDB& owner, MMDiskHWInfo& binding, bool& partOfGluster) {
    int state = 0;
    for (;;) {
        // Walks the cursor one row at a time and stops at the first disk with bit 0x1 set, closing
        // the cursor early.
        const int returnCode = getNextRow(binding, &state, 0, 0);
        // Running out of rows is the "not part of GlusterFS" answer; partOfGluster keeps the false
        // value the callers set.
        if (returnCode == mmdb::db::kNoData) return 0;
        if (returnCode != 0) {
            // A failed read is no answer: reporting "not part of GlusterFS" would be a guess.
            owner.setDBError(returnCode);
            owner.setError(MM_STATUS_FETCH_FAILED, binding.getErrorStr(returnCode));
            return -1;
        }
        if ((binding.getDataPtr()->flags & kConfiguredIntoGluster) != 0) {
            partOfGluster = true;
            binding.closeCursor();
            return 0;
        }
    }
}

}  // namespace

// Checks only the host's disks on one device; the overload below checks every disk of the host.
MmStatus MMDiskHWInfoDB::isHostPartOfGluster(int hostId, int deviceId, bool& partOfGluster, DBtran* tran) {
    partOfGluster = false;
    MMDiskHWInfo binding(tran);
    binding.setWhere("hostId = %d and deviceId = %d", hostId, deviceId);
    return anyConfigured(*this, binding, partOfGluster);
}

MmStatus MMDiskHWInfoDB::isHostPartOfGluster(int hostId, bool& partOfGluster, DBtran* tran) {
    partOfGluster = false;
    MMDiskHWInfo binding(tran);
    binding.setWhere("hostId = %d", hostId);
    return anyConfigured(*this, binding, partOfGluster);
}

MmStatus MMDiskHWInfoDB::isBrickExistForHost(int hostId, std::string path, bool& exists, MMDiskHWInfo_t& disk,
                                             DBtran* tran) {
    // exists and disk change only when a row matches host, path and usage type 2. Any other failed
    // read returns -1 with exists left false.
    exists = false;
    MMDiskHWInfo binding(tran);
    binding.setWhere("hostId = %d AND deviceOSPath = '%s' AND mountPathUsageType = %d", hostId, path.c_str(),
                     kBrickUsageType);
    const int returnCode = getOneRow(binding, false, -1, 0);
    if (returnCode == mmdb::db::kNoData) return 0;
    if (returnCode != 0) return -1;
    exists = true;
    disk = *binding.getDataPtr();
    return 0;
}

// The int after clientId is ignored. The group must have an enabled StoragePool setting whose
// value is 'true'. If several of the client's groups qualify, TOP 1 without an order may pick any
// of them.
MmStatus MMDiskHWInfoDB::getClientGroupInfo(int clientId, int, APP_ClientGroup_t& group, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      " id IN (SELECT TOP 1 A.ClientGroupId FROM APP_ClientGroupAssoc A, APP_AdvanceSettings S WHERE "
                      "A.ClientId = %d AND S.EntityType = %d AND S.EntityId = A.ClientGroupId AND S.keyName = '%s' "
                      "AND CONVERT(nvarchar(max),S.value) = 'true' AND S.enabled = 1)",
                      clientId, kClientGroupEntityType, "StoragePool");
    int returnCode = 0;
    if (rowForQuery<APP_ClientGroup>(where, group, tran, &returnCode) == 0) return 0;
    // Adds a hint to the error text when no qualifying group row is found, and still returns -1.
    if (returnCode == mmdb::db::kNoData) setErrorText("The APP_Client may not be installed?");
    return -1;
}

// ---- Wrappers ------------------------------------------------------------------------------------------

MmStatus MMDiskHWInfoDB::getRowForQuery(char* where, MMDiskHWInfo_t& disk, DBtran* tran) {
    // Reads the first row matching the WHERE text.
    return rowForQuery<MMDiskHWInfo>(where, disk, tran);
}

// A null WHERE or order is passed through unchanged to listForQuery.
MmStatus MMDiskHWInfoDB::GetListForQuery(char* where, char* orderBy, MMDiskHWInfo_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<MMDiskHWInfo>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDiskHWInfoDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMDiskHWInfo>(where, set, tran);
}

void MMDiskHWInfoDB::DeleteList(MMDiskHWInfo_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }
