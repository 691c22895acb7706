// MMDriveControllerDB: soft state, enabled and accessible flags, activation of a drive's paths
// and the SCSI reservations a host holds.
#include <string>

#include "Db/Proc/MMS2SetSoftStateForAllDCPInLib.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMDriveStateHistoryDB.h"
#include "MediaManager/DBInterface/MMLibraryControllerDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Util/TimeSource.h"

// Copies both clauses into local strings because executeUpdateQuery takes mutable char pointers.
// The row-level result code in dbCode is dropped, so a caller cannot tell an update that matched
// no row from one that did. activateController calls executeUpdateQuery directly so that it can
// read that code.
MmStatus MMDriveControllerDB::updateWhere(const std::string& where, const std::string& set, DBtran* tran) {
    std::string whereText = where;
    std::string setText = set;
    int dbCode = 0;
    return executeUpdateQuery(whereText.data(), setText.data(), dbCode, tran);
}

// ---- Soft state -----------------------------------------------------------------------------------

MmStatus MMDriveControllerDB::enableSoftState(int controllerId, DBtran* tran) {
    MMDriveController_t row;
    if (getInfo(controllerId, row, tran) != 0) return -1;
    // A controller that is already soft-enabled returns success without any write, history entry,
    // event or change to the offline reason, so repeated calls are harmless.
    if (row.DriveControllerSoftState == 1) return 0;
    if (updateWhere(MMDBsprintfSized("%s = %d", "DriveControllerId", controllerId),
                    MMDBsprintfSized("%s = %d", "DriveControllerSoftState", 1), tran) != 0)
        return -1;
    MMDriveDB drives(*getLogger());
    MMDrive_t drive;
    // The drive is read with a null transaction, outside the caller's one. If no drive maps to
    // this controller, the soft-state write still stands and the call reports success.
    if (drives.getInfoByDrvCtrlId(controllerId, drive, nullptr) != 0) return 0;
    // updateStateHistory has an empty body further down, so this call records nothing.
    updateStateHistory(row, drive.DriveId, 1, DRIVE_OFFLINE_REASON_CONTROLLER_ENABLED);
    bool controllerOnline = false;
    // If the controller's online test fails, the method returns success and skips both the online
    // event and the clearing of the offline reason.
    if (isControllerOnline(controllerId, controllerOnline, tran) != 0) return 0;
    bool driveOnline = false;
    drives.isDriveOnline(drive, driveOnline);
    // The online event is posted only when both the controller and the drive test online. For
    // example, a drive that is enabled but broken gets no event.
    if (controllerOnline && driveOnline) drives.postInfoEvent(drive, mmdb::driveevent::kOnline, true, tran);
    // The drive's offline reason is cleared whether or not an online event was posted.
    drives.unsetOfflineReason(drive.DriveId, tran);
    return 0;
}

MmStatus MMDriveControllerDB::disableSoftState(int controllerId, DBtran* tran) {
    MMDriveController_t row;
    if (getInfo(controllerId, row, tran) != 0) return -1;
    // A controller whose soft state is already 0 returns at once, so no offline event is posted
    // twice.
    if (row.DriveControllerSoftState == 0) return 0;
    if (updateWhere(MMDBsprintfSized("%s = %d", "DriveControllerId", controllerId),
                    MMDBsprintfSized("%s = %d", "DriveControllerSoftState", 0), tran) != 0)
        return -1;
    bool wasOnline = false;
    // Tests the row read before the update, which still holds soft state 1. wasOnline therefore
    // describes the controller as it was before this call disabled it.
    isControllerOnline(row, wasOnline);
    MMDriveDB drives(*getLogger());
    MMDrive_t drive;
    if (drives.getInfoByDrvCtrlId(controllerId, drive, nullptr) != 0) return 0;
    bool driveOnline = false;
    drives.isDriveOnline(drive, driveOnline);
    // The offline event is posted before the history call. It goes out only if both the controller
    // and the drive were online.
    if (wasOnline && driveOnline) drives.postInfoEvent(drive, mmdb::driveevent::kOffline, true, tran);
    updateStateHistory(row, drive.DriveId, 0, DRIVE_OFFLINE_REASON_CONTROLLER_DISABLED);
    // The drive gets the controller-offline reason only when the controller was online beforehand.
    // Disabling a controller that was already offline leaves the drive's reason unchanged.
    if (wasOnline) drives.setOfflineReason(drive.DriveId, DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE, tran);
    return 0;
}

