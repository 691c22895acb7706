// MMMountPathDB: whether a path stays, and its removal with what hangs on it.
#include "Db/Proc/AppNotifyMountPathChangesToClient.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDeletedAFDB.h"
#include "MediaManager/DBInterface/MMLibraryControllerDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMMountPathToStorageDeviceDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace {

constexpr int kMagneticMediaType = 10001;
constexpr const char* kWhereById = "MountPathId = %d";

}  // namespace

MmStatus MMMountPathDB::keepMountPath(int mountPathId, bool& keep, DBtran* tran) {
    MMMountPath_t row;
    if (getInfo(mountPathId, row, tran) != 0) return -1;
    // keep is written only after the row is read, so a failed read leaves the caller's value
    // untouched.
    keep = true;
    // A path with writers is always kept; one without writers is kept only when its side's media
    // type is magnetic, e.g. 0 writers and any other media type give keep = false.
    if (row.NumberOfWriters < 1) {
        MMMediaTypeDB types(*getLogger());
        MMMediaType_t type;
        // Read outside tran; on failure keep is already true and the error is copied from types.
        if (types.getInfoBySideId(row.MediaSideId, type, nullptr) != 0) {
            getErrCodeAndString(types);
            return -1;
        }
        if (type.MediaTypeId != kMagneticMediaType) keep = false;
    }
    return 0;
}

MmStatus MMMountPathDB::removeMountPath(int mountPathId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;

    // The notice runs on a binding without a transaction: it is not undone with the removal.
    {
        AppNotifyMountPathChangesToClient notify(nullptr);
        notify.setValues(mountPathId, 1);
        // kOk and kNoData both count as success; any other code is only logged and the removal
        // goes on.
        const int returnCode = getOneRow(notify, false, -1, 0);
        if (returnCode != mmdb::db::kOk && returnCode != mmdb::db::kNoData)
            getLogger()->Error("MMMountPathDB::removeMountPath",
                               "Failed to send work tokens to affected clients. DB err [%d].", returnCode);
    }

    // The filter is formatted into a fixed buffer, one byte short of its size.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereById, mountPathId);
    MMMountPath* selector = nullptr;
    int returnCode = 0;
    // A delete that finds no row (kNoData) is not an error, so removing a path that is already
    // gone still commits.
    if (baseRowDelete(selector, where, returnCode, work.get()) != 0 && returnCode != mmdb::db::kNoData)
        return work.fail();
    return work.commit();
}

MmStatus MMMountPathDB::deleteMountPath(int mountPathId, DBtran* tran) {
    // Id 0 is a no-op reported as success, before any transaction starts.
    if (mountPathId == 0) return 0;
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;

    MMMountPath_t row;
    if (getInfo(mountPathId, row, work.get()) != 0) return work.fail();

    // Centera paths lose their storage-device links before the path row goes.
    if (row.MountPathTypeId == MOUNTPATH_TYPE_CENTERA) {
        MMMountPathToStorageDeviceDB links(*getLogger());
        if (links.deleteMountPathToStorageDevice(mountPathId, work.get()) != 0) {
            getErrCodeAndString(links);
            return work.fail();
        }
    }

    if (row.MountPathTypeId == MOUNTPATH_TYPE_SHARED_4 || row.MountPathTypeId == MOUNTPATH_TYPE_SHARED_5 ||
        row.MountPathTypeId == MOUNTPATH_TYPE_CLOUD) {
        // Counted before the row goes, so the path itself is among them.
        MMMountPath_t* list = nullptr;
        int count = 0;
        // The library's paths are read with no transaction, and only the count is used.
        const MmStatus listed = getListForLibrary(row.LibraryId, list, count, nullptr);
        DeleteList(list, __FILE__, __LINE__);
        if (listed != 0) {
            getLogger()->DebugMM(1, 0, "MNTPATH ", -1, -1,
                                 "Failed to get mountpath list for library [%d], due to error [%d:%s].", row.LibraryId,
                                 getErrorCode(), getLastErrorText());
            return work.fail();
        }
        // Only when this path is the library's last, e.g. count 1, are all its controllers
        // removed, and that happens before the path row is deleted.
        if (count == 1) {
            MMLibraryControllerDB controllers(*getLogger());
            if (controllers.removeAllControllers(row.LibraryId, work.get()) != 0) {
                getErrCodeAndString(controllers);
                getLogger()->DebugMM(1, 0, "MNTPATH ", -1, -1,
                                     "Failed to get remove all controllers for library [%d], due to error [%d:%s].",
                                     row.LibraryId, getErrorCode(), getLastErrorText());
                return work.fail();
            }
        }
    }

    // Runs on work's transaction, after the links and controllers are removed.
    if (removeMountPath(mountPathId, work.get()) != 0) return work.fail();

    MMDeletedAFDB pruning(*getLogger());
    // Deleted-AF entries of the path are removed last; a failure there ends in work.fail() like
    // every earlier step.
    if (pruning.removeDeletedAF(mountPathId, work.get()) != 0) {
        getErrCodeAndString(pruning);
        return work.fail();
    }
    return work.commit();
}
