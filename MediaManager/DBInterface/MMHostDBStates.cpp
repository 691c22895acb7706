// MMHostDB: soft state and enabled flag, the moment a host goes off line, and the events and alert
// that report the changes.
#include <string>

#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

// Writes the soft state and the offline reason in one SET text through updateHost, so every state
// change also stores a reason; the online path passes HOST_OFFLINE_REASON_NONE.
MmStatus MMHostDB::changeSoftState(int clientId, int state, HostOfflineReasons reason, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "MmHostSoftState = %d, OfflineReason = %d", state,
                      static_cast<int>(reason));
    return updateHost(clientId, set, tran);
}

// Writes only the enabled flag; setEnabled and setDisabled decide whether a time stamp or an event
// follows.
MmStatus MMHostDB::changeEnable(int clientId, int enabled, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "MmHostEnabled = %d", enabled);
    return updateHost(clientId, set, tran);
}

// The column holds 64-bit seconds: the time is written whole, never narrowed to 32 bits.
MmStatus MMHostDB::setOffLineTimeStamp(int clientId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // Builds its own WHERE on ClientId and goes straight to executeUpdateQuery instead of through
    // updateHost.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "ClientId", clientId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %lld", "OfflineTimeStamp",
                      static_cast<long long>(mmdb::nowSeconds()));
    return executeUpdateQuery(where, set, tran);
}

void MMHostDB::isHostOnline(const MMHost_t& row, bool& online) {
    // Both flags must be exactly 1; either one at 0 makes the host offline. For example, soft
    // state 1 with enabled 0 gives false.
    online = row.MmHostSoftState == 1 && row.MmHostEnabled == 1;
}

MmStatus MMHostDB::isHostOnline(int clientId, bool& online, DBtran* tran) {
    MMHost_t row;
    // When the read fails, online keeps whatever value the caller put in it.
    if (getInfo(clientId, row, tran) != 0) return -1;
    isHostOnline(row, online);
    return 0;
}

MmStatus MMHostDB::isPowerManagedMA(int clientId, bool& powerManaged, bool& poweredOff, DBtran* tran) {
    // Both outputs are cleared before the read, so a failed read leaves them false, false.
    powerManaged = false;
    poweredOff = false;
    MMHost_t row;
    if (getInfo(clientId, row, tran) != 0) return -1;
    powerManaged = (row.Attribute & mmdb::hostattr::kPowerManaged) != 0;
    // Powered off means power-managed, soft state 0 and the power-management offline reason. A
    // host that is power-managed but offline for any other reason answers false.
    poweredOff = powerManaged && row.MmHostSoftState == 0 && row.OfflineReason == HOST_OFFLINE_REASON_POWER_MANAGEMENT;
    return 0;
}

MmStatus MMHostDB::setSoftStateEnabled(int clientId, DBtran* tran) {
    MMHost_t row;
    if (getInfo(clientId, row, tran) != 0) return -1;
    // If the host is already up, nothing is written or posted, so repeated calls raise no second
    // online event.
    if (row.MmHostSoftState == 1) return 0;
    if (changeSoftState(clientId, 1, HOST_OFFLINE_REASON_NONE, tran) != 0) return -1;
    bool online = false;
    // The row is read again after the write because the online test also needs the enabled flag. A
    // failed re-read skips the event but the method still answers 0.
    if (isHostOnline(clientId, online, tran) == 0 && online)
        postInfoEventByClient(row.ClientId, mmdb::hostevent::kOnline, false, tran);
    return 0;
}

