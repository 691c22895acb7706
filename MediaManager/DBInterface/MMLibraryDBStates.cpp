// MMLibraryDB: the library's states, status reasons, error counters, events and alerts.
#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMLibraryControllerDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMLibraryHistoryDB.h"
#include "MediaManager/DBInterface/MMLibraryTypeDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/StatementText.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Message ids for the library online and offline events. With mmdb::library::kRemovedEvent, these
// are the only messages for which postInfoEvent can send an alert.
constexpr int kLibStateOnlineEvent = 0x2000002D;
constexpr int kLibStateOfflineEvent = 0x2000002E;
// Alert and condition codes passed to MMAlertsDB::SendAlert. The disk-removed condition is sent
// only when a magnetic library is removed.
constexpr int kAlertLibrary = 2001;
constexpr int kConditionLibraryState = 2002;
constexpr int kConditionDiskLibraryRemoved = 2011;
// ExtendedAttributes bit that postInfoEvent tests when an offline event raises an alert.
constexpr int kExtendedOfflineKeepsAlert = 0x200;

}  // namespace

// Posts messageId as an info event for the library. When raiseAlert is set and the message is one
// of the three alerting ones, it also sends an alert. A removed-library event names only the
// library. Any other event also needs the controller's host and that host's client; if either
// lookup fails, the error is copied into this object and nothing is posted. The calls in this file
// pass raiseAlert false, so from here only the info event goes out.
void MMLibraryDB::postInfoEvent(const MMLibrary_t& rec, int libraryControllerId, int messageId, bool raiseAlert,
                                DBtran* tran) {
    MMDebug& event = *getLogger();
    if (messageId == mmdb::library::kRemovedEvent) {
        event.setLibraryId(rec.LibraryId);
        event << rec.AliasName;
    } else {
        MMHostDB hosts(event);
        MMHost_t host;
        // The host lookup passes no transaction, while the client lookup after it passes tran.
        if (hosts.getInfoByLmsId(libraryControllerId, host, nullptr) != 0) {
            getErrCodeAndString(hosts);
            return;
        }
        MMMiscDB clients(event);
        APP_Client_t client;
        if (clients.getClientInfo(host.ClientId, client, tran) != 0) {
            getErrCodeAndString(clients);
            return;
        }
        event.setMAClientId(host.ClientId);
        event.setLibraryId(rec.LibraryId);
        event << rec.AliasName << client.name;
    }
    // Non-alerting messages, or raiseAlert false, end here with a plain info event.
    const bool alerting = messageId == kLibStateOnlineEvent || messageId == kLibStateOfflineEvent ||
                          messageId == mmdb::library::kRemovedEvent;
    if (!raiseAlert || !alerting) {
        event.InfoEvent(messageId, 0, 0);
        return;
    }
    event.InfoEvent(messageId, 0, 256);
    MMAlertsDB alert(event);
    alert.SetLibraryId(rec.LibraryId);
    alert.SetMessageId(getEvEventErrorCodeID(rec.LibraryStatusReason));
    // The condition is kept open (clear false) only for an offline event on a library whose
    // ExtendedAttributes lack bit 0x200. Online, removed, and offline-with-the-bit events clear
    // it. Example: an offline event with ExtendedAttributes 0x300 gives clear true.
    alert.ClearCondition(!(messageId == kLibStateOfflineEvent && (rec.ExtendedAttributes & kExtendedOfflineKeepsAlert) == 0));
    alert.SendAlert(kAlertLibrary, kConditionLibraryState, 0, false);
    // A removed magnetic library also clears a second, disk-removed condition, reusing the same
    // alert object after setting its library id again.
    if (messageId == mmdb::library::kRemovedEvent && rec.LibraryTypeId == mmdb::library::kTypeMagnetic) {
        alert.SetLibraryId(rec.LibraryId);
        alert.ClearCondition(true);
        alert.SendAlert(kAlertLibrary, kConditionDiskLibraryRemoved, 0, false);
    }
}

// ---- Library states and status reasons ---------------------------------------------------------

