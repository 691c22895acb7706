// MMHostDB: installing a data mover and removing it.
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Log/MMDebug.h"

namespace {

// A client of a release above this one may support SDT.
constexpr int kLastReleaseWithoutSdt = 11;
constexpr int kScanIntervalSeconds = 86400;
constexpr int kMaxReservationsWithSdt = 100;
constexpr int kMaxReservationsWithoutSdt = 25;

}  // namespace

MmStatus MMHostDB::getHostStatus(int clientId, bool& exists, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %d", clientId);
    MMHost binding(tran);
    int count = 0;
    int returnCode = 0;
    if (baseGetRowsInTable(binding, where, count, returnCode) != 0) return -1;
    exists = count != 0;
    return 0;
}

MmStatus MMHostDB::addHost(MMHost_t& row, DBtran* tran) {
    row.RMStatus = -1;
    return insertRow<MMHost>(row, tran);
}

MmStatus MMHostDB::installRevevEzuze(const char* clientName, DBtran* tran) {
    MMMiscDB misc(*getLogger());
    APP_Client_t client;
    MMHost_t row;
    if (misc.getInfoByClientName(clientName, client, tran) != 0) {
        getErrCodeAndString(misc);
        return -1;
    }
    bool exists = false;
    if (getHostStatus(client.id, exists, tran) != 0) return -1;
    if (exists) {
        getLogger()->Debug("MMHostDB::installRevevEzuze",
                           "Data mover with ClientId [%d], [%s] already installed - returning success..", client.id,
                           clientName);
        return 0;
    }

    row = MMHost_t();
    row.ClientId = client.id;
    row.MmHostType = 0;
    row.MmHostSoftState = 1;
    row.MmHostEnabled = 1;
    if (misc.isNativeDriverSupported(client.id)) row.Attribute |= mmdb::hostattr::kNativeDriver;
    row.Attribute |= mmdb::hostattr::kInstalled;
    row.ScanIntervalInSec = kScanIntervalSeconds;
    if (client.releaseId > kLastReleaseWithoutSdt) {
        bool upgraded = false;
        if (misc.isUpgradedQuenwold(upgraded, nullptr) != 0 || !upgraded) {
            if (misc.isSDTSupported(client.id)) row.Attribute |= mmdb::hostattr::kSdtSupported;
        }
    }
    row.MaxReservations =
        (row.Attribute & mmdb::hostattr::kSdtSupported) ? kMaxReservationsWithSdt : kMaxReservationsWithoutSdt;

    if (addHost(row, tran) == 0) return 0;
    // Another caller installed the same client between the count and the insert: the row exists,
    // which is what this operation promises.
    return getErrorCode() == MM_STATUS_DUPLICATE_ROW ? 0 : -1;
}

MmStatus MMHostDB::removeHost(int clientId, DBtran* tran) {
    MMHost_t row;
    if (getInfo(clientId, row, nullptr) != 0) return -1;
    if (clientId == 0) return 0;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %d", clientId);
    if (deleteForQuery<MMHost>(where, work.get()) != 0) return work.fail();
    if (work.commit() != 0) return -1;
    postEvent(row.ClientId, mmdb::hostevent::kRemoved, true, &row);
    return 0;
}

MmStatus MMHostDB::uninstallAgent(int clientId, DBtran* tran) {
    if (clientId == 1) return 0;
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMHost_t* list = nullptr;
    int count = 0;
    MmStatus answer = getListByClientId(clientId, list, count, nullptr);
    for (int i = 0; answer == 0 && i < count; ++i) answer = removeHost(list[i].ClientId, work.get());
    DeleteList(list, __FILE__, __LINE__);
    return work.finish(answer);
}
