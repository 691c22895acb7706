// MMDriveDB: soft state, enabled and broken flags, offline reasons and the drive's events.
#include <string>

#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Library sub-type 3 is the one whose drives can be held offline by a library server.
constexpr int kDriveLibraryServerSubType = 3;
// This configuration value is read only when re-enabling library-server drives.
constexpr const char* kSuppressLibraryServerOnlineEvent = "MMCONFIG_SUPPRESS_DRIVE_ONLINE_EVENT_FOR_LS_LIBRARY";

bool driveHeldByLibraryServer(int reason) {
    // Either library-server offline reason counts, so the check covers both a whole library server
    // and a single library-server drive.
    return reason == DRIVE_OFFLINE_REASON_LIBRARY_SERVER || reason == DRIVE_OFFLINE_REASON_LIBRARY_SERVER_DRIVE;
}

// The time is widened to long long to match the %lld placeholders it fills.
long long driveStatesNow() { return static_cast<long long>(mmdb::nowSeconds()); }

}  // namespace

// ---- Shared steps ---------------------------------------------------------------------------------

int MMDriveDB::offlineEventId(int reason) {
    // The message text from GetDriveOfflineString is discarded and only the number is kept. If the
    // call leaves number unchanged, 0 is returned.
    std::string text;
    int number = 0;
    GetDriveOfflineString(static_cast<DriveOfflineReasons>(reason), text, number, 0);
    return number;
}

bool MMDriveDB::activeControllerOnline(int driveId, DBtran* tran) {
    MMDriveControllerDB controllers(*getLogger());
    MMDriveController_t active;
    // A failed lookup of the active controller is treated the same as an offline controller. The
    // status of isControllerOnline is not checked, so online stays false if that call does not set
    // it.
    if (controllers.getInfoForActiveCtrl(driveId, active, tran) != 0) return false;
    bool online = false;
    controllers.isControllerOnline(active, online);
    return online;
}

bool MMDriveDB::driveAndControllerOnline(int driveId, DBtran* tran) {
    bool online = false;
    // The controller is checked only when the drive itself reads as online; a failed drive check
    // also counts as offline.
    if (isDriveOnline(driveId, online, tran) != 0 || !online) return false;
    return activeControllerOnline(driveId, tran);
}

MmStatus MMDriveDB::wentOffline(const MMDrive_t& before, bool postEvent, DBtran* tran) {
    bool wasOnline = false;
    // wasOnline is judged from the snapshot taken before the caller's update, not from the row as
    // it is now.
    isDriveOnline(before, wasOnline);
    // The offline time is stamped only when a drive that was in use goes offline.
    if (!wasOnline || !activeControllerOnline(before.DriveId, tran)) return 0;
    if (setOffLineTimeStamp(before.DriveId, tran) != 0) return -1;
    // The offline event is posted without an alert.
    if (postEvent) postInfoEvent(before, mmdb::driveevent::kOffline, false, tran);
    return 0;
}

MmStatus MMDriveDB::writeOfflineReason(int driveId, int reason, DBtran* tran) {
    // The reason and its event id are written in one update, so the two columns always change
    // together.
    return updateDrive(driveId,
                       MMDBsprintfSized("%s = %d, %s = %d", "OfflineReason", reason, "DriveOfflineReasonEventId",
                                        offlineEventId(reason)),
                       tran);
}

// ---- Soft state -----------------------------------------------------------------------------------

MmStatus MMDriveDB::setSoftStateEnabled(int driveId, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, tran) != 0) return -1;
    // A drive already at soft state 1 returns at once, without a library lookup or a transaction.
    if (row.DriveSoftState == 1) return 0;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByDriveId(driveId, library, tran) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    // Only setSoftStateEnabledForLibraryServerDrives brings such a drive back.
    if (library.LibrarySubType == kDriveLibraryServerSubType && driveHeldByLibraryServer(row.OfflineReason)) return 0;

    // Each later step runs on work.get(), so the update, the event lookup and unsetOfflineReason
    // commit or fail as one unit.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    if (updateDrive(driveId, MMDBsprintfSized("%s = %d", "DriveSoftState", 1), work.get()) != 0) return work.fail();
    // The online event is built from the row read before the update. It is posted only if both the
    // drive and its active controller are online.
    if (driveAndControllerOnline(driveId, work.get())) postInfoEvent(row, mmdb::driveevent::kOnline, false, work.get());
    // Re-enabling does not clear OfflineReason directly. Instead, unsetOfflineReason recomputes it
    // from the row as it now stands, so a broken drive, for example, still ends with BROKEN.
    unsetOfflineReason(driveId, work.get());
    return work.commit();
}