namespace {

constexpr int kLibStateReasonDisabled = 46001;
constexpr int kLibStateReasonBroken = 46002;
constexpr int kLibStateReasonReady = 46003;
constexpr int kLibStateReasonOffline = 46005;
constexpr int kLibStateReasonLibraryServerDown = 40070;
constexpr int kLibStateBreaksOnErrors = 0x400;
constexpr int kLibStateNoActiveController = 309;

// Reasons that setStatusString may write over: its own and those other components store.
bool libStateReplaceable(int reason) {
    // Example: 41005 and 46006 fall outside every range, so a library holding either keeps it. 0,
    // 40070, 41003 and 46004 are replaced.
    return reason == 0 || reason == kLibStateReasonLibraryServerDown || (reason >= 41001 && reason <= 41004) ||
           (reason >= 41006 && reason <= 41009) || (reason >= 46000 && reason <= 46005);
}

}  // namespace

// Updates one integer column of the library's row. The column is placed into the SET text exactly
// as given, so callers pass fixed column names.
MmStatus MMLibraryDB::setColumn(int libraryId, const char* column, int value, DBtran* tran) {
    return executeUpdateQuery(StatementText(*this, "%s = %d", "LibraryId", libraryId),
                              StatementText(*this, "%s = %d", column, value), tran);
}

// Reads the library again through tran, after the caller's write. It posts the online event only
// if both the library and its active controller are online; any lookup failure ends it silently.
// The event carries the record read before the change.
void MMLibraryDB::postOnlineIfControllerOnline(const MMLibrary_t& before, int libraryId, DBtran* tran) {
    bool online = false;
    if (isLibraryOnline(libraryId, online, tran) != 0) return;
    MMLibraryControllerDB controllers(*getLogger());
    MMLibraryController_t controller;
    if (controllers.getInfoForActiveCtrl(libraryId, controller, tran) != 0) return;
    bool controllerOnline = false;
    controllers.isCntrlrOnline(controller, controllerOnline);
    if (online && controllerOnline) postInfoEvent(before, controller.LibraryControllerId, kLibStateOnlineEvent, false, tran);
}

// Works from the record read before the change, so the offline event goes out only for a library
// that was online then and whose active controller is online now. It stamps OfflineTimeStamp
// before posting. Only a failed timestamp write answers -1; a missing or offline controller
// answers 0 with nothing written.
MmStatus MMLibraryDB::takeOfflineIfControllerOnline(const MMLibrary_t& before, DBtran* tran) {
    bool online = false;
    isLibraryOnline(before, online);
    if (!online) return 0;
    MMLibraryControllerDB controllers(*getLogger());
    MMLibraryController_t controller;
    if (controllers.getInfoForActiveCtrl(before.LibraryId, controller, tran) != 0) return 0;
    bool controllerOnline = false;
    controllers.isCntrlrOnline(controller, controllerOnline);
    if (!controllerOnline) return 0;
    if (setOffLineTimeStamp(before.LibraryId, tran) != 0) return -1;
    postInfoEvent(before, controller.LibraryControllerId, kLibStateOfflineEvent, false, tran);
    return 0;
}

// Shared body of the two enable calls: flag picks the MMLibrary_t member to test, and column names
// the same field in the table. A value already 1 answers 0 with no write, event or reason change.
// When guarded, a library server whose reason is kLibStateReasonLibraryServerDown is also left as
// it is and answers 0.
MmStatus MMLibraryDB::turnOn(int libraryId, int MMLibrary_t::*flag, const char* column, bool guarded,
                              DBtran* tran) {
    MMLibrary_t before;
    if (getInfo(libraryId, before, nullptr) != 0) return -1;
    if (before.*flag == 1) return 0;
    if (guarded && before.LibrarySubType == mmdb::library::kSubTypeLibraryServer &&
        before.LibraryStatusReason == kLibStateReasonLibraryServerDown)
        return 0;
    // After the write come the online event and then the recomputed status reason.
    // resetStatusString's answer is not checked, so a failure there still answers 0.
    if (setColumn(libraryId, column, 1, tran) != 0) return -1;
    postOnlineIfControllerOnline(before, libraryId, tran);
    resetStatusString(libraryId, tran);
    return 0;
}

