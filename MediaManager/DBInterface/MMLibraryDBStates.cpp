// MMLibraryDB: the library's events and alerts.
#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Log/MMDebug.h"

namespace {

constexpr int kOnlineEvent = 0x2000002D;
constexpr int kOfflineEvent = 0x2000002E;
constexpr int kAlertLibrary = 2001;
constexpr int kConditionLibraryState = 2002;
constexpr int kConditionDiskLibraryRemoved = 2011;
constexpr int kExtendedOfflineKeepsAlert = 0x200;

}  // namespace

void MMLibraryDB::postInfoEvent(const MMLibrary_t& rec, int libraryControllerId, int messageId, bool raiseAlert,
                                DBtran* tran) {
    MMDebug& event = *getLogger();
    if (messageId == mmdb::library::kRemovedEvent) {
        event.setLibraryId(rec.LibraryId);
        event << rec.AliasName;
    } else {
        MMHostDB hosts(event);
        MMHost_t host;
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
    const bool alerting = messageId == kOnlineEvent || messageId == kOfflineEvent ||
                          messageId == mmdb::library::kRemovedEvent;
    if (!raiseAlert || !alerting) {
        event.InfoEvent(messageId, 0, 0);
        return;
    }
    event.InfoEvent(messageId, 0, 256);
    MMAlertsDB alert(event);
    alert.SetLibraryId(rec.LibraryId);
    alert.SetMessageId(getEvEventErrorCodeID(rec.LibraryStatusReason));
    alert.ClearCondition(!(messageId == kOfflineEvent && (rec.ExtendedAttributes & kExtendedOfflineKeepsAlert) == 0));
    alert.SendAlert(kAlertLibrary, kConditionLibraryState, 0, false);
    if (messageId == mmdb::library::kRemovedEvent && rec.LibraryTypeId == mmdb::library::kTypeMagnetic) {
        alert.SetLibraryId(rec.LibraryId);
        alert.ClearCondition(true);
        alert.SendAlert(kAlertLibrary, kConditionDiskLibraryRemoved, 0, false);
    }
}