MmStatus MMDriveDB::setSoftStateEnabledForLibraryServerDrives(int driveId, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, tran) != 0) return -1;
    if (row.DriveSoftState == 1) return 0;
    // This path returns -1 without calling setError when the drive is not held by a library
    // server, as does the sub-type check below.
    if (!driveHeldByLibraryServer(row.OfflineReason)) return -1;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByDriveId(driveId, library, tran) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    if (library.LibrarySubType != kDriveLibraryServerSubType) return -1;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // OfflineReason and OfflineTimeStamp are zeroed before the soft state is raised. If either
    // update fails, work.fail() undoes both.
    if (updateDrive(driveId, MMDBsprintfSized("%s = %d, %s = %d", "OfflineReason", 0, "OfflineTimeStamp", 0),
                    work.get()) != 0 ||
        updateDrive(driveId, MMDBsprintfSized("%s = %d", "DriveSoftState", 1), work.get()) != 0)
        return work.fail();
    if (driveAndControllerOnline(driveId, work.get())) {
        int suppress = 1;  // missing or unreadable: suppressed
        MMConfigsDB configs(*getLogger());
        configs.getConfigParamValue(kSuppressLibraryServerOnlineEvent, suppress, work.get());
        // The event is posted only when the configuration value is read as exactly 0.
        if (suppress == 0) postInfoEvent(row, mmdb::driveevent::kOnline, false, work.get());
    }
    unsetOfflineReason(driveId, work.get());
    return work.commit();
}

MmStatus MMDriveDB::setSoftStateDisabled(int driveId, DriveOfflineReasons reason, DBtran* tran, bool postEvent) {
    MMDrive_t row;
    if (getInfo(driveId, row, tran) != 0) return -1;
    if (row.DriveSoftState == 0) return 0;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // The soft state, the reason and the reason's event id change in a single update.
    if (updateDrive(driveId,
                    MMDBsprintfSized("%s = %d, %s = %d, %s = %d", "DriveSoftState", 0, "OfflineReason",
                                     static_cast<int>(reason), "DriveOfflineReasonEventId", offlineEventId(reason)),
                    work.get()) != 0)
        return work.fail();
    // wentOffline receives the pre-update row, so a drive that was already offline gets neither a
    // timestamp nor an event.
    if (wentOffline(row, postEvent, work.get()) != 0) return work.fail();
    // State history is recorded only for drive types other than kMagneticDriveTypeId.
    if (row.DriveTypeId != kMagneticDriveTypeId) updateStateHistory(driveId, 0, reason, false);
    return work.commit();
}

// ---- Enabled and broken ---------------------------------------------------------------------------

MmStatus MMDriveDB::setEnabled(int driveId, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, tran) != 0) return -1;
    if (row.DriveEnabled == 1) return 0;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // This mirrors setSoftStateEnabled without the library-server guard, so any disabled drive can
    // be re-enabled here.
    if (updateDrive(driveId, MMDBsprintfSized("%s = %d", "DriveEnabled", 1), work.get()) != 0) return work.fail();
    if (driveAndControllerOnline(driveId, work.get())) postInfoEvent(row, mmdb::driveevent::kOnline, false, work.get());
    unsetOfflineReason(driveId, work.get());
    return work.commit();
}

MmStatus MMDriveDB::setDisabled(int driveId, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, tran) != 0) return -1;
    if (row.DriveEnabled == 0) return 0;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // OfflineTimeStamp is stamped here unconditionally, and wentOffline may stamp it again.
    // OfflineReason is not written, but the history records DRIVE_OFFLINE_REASON_DISABLED.
    if (updateDrive(driveId,
                    MMDBsprintfSized("%s = %d, %s = %lld", "DriveEnabled", 0, "OfflineTimeStamp", driveStatesNow()),
                    work.get()) != 0)
        return work.fail();
    if (wentOffline(row, true, work.get()) != 0) return work.fail();
    if (row.DriveTypeId != kMagneticDriveTypeId) updateStateHistory(driveId, 0, DRIVE_OFFLINE_REASON_DISABLED, false);
    return work.commit();
}

