// The pruner of a cloud mount path: the one access path (device controller) whose UseCount bit
// 0x1 marks it as the host that prunes the path's data.
#include "Db/Proc/MMS2GetDevicePathsForMountPath.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "Platform/DB/DBtable.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Tag passed with every Error and Debug message of the pruner election.
constexpr const char* kPrunerFunction = "MMDeviceControllerDB::setPrunerMAForCloudMountPath";
// UseCount bit of the pruning controller; it is added to the controller's existing bits, never
// replacing them.
constexpr int kPrunerFlag = 0x1;
// Mount path Attribute bit that is cleared when no controller can be made the pruner.
constexpr int kMicroPruningAttribute = 0x20;
// readWriteAccess bit that a candidate's access path must carry.
constexpr int kPrunerReadWriteAccess = 0x2;

// Release 16 and above, or 15 from service pack 11, with write access.
bool qualifiesAsPruner(int releaseId, int servicePack, int readWriteAccess) {
    if ((readWriteAccess & kPrunerReadWriteAccess) == 0) return false;
    // For example, release 15 with service pack 10 fails and 15 with 11 passes. Release 16 passes
    // with any service pack, and release 14 never does.
    return releaseId >= 16 || (releaseId == 15 && servicePack >= 11);
}

}  // namespace

MmStatus MMDeviceControllerDB::setPrunerMAForCloudMountPath(int mountPathId, DBtran* tran) {
    MMDebug log;
    MMMiscDB clients(log);
    MMMountPathDB mountPaths(log);

    // The access paths and their hosts and controllers are read outside the caller's transaction.
    MMS2GetDevicePathsForMountPath paths(nullptr);
    paths.setIsolationType(4);
    paths.setValues(mountPathId);
    int state = 0;
    int scanCode = 0;
    bool existingPruner = false;
    int candidate = 0;
    int candidateFlags = 0;
    // Each access path needs its host's client record and its controller row. A failed read of
    // either ends the election with -1 before anything is written.
    while ((scanCode = getNextRow(paths, &state, -1, 0)) == mmdb::db::kOk) {
        const auto& access = *paths.getDataPtr();
        APP_Client_t client;
        if (clients.getClientInfo(access.MAClientId, client, nullptr) != 0) {
            log.Error(kPrunerFunction, "Failed to fetch clientInfo for clientId[%d] due to error[%d] dbErr[%d]",
                      access.MAClientId, clients.getErrorCode(), clients.getDBError());
            return -1;
        }
        MMDeviceController_t controller;
        if (getInfo(access.deviceControllerId, controller, nullptr) != 0) {
            log.Error(kPrunerFunction,
                      "Failed to fetch deviceControllerInfo for controllerId[%d] due to error[%d] dbErr[%d]",
                      access.deviceControllerId, getErrorCode(), getDBError());
            return -1;
        }
        // A controller already flagged ends the scan, even after a candidate was chosen. scanCode
        // is reset to kOk so the break is not taken as a fetch error.
        if ((controller.UseCount & kPrunerFlag) != 0) {
            log.Debug(kPrunerFunction, "Existing pruner controller[DM:%d Controller:%d] found.", controller.ClientId,
                      controller.DeviceControllerId);
            existingPruner = true;
            scanCode = mmdb::db::kOk;
            break;
        }
        // Only the first qualifying controller in scan order is kept, and it is used only if no
        // row turns out to be flagged.
        if (candidate == 0 && qualifiesAsPruner(client.releaseId, access.servicePack, access.readWriteAccess)) {
            candidate = controller.DeviceControllerId;
            candidateFlags = controller.UseCount;
        }
    }
    if (scanCode != mmdb::db::kOk && scanCode != mmdb::db::kNoData) {
        // Rows the scan never read may hold a pruner: nothing is elected or switched off.
        log.debug("Error retrieving device paths for the Mount Path Id %d, error = %s", mountPathId,
                  paths.getErrorStr(scanCode));
        return -1;
    }
    if (existingPruner) return 0;

    if (candidate != 0) {
        // The flags written are the candidate's UseCount as read during the scan with the pruner
        // bit added, inside the caller's transaction.
        if (setDeviceControllerFlags(candidate, 0, 0, candidateFlags | kPrunerFlag, tran) != 0) {
            log.Error(kPrunerFunction,
                      "Failed to set deviceController as pruner for controllerId[%d] due to error[%d] dbErr[%d]",
                      candidate, getErrorCode(), getDBError());
            return -1;
        }
        log.Debug(kPrunerFunction, "Successfully set Controller[%d] as pruner for MountPathId[%d]", candidate,
                  mountPathId);
        return 0;
    }

    log.Debug(kPrunerFunction,
              "No existing pruner found and no pruner matching release/SP level found for mountPath[%d]. GUI has "
              "enabled!!!",
              mountPathId);
    // When no controller qualifies, micro-pruning is switched off on the mount path instead;
    // failures are collected in code rather than returned at once.
    int code = 0;
    MMMountPath_t mountPath;
    if (mountPaths.getInfo(mountPathId, mountPath, tran) != 0) {
        log.Error(kPrunerFunction,
                  "Failed to get MountPathInfo for MountPathId[%d] Error[%d] dbErr[%d]. Unable to unset MicroPruning.",
                  mountPathId, mountPaths.getErrorCode(), mountPaths.getDBError());
        code = mountPaths.getErrorCode();
    } else {
        // Only the micro-pruning bit is cleared; for example, Attribute 0x21 becomes 0x01.
        if (mountPaths.setAttribute(mountPath.MountPathId, mountPath.Attribute & ~kMicroPruningAttribute, tran) != 0) {
            log.Error(kPrunerFunction,
                      "Failed to unset MountPath micropruning attribute  for MountPathId[%d] Error[%d] dbErr[%d]. ",
                      mountPathId, mountPaths.getErrorCode(), mountPaths.getDBError());
            code = mountPaths.getErrorCode();
        }
        log.DebugMM(1, 0, "MNTPATH ", -1, 0, "Unset microPruning for mount path [%d].", mountPath.MountPathId);
    }
    // Answers 0 unless the mount path read or update recorded an error code other than kNoData.
    if (code == 0 || code == mmdb::db::kNoData) return 0;
    log.debug("Error retrieving device paths for the Mount Path Id %d, error = %s", mountPathId,
              paths.getErrorStr(code));
    return -1;
}