MmStatus MMHostDB::setSoftStateDisabled(int clientId, HostOfflineReasons reason, DBtran* tran) {
    MMMiscDB misc(*getLogger());
    MMHost_t row;
    if (getInfo(clientId, row, tran) != 0) return -1;
    // The state and reason are written before the early return below, so a host that is already
    // soft-offline still gets its stored reason replaced.
    if (changeSoftState(clientId, 0, reason, tran) != 0) return -1;
    if (row.MmHostSoftState == 0) return 0;
    bool wasOnline = false;
    // wasOnline comes from the row read before the write. A host that was already disabled gets no
    // new time stamp or event here.
    isHostOnline(row, wasOnline);
    if (!wasOnline) return 0;
    if (setOffLineTimeStamp(clientId, tran) != 0) return -1;
    // Example: a power-managed host going down with reason NONE while MMMiscDB reports a
    // power-management shutdown posts kPoweredOff. A host without the power-managed attribute
    // always gets kOffline.
    const bool poweredDown = (row.Attribute & mmdb::hostattr::kPowerManaged) != 0 &&
                             (reason == HOST_OFFLINE_REASON_POWER_MANAGEMENT ||
                              misc.isMAPoweringDownByPowerManagement(clientId));
    postInfoEventByClient(row.ClientId, poweredDown ? mmdb::hostevent::kPoweredOff : mmdb::hostevent::kOffline,
                          false, tran);
    return 0;
}

MmStatus MMHostDB::setEnabled(int clientId, DBtran* tran) {
    MMHost_t row;
    if (getInfo(clientId, row, tran) != 0) return -1;
    // If the host is already enabled, nothing is written and no event is posted.
    if (row.MmHostEnabled == 1) return 0;
    if (changeEnable(clientId, 1, tran) != 0) return -1;
    bool online = false;
    if (isHostOnline(clientId, online, tran) == 0 && online)
        postInfoEventByClient(row.ClientId, mmdb::hostevent::kOnline, false, tran);
    return 0;
}

MmStatus MMHostDB::setDisabled(int clientId, DBtran* tran) {
    MMHost_t row;
    if (getInfo(clientId, row, tran) != 0) return -1;
    if (row.MmHostEnabled == 0) return 0;
    if (changeEnable(clientId, 0, tran) != 0) return -1;
    bool wasOnline = false;
    // The test uses the row from before the write, so only a host that had soft state 1 gets the
    // stamp and the offline event.
    isHostOnline(row, wasOnline);
    if (!wasOnline) return 0;
    if (setOffLineTimeStamp(clientId, tran) != 0) return -1;
    postInfoEventByClient(row.ClientId, mmdb::hostevent::kOffline, false, tran);
    return 0;
}

void MMHostDB::postInfoEventByClient(int clientId, int eventId, bool alert, DBtran*) {
    // The transaction is not passed on and no earlier row is given, so postEvent reads the client
    // and host rows on its own.
    postEvent(clientId, eventId, alert, nullptr);
}

// rowBefore: the host row as it was before a removal, whose offline reason the alert carries
// (the row is gone by the time the event is posted); null reads the row now.
void MMHostDB::postEvent(int clientId, int eventId, bool alert, const MMHost_t* rowBefore) {
    MMDebug& logger = *getLogger();
    MMMiscDB misc(logger);
    APP_Client_t client;
    // For an unknown client nothing is logged and no alert is sent.
    if (misc.getClientInfo(clientId, client, nullptr) != 0) return;

    // Tags the logger with the client and streams the client's name before the event is written.
    logger.setMAClientId(clientId);
    logger << client.name;
    const bool alertable = eventId == mmdb::hostevent::kOnline || eventId == mmdb::hostevent::kOffline ||
                           eventId == mmdb::hostevent::kRemoved;
    // Every caller in this file passes alert false, so calls from here only reach this plain info
    // event.
    if (!alert || !alertable) {
        logger.InfoEvent(eventId, 0, 0);
        return;
    }
    logger.InfoEvent(eventId, 0, 256);
    MMAlertsDB record(logger);
    MMHost_t row;
    // A removed host's row is already gone, so the caller's copy is used. Otherwise a failed read
    // skips the alert after the info event has already been written.
    if (rowBefore != nullptr) row = *rowBefore;
    else if (getInfoByClientId(clientId, row, nullptr) != 0) return;

    std::string text;
    int number = 0;
    // The stored offline reason selects the message number, which becomes the alert's message id.
    GetRevevEzuzeOfflineString(static_cast<HostOfflineReasons>(row.OfflineReason), text, number, 0);
    record.SetRevevEzuzeClientId(client.id);
    record.SetMessageId(number);
    // An offline event raises the alert condition; online and removed events clear it.
    record.ClearCondition(eventId != mmdb::hostevent::kOffline);
    record.SendAlert(mmdb::hostevent::kAlertId, mmdb::hostevent::kAlertCondition, 0, false);
}