// Soft-enables every controller row of the drive, whatever state each one is in. Unlike
// enableSoftState, it posts no online event, and it ignores the results of the history and
// offline-reason calls.
MmStatus MMDriveControllerDB::enableSoftStateForAll(int driveId, DBtran* tran) {
    if (updateWhere(MMDBsprintfSized("DriveId = %d", driveId),
                    MMDBsprintfSized("%s = %d", "DriveControllerSoftState", 1), tran) != 0)
        return -1;
    MMDriveStateHistoryDB history(*getLogger());
    history.updateStateForAllDriveControllers(driveId, 1, DRIVE_OFFLINE_REASON_CONTROLLER_ENABLED);
    MMDriveDB drives(*getLogger());
    drives.unsetOfflineReason(driveId, tran);
    return 0;
}

// Writes the soft state of every controller row belonging to the host, with no history, events or
// offline-reason changes.
MmStatus MMDriveControllerDB::setSoftState(int hostId, bool softState, DBtran* tran) {
    return updateWhere(MMDBsprintfSized("%s = %d", "ClientId", hostId),
                       MMDBsprintfSized("%s = %d", "DriveControllerSoftState", softState ? 1 : 0), tran);
}

MmStatus MMDriveControllerDB::setStateForAllInLibrary(int first, int second, bool flag, DBtran*) {
    // The transaction argument goes unused: the stored procedure runs through getOneRow on its
    // own, not in the caller's transaction.
    MMS2SetSoftStateForAllDCPInLib call(nullptr);
    call.setIsolationType(4);
    call.setValues(first, second, flag ? 1 : 0, 0);
    const int rc = getOneRow(call, false, -1, 0);
    // kNoData counts as success, so a call that touches no rows still returns 0. Any other code is
    // reported as MM_STATUS_UPDATE_FAILED.
    if (rc == 0 || rc == mmdb::db::kNoData) return 0;
    setErrorCode(MM_STATUS_UPDATE_FAILED);
    return -1;
}

// ---- Activation -----------------------------------------------------------------------------------

