// MMDataPathDB: the default path of a copy, flag changes, removal with its event, and failover.
#include <string>

#include "Db/Tbl/APP_AppToDataPath.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Log/MMDebug.h"

namespace {

constexpr const char* kDefaultOfCopy = "CopyId = %d AND ((Flag & %d) = %d) ";
constexpr const char* kUpdateByKeys = "CopyId = %d AND DrivePoolId = %d AND HostClientId = %d and SpareGroupId = %d";
constexpr const char* kSetFlagBits = "Flag = (Flag | (%d)) & (~%d)";
constexpr const char* kLinksOfPath = "DatapathId = %d";
constexpr const char* kPathById = "DatapathId = %d";
constexpr const char* kPathsOfCopy = "CopyId = %d";

// Removal events: (spare group, paths left) → id.
constexpr int kRemovedWithSpareGroup = 0x2000010A;
constexpr int kRemovedLastWithSpareGroup = 0x2000010B;
constexpr int kRemovedWithoutSpareGroup = 0x2000010C;
constexpr int kRemovedLastWithoutSpareGroup = 0x2000010D;

constexpr int kFlagBitsOfUpdate = MM_DATAPATH_DEFAULT | MM_DATAPATH_SELECTED | MM_DATAPATH_ENABLED;

}  // namespace

// ---- The default ---------------------------------------------------------------------------------

MmStatus MMDataPathDB::getDefaultCandidate(int copyId, MMDataPath_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kDefaultOfCopy, copyId, MM_DATAPATH_DEFAULT,
                      MM_DATAPATH_DEFAULT);
    if (getRowForQuery(where, row, tran) == 0) return 0;
    setErrorCode(MM_STATUS_NO_DEFAULT_DATAPATH);
    return -1;
}

MmStatus MMDataPathDB::getDefaultCandidateForSC(int copyId, int componentNameId, int dataType, int unused,
                                                MMDataPath_t& row, DBtran* tran) {
    MMMiscDB misc(*getLogger());
    APP_AppToDataPath_t* links = nullptr;
    int count = 0;
    if (misc.getDataPathListByCopyForSC(copyId, componentNameId, dataType, unused, links, count, tran) != 0) {
        getErrCodeAndString(misc);
        return -1;
    }
    if (count == 0) {
        setErrorCode(MM_STATUS_NO_DEFAULT_DATAPATH);
        return -1;
    }
    const MmStatus answer = getInfoByDataPathId(links[0].dataPathId, row, tran);
    misc.DeleteList(links, __FILE__, __LINE__);
    return answer;
}

MmStatus MMDataPathDB::getDefaultLibraryForSP(int storagePolicyId, int& libraryId, DBtran* tran) {
    MMMiscDB misc(*getLogger());
    ArchGroup_t policy;
    if (misc.getSPInfo(storagePolicyId, policy, tran) != 0) {
        getErrCodeAndString(misc);
        return -1;
    }
    MMDataPath_t path;
    if (getDefaultCandidate(policy.defaultCopy, path, tran) != 0) return -1;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByDrvPoolId(path.DrivePoolId, library, tran) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    libraryId = library.LibraryId;
    return 0;
}

MmStatus MMDataPathDB::getActiveCandidate(int copyId, MMDataPath_t& row, DBtran* tran) {
    return getActiveCandidateByJobId(copyId, 0, row, tran);
}

// ---- Flags ---------------------------------------------------------------------------------------

MmStatus MMDataPathDB::updateCF(MMDataPath_t path, int flag, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kUpdateByKeys, path.CopyId, path.DrivePoolId,
                      path.HostClientId, path.SpareGroupId);
    const int removed = (flag & MM_DATAPATH_ENABLED) != 0 ? 0 : MM_DATAPATH_ENABLED;
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetFlagBits, flag & kFlagBitsOfUpdate, removed);
    int returnCode = 0;
    if (executeUpdateQuery(where, set, returnCode, tran) == 0) return 0;
    getLogger()->Debug("MMDataPathDB::updateCF",
                       "Failed to update datapath entry for copyId[%d] drivePoolId[%d] clientId[%d] "
                       "spareGroupId[%d]. DBError[%d]",
                       path.CopyId, path.DrivePoolId, path.HostClientId, path.SpareGroupId, getDBError());
    return -1;
}

// ---- Removal -------------------------------------------------------------------------------------

MmStatus MMDataPathDB::removeCF(MMDataPath_t path, DBtran* tran) {
    if ((path.Flag & MM_DATAPATH_DEFAULT) != 0) {
        MMDataPath_t* list = nullptr;
        int count = 0;
        if (getListByCopy(path.CopyId, list, count, nullptr) != 0) return -1;
        MmStatus promoted = 0;
        for (int i = 0; i < count; ++i) {
            if (list[i].DataPathId == path.DataPathId) continue;
            promoted = updateCF(list[i], path.Flag | MM_DATAPATH_DEFAULT, tran);
            break;
        }
        DeleteList(list, __FILE__, __LINE__);
        if (promoted != 0) return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kLinksOfPath, path.DataPathId);
    if (deleteForQuery<APP_AppToDataPath>(where, tran) != 0) return -1;
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kPathById, path.DataPathId);
    return deleteDataPathRow(where, tran);
}

