// MMDataPathDB: the default path of a copy, flag changes, removal with its event, and failover.
#include <set>
#include <string>
#include <vector>

#include "Db/Proc/ArchSetDefaultDataPathForDependentCopies.h"
#include "Db/Tbl/APP_AppToDataPath.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "MediaManager/DBInterface/StatementText.h"
#include "Platform/AppManager/TRRToSubClientDB.h"
#include "Platform/Log/MMDebug.h"

namespace {

// With bit 1 passed as both mask and value, a row matches whenever its Flag holds the default bit,
// whatever else it holds: Flag 7 gives 7 & 1 = 1, a match; Flag 4 gives 0, no match.
constexpr const char* kDefaultOfCopy = "CopyId = %d AND ((Flag & %d) = %d) ";
constexpr const char* kUpdateByKeys = "CopyId = %d AND DrivePoolId = %d AND HostClientId = %d and SpareGroupId = %d";
// The first value is ORed in and the second cleared afterwards, so one statement can both add and
// remove bits. For example, Flag 13 with add 2 and clear 4 becomes (13 | 2) & ~4 = 11.
constexpr const char* kSetFlagBits = "Flag = (Flag | (%d)) & (~%d)";
// Selects the path's application links, which removeCF deletes before it deletes the path row.
constexpr const char* kLinksOfPath = "DatapathId = %d";
constexpr const char* kPathById = "DatapathId = %d";
constexpr const char* kPathsOfCopy = "CopyId = %d";

// Removal events: (spare group, paths left) → id.
constexpr int kRemovedWithSpareGroup = 0x2000010A;
constexpr int kRemovedLastWithSpareGroup = 0x2000010B;
constexpr int kRemovedWithoutSpareGroup = 0x2000010C;
constexpr int kRemovedLastWithoutSpareGroup = 0x2000010D;

// The reason with which a media group's current volume is marked full when the group moves.
constexpr int kFullOnMigration = 42017;

// updateCF can add only these bits. A caller's bit 8 or higher bits are masked out, so the silo
// bit is never set or cleared here.
constexpr int kFlagBitsOfUpdate = MM_DATAPATH_DEFAULT | MM_DATAPATH_SELECTED | MM_DATAPATH_ENABLED;

}  // namespace

// ---- The default ---------------------------------------------------------------------------------

MmStatus MMDataPathDB::getDefaultCandidate(int copyId, MMDataPath_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kDefaultOfCopy, copyId, MM_DATAPATH_DEFAULT,
                      MM_DATAPATH_DEFAULT);
    // Every failure of the read is reported as 923, whether no row matched or the read itself
    // failed, and this replaces the reason the read left.
    if (getRowForQuery(where, row, tran) == 0) return 0;
    setErrorCode(MM_STATUS_NO_DEFAULT_DATAPATH);
    return -1;
}

MmStatus MMDataPathDB::getDefaultCandidateForSC(int copyId, int componentNameId, int dataType, int unused,
                                                MMDataPath_t& row, DBtran* tran) {
    MMMiscDB misc(*getLogger());
    APP_AppToDataPath_t* links = nullptr;
    int count = 0;
    // The fourth integer is handed on to MMMiscDB as it stands. The links come back in their
    // precedence order, and only the first one is used.
    if (misc.getDataPathListByCopyForSC(copyId, componentNameId, dataType, unused, links, count, tran) != 0) {
        getErrCodeAndString(misc);
        return -1;
    }
    // An empty link list means the sub-client has no usable path of this copy, which is reported
    // as the missing default.
    if (count == 0) {
        setErrorCode(MM_STATUS_NO_DEFAULT_DATAPATH);
        return -1;
    }
    // This answer is returned as it stands, so a link whose path row is gone gives the lookup's
    // own status rather than 923. The link list is freed on either outcome.
    const MmStatus answer = getInfoByDataPathId(links[0].dataPathId, row, tran);
    misc.DeleteList(links, __FILE__, __LINE__);
    return answer;
}

