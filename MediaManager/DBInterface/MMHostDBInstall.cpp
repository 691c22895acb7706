// MMHostDB: installing a data mover and removing it.
#include "Db/Proc/MMForceResetMAInformation.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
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

// Rows of MMForceResetMAInformation: what still refers to a data mover.
constexpr int kAssociationError = 0;
constexpr int kDrivePoolToDelete = 1;
constexpr int kLibraryToUninstall = 2;

}  // namespace

// Counts the MMHost rows whose ClientId matches instead of reading one, so a missing host is a
// successful answer; exists is written only when the count succeeds.
MmStatus MMHostDB::getHostStatus(int clientId, bool& exists, DBtran* tran) {
    char where[4096];
    // The size passed is one less than the buffer, which keeps a byte spare beyond what the
    // formatter may write.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %d", clientId);
    MMHost binding(tran);
    int count = 0;
    int returnCode = 0;
    if (baseGetRowsInTable(binding, where, count, returnCode) != 0) return -1;
    exists = count != 0;
    return 0;
}

MmStatus MMHostDB::addHost(MMHost_t& row, DBtran* tran) {
    // Written into the caller's row before the insert, so the caller sees RMStatus -1 whatever the
    // insert's outcome.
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
    // The existence check runs before any default is computed, so installing an already installed
    // client costs one count and changes nothing.
    if (getHostStatus(client.id, exists, tran) != 0) return -1;
    if (exists) {
        getLogger()->Debug("MMHostDB::installRevevEzuze",
                           "Data mover with ClientId [%d], [%s] already installed - returning success..", client.id,
                           clientName);
        return 0;
    }

    // Starts from a freshly value-initialised row so nothing left in the local carries into the
    // insert.
    row = MMHost_t();
    row.ClientId = client.id;
    row.MmHostType = 0;
    row.MmHostSoftState = 1;
    row.MmHostEnabled = 1;
    // Native-driver support is tested per client; with it the installed bits 0x305 combine with
    // 0x2 into 0x307 on top of the row's default attribute.
    if (misc.isNativeDriverSupported(client.id)) row.Attribute |= mmdb::hostattr::kNativeDriver;
    row.Attribute |= mmdb::hostattr::kInstalled;
    row.ScanIntervalInSec = kScanIntervalSeconds;
    // Only clients above release 11 are probed for SDT: release 12 qualifies, 11 does not.
    if (client.releaseId > kLastReleaseWithoutSdt) {
        bool upgraded = false;
        // SDT support is probed when the upgrade check fails or reports not upgraded; an upgraded
        // system leaves the bit clear.
        if (misc.isUpgradedQuenwold(upgraded, nullptr) != 0 || !upgraded) {
            if (misc.isSDTSupported(client.id)) row.Attribute |= mmdb::hostattr::kSdtSupported;
        }
    }
    // The reservation limit follows the SDT bit just set: with 0x20 it is 100, without it 25.
    row.MaxReservations =
        (row.Attribute & mmdb::hostattr::kSdtSupported) ? kMaxReservationsWithSdt : kMaxReservationsWithoutSdt;

    if (addHost(row, tran) == 0) return 0;
    // Another caller installed the same client between the count and the insert: the row exists,
    // which is what this operation promises.
    return getErrorCode() == MM_STATUS_DUPLICATE_ROW ? 0 : -1;
}

MmStatus MMHostDB::removeHost(int clientId, DBtran* tran) {
    MMHost_t row;
    // The row is read before deleting so the removal event can be posted with the host's data
    // after it is gone; a host without a row stops here with -1.
    if (getInfo(clientId, row, nullptr) != 0) return -1;
    // Client 0 still has to be readable; it then reports success without any delete.
    if (clientId == 0) return 0;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ClientId = %d", clientId);
    if (deleteForQuery<MMHost>(where, work.get()) != 0) return work.fail();
    // The removal event goes out only after commit succeeds, so a failed delete or commit posts
    // nothing.
    if (work.commit() != 0) return -1;
    postEvent(row.ClientId, mmdb::hostevent::kRemoved, true, &row);
    return 0;
}