MmStatus MMDataPathDB::deleteDataPathRow(char* where, DBtran* tran) {
    MMDataPath_t first;
    int returnCode = 0;
    if (rowForQuery<MMDataPath>(where, first, nullptr, &returnCode) != 0)
        return returnCode == mmdb::db::kNoData ? 0 : -1;
    if (deleteForQuery<MMDataPath>(where, tran) != 0) return -1;
    logEvent(first);
    return 0;
}

void MMDataPathDB::logEvent(MMDataPath_t path) {
    // Every read runs on objects of its own without a transaction: a failure only withholds the
    // event and leaves this object's error state as it was.
    MMDebug& logger = *getLogger();
    MMLibraryDB libraries(logger);
    MMLibrary_t library;
    if (libraries.getInfoByDrvPoolId(path.DrivePoolId, library, nullptr) != 0) return;
    MMDrivePoolDB pools(logger);
    MMDrivePool_t pool;
    if (pools.getInfo(path.DrivePoolId, pool, nullptr) != 0) return;
    MMMiscDB misc(logger);
    APP_Client_t client;
    if (misc.getClientInfo(path.HostClientId, client, nullptr) != 0) return;
    ArchGroupCopy_t copy;
    if (misc.getSPCopyInfo(path.CopyId, copy, nullptr) != 0) return;
    ArchGroup_t policy;
    if (misc.getSPInfo(copy.archGroupId, policy, nullptr) != 0) return;

    MMDataPathDB others(logger);
    MMDataPath_t* list = nullptr;
    int remaining = 0;
    if (others.getListByCopy(path.CopyId, list, remaining, nullptr) != 0) remaining = 0;
    others.DeleteList(list, __FILE__, __LINE__);

    const bool withSpareGroup = path.SpareGroupId > 0;
    MMSpareGroup_t spareGroup;
    if (withSpareGroup) {
        MMSpareGroupDB spareGroups(logger);
        if (spareGroups.getInfo(path.SpareGroupId, spareGroup, nullptr) != 0) return;
    }
    logger.setMAClientId(path.HostClientId);
    logger.setLibraryId(library.LibraryId);
    if (withSpareGroup) {
        logger << library.AliasName << pool.DrivePoolName << client.name << spareGroup.SpareGroupName << policy.name
               << copy.name;
        logger.MajorEvent(remaining > 0 ? kRemovedWithSpareGroup : kRemovedLastWithSpareGroup, 0, 0);
    } else {
        logger << library.AliasName << client.name << policy.name << copy.name;
        logger.MajorEvent(remaining > 0 ? kRemovedWithoutSpareGroup : kRemovedLastWithoutSpareGroup, 0, 0);
    }
}

MmStatus MMDataPathDB::deleteByCopyId(int copyId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kPathsOfCopy, copyId);
    return work.finish(deleteDataPathRow(where, work.get()));
}

// ---- Failover ------------------------------------------------------------------------------------

MmStatus MMDataPathDB::doCopyFailover(int, int copyId, MMDataPath_t& selected, DBtran* tran) {
    MMDataPath_t* list = nullptr;
    int count = 0;
    if (getListByCopy(copyId, list, count, nullptr) != 0) return -1;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        if ((list[i].Flag & MM_DATAPATH_ENABLED) == 0) continue;
        bool available = false;
        if (isCopyFailoverAvailable(list[i].HostClientId, list[i].DrivePoolId, available) != 0 || !available) continue;
        if ((list[i].Flag & MM_DATAPATH_SELECTED) != 0) {
            selected = list[i];
            DeleteList(list, __FILE__, __LINE__);
            return -1;
        }
        selected = list[i];
        found = true;
    }
    DeleteList(list, __FILE__, __LINE__);
    // No enabled path on line: nothing to mark (the caller's row is left as it came).
    if (!found) return 0;
    selected.Flag |= MM_DATAPATH_SELECTED;
    return updateCF(selected, selected.Flag, tran);
}

MmStatus MMDataPathDB::isCopyFailoverAvailable(int hostClientId, int drivePoolId, bool& available) {
    available = false;
    MMHostDB hosts(*getLogger());
    MMHost_t host;
    if (hosts.getInfoByClientId(hostClientId, host, nullptr) != 0) return -1;
    if (host.MmHostSoftState == 0 || host.MmHostEnabled == 0) return 0;
    MMDrivePoolDB pools(*getLogger());
    MMDrivePool_t pool;
    if (pools.getInfo(drivePoolId, pool, nullptr) != 0) return -1;
    available = pool.DrivePoolSoftState != 0 && pool.DrivePoolEnabled != 0;
    return 0;
}