MmStatus MMDriveDB::setBroken(int driveId, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, tran) != 0) return -1;
    if (row.DriveBroken == 1) return 0;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // Marking a drive broken sets reason BROKEN, but it calls neither wentOffline nor
    // postInfoEvent, so no timestamp or offline event results.
    if (updateDrive(driveId,
                    MMDBsprintfSized("%s = %d, %s = %d, %s = %d", "DriveBroken", 1, "OfflineReason",
                                     DRIVE_OFFLINE_REASON_BROKEN, "DriveOfflineReasonEventId",
                                     offlineEventId(DRIVE_OFFLINE_REASON_BROKEN)),
                    work.get()) != 0)
        return work.fail();
    if (row.DriveTypeId != kMagneticDriveTypeId) updateStateHistory(driveId, 0, DRIVE_OFFLINE_REASON_BROKEN, false);
    return work.commit();
}

MmStatus MMDriveDB::setGood(int driveId, DBtran* tran) {
    MMDrive_t row;
    // There is no early return for an already-good drive, so the error counters are reset and the
    // reason recomputed on every call.
    if (getInfo(driveId, row, tran) != 0) return -1;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // Both error counts since the last cleaning are reset to 0 along with the broken flag.
    if (updateDrive(driveId,
                    MMDBsprintfSized("%s = %d, %s = %d, %s = %d", "DriveBroken", 0, "NumSoftErrsSinceClean", 0,
                                     "NumHardErrsSinceClean", 0),
                    work.get()) != 0)
        return work.fail();
    if (driveAndControllerOnline(driveId, work.get())) postInfoEvent(row, mmdb::driveevent::kOnline, false, work.get());
    // Any remaining cause, such as CleaningRequired 1, is written as the new reason here.
    unsetOfflineReason(driveId, work.get());
    return work.commit();
}

// ---- Offline reasons ------------------------------------------------------------------------------

MmStatus MMDriveDB::unsetOfflineReason(int driveId, DBtran* tran) {
    MMDrive_t row;
    // When the read fails, the outcome depends on getDBError. A value of 100 skips straight to the
    // controller branch; anything else returns -1.
    const bool read = getInfo(driveId, row, tran) == 0;
    // A drive that exists but cannot be read gets no reason written at all.
    if (!read && getDBError() != 100) return -1;
    if (read) {
        int reason = -1;
        // The causes are checked in priority order: broken, then cleaning required, then
        // soft-disabled. A drive with both DriveBroken 1 and CleaningRequired 1 gets BROKEN.
        if (row.DriveBroken == 1) {
            reason = DRIVE_OFFLINE_REASON_BROKEN;
        } else if (row.CleaningRequired == 1) {
            reason = DRIVE_OFFLINE_REASON_CLEANING_REQUIRED;
        } else if (row.DriveSoftState == 0) {
            MMLibraryDB libraries(*getLogger());
            MMLibrary_t library;
            if (libraries.getInfoByDriveId(driveId, library, tran) != 0) {
                getErrCodeAndString(libraries);
                return -1;
            }
            // A library-server drive keeps a library-server reason, but both held reasons collapse
            // to DRIVE_OFFLINE_REASON_LIBRARY_SERVER. For example, a stored LIBRARY_SERVER_DRIVE
            // becomes LIBRARY_SERVER.
            reason = library.LibrarySubType == kDriveLibraryServerSubType && driveHeldByLibraryServer(row.OfflineReason)
                         ? DRIVE_OFFLINE_REASON_LIBRARY_SERVER
                         : DRIVE_OFFLINE_REASON_SOFT_DISABLED;
        }
        if (reason >= 0) {
            if (writeOfflineReason(driveId, reason, tran) != 0) return -1;
            if (row.DriveTypeId != kMagneticDriveTypeId)
                updateStateHistory(driveId, 0, static_cast<DriveOfflineReasons>(reason), false);
            return 0;
        }
    }
    // The active controller decides.
    MMDriveControllerDB controllers(*getLogger());
    MMDriveController_t active;
    int reason = DRIVE_OFFLINE_REASON_NONE;
    if (controllers.getInfoForActiveCtrl(driveId, active, tran) != 0) {
        getErrCodeAndString(controllers);
        // Only the absence of an active controller maps to CONTROLLER_OFFLINE. Any other
        // controller lookup error returns -1 without writing a reason.
        if (controllers.getErrorCode() != MM_STATUS_NO_ACTIVE_CONTROLLER) return -1;
        reason = DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE;
    } else {
        bool online = false;
        controllers.isControllerOnline(active, online);
        if (!online) reason = DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE;
    }
    if (writeOfflineReason(driveId, reason, tran) != 0) return -1;
    // History state 1 is written only when no reason remains. Unlike the branch above, this call
    // covers every drive type.
    updateStateHistory(driveId, reason == DRIVE_OFFLINE_REASON_NONE ? 1 : 0, static_cast<DriveOfflineReasons>(reason),
                       true);
    return 0;
}