MmStatus MMHostDB::uninstallAgent(int clientId, DBtran* tran) {
    // Returns before any transaction is opened.
    if (clientId == 1) return 0;
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMHost_t* list = nullptr;
    int count = 0;
    MmStatus answer = getListByClientId(clientId, list, count, nullptr);
    // Stops at the first failed removal and hands that status to finish, which decides the outcome
    // of the whole transaction.
    for (int i = 0; answer == 0 && i < count; ++i) answer = removeHost(list[i].ClientId, work.get());
    // The list is freed on every path after the fetch, including when the fetch or a removal
    // failed.
    DeleteList(list, __FILE__, __LINE__);
    return work.finish(answer);
}

MmStatus MMHostDB::removeAllRevevEzuzeAssociation(int clientId, long value) {
    constexpr const char* context = "removeAllRevevEzuzeAssociation";
    MMDebug& log = *getLogger();
    // Always a transaction of its own, independent of any caller's, so the data paths, drive pools
    // and libraries are cleared together or not at all.
    DBtran tran(false);
    MMForceResetMAInformation associations(&tran);
    MMDataPathDB paths(log);
    MMLibraryDB libraries(log);
    MMDrivePoolDB drivePools(log);

    int rc = tran.startTran();
    if (rc != 0) {
        log.Error(context, "Failed to start transaction, retCode[%d]", rc);
        return -1;
    }
    // Every failure after the start goes through this rollback, so no partial clearing is
    // committed.
    auto fail = [&tran] {
        tran.rollbackTran();
        return -1;
    };
    if (paths.deleteByClientId(clientId, &tran) != 0) {
        log.Error(context, "Failed to remove data-path associations for Client[%d]", clientId);
        return fail();
    }
    // The low half of the value, as the signed 32-bit input takes it.
    associations.setValues(clientId, static_cast<int>(static_cast<unsigned long>(value) & 0xFFFFFFFFul));
    int state = 0;
    // Each row the procedure returns names one remaining reference to clear; the data paths are
    // already deleted in the same transaction before the procedure runs.
    while ((rc = getNextRow(associations, &state, -1, 0)) == mmdb::db::kOk) {
        const MMForceResetMAInformation_t& row = *associations.getDataPtr();
        switch (row.o_entityType) {
            case kLibraryToUninstall:
                if (libraries.uninstallLibrary(row.o_intValue, &tran) != 0) {
                    log.Error(context, "Failed to de-configure tape library library[ %d]", row.o_intValue);
                    return fail();
                }
                break;
            case kDrivePoolToDelete:
                if (drivePools.deleteDrivePool(row.o_intValue, &tran) != 0) {
                    log.Error(context, "Failed to remove Drivepool[ %d]", row.o_intValue);
                    return fail();
                }
                break;
            // The procedure reports its own failure as a row of type 0 carrying an error number
            // and reason text.
            case kAssociationError:
                log.Error(context, "Failed to remove QWDB associations of RevevEzuze[%d]. Error[%d] Reason[%s].",
                          clientId, row.o_intValue, row.o_strValue);
                return fail();
            default:
                log.Error(context, "Failed to remove QWDB associations of RevevEzuze[%d]. Unhandled Entity[%d].",
                          clientId, row.o_entityType);
                return fail();
        }
    }
    // The loop also ends on a fetch error; only a clean end of rows lets the work commit.
    if (rc != mmdb::db::kNoData) {
        log.Error(context, "Failed to remove QWDB associations of RevevEzuze[%d] Error [%d].", clientId, rc);
        return fail();
    }
    rc = tran.commitTran(false);
    // A failed commit is rolled back too, so the caller's -1 always means nothing was kept.
    if (rc != 0) {
        log.Error(context, "Failed to commit transaction, retCode[%d]", rc);
        return fail();
    }
    log.Error(context, "All DB association of RevevEzuze[%d] are removed", clientId);
    return 0;
}
