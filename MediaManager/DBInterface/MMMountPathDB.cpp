/*
 * Gives access to the mount-path table through thin wrappers over the MMBaseDB row templates for
 * MMMountPath, a value check, the shared-type test, path creation and a display-name look-up.
 * Creation runs addMountPath, then createMountPath and checkValues. It draws an id from MMMiscDB
 * and fills the library and master pool from MMMasterPoolDB when they are missing, then inserts
 * and writes OrigTRMountPathId through setOrigMountPathId. Failures of the helper objects are
 * copied into this object with getErrCodeAndString. The name look-up uses a stored procedure and
 * reports failures on an event, not in the error state.
 */
#include "MediaManager/DBInterface/MMMountPathDB.h"

#include <string.h>

#include "Db/Proc/MMS2getMountPathNameGUI.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMasterPoolDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/DBtable.h"
#include "Platform/Events/EvEvent.h"

MMMountPathDB::MMMountPathDB(MMDebug& logger) { initBase(logger, "MMMountPathDB"); }

MMMountPathDB::~MMMountPathDB() = default;

MmStatus MMMountPathDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    return updateForQuery<MMMountPath>(where, set, tran, &returnCode);
}

MmStatus MMMountPathDB::getRowForQuery(char* where, MMMountPath_t& row, DBtran* tran) {
    return rowForQuery<MMMountPath>(where, row, tran);
}

MmStatus MMMountPathDB::GetListForQuery(char* where, char* order, MMMountPath_t*& list, int& count, DBtran* tran,
                                        const char* file, int line) {
    return listForQuery<MMMountPath>(where, order, list, count, tran, file, line);
}

void MMMountPathDB::DeleteList(MMMountPath_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

MmStatus MMMountPathDB::checkValues(const MMMountPath_t& row) {
    // strnlen bounded by the buffer size returns that size when no terminator is found, so >=
    // catches a field that fills its whole buffer without a null.
    if (::strnlen(row.MountPathName, sizeof row.MountPathName) >= sizeof row.MountPathName ||
        ::strnlen(row.UserName, sizeof row.UserName) >= sizeof row.UserName ||
        ::strnlen(row.UserPassword, sizeof row.UserPassword) >= sizeof row.UserPassword) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    // The zero checks come after the length checks, so an over-long name reports the length status
    // even when MediaSideId is also 0.
    if (row.MediaSideId == 0 || row.MaxConcurrentWriters == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

// Local (0) and Centera (1) paths, and any unlisted kind, count as not shared.
bool MMMountPathDB::isSharedMountPath(int mountPathType) {
    switch (mountPathType) {
        case MOUNTPATH_TYPE_DYNAMIC_SAN:
        case MOUNTPATH_TYPE_SHARED_4:
        case MOUNTPATH_TYPE_SHARED_5:
        case MOUNTPATH_TYPE_SHARED_6:
        case MOUNTPATH_TYPE_CLOUD:
            return true;
        default:
            return false;
    }
}

namespace {

constexpr int kOwnInstallationDomain = 2;

}  // namespace

MmStatus MMMountPathDB::createMountPath(MMMountPath_t& row, int& mountPathId, DBtran* tran) {
    if (checkValues(row) != 0) return -1;

    // Only id 0 draws from the counter; an id set by the caller is inserted as it stands.
    if (row.MountPathId == 0) {
        MMMiscDB misc(*getLogger());
        if (misc.getNextMountPathId(row.MountPathId) != 0) {
            getErrCodeAndString(misc);
            return -1;
        }
    }

    // If either value is missing, both are replaced from the first pool in the list.
    if (row.MasterPoolId == 0 || row.LibraryId == 0) {
        MMMasterPoolDB masterPools(*getLogger());
        MMMasterPool_t* pools = nullptr;
        int count = 0;
        if (masterPools.getListByMediaSideId(row.MediaSideId, pools, count, tran) != 0) {
            getErrCodeAndString(masterPools);
            return -1;
        }
        if (count == 0) {
            setError(MM_STATUS_ROW_NOT_FOUND, "The media side's library has no master pool.");
            return -1;
        }
        row.LibraryId = pools[0].LibraryId;
        row.MasterPoolId = pools[0].MasterPoolId;
        masterPools.DeleteList(pools, __FILE__, __LINE__);
    }

    row.RMStatus = -1;
    // The row carries its own id as its origin from the insert on, so it never stands with 0
    // should the update below fail.
    row.OrigTRMountPathId = row.MountPathId;
    if (insertRow<MMMountPath>(row, tran) != 0) return -1;

    mountPathId = row.MountPathId;
    // The insert has already stored OrigTRMountPathId, so this update writes the same value again;
    // its status becomes the method's result even though the row is already in.
    return setOrigMountPathId(mountPathId, mountPathId, tran);
}

MmStatus MMMountPathDB::addMountPath(MMMountPath_t& row, int& mountPathId, DBtran* tran) {
    row.IsEnabled = 1;
    row.origTRmediaSideID = row.MediaSideId;
    row.origTRtarrovinID = kOwnInstallationDomain;
    return createMountPath(row, mountPathId, tran);
}

MmStatus MMMountPathDB::setOrigMountPathId(int mountPathId, int value, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kColumnIsInt, "MountPathId", mountPathId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kColumnIsInt, "OrigTRMountPathId", value);
    int returnCode = 0;
    return executeUpdateQuery(where, set, returnCode, tran);
}

bool MMMountPathDB::getMountPathName(int mountPathId, std::string& name, DBtran* tran) {
    name.clear();
    if (mountPathId == 0) return false;

    MMS2getMountPathNameGUI call(tran);
    if (tran == nullptr) call.setIsolationType(4);
    call.setValues(mountPathId);
    const int returnCode = getOneRow(call, false, -1, 0);
    if (returnCode == 0) {
        name = call.getDataPtr()->o_mountPathName;
        return true;
    }
    // Reported on an event object of its own: a failed name look-up is no failure of this object.
    EvEvent event;
    event.Error("MMMountPathDB::getMountPathName",
                "Error retrieving mount path name for the mount path %d, error [%d] = %s", mountPathId, returnCode,
                call.getErrorStr(returnCode));
    return false;
}