MmStatus MMLibraryDB::setSoftStateEnabled(int libraryId, DBtran* tran, bool force) {
    // force drops the library-server guard; setEnabled never applies it.
    return turnOn(libraryId, &MMLibrary_t::LibrarySoftState, "LibrarySoftState", !force, tran);
}

MmStatus MMLibraryDB::setEnabled(int libraryId, DBtran* tran) {
    return turnOn(libraryId, &MMLibrary_t::LibraryEnabled, "LibraryEnabled", false, tran);
}

MmStatus MMLibraryDB::setDisabled(int libraryId, DBtran* tran) {
    // An already disabled library answers 0 with no write. Order: the column, the Disabled reason
    // (kept if the current reason is not replaceable), the offline event if the library was
    // online, then history.
    MMLibrary_t before;
    if (getInfo(libraryId, before, nullptr) != 0) return -1;
    if (before.LibraryEnabled == 0) return 0;
    if (setColumn(libraryId, "LibraryEnabled", 0, tran) != 0) return -1;
    if (setStatusString(libraryId, kLibStateReasonDisabled, tran) != 0) return -1;
    if (takeOfflineIfControllerOnline(before, tran) != 0) return -1;
    updateStateHistory(libraryId, 0, kLibStateReasonDisabled);
    return 0;
}

MmStatus MMLibraryDB::setSoftStateDisabled(int libraryId, int reasonCode, DBtran* tran) {
    MMLibrary_t before;
    if (getInfo(libraryId, before, nullptr) != 0) return -1;
    // Unlike setDisabled there is no early return, so the column and reason are written even when
    // the soft state is already 0. In that case the offline event is skipped, because the earlier
    // record is not online.
    if (setColumn(libraryId, "LibrarySoftState", 0, tran) != 0) return -1;
    if (setStatusString(libraryId, reasonCode, tran) != 0) return -1;
    if (takeOfflineIfControllerOnline(before, tran) != 0) return -1;
    updateStateHistory(libraryId, 0, reasonCode);
    return 0;
}

MmStatus MMLibraryDB::setBroken(int libraryId, DBtran* tran) {
    // No read, no event and no controller check here. The reason goes through the replaceable
    // rule.
    if (setColumn(libraryId, "LibraryBroken", 1, tran) != 0) return -1;
    if (setStatusString(libraryId, kLibStateReasonBroken, tran) != 0) return -1;
    updateStateHistory(libraryId, 0, kLibStateReasonBroken);
    return 0;
}

MmStatus MMLibraryDB::setGood(int libraryId, DBtran* tran) {
    // One update clears LibraryBroken and both error counters and stamps LastServiceTime.
    // LibraryStatusReason is left as it is, though history records Ready.
    if (executeUpdateQuery(StatementText(*this, "%s = %d", "LibraryId", libraryId),
                           StatementText(*this, "%s = %d, %s = %d, %s = %d, %s = %lld", "LibraryBroken", 0,
                                         "NumberOfSoftErrors", 0, "NumberOfHardErrors", 0, "LastServiceTime",
                                         static_cast<long long>(mmdb::nowSeconds())),
                           tran) != 0)
        return -1;
    updateStateHistory(libraryId, 1, kLibStateReasonReady);
    return 0;
}

void MMLibraryDB::isLibraryOnline(const MMLibrary_t& rec, bool& online) {
    online = false;
    // Online needs all three: SoftState 1, Enabled 1 and Broken 0. A soft state of 2, or Broken 1
    // with the others right, gives false.
    online = rec.LibrarySoftState == 1 && rec.LibraryEnabled == 1 && rec.LibraryBroken == 0;
}

// Answers -1 when the row can't be read, leaving online untouched.
MmStatus MMLibraryDB::isLibraryOnline(int libraryId, bool& online, DBtran* tran) {
    MMLibrary_t rec;
    if (getInfo(libraryId, rec, tran) != 0) return -1;
    isLibraryOnline(rec, online);
    return 0;
}