MmStatus MMDriveDB::setOfflineReason(int driveId, DriveOfflineReasons reason, DBtran* tran) {
    // Only the reason, its event id and the timestamp change; the soft, enabled and broken flags
    // are untouched.
    if (updateDrive(driveId,
                    MMDBsprintfSized("%s = %d, %s = %d, %s = %lld", "OfflineReason", static_cast<int>(reason),
                                     "DriveOfflineReasonEventId", offlineEventId(reason), "OfflineTimeStamp",
                                     driveStatesNow()),
                    tran) != 0)
        return -1;
    updateStateHistory(driveId, 0, reason, true);
    return 0;
}

MmStatus MMDriveDB::setOfflineReasonForHost(int clientId, DriveOfflineReasons reason, DBtran* tran) {
    // Drives already marked SCSI-command-stuck or held by a library server keep their reason
    // through this bulk update.
    std::string where = MMDBsprintfSized(
        "MasterPoolId IN (select DP.MasterPoolId from MMDrivePool as DP where DP.ClientId = %d) AND OfflineReason "
        "NOT IN(%d, %d, %d)",
        clientId, DRIVE_OFFLINE_REASON_SCSI_COMMAND_STUCK, DRIVE_OFFLINE_REASON_LIBRARY_SERVER,
        DRIVE_OFFLINE_REASON_LIBRARY_SERVER_DRIVE);
    std::string set = MMDBsprintfSized("%s = %d, %s = %d", "OfflineReason", static_cast<int>(reason),
                                       "DriveOfflineReasonEventId", offlineEventId(reason));
    if (executeUpdateQuery(where.data(), set.data(), tran) != 0) return -1;
    MMDrive_t* list = nullptr;
    int count = 0;
    // The drive list is read without the transaction. A failed read skips the history updates, and
    // 0 is still returned.
    if (getListOnDriveAgent(clientId, list, count, nullptr) == 0) {
        for (int i = 0; i < count; ++i)
            if (list[i].DriveTypeId != kMagneticDriveTypeId) updateStateForHost(list[i].DriveId, clientId, 0, reason);
        DeleteList(list, __FILE__, __LINE__);
    }
    return 0;
}

MmStatus MMDriveDB::setOffLineTimeStamp(int driveId, DBtran* tran) {
    return updateDrive(driveId, MMDBsprintfSized("%s = %lld", "OfflineTimeStamp", driveStatesNow()), tran);
}

// ---- Bulk states ----------------------------------------------------------------------------------