// The chain runs from the policy to its default copy, then to that copy's default path, then to
// the library of the path's drive pool. Each helper's error is copied into this object. A missing
// default leaves 923.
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
    // Bit 4 is cleared only when the caller's flag lacks it. So flag 3 keeps or adds bits 1 and 2
    // and disables the path, while flag 7 adds bits 1, 2 and 4 and clears nothing.
    const int removed = (flag & MM_DATAPATH_ENABLED) != 0 ? 0 : MM_DATAPATH_ENABLED;
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetFlagBits, flag & kFlagBitsOfUpdate, removed);
    int returnCode = 0;
    // An update that matches no row still answers 0. Only a failing statement is logged, with the
    // database error, and answers -1.
    if (executeUpdateQuery(where, set, returnCode, tran) == 0) return 0;
    getLogger()->Debug("MMDataPathDB::updateCF",
                       "Failed to update datapath entry for copyId[%d] drivePoolId[%d] clientId[%d] "
                       "spareGroupId[%d]. DBError[%d]",
                       path.CopyId, path.DrivePoolId, path.HostClientId, path.SpareGroupId, getDBError());
    return -1;
}

// ---- Removal -------------------------------------------------------------------------------------

MmStatus MMDataPathDB::removeCF(MMDataPath_t path, DBtran* tran) {
    // Only a default path elects a successor. Any other path is removed without touching the
    // copy's remaining paths.
    if ((path.Flag & MM_DATAPATH_DEFAULT) != 0) {
        MMDataPath_t* list = nullptr;
        int count = 0;
        // The list is read without the caller's transaction and before anything is deleted, so a
        // failed read leaves the path in place.
        if (getListByCopy(path.CopyId, list, count, nullptr) != 0) return -1;
        MmStatus promoted = 0;
        // The list order "Flag DESC, Priority" makes the successor the first other path. If the
        // removed path is the only one, nothing is promoted and the copy is left without a
        // default.
        for (int i = 0; i < count; ++i) {
            if (list[i].DataPathId == path.DataPathId) continue;
            // The removed path's flag plus bit 1 is passed. Because updateCF clears bit 4 when the
            // flag lacks it, the successor's enabled bit ends up matching the removed path's. For
            // example, a removed Flag 7 and a successor Flag 4 give (4 | 7) & ~0 = 7.
            promoted = updateCF(list[i], path.Flag | MM_DATAPATH_DEFAULT, tran);
            break;
        }
        DeleteList(list, __FILE__, __LINE__);
        if (promoted != 0) return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kLinksOfPath, path.DataPathId);
    // The links go first. A failure here returns before the path row or its event is touched.
    if (deleteForQuery<APP_AppToDataPath>(where, tran) != 0) return -1;
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kPathById, path.DataPathId);
    return deleteDataPathRow(where, tran);
}

// The first matching row is read before the delete, because the event needs its keys after the row
// is gone. The read runs outside the caller's transaction.
MmStatus MMDataPathDB::deleteDataPathRow(char* where, DBtran* tran) {
    MMDataPath_t first;
    int returnCode = 0;
    // No matching row is success: nothing is deleted and no event is posted. Any other read
    // failure answers -1.
    if (rowForQuery<MMDataPath>(where, first, nullptr, &returnCode) != 0)
        return returnCode == mmdb::db::kNoData ? 0 : -1;
    if (deleteForQuery<MMDataPath>(where, tran) != 0) return -1;
    // The event is posted only once the delete succeeded, and only for the first row, even when
    // several rows matched.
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
    // A failed count is treated as zero remaining paths, which selects the "last path" variant of
    // the event.
    if (others.getListByCopy(path.CopyId, list, remaining, nullptr) != 0) remaining = 0;
    others.DeleteList(list, __FILE__, __LINE__);

    // A spare pool id above 0 selects the variant that names the drive pool and the spare pool.
    // Failing to read the spare pool withholds the event.
    const bool withSpareGroup = path.SpareGroupId > 0;
    MMSpareGroup_t spareGroup;
    if (withSpareGroup) {
        MMSpareGroupDB spareGroups(logger);
        if (spareGroups.getInfo(path.SpareGroupId, spareGroup, nullptr) != 0) return;
    }
    // The host and library are set on the logger before the values are streamed, so the event is
    // attributed to them.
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
    // OwnTransaction uses the caller's transaction, or opens one when given null. work.get() is
    // the transaction that every statement below must use.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kPathsOfCopy, copyId);
    // Every path of the copy is deleted in one statement. Only the lowest DataPathId gets an
    // event, and no successor is elected.
    return work.finish(deleteDataPathRow(where, work.get()));
}