// Same test, with the library found by its master pool id.
MmStatus MMLibraryDB::isLibraryOnlineByMasterPoolId(int masterPoolId, bool& online, DBtran* tran) {
    MMLibrary_t rec;
    if (getInfoByMasterPoolId(masterPoolId, rec, tran) != 0) return -1;
    isLibraryOnline(rec, online);
    return 0;
}

// Reads the row outside tran and writes both the reason and its event id. If libStateReplaceable
// rejects the current reason, it answers 0 and writes nothing.
MmStatus MMLibraryDB::setStatusString(int libraryId, int reasonCode, DBtran* tran) {
    MMLibrary_t rec;
    if (getInfo(libraryId, rec, nullptr) != 0) return -1;
    const int eventId = getEvEventErrorCodeID(reasonCode);
    if (!libStateReplaceable(rec.LibraryStatusReason)) return 0;
    return executeUpdateQuery(StatementText(*this, "%s = %d", "LibraryId", libraryId),
                              StatementText(*this, "%s = %d, %s = %d", "LibraryStatusReason", reasonCode,
                                            "LibraryStatusEventId", eventId),
                              tran);
}

// The library's own flags are checked first: broken gives Broken and soft-off gives Offline, each
// written through setStatusString. Otherwise the active controller decides. The result is Offline
// when there is no active controller (error kLibStateNoActiveController) or it is offline, but
// only if the old reason was 0 or less. Every other case gives Ready.
MmStatus MMLibraryDB::resetStatusString(int libraryId, DBtran* tran) {
    MMLibrary_t rec;
    int oldReason = 0;
    // If the row can't be read, oldReason stays 0 and the controller check still runs.
    if (getInfo(libraryId, rec, tran) == 0) {
        oldReason = rec.LibraryStatusReason;
        // A broken or soft-off library keeps the reason that says so.
        const int reason = rec.LibraryBroken == 1       ? kLibStateReasonBroken
                           : rec.LibrarySoftState == 0 ? kLibStateReasonOffline
                                                        : 0;
        if (reason != 0) {
            if (setStatusString(libraryId, reason, tran) != 0) return -1;
            updateStateHistory(libraryId, 0, reason);
            return 0;
        }
    }
    MMLibraryControllerDB controllers(*getLogger());
    MMLibraryController_t controller;
    bool offlineAlone = false;
    // A controller lookup failing with any other error code falls through to Ready.
    if (controllers.getInfoForActiveCtrl(libraryId, controller, tran) != 0) {
        getErrCodeAndString(controllers);
        offlineAlone = controllers.getErrorCode() == kLibStateNoActiveController && oldReason <= 0;
    } else {
        bool online = false;
        controllers.isCntrlrOnline(controller, online);
        offlineAlone = !online && oldReason <= 0;
    }
    if (offlineAlone) {
        if (setStatusString(libraryId, kLibStateReasonOffline, tran) != 0) return -1;
        updateStateHistory(libraryId, 0, kLibStateReasonOffline);
        return 0;
    }
    // Written with setColumn, so Ready replaces any reason, even one libStateReplaceable would
    // keep, and LibraryStatusEventId is left unchanged. Example: old reason 41005 with an online
    // controller ends as 46003.
    if (setColumn(libraryId, "LibraryStatusReason", kLibStateReasonReady, tran) != 0) return -1;
    updateStateHistory(libraryId, 1, kLibStateReasonReady);
    return 0;
}

// Sets the reason on every library that has a controller on clientId whose type is not 4. This
// bypasses the replaceable rule and leaves the event id unchanged.
MmStatus MMLibraryDB::setStatusStringForHost(int clientId, int reasonCode, DBtran* tran) {
    // The sub-query names MMHost without joining it: a host table without rows matches nothing.
    return executeUpdateQuery(
        StatementText(*this,
                      "LibraryId IN (select LC.LibraryId from MMLibraryController as LC, MMHost as H where LC.ClientId "
                      "= %d AND LC.LibraryControllerType <> %d)",
                      clientId, 4),
        StatementText(*this, "%s = %d", "LibraryStatusReason", reasonCode), tran);
}

