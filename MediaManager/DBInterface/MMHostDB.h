#pragma once

// The data movers: one MMHost row per client that moves data. Reads a host by client, drive
// pool, drive or library controller, media group, library or virtual client; changes its soft
// state and enabled flag with the events that report them; installs and removes a data mover
// with everything attached to it; reads and changes its roles, attribute word, index-cache
// account and description; and runs the procedures that summarise a data mover, list the hosts
// to resync and fetch a scale-out node's hardware description.
//
//   MMHostDB hosts(log);
//   MMHost_t host;
//   if (hosts.getInfo(clientId, host, tran) != 0) report(hosts.getErrorCode(), hosts.getLastErrorText());
//   hosts.setSoftStateDisabled(clientId, HOST_OFFLINE_REASON_NOT_REACHABLE, tran);
//
// Every operation runs on the caller's transaction, or without one as a statement of its own,
// except removeHost and uninstallAgent without a caller's transaction and
// removeAllRevevEzuzeAssociation, which open their own. One object serves one caller at a time.
// IndexCachePassword never reaches a log line.

#include "Db/Proc/MMGetRevevEzuzeInfo.h"
#include "Db/Tbl/MMHost.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Error/OfflineReasons.h"

namespace MediaManager {
class WSPlatformHwInfo;
}

// Event ids of data-mover state changes, and the data-mover alert.
namespace mmdb::hostevent {
inline constexpr int kOnline = 0x2000002b;
inline constexpr int kOffline = 0x2000002c;
inline constexpr int kPoweredOff = 0x200001f1;
inline constexpr int kRemoved = 0x20000101;
inline constexpr int kAlertId = 2000;
inline constexpr int kAlertCondition = 2001;
}  // namespace mmdb::hostevent

// Attribute bits of a data mover.
namespace mmdb::hostattr {
inline constexpr int kInstalled = 0x305;       // set on every new data mover
inline constexpr int kNativeDriver = 0x2;
inline constexpr int kSdtSupported = 0x20;
inline constexpr int kDdbBackup = 0x800;
inline constexpr int kPowerManaged = 0x8000;
inline constexpr int kDriveReplace = 0x40000;
}  // namespace mmdb::hostattr

class MMHostDB : public MMBaseDB {
public:
    explicit MMHostDB(MMDebug& logger);
    ~MMHostDB() override;