// ---- Failover ------------------------------------------------------------------------------------

MmStatus MMDataPathDB::doCopyFailover(int, int copyId, MMDataPath_t& selected, DBtran* tran) {
    MMDataPath_t* list = nullptr;
    int count = 0;
    // The list is read outside the caller's transaction, in "Flag DESC, Priority" order. The
    // default (Flag 7) therefore comes before plain enabled paths (Flag 4).
    if (getListByCopy(copyId, list, count, nullptr) != 0) return -1;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        if ((list[i].Flag & MM_DATAPATH_ENABLED) == 0) continue;
        bool available = false;
        // A failed availability check skips the path exactly as an off-line host or pool would.
        if (isCopyFailoverAvailable(list[i].HostClientId, list[i].DrivePoolId, available) != 0 || !available) continue;
        // If the first usable path already carries bit 2, it is copied out and -1 is returned with
        // no error code set. For example, with Flags 7 and 4 and both on line, the default is
        // found first and the answer is -1.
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
    // For example, if the default is off line and the next path has Flag 4, the selected record
    // becomes Flag 6 and updateCF writes (4 | 6) & ~0 = 6. No other path's bit 2 is cleared here.
    selected.Flag |= MM_DATAPATH_SELECTED;
    return updateCF(selected, selected.Flag, tran);
}

// The host is checked first, and an off-line or disabled host answers 0 without reading the pool.
// A failed read answers -1 with available left false.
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

// ---- Adding paths and moving the copy's media groups --------------------------------------------

MmStatus MMDataPathDB::addCF(MMDataPath_t& path, DBtran* tran) {
    MMDataPath_t* list = nullptr;
    int count = 0;
    // The list is used only for its count and is freed at once. An empty copy makes this path its
    // first one.
    if (getListByCopy(path.CopyId, list, count, tran) != 0) return -1;
    DeleteList(list, __FILE__, __LINE__);
    const bool firstOfCopy = count == 0;
    if (firstOfCopy) path.Flag |= MM_DATAPATH_DEFAULT | MM_DATAPATH_SELECTED;
    // Bit 1 always brings bit 2, so a first path arriving with Flag 0 leaves here with Flag 3.
    if ((path.Flag & MM_DATAPATH_DEFAULT) != 0) path.Flag |= MM_DATAPATH_SELECTED;

    MMDataPath_t existing;
    const bool found = getInfo(path.CopyId, path.DrivePoolId, path.HostClientId, path.SpareGroupId, existing, tran) == 0;
    // The bits are the union of the existing row, the request and the enabled bit. For example, an
    // existing Flag 8 and a requested Flag 3 give 15, and updateCF then writes (8 | 7) & ~0 = 15.
    const int bits = (found ? existing.Flag : 0) | path.Flag | MM_DATAPATH_ENABLED;
    // Only a row whose four keys are new is inserted. A failure after the insert answers -1 and
    // leaves the inserted row to the caller's transaction.
    if (!found && insertRow<MMDataPath>(path, tran) != 0) return -1;
    // The copy's media groups follow its first path once the path exists, so they take its
    // DataPathId.
    if (firstOfCopy && migrateDanglingMediaGroup(path, tran) != 0) return -1;
    // The final flag write goes through the four keys, so it reaches both a freshly inserted row
    // and an existing one.
    return updateCF(path, bits, tran);
}