MmStatus MMDriveControllerDB::activateController(int controllerId, DBtran* tran) {
    // Tag passed to the debug log calls below.
    constexpr const char* function = "MMDriveControllerDB::activateController";
    MMDriveController_t row;
    if (getInfo(controllerId, row, tran) != 0) return -1;
    MMDriveDB drives(*getLogger());
    MMDrive_t drive;
    // Unlike the soft-state methods, a controller with no drive is an error here. The drive
    // database's error is copied onto this object.
    if (drives.getInfoByDrvCtrlId(controllerId, drive, nullptr) != 0) {
        getErrCodeAndString(drives);
        return -1;
    }
    MMDriveController_t active;
    // Pre-check outside any transaction. It passes if no path is active or if the active path is
    // this controller; any other lookup failure aborts. The guarded update below repeats the test
    // under the transaction.
    if (getInfoForActiveCtrl(drive.DriveId, active, nullptr) == 0) {
        if (active.DriveControllerId != controllerId) {
            setError(MM_STATUS_OTHER_CONTROLLER_ACTIVE);
            return -1;
        }
    } else if (getErrorCode() != MM_STATUS_NO_ACTIVE_CONTROLLER) {
        return -1;
    }
    // An already active controller returns here. It passes the other-path check but skips the
    // library-controller step and the clearing of the offline reason.
    if (row.DriveControllerActive == 1) return 0;
    // One statement that refuses while another path of the drive is active, so that two callers
    // activating two paths at once never leave both active. The drive's paths are written first
    // (a write of no change), in one transaction with it: where reads do not wait for writes not
    // yet committed (the server back end), a second caller then waits for the first to commit, and
    // its guard sees the path the first activated.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    int dbCode = 0;
    std::string paths = MMDBsprintfSized("%s = %d", "DriveId", drive.DriveId);
    char unchanged[] = "DriveId = DriveId";
    // Writes DriveId onto itself for every path of the drive, locking those rows inside the work
    // transaction before the guarded update runs.
    if (executeUpdateQuery(paths.data(), unchanged, dbCode, work.get()) != 0) return -1;
    std::string where = MMDBsprintfSized(
        "%s = %d AND NOT EXISTS (select DC.DriveControllerId from MMDriveController as DC where DC.DriveId = %d AND "
        "DC.DriveControllerActive = 1 AND DC.DriveControllerId <> %d)",
        "DriveControllerId", controllerId, drive.DriveId, controllerId);
    std::string set = MMDBsprintfSized("%s = %d", "DriveControllerActive", 1);
    if (executeUpdateQuery(where.data(), set.data(), dbCode, work.get()) != 0) return -1;
    // kNoData means the NOT EXISTS guard removed the row. For example, with controllers 7 and 8 on
    // drive 3, if another caller activated 8 after the pre-check, activating 7 matches zero rows
    // and fails here.
    if (dbCode == mmdb::db::kNoData) {
        setError(MM_STATUS_OTHER_CONTROLLER_ACTIVE);
        return -1;
    }
    // Commits before the library work. The library-controller activation below runs in the
    // caller's transaction, not in this one.
    if (work.commit() != 0) return -1;

    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    // The library is found through the controller's drive pool. Failure here returns -1 even
    // though the activation above is already committed.
    if (libraries.getInfoByDrvPoolId(row.DrivePoolId, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        getLogger()->Debug(function, "Failed to get library info by drivepool [%d].., due to error [%d,%s].",
                           row.DrivePoolId, getErrorCode(), getLastErrorText());
        return -1;
    }
    bool standAlone = false;
    // The return value is not checked; if the test fails, standAlone stays false and the
    // stand-alone step is skipped.
    libraries.isLibraryStandAlone(library.LibraryTypeId, standAlone);
    if (standAlone) {
        MMLibraryControllerDB libraryControllers(*getLogger());
        MMLibraryController_t libraryController;
        // If a library controller is already active, nothing more is done. Only the
        // no-active-controller error leads on to activating the host's own stand-alone library
        // controller.
        if (libraryControllers.getInfoForActiveCtrl(library.LibraryId, libraryController, nullptr) != 0) {
            if (libraryControllers.getErrorCode() != mmdb::libraryctrl::kStatusNoActiveController) {
                getErrCodeAndString(libraryControllers);
                getLogger()->Debug(function, "Failed to get lib ctrl info for Library [%d], due to error [%d, %s].",
                                   library.LibraryId, getErrorCode(), getLastErrorText());
                return -1;
            }
            if (libraryControllers.getStandAloneLibCtrlForHostAndLib(row.ClientId, library.LibraryId,
                                                                     libraryController, nullptr) != 0) {
                getErrCodeAndString(libraryControllers);
                getLogger()->Debug(function,
                                   "Failed to get lib ctrl info for host [%d], Library [%d], due to error [%d, %s].",
                                   row.ClientId, library.LibraryId, getErrorCode(), getLastErrorText());
                return -1;
            }
            if (libraryControllers.activateController(libraryController.LibraryControllerId, tran) != 0) {
                getErrCodeAndString(libraryControllers);
                getLogger()->Debug(function, "Failed to activate controller for libctrlId [%d].. due to error [%d, %s].",
                                   libraryController.LibraryControllerId, getErrorCode(), getLastErrorText());
                return -1;
            }
        }
    }
    // Reached only when every step succeeded; its own result is ignored.
    drives.unsetOfflineReason(drive.DriveId, tran);
    return 0;
}

MmStatus MMDriveControllerDB::deactivateController(int controllerId, DBtran* tran) {
    MMDriveController_t row;
    if (getInfo(controllerId, row, tran) != 0) return -1;
    // An inactive controller returns 0 with no write.
    if (row.DriveControllerActive == 0) return 0;
    // Deactivating also sets soft state back to 1, so the path is left soft-enabled for a later
    // activation. No offline reason is set here, unlike in deactivateControllers.
    return updateWhere(MMDBsprintfSized("%s = %d", "DriveControllerId", controllerId),
                       MMDBsprintfSized("%s = %d, %s = %d", "DriveControllerActive", 0, "DriveControllerSoftState", 1),
                       tran);
}

MmStatus MMDriveControllerDB::deactivateControllers(int hostId, DrvControllerType type, DBtran* tran) {
    // Deactivates all of the host's controllers of the given type in one update and soft-enables
    // them. The type is compared as its integer value.
    if (updateWhere(MMDBsprintfSized("%s = %d AND %s = %d", "ClientId", hostId, "DriveControllerType",
                                     static_cast<int>(type)),
                    MMDBsprintfSized("%s = %d, %s = %d", "DriveControllerActive", 0, "DriveControllerSoftState", 1),
                    tran) != 0)
        return -1;
    MMDriveDB drives(*getLogger());
    // Called with the host's id after the update succeeds; its result is ignored.
    drives.setOfflineReasonForHost(hostId, DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE, tran);
    return 0;
}

MmStatus MMDriveControllerDB::setAllActive(bool active, DBtran* tran) {
    // Only rows with ClientId greater than 0 are changed; rows with ClientId 0 or below keep their
    // active flag.
    return updateWhere(MMDBsprintfSized("%s > %d", "ClientId", 0),
                       MMDBsprintfSized("%s = %d", "DriveControllerActive", active ? 1 : 0), tran);
}

// ---- Enabled and accessible -----------------------------------------------------------------------

MmStatus MMDriveControllerDB::setControllerEnabledStatus(int controllerId, int enabled, DBtran* tran) {
    // The enabled value is written as given, with no range check.
    return updateWhere(MMDBsprintfSized("%s = %d", "DriveControllerId", controllerId),
                       MMDBsprintfSized("%s = %d", "DriveControllerEnabled", enabled), tran);
}

MmStatus MMDriveControllerDB::setDriveAccessibleStatus(int controllerId, int accessible,
                                                       DriveControllerOfflineReasons reason, DBtran* tran) {
    // An accessible value of 1 or more writes the flag and the reason. Zero or a negative value
    // also stamps the offline time. For example, accessible 0 writes three columns, including the
    // current time in seconds.
    const std::string set =
        accessible >= 1 ? MMDBsprintfSized("%s = %d, %s = %d", "DriveAccessible", accessible,
                                           "DriveControllerOfflineReason", static_cast<int>(reason))
                        : MMDBsprintfSized("%s = %d, %s = %d, %s = %lld", "DriveAccessible", accessible,
                                           "DriveControllerOfflineReason", static_cast<int>(reason),
                                           "DriveControllerOfflineTimeStamp",
                                           static_cast<long long>(mmdb::nowSeconds()));
    if (updateWhere(MMDBsprintfSized("%s = %d", "DriveControllerId", controllerId), set, tran) != 0) return -1;
    MMDriveController_t row;
    MMDriveDB drives(*getLogger());
    MMDrive_t drive;
    // The controller and drive are re-read with null transactions. If either read fails, the
    // history step is skipped silently and the call still returns 0.
    if (getInfo(controllerId, row, nullptr) == 0 && drives.getInfoByDrvCtrlId(controllerId, drive, nullptr) == 0) {
        if (accessible >= 1) updateStateHistory(row, drive.DriveId, 1, DRIVE_OFFLINE_REASON_CONTROLLER_ENABLED);
        else updateStateHistory(row, drive.DriveId, 0, DRIVE_OFFLINE_REASON_CONTROLLER_DISABLED);
    }
    return 0;
}

MmStatus MMDriveControllerDB::setOffLineTimeStamp(int controllerId, DBtran* tran) {
    return updateWhere(MMDBsprintfSized("%s = %d", "DriveControllerId", controllerId),
                       MMDBsprintfSized("%s = %lld", "DriveControllerOfflineTimeStamp",
                                        static_cast<long long>(mmdb::nowSeconds())),
                       tran);
}

// Empty body, so every updateStateHistory call in this class has no effect.
void MMDriveControllerDB::updateStateHistory(MMDriveController_t&, int, int, DriveOfflineReasons) {}

// ---- SCSI reservation -----------------------------------------------------------------------------

MmStatus MMDriveControllerDB::setScsiReserveByHost(int hostId, int driveId, bool reserved, DBtran* tran) {
    // Matches the host's path to the drive. Zero matching rows still returns 0, because
    // updateWhere drops the row code.
    return updateWhere(MMDBsprintfSized("DriveId = %d AND ClientId = %d", driveId, hostId),
                       MMDBsprintfSized("HasScsiReserved = %d", reserved ? 1 : 0), tran);
}

MmStatus MMDriveControllerDB::setScsiReserveByDrvController(int controllerId, int driveId, bool reserved,
                                                            DBtran* tran) {
    return updateWhere(MMDBsprintfSized("DriveControllerId = %d AND DriveId = %d", controllerId, driveId),
                       MMDBsprintfSized("HasScsiReserved = %d", reserved ? 1 : 0), tran);
}

MmStatus MMDriveControllerDB::resetScsiReserveByDrive(int driveId, DBtran* tran) {
    // Clears the reservation flag on every path of the drive.
    return updateWhere(MMDBsprintfSized("DriveId = %d", driveId), MMDBsprintfSized("HasScsiReserved = %d", 0), tran);
}

MmStatus MMDriveControllerDB::hasHostScsiReserved(int hostId, int driveId, bool& reserved, DBtran* tran) {
    MMDriveController_t row;
    if (readWhere(MMDBsprintfSized("DriveId = %d AND ClientId = %d", driveId, hostId), row, tran) != 0) return -1;
    // reserved is written only after a successful read; on failure it keeps the caller's value.
    reserved = row.HasScsiReserved != 0;
    return 0;
}

MmStatus MMDriveControllerDB::hasDrvCtrlScsiReserved(int controllerId, int driveId, bool& reserved, DBtran* tran) {
    MMDriveController_t row;
    // Reads by controller only; the drive is compared afterwards. A controller attached to a
    // different drive therefore gives false, not an error.
    if (readWhere(MMDBsprintfSized("DriveControllerId = %d", controllerId), row, tran) != 0) return -1;
    reserved = row.DriveId == driveId && row.HasScsiReserved != 0;
    return 0;
}

MmStatus MMDriveControllerDB::getInfoByScsiReservedDrive(int driveId, MMDriveController_t& row, DBtran* tran) {
    // Finds the path of the drive that currently holds the reservation.
    return readWhere(MMDBsprintfSized("DriveId = %d AND HasScsiReserved = %d", driveId, 1), row, tran);
}

MmStatus MMDriveControllerDB::getScsiReservedListForHost(int hostId, MMDriveController_t*& list, int& count,
                                                         DBtran* tran) {
    return listWhere(MMDBsprintfSized("ClientId = %d AND HasScsiReserved = 1", hostId), list, count, tran);
}

MmStatus MMDriveControllerDB::getScsiReservedListForHostNotRMReserved(int hostId, MMDriveController_t*& list,
                                                                      int& count, DBtran* tran) {
    // Like getScsiReservedListForHost, but drops drives that have a row in MMResource.
    return listWhere(MMDBsprintfSized("ClientId = %d and HasScsiReserved = 1 AND DriveId NOT IN (select DriveId from "
                                      "MMResource)",
                                      hostId),
                     list, count, tran);
}