// Stamps the current time, in seconds, from mmdb::nowSeconds.
MmStatus MMLibraryDB::setOffLineTimeStamp(int libraryId, DBtran* tran) {
    return executeUpdateQuery(
        StatementText(*this, "%s = %d", "LibraryId", libraryId),
        StatementText(*this, "%s = %lld", "OfflineTimeStamp", static_cast<long long>(mmdb::nowSeconds())), tran);
}

// Three steps: a history row, the threshold test, then the counter increment. The history row is
// written with no transaction and its result ignored, so it stands even if later steps fail or
// tran rolls back.
MmStatus MMLibraryDB::addErrors(int libraryId, int count, bool hard, DBtran* tran) {
    MMLibraryHistoryDB history(*getLogger());
    if (hard)
        history.updateHardErrors(libraryId, count, nullptr);
    else
        history.updateSoftErrors(libraryId, count, nullptr);
    MMLibrary_t rec;
    MMLibraryType_t type;
    MMLibraryTypeDB types(*getLogger());
    // If the library or its type can't be read, the threshold test is skipped but the counter is
    // still incremented.
    if (getInfo(libraryId, rec, tran) == 0 && types.getInfo(rec.LibraryTypeId, type, tran) == 0) {
        const int threshold = hard ? type.HardErrsSinceFixThreshold : type.SoftErrsSinceFixThreshold;
        // The sum is a long long, so a large stored count plus count can't overflow int. Example:
        // threshold 10, stored 8 and count 3 give 11, which is above 10 and trips the test. Stored
        // 8 with count 2 gives 10, which does not. A threshold of 0 or less turns the test off.
        const long long total =
            static_cast<long long>(hard ? rec.NumberOfHardErrors : rec.NumberOfSoftErrors) + count;
        if (threshold > 0 && threshold < total) {
            // Only libraries with attribute bit 0x400 are marked broken, and that result is not
            // checked. The Broken reason is written either way, subject to the replaceable rule.
            if (rec.LibraryAttribute & kLibStateBreaksOnErrors) setBroken(libraryId, tran);
            if (setStatusString(libraryId, kLibStateReasonBroken, tran) != 0) return -1;
        }
    }
    // The SET adds count to the stored column in SQL rather than writing the sum computed above.
    return executeUpdateQuery(StatementText(*this, "%s = %d", "LibraryId", libraryId),
                              StatementText(*this,
                                            hard ? "NumberOfHardErrors = NumberOfHardErrors + %d"
                                                 : "NumberOfSoftErrors = NumberOfSoftErrors + %d",
                                            count),
                              tran);
}

MmStatus MMLibraryDB::updateSoftErrors(int libraryId, int count, DBtran* tran) {
    return addErrors(libraryId, count, false, tran);
}

MmStatus MMLibraryDB::updateHardErrors(int libraryId, int count, DBtran* tran) {
    return addErrors(libraryId, count, true, tran);
}

// Reads the library, then its regular and default spare groups. For each group it fetches and
// frees the sorted media list and reads the group's two counters. Any lookup error is copied into
// this object, and the loop stops at the first failing group.
void MMLibraryDB::checkSpareLowWaterMark(int libraryId, DBtran* tran) {
    MMLibrary_t rec;
    if (getInfo(libraryId, rec, tran) != 0) return;
    MMSpareGroupDB spares(*getLogger());
    MMSpareGroup_t* pools = nullptr;
    int count = 0;
    if (spares.getRegAndDefSpareList(libraryId, pools, count, tran) != 0) {
        getErrCodeAndString(spares);
        return;
    }
    MMMediaDB media(*getLogger());
    for (int i = 0; i < count; ++i) {
        MMMedia_t* list = nullptr;
        int n = 0;
        if (media.getSortedListInSpareGrp(pools[i].SpareGroupId, list, n, tran) != 0) {
            getErrCodeAndString(media);
            break;
        }
        media.DeleteList(list, __FILE__, __LINE__);
        int outside = 0;
        int stuck = 0;
        if (media.getCountersInSpare(pools[i].SpareGroupId, outside, stuck, tran) != 0) {
            getErrCodeAndString(media);
            break;
        }
    }
    // Reached both at the normal end of the loop and after a break, so the group list is freed
    // either way.
    spares.DeleteList(pools, __FILE__, __LINE__);
}