MmStatus MMDriveDB::setSoftStateForAllDrives(int libraryId, bool softState, DBtran* tran) {
    // The same three reasons are excluded here, so a blanket soft-state change per library cannot
    // override them. The reason, events and history are not changed.
    std::string where = MMDBsprintfSized(
        "MasterPoolId in (select MP.MasterPoolId from MMMasterPool as MP where MP.LibraryId = %d) AND "
        "OfflineReason NOT IN(%d, %d, %d)",
        libraryId, DRIVE_OFFLINE_REASON_SCSI_COMMAND_STUCK, DRIVE_OFFLINE_REASON_LIBRARY_SERVER,
        DRIVE_OFFLINE_REASON_LIBRARY_SERVER_DRIVE);
    std::string set = MMDBsprintfSized("%s = %d", "DriveSoftState", softState ? 1 : 0);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

namespace {
// This filter is shared by the two resets below. It matches drives with a controller on the host
// whose DriveControllerSoftState is 1 and whose reason is SCSI-command-stuck.
constexpr const char* kDriveScsiStuckFromHost =
    "DriveId in (select DriveId from MMDriveController where ClientId = %d AND DriveControllerSoftState = %d) AND "
    "OfflineReason = %d";
}

MmStatus MMDriveDB::resetDrivesSoftStateWithSCSICommandsStuckFromHost(int clientId, DBtran* tran) {
    // The soft state is raised but the stuck reason is kept. Because the reason is the filter,
    // this reset must run before the reason reset below, or it matches no rows.
    std::string where = MMDBsprintfSized(kDriveScsiStuckFromHost, clientId, 1, DRIVE_OFFLINE_REASON_SCSI_COMMAND_STUCK);
    std::string set = MMDBsprintfSized("%s = %d", "DriveSoftState", 1);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

MmStatus MMDriveDB::resetSCSICmdStuckOfflineReasonForOfflineDrivesFromHost(int clientId, DBtran* tran) {
    std::string where = MMDBsprintfSized(kDriveScsiStuckFromHost, clientId, 1, DRIVE_OFFLINE_REASON_SCSI_COMMAND_STUCK);
    // The stuck reason is swapped for CONTROLLER_OFFLINE and its event id, and the soft state is
    // left unchanged.
    std::string set = MMDBsprintfSized("%s = %d, %s = %d", "OfflineReason", DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE,
                                       "DriveOfflineReasonEventId",
                                       offlineEventId(DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE));
    return executeUpdateQuery(where.data(), set.data(), tran);
}

// ---- Events ---------------------------------------------------------------------------------------

void MMDriveDB::postInfoEvent(const MMDrive_t& drive, int eventId, bool raiseAlert, DBtran* tran) {
    namespace ev = mmdb::driveevent;
    MMDebug& logger = *getLogger();
    MMLibraryDB libraries(logger);
    MMLibrary_t library;
    // Because the method returns void, a failed library lookup means no event and no alert, and
    // the caller is not told.
    if (libraries.getInfoByMasterPoolId(drive.MasterPoolId, library, tran) != 0) {
        getErrCodeAndString(libraries);
        return;
    }
    // kCleaningRequired is not among these ids, so it can only produce an alert, never an info
    // event.
    if (eventId == ev::kOnline || eventId == ev::kOffline || eventId == ev::kCleaningDone || eventId == ev::kRemoved) {
        logger.setLibraryId(library.LibraryId);
        logger.setDriveId(drive.DriveId);
        // The drive alias is streamed before the library alias, ahead of InfoEvent.
        logger << drive.AliasName;
        logger << library.AliasName;
        logger.InfoEvent(eventId, 0, 256);
    }
    const bool alertable = eventId == ev::kOnline || eventId == ev::kOffline || eventId == ev::kCleaningRequired ||
                           eventId == ev::kCleaningDone || eventId == ev::kRemoved;
    // Every call in this file passes raiseAlert false, so only the info event above is produced
    // from here.
    if (!raiseAlert || !alertable) return;
    MMAlertsDB alert(logger);
    // The condition is cleared for online, cleaning-done and removed events, and set for offline
    // and cleaning-required.
    alert.ClearCondition(eventId == ev::kOnline || eventId == ev::kCleaningDone || eventId == ev::kRemoved);
    alert.SetLibraryId(library.LibraryId);
    alert.SetDriveId(drive.DriveId);
    if (eventId == ev::kCleaningRequired) {
        alert.SendAlert(ev::kAlertId, ev::kCleaningCondition, 0, false);
    } else if (eventId == ev::kCleaningDone) {
        // The message id comes from the drive's stored OfflineReason, run through offlineEventId.
        alert.SetMessageId(offlineEventId(drive.OfflineReason));
        alert.SendAlert(ev::kAlertId, ev::kCleanedCondition, 0, false);
    } else {
        alert.SendAlert(ev::kAlertId, ev::kStateCondition, 0, false);
    }
}