MmStatus MMDataPathDB::migrateDanglingMediaGroup(MMDataPath_t& path, DBtran* tran) {
    MMMediaGroupDB groups(*getLogger());
    MMMediaGroup_t* list = nullptr;
    int count = 0;
    // The copy's media groups are listed without the transaction. They are then moved one by one
    // inside it, and the first failure stops the loop with the group's error copied in.
    if (groups.getListByCopyId(path.CopyId, list, count, nullptr) != 0) {
        getErrCodeAndString(groups);
        return -1;
    }
    MmStatus answer = 0;
    for (int i = 0; i < count && answer == 0; ++i) {
        if (groups.migrateMediaGroup(list[i].MediaGroupId, path.DrivePoolId, path.SpareGroupId, kFullOnMigration, 0,
                                     tran) != 0) {
            getErrCodeAndString(groups);
            answer = -1;
        }
    }
    groups.DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// ---- Removing one path with its media groups -----------------------------------------------------

namespace {

// The default is read first, so a copy without one fails with 923 before anything changes. Then
// the sub-client links of the path are removed, its media groups are moved onto the default's pool
// and spare pool, and finally the row is removed.
MmStatus removeWithMediaGroups(MMDataPathDB& db, const MMDataPath_t& path, DBtran* tran) {
    MMDataPath_t defaultPath;
    if (db.getDefaultCandidate(path.CopyId, defaultPath, nullptr) != 0) return -1;
    TRRToSubClientDB links(*db.getLogger());
    if (links.deleteTRRToSubClientByDPId(0, path.DataPathId, tran) != 0) return -1;
    MMMediaGroupDB groups(*db.getLogger());
    // When the removed path is itself the default, this maps its pool and spare pool onto
    // themselves. Its media groups therefore stay put while removeCF promotes the successor.
    if (groups.replaceDrivePoolAndScratchIdForCopy(path.CopyId, path.DrivePoolId, defaultPath.DrivePoolId,
                                                   path.SpareGroupId, defaultPath.SpareGroupId, tran) != 0) {
        db.getErrCodeAndString(groups);
        return -1;
    }
    return db.removeCF(path, tran);
}

}  // namespace

MmStatus MMDataPathDB::removeCF(int copyId, int drivePoolId, int hostClientId, int spareGroupId, DBtran* tran) {
    MMDataPath_t path;
    // The complete row is read, so removeCF sees the path's Flag and DataPathId.
    if (getInfo(copyId, drivePoolId, hostClientId, spareGroupId, path, nullptr) != 0) return -1;
    return removeWithMediaGroups(*this, path, tran);
}

MmStatus MMDataPathDB::removeCFbyDPId(int dataPathId, DBtran* tran) {
    MMDataPath_t path;
    if (getInfoByDataPathId(dataPathId, path, nullptr) != 0) return -1;
    return removeWithMediaGroups(*this, path, tran);
}

// ---- Removing every path of a drive pool, spare group or host ------------------------------------

namespace {

// What the two bulk removals differ in.
struct BulkRemoval {
    const char* context;
    const char* pathsOf;  // WHERE text of the removed paths
    bool drivePool;       // else a spare group
    // Index i is the message for step i of removePathsOf. Index 6, the dangling media-group move,
    // runs only for drive pools, so the spare-group table leaves it null.
    const char* messages[7];
};

constexpr BulkRemoval kByDrivePool{
    "MMDataPathDB::deleteByDrivePoolId",
    "DrivePoolId = %d",
    true,
    {"Failed to fetch datapath entries for drivepoolId[%d]. Error [%d]",
     "Failed to fetch default datapath for copyId[%d]. Error [%d]",
     "Failed to fetch datapath for copy[%d] and drivepool != [%d]. Error[%d]",
     "Failed to migrate mediagroup for copy[%d] and drivepool[%d] to drivepool[%d] and sparegroup[%d]. Error[%d]",
     "Failed to set datapath[%d] as default with error [%d]",
     "Failed to set default datapath for dependent copies of copy [%d] with error [%d]: %s",
     "Failed to migrate mediagroup for drivepool[%d]. Error[%d]"}};

constexpr BulkRemoval kBySpareGroup{
    "MMDataPathDB::deleteBySpareGruopId",
    "SpareGroupId = %d",
    false,
    {"Failed to fetch datapath entries for sparegroupId[%d]. Error [%d]",
     "Failed to fetch default datapath for copyId[%d]. Error [%d]",
     "Failed to fetch datapath for copyId[%d] and sparegroup != [%d]. Error [%d]",
     "Failed to migrate mediagroup for copy[%d] and spareGroup[%d] to drivepool[%d] and sparegroup[%d]. Error[%d]",
     "Failed to set datapath[%d] as default with error [%d]",
     "Failed to set default datapath for dependent copies of copy [%d] with error [%d]: %s", nullptr}};

// Removes the paths of a drive pool or spare group, electing new defaults where the copy's default
// goes with them and moving the copies' media groups; in one transaction (its own when given none).
MmStatus removePathsOf(MMDataPathDB& db, int removedId, const BulkRemoval& kind, DBtran* tran) {
    OwnTransaction work(db, tran);
    if (work.begin() != 0) return -1;
    DBtran* use = work.get();
    MMDebug& log = *db.getLogger();
    // The dependent-copies procedure is bound to the same transaction as every other statement of
    // the removal.
    ArchSetDefaultDataPathForDependentCopies dependents(use);

    MMDataPath_t* removed = nullptr;
    int removedCount = 0;
    // With no order given, the removed paths come in DataPathId order.
    MmStatus answer = db.GetListForQuery(StatementText(db, kind.pathsOf, removedId), nullptr, removed, removedCount,
                                      use, __FILE__, __LINE__);
    if (answer != 0) {
        log.Debug(kind.context, kind.messages[0], removedId, answer);
        return work.fail();
    }
    std::vector<MMDataPath_t> newDefaults;
    // A copy with several removed paths can push the same new default twice. The repeated updateCF
    // writes the same bits, and this set keeps each copy once for the dependent-copies call.
    std::set<int> copies;
    // Every later failure frees the removed list and rolls back through the transaction helper.
    auto fail = [&] {
        db.DeleteList(removed, __FILE__, __LINE__);
        return work.fail();
    };

    for (int i = 0; i < removedCount; ++i) {
        const MMDataPath_t& path = removed[i];
        MMDataPath_t defaultPath;
        // Any copy of a removed path that has no default fails the whole removal with 923.
        if ((answer = db.getDefaultCandidate(path.CopyId, defaultPath, use)) != 0) {
            log.Debug(kind.context, kind.messages[1], path.CopyId, answer);
            return fail();
        }
        int targetPool = defaultPath.DrivePoolId;
        int targetSpare = defaultPath.SpareGroupId;
        const bool defaultGoes =
            kind.drivePool ? defaultPath.DrivePoolId == removedId : defaultPath.SpareGroupId == removedId;
        if (defaultGoes) {
            MMDataPath_t* others = nullptr;
            int otherCount = 0;
            answer = kind.drivePool ? db.getListByCopyExcept(path.CopyId, removedId, others, otherCount, use)
                                    : db.getListByCopyExceptForSparePool(path.CopyId, removedId, others, otherCount, use);
            if (answer != 0) {
                log.Debug(kind.context, kind.messages[2], path.CopyId, removedId, answer);
                return fail();
            }
            // With no other path left, the media groups move to pool 0 and spare pool 0.
            targetPool = targetSpare = 0;
            if (otherCount > 0) {
                newDefaults.push_back(others[0]);
                targetPool = others[0].DrivePoolId;
                targetSpare = others[0].SpareGroupId;
            }
            db.DeleteList(others, __FILE__, __LINE__);
        }
        MMMediaGroupDB groups(log);
        // For example, removing drive pool 5, where copy 9's default sits on pool 5 with spare
        // pool 2 and its next path on pool 6 with spare pool 3, moves copy 9's media groups from
        // (5, 2) to (6, 3).
        answer = kind.drivePool ? groups.replaceDrivePoolIdForCopy(path.CopyId, path.DrivePoolId, targetPool,
                                                                   path.SpareGroupId, targetSpare, use)
                                : groups.replaceScratchPoolIdForCopy(path.CopyId, path.DrivePoolId, targetPool,
                                                                     path.SpareGroupId, targetSpare, use);
        if (answer != 0) {
            // Both variants keep the media groups' reason.
            db.getErrCodeAndString(groups);
            log.Debug(kind.context, kind.messages[3], path.CopyId, kind.drivePool ? path.DrivePoolId : path.SpareGroupId,
                      targetPool, targetSpare, answer);
            return fail();
        }
    }

    // Election waits until every media group has moved, so getDefaultCandidate in the loop above
    // still finds the old default for each removed path.
    for (const MMDataPath_t& elected : newDefaults) {
        if ((answer = db.updateCF(elected, elected.Flag | MM_DATAPATH_DEFAULT, use)) != 0) {
            log.Debug(kind.context, kind.messages[4], elected.DataPathId, answer);
            return fail();
        }
        copies.insert(elected.CopyId);
    }

    for (int i = 0; i < removedCount; ++i) {
        MMDataPath_t path = removed[i];
        // Without this, removeCF would promote a successor a second time.
        path.Flag &= ~MM_DATAPATH_DEFAULT;  // no promotion: the new defaults are set already
        if (db.removeCF(path, use) != 0) return fail();
    }

    // Each copy that got a new default has the database reset its dependent copies. kNoData from
    // the procedure is accepted.
    for (const int copyId : copies) {
        dependents.setValues(copyId, 0);
        const int rc = getOneRow(dependents, false, -1, 0);
        if (rc != mmdb::db::kOk && rc != mmdb::db::kNoData) {
            log.Debug(kind.context, kind.messages[5], copyId, rc, dependents.getErrorStr(rc));
            return fail();
        }
    }

    // This runs after the paths are gone, so it can move the drive pool's media groups that were
    // left with no path.
    if (kind.drivePool) {
        MMMediaGroupDB groups(log);
        if ((answer = groups.migrateDanglingEntriesForDrivePoolId(removedId, use)) != 0) {
            db.getErrCodeAndString(groups);
            log.Debug(kind.context, kind.messages[6], removedId, answer);
            return fail();
        }
    }
    db.DeleteList(removed, __FILE__, __LINE__);
    // The removed list is freed before the commit, which closes a transaction only if this call
    // opened it.
    return work.commit();
}

}  // namespace

MmStatus MMDataPathDB::deleteByDrivePoolId(int drivePoolId, DBtran* tran) {
    return removePathsOf(*this, drivePoolId, kByDrivePool, tran);
}

MmStatus MMDataPathDB::deleteBySpareGruopId(int spareGroupId, DBtran* tran) {
    return removePathsOf(*this, spareGroupId, kBySpareGroup, tran);
}

MmStatus MMDataPathDB::deleteByClientId(int hostClientId, DBtran* tran) {
    constexpr const char* context = "deleteByClientId";
    MMDebug& log = *getLogger();
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) {
        log.Error(context, "Failed to start transaction, retCode[%d]", getDBError());
        return -1;
    }
    MMDrivePoolDB pools(log);
    MMDrivePool_t* list = nullptr;
    int count = 0;
    // The drive pools are listed inside the transaction. Each nested deleteByDrivePoolId joins it,
    // so one failing pool rolls back the removal of every pool.
    if (pools.getListByHostId(hostClientId, list, count, work.get()) != 0) {
        log.Error(context, "Failed to get list of drivePools by Host Id[%d]", hostClientId);
        return work.fail();
    }
    for (int i = 0; i < count; ++i) {
        if (deleteByDrivePoolId(list[i].DrivePoolId, work.get()) != 0) {
            log.Error(context, "Failed to delete data-paths by drivePoolId[%d]", list[i].DrivePoolId);
            pools.DeleteList(list, __FILE__, __LINE__);
            return work.fail();
        }
    }
    pools.DeleteList(list, __FILE__, __LINE__);
    if (work.commit() != 0) {
        log.Error(context, "Failed to commit transaction, retCode[%d]", getDBError());
        return -1;
    }
    return 0;
}
