// MMMountPathDB: enabled and online switches, the online event, and the Attribute and type
// settings.
#include <cstdint>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMCenteraInfoDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMMountPathToStorageDeviceDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Event id posted when a path is enabled or put online; postInfoEvent ignores any other id.
constexpr int kOnlineEvent = 0x2000004C;
// Three column = int pairs, so the offline flag, the reason and the reason's event id are written
// in one statement.
constexpr const char* kSetOfflineState = "%s = %d, %s = %d, %s = %d";

}  // namespace

namespace {

// One update of one path: WHERE "MountPathId = id", the given SET format and arguments.
template <class... Args>
MmStatus updatePath(MMMountPathDB& db, int mountPathId, DBtran* tran, const char* setFormat, Args... args) {
    // Both texts are formatted into fixed buffers, one byte short of their size, and only rows
    // with the given MountPathId are updated.
    char where[4096];
    char set[4096];
    db.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kColumnIsInt, "MountPathId", mountPathId);
    db.MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, setFormat, args...);
    int returnCode = 0;
    // The result is executeUpdateQuery's status; returnCode is not looked at.
    return db.executeUpdateQuery(where, set, returnCode, tran);
}

}  // namespace

MmStatus MMMountPathDB::setEnabled(int mountPathId, DBtran* tran) {
    MMMountPath_t row;
    if (getInfo(mountPathId, row, tran) != 0) return -1;
    // Already enabled: nothing is written and no event is posted.
    if (row.IsEnabled == 1) return 0;
    if (updatePath(*this, mountPathId, tran, kColumnIsInt, "IsEnabled", 1) != 0) return -1;
    // The event follows the update, and its own failures do not change the 0 returned.
    postInfoEvent(row, kOnlineEvent, tran);
    return 0;
}

MmStatus MMMountPathDB::setDisabled(int mountPathId, DBtran* tran) {
    MMMountPath_t row;
    if (getInfo(mountPathId, row, tran) != 0) return -1;
    if (row.IsEnabled == 0) return 0;
    // The flag and the offline time stamp are written under one transaction; either failure
    // returns work.fail().
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    if (updatePath(*this, mountPathId, work.get(), kColumnIsInt, "IsEnabled", 0) != 0) return work.fail();
    if (setOffLineTimeStamp(mountPathId, work.get()) != 0) return work.fail();
    return work.commit();
}

MmStatus MMMountPathDB::setOnline(int mountPathId, DBtran* tran) {
    MMMountPath_t row;
    if (getInfo(mountPathId, row, tran) != 0) return -1;
    // Already online: nothing is written and no event is posted.
    if (row.IsOffline == 0) return 0;
    std::string text;
    int eventId = 0;
    // Reason 0 is looked up only for its event id, which is stored with the cleared flag; the text
    // is not used.
    GetMountPathOfflineString(static_cast<MountPathOfflineReason>(0), text, eventId, 0);
    // Clears the flag and the reason but leaves OffLineTimeStamp as it was.
    if (updatePath(*this, mountPathId, tran, kSetOfflineState, "IsOffline", 0, "OfflineReason", 0,
                   "MountPathOfflineReasonEventId", eventId) != 0)
        return -1;
    postInfoEvent(row, kOnlineEvent, tran);
    return 0;
}

MmStatus MMMountPathDB::setOffline(int mountPathId, MountPathOfflineReason reason, DBtran* tran) {
    MMMountPath_t row;
    if (getInfo(mountPathId, row, tran) != 0) return -1;
    if (row.IsOffline == 1) return 0;
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    std::string text;
    int eventId = 0;
    // The reason's event id is stored next to the reason itself.
    GetMountPathOfflineString(reason, text, eventId, 0);
    if (updatePath(*this, mountPathId, work.get(), kSetOfflineState, "IsOffline", 1, "OfflineReason",
                   static_cast<int>(reason), "MountPathOfflineReasonEventId", eventId) != 0)
        return work.fail();
    if (setOffLineTimeStamp(mountPathId, work.get()) != 0) return work.fail();
    return work.commit();
}