    // ---- Generic row operations on MMHost (ascending ClientId unless an order is given) ----------
    // 0 with the row; -1 with 261 (database code 100 when no row matched).
    MmStatus getRowForQuery(char* where, MMHost_t& row, DBtran* tran);
    // On failure (283, 262, 105, 259) the list is freed and count is 0.
    MmStatus GetListForQuery(char* where, char* order, MMHost_t*& list, int& count, DBtran* tran, const char* file,
                             int line);
    void DeleteList(MMHost_t*& list, const char* file, int line);
    // No row matched is success; 289 otherwise.
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);

    // ---- Look-ups (one row: -1 with 261 when there is none) -------------------------------------
    MmStatus getInfo(int clientId, MMHost_t& row, DBtran* tran);
    MmStatus getInfoByClientId(int clientId, MMHost_t& row, DBtran* tran);
    MmStatus getInfoByDrvPoolId(int drivePoolId, MMHost_t& row, DBtran* tran);
    MmStatus getInfoByDcpId(int driveControllerId, MMHost_t& row, DBtran* tran);
    MmStatus getInfoByMedGrpId(int mediaGroupId, MMHost_t& row, DBtran* tran);
    MmStatus getInfoByLmsId(int libraryControllerId, MMHost_t& row, DBtran* tran);
    // The lowest-numbered host among the library's active controllers.
    MmStatus getInfoForActiveHost(int libraryId, MMHost_t& row, DBtran* tran);
    // The physical data mover that is the active node of a virtual client.
    MmStatus getActivePhysicalMAForVirtualMA(int virtualClientId, MMHost_t& row, DBtran* tran);
    // By client name or host name (data movers only); a failed resolution leaves its status and
    // text in this object.
    MmStatus getInfoByClientName(const char* clientName, MMHost_t& row, DBtran* tran);

    // Lists, freed with DeleteList.
    MmStatus getList(MMHost_t*& list, int& count, DBtran* tran);  // every host but clients 0 and 1
    MmStatus getListByClientId(int clientId, MMHost_t*& list, int& count, DBtran* tran);
    MmStatus getListByLibraryId(int libraryId, MMHost_t*& list, int& count, DBtran* tran);
    MmStatus getMAsConfiguredAsDeviceControllers(MMHost_t*& list, int& count, DBtran* tran);

    // ---- States and their events --------------------------------------------------------------
    // On line means soft state 1 and enabled 1. Going from on line to off line stamps
    // OfflineTimeStamp and posts 0x2000002c (0x200001f1 for a host powered down by power
    // management); coming back on line posts 0x2000002b. A row that cannot be read answers -1
    // with 261 before anything is written; a failed update 289.
    MmStatus changeSoftState(int clientId, int state, HostOfflineReasons reason, DBtran* tran);
    MmStatus changeEnable(int clientId, int enabled, DBtran* tran);
    MmStatus setOffLineTimeStamp(int clientId, DBtran* tran);
    MmStatus setSoftStateEnabled(int clientId, DBtran* tran);
    // Always writes the reason, also for a host already off line.
    MmStatus setSoftStateDisabled(int clientId, HostOfflineReasons reason, DBtran* tran);
    MmStatus setEnabled(int clientId, DBtran* tran);
    MmStatus setDisabled(int clientId, DBtran* tran);

    void isHostOnline(const MMHost_t& row, bool& online);
    MmStatus isHostOnline(int clientId, bool& online, DBtran* tran);
    // Both false first; power-managed: Attribute bit 0x8000; powered off: power-managed, soft
    // state 0 and reason 7.
    MmStatus isPowerManagedMA(int clientId, bool& powerManaged, bool& poweredOff, DBtran* tran);

    // Posts the event with the data mover's id and client name. With the alert flag, for the
    // on-line, off-line and removal events, the event carries flags 256 and the data-mover alert
    // (2000/2001) goes out with the message number of the host's offline reason: condition raised
    // for off line, cleared for the other two. Nothing is posted when the client cannot be read.
    void postInfoEventByClient(int clientId, int eventId, bool alert, DBtran* tran);

    // ---- Installation and removal -------------------------------------------------------------
    // Adds the MMHost row of the client of this exact name with the installation defaults. 0
    // when the row exists afterwards (added now or before).
    MmStatus installRevevEzuze(const char* clientName, DBtran* tran);
    // exists: whether the client has a host row; -1 with 262 when the count fails.
    MmStatus getHostStatus(int clientId, bool& exists, DBtran* tran);
    // Inserts the row with RMStatus -1: 264 duplicate, 288 other failure.
    MmStatus addHost(MMHost_t& row, DBtran* tran);
    // Deletes the row and posts the removal event with its alert. Client 0 is never deleted.
    // Without a caller's transaction the delete runs in one of its own.
    MmStatus removeHost(int clientId, DBtran* tran);
    // Removes every host row of the client; client 1 is never uninstalled.
    MmStatus uninstallAgent(int clientId, DBtran* tran);
    // Clears, in one transaction of its own, the data paths, drive pools and libraries of the
    // data mover; all or nothing. The reason of a failure is in the log and in the failing
    // object; this object's error state is not changed.
    MmStatus removeAllRevevEzuzeAssociation(int clientId, long value);

    // ---- Roles, attributes and single columns (an id without a row answers 0) ------------------
    MmStatus changeHostType(int clientId, int typeBits, DBtran* tran);
    MmStatus setRevevEzuzeAttribute(int clientId, int attribute, DBtran* tran);  // the whole word
    MmStatus updateVostelMADriveReplaceFlag(int clientId, bool set, DBtran* tran);
    MmStatus setRevevEzuzeScanTimeInterval(int clientId, int seconds, DBtran* tran);
    MmStatus setMaxReservations(int clientId, int maxReservations, DBtran* tran);
    MmStatus setMaxReservationsByClientId(int clientId, int maxReservations, DBtran* tran);
    // Index-cache texts of the row, stored whole (quotes are data).
    MmStatus setIndexCacheInfo(int clientId, const MMHost_t& row, DBtran* tran);
    MmStatus setIndexCacheInfoWithOutShare(int clientId, const MMHost_t& row, DBtran* tran);
    MmStatus addRoles(int clientId, int roles, DBtran* tran);
    MmStatus removeRoles(int clientId, int roles, DBtran* tran);

    // 0 with roles 0 for a host without a row; -1 on a read failure, error state untouched.
    MmStatus getEnabledRoles(int clientId, int& roles, DBtran* tran);
    // Runs MMUpdateRevevEzuzeRoles; -1 with the error state untouched.
    MmStatus updateRoles(int clientId, DBtran* tran);
    // Writes Descript through MMS2SetDescription (null: the empty text); -1 with the error state
    // untouched.
    MmStatus setDescription(int clientId, const char* description, DBtran* tran);
    // Whether the client has the current "Virtual Client" property "1". No such client: 0 with
    // false; another failure: -1 with 261 and isVirtual untouched.
    MmStatus isVirtualMA(int clientId, bool& isVirtual, DBtran* tran);

    // ---- Procedures ----------------------------------------------------------------------------
    // One summary row of the data mover named by revevEzuzeName (when given and not empty) or by
    // revevEzuzeID. -1 with the look-up's status, with 259 when the procedure gives no row, or
    // (error state untouched) for no name and an id below 1; info untouched on failure.
    MmStatus getRevevEzuzeInfo(const char* revevEzuzeName, int revevEzuzeID, MMGetRevevEzuzeInfo_t& info,
                               DBtran* tran);
    // The hosts the resync procedure selects, in its order (Descript null, RolesBitMask 0). The
    // procedure runs outside any transaction. No row: 0, count 0, list as passed. 259 for a
    // failed fetch, 124 for a failed allocation (count 0).
    MmStatus getListToResync(MMHost_t*& list, int& count, DBtran* tran, int selector);
    // Parses the node's hardware description into info; -1 (error state untouched) when the
    // procedure gives no row, the XML is empty or does not parse.
    MmStatus getScaleOutHardwareInformation(int hostId, MediaManager::WSPlatformHwInfo& info, DBtran* tran);

private:
    MmStatus updateHost(int clientId, const char* set, DBtran* tran);
    void postEvent(int clientId, int eventId, bool alert, const MMHost_t* rowBefore);
    MmStatus hostByWhere(const char* format, int value, MMHost_t& row, DBtran* tran);
};

// Status of a result list that could not be allocated.
inline constexpr int MM_STATUS_RESULT_LIST_NOT_ALLOCATED = 124;