void MMMountPathDB::postInfoEvent(const MMMountPath_t& mountPath, int messageId, DBtran* tran) {
    // Disable and offline pass 0x2000004B in the original flow; only coming back is announced.
    if (messageId != kOnlineEvent) return;

    std::string name;
    // The stored name is tried first; an empty one falls back to the Centera cluster's friendly
    // name or to the row's MountPathName.
    getMountPathName(mountPath.MountPathId, name, tran);
    if (name.empty()) {
        if (mountPath.MountPathTypeId == MOUNTPATH_TYPE_CENTERA) {
            MMCenteraInfoDB clusters(*getLogger());
            MMCenteraInfo_t cluster;
            // Each of the three look-ups reads outside tran; a failure copies the error and
            // returns without posting.
            if (clusters.getInfoByMountPath(mountPath.MountPathId, cluster, nullptr) != 0) {
                getErrCodeAndString(clusters);
                return;
            }
            name = cluster.FriendlyName;
        } else {
            name = mountPath.MountPathName;
        }
    }
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByMountPathId(mountPath.MountPathId, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        return;
    }
    MMMediaDB media(*getLogger());
    MMMedia_t medium;
    if (media.getInfoByMountPathId(mountPath.MountPathId, medium, nullptr) != 0) {
        getErrCodeAndString(media);
        return;
    }
    MMDebug& event = *getLogger();
    event.setLibraryId(library.LibraryId);
    event.setMediaId(medium.MediaId);
    // Name and library alias are streamed as the event's arguments, and the library and media ids
    // are set on the logger, before InfoEvent sends it.
    event << name.c_str() << library.AliasName;
    event.InfoEvent(kOnlineEvent, 0, 256);
    event.DebugMM(0, 0, "MNTPATH ", -1, -1, "MountPath Online event posted for MountPath[%d].", mountPath.MountPathId);
}

MmStatus MMMountPathDB::setOffLineTimeStamp(int mountPathId, DBtran* tran) {
    // The whole 64-bit time for the 64-bit column.
    const long long now = static_cast<long long>(mmdb::nowSeconds());
    return updatePath(*this, mountPathId, tran, "%s = %lld", "OffLineTimeStamp", now);
}

MmStatus MMMountPathDB::setAttribute(int mountPathId, int attribute, DBtran* tran) {
    // Overwrites the whole Attribute value, whereas disableMicroPruning and the maintenance flag
    // change single bits.
    return updatePath(*this, mountPathId, tran, kColumnIsInt, "Attribute", attribute);
}

MmStatus MMMountPathDB::setMountPathType(int mountPathId, MountPathType type, DBtran* tran) {
    return updatePath(*this, mountPathId, tran, kColumnIsInt, "MountPathTypeId", static_cast<int>(type));
}

MmStatus MMMountPathDB::disableMicroPruning(int mountPathId, DBtran* tran) {
    // The bit is cleared inside the statement, so the other bits of Attribute stay as stored.
    return updatePath(*this, mountPathId, tran, "%s = %s & ~%d", "Attribute", "Attribute",
                      kMountPathAttrMicroPruning);
}

MmStatus MMMountPathDB::setUnsetMaintenanceFlagForMountPathRefreshByDeviceId(int deviceId, bool set, DBtran* tran) {
    constexpr const char* kTag = "MMMountPathDB::setMaintenanceFlagForMountPathRefreshByDeviceId";
    // Uses a local logger, not getLogger(), for the link reader and the error messages.
    MMDebug log;
    MMMountPathToStorageDeviceDB linksDB(log);
    MMMountPathToStorageDevice_t* links = nullptr;
    int count = 0;
    if (linksDB.getListByDeviceId(deviceId, links, count, tran) != 0) {
        log.Error(kTag, "Failed to get list of mount paths using device ID [%d].", deviceId);
        return -1;
    }
    MmStatus answer = 0;
    // The loop stops at the first failure and updates already made are not reversed here, e.g.
    // with 3 links and a failed read on the second, only the first path is changed.
    for (int i = 0; i < count && answer == 0; ++i) {
        const int id = links[i].MountPathId;
        MMMountPath_t row;
        if (getInfo(id, row, tran) != 0) {
            log.Error(kTag, "Failed to get information for mount path ID [%d].", id);
            answer = -1;
        } else if (set) {
            // The bit changes inside the statement: a bit another writer changed since the read
            // (micro pruning's) is not written back.
            if (updatePath(*this, id, tran, "%s = %s | %d", "Attribute", "Attribute", kMountPathAttrMaintenance) != 0) {
                log.Error(kTag, "Failed to set mount path progress attribute for mount path ID [%d].", id);
                answer = -1;
            }
        } else if ((row.Attribute & kMountPathAttrMaintenance) != 0) {
            if (updatePath(*this, id, tran, "%s = %s & ~%d", "Attribute", "Attribute", kMountPathAttrMaintenance) !=
                0) {
                log.Error(kTag, "Failed to unset mount path progress attribute for mount path ID [%d].", id);
                answer = -1;
            }
        }
    }
    // Freed after the loop whether or not a step failed.
    linksDB.DeleteList(links, __FILE__, __LINE__);
    return answer;
}
