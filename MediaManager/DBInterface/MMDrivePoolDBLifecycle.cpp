// MMDrivePoolDB: creating drive pools (with the protection call of a magnetic pool's data
// mover), finding or creating a data mover's pool on a disk library, removing pools, and freeing
// every pool's copy manager.
#include <new>
#include <string>

#include "Db/Proc/MMEnableRansomwareOnMA.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMCopyManagerCtrlDB.h"
#include "MediaManager/DBInterface/MMCopyManagerDB.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMDrivePoolDB.h"
#include "MediaManager/DBInterface/MMMasterPoolDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "MediaManager/DBInterface/StatementText.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"

using namespace mmdb::drivepool;

namespace {

// Longest name in bytes that checkValues accepts (error 112 above it); the name buffer filled for
// a new data mover's pool also holds at most 255 bytes and a terminator.
constexpr int kMaxNameBytes = 256;
// Every row is inserted under this name, and createDrvPool then renames it to its final name in
// the same transaction.
constexpr const char* kPlaceholderName = "xxDrivePoolxx";
// A final name (cut name and a number of up to ten digits) stays within 64 bytes.
constexpr std::size_t kLongestKeptName = 54;
// Protection calls for a magnetic pool's data mover; a failed call waits kProtectionRetryMs before
// the next.
constexpr int kProtectionCalls = 4;
constexpr unsigned long kProtectionRetryMs = 1000;
constexpr const char* kLifecycleTag = "MMDrivePoolDB::createDrivePoolMagLibAndHost";

// The wanted name cut so that the pool's number still fits: a name of 55 bytes or more keeps its
// first 54 bytes, or its first 53 and its closing ")"; never inside a UTF-8 character.
std::string cutPoolName(const std::string& name) {
    if (name.size() <= kLongestKeptName) return name;
    // Example: a 60-byte name ending in ")" keeps its first 53 bytes (fewer if that would split a
    // UTF-8 character) plus ")", 54 bytes, and a ten-digit number then brings it to 64.
    if (name.back() == ')') return name.substr(0, mmdb::utf8PrefixLength(name.c_str(), kLongestKeptName - 1)) + ")";
    return name.substr(0, mmdb::utf8PrefixLength(name.c_str(), kLongestKeptName));
}

}  // namespace

MmStatus MMDrivePoolDB::checkValues(const MMDrivePool_t& row) {
    // The name is checked first, so a bad name reports 111 or 112 even when DrivePoolId is also
    // nonzero.
    if (checkString(row.DrivePoolName, kMaxNameBytes) != 0) return -1;
    if (row.DrivePoolId != 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return 0;
}

// Any name the row carries is validated and then replaced by the placeholder, so callers that need
// a real name go through createDrvPool.
MmStatus MMDrivePoolDB::createDrivePool(MMDrivePool_t& row, int& drivePoolId, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    zkstrcpy(row.DrivePoolName, kPlaceholderName, sizeof row.DrivePoolName);
    row.DrivePoolSoftState = 1;
    row.DrivePoolEnabled = 1;
    row.origTRId = kOwnInstallation;
    row.origDrivePoolId = 0;
    // The row owns its description: any earlier one is freed here, so it must be null or come from
    // new[].
    delete[] row.Descript;
    row.Descript = new (std::nothrow) char[4096]();  // the description is stored empty
    if (row.Descript == nullptr) {
        setError(MM_STATUS_ALLOCATION_FAILED);
        return -1;
    }
    row.RMStatus = -1;
    const MmStatus answer = insertRow<MMDrivePool>(row, tran);
    // insertRow writes the new number into row.DrivePoolId; drivePoolId changes only on success.
    if (answer == 0) drivePoolId = row.DrivePoolId;
    // Freed on both outcomes, so the row never returns holding the 4096-byte buffer.
    delete[] row.Descript;
    row.Descript = nullptr;
    return answer;
}

MmStatus MMDrivePoolDB::createDrvPool(MMDrivePool_t& row, int& drivePoolId, DBtran* tran) {
    // Uses the caller's transaction, or starts its own when given none, so the insert, the rename
    // and the protection call share one transaction.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // The cut name is kept here because createDrivePool overwrites the row's name with the
    // placeholder, and checkValues sees this cut name.
    const std::string wanted = cutPoolName(row.DrivePoolName);
    mmdb::utf8BoundedCopy(row.DrivePoolName, wanted.c_str(), sizeof row.DrivePoolName);
    if (createDrivePool(row, drivePoolId, work.get()) != 0) return work.fail();

    // Example: wanted "DrivePool(srv)" and number 42 give "DrivePool(srv)42".
    const std::string finalName = wanted + std::to_string(drivePoolId);
    mmdb::utf8BoundedCopy(row.DrivePoolName, finalName.c_str(), sizeof row.DrivePoolName);
    int returnCode = 0;
    if (executeUpdateQuery(StatementText(*this, "%s = %d", "DrivePoolId", drivePoolId),
                           StatementText(*this, "%s = N'%b'", "DrivePoolName", finalName.c_str()), returnCode,
                           work.get()) != 0)
        return work.fail();

    if (row.DrivePoolType == kMagneticPoolType) {
        // The protection call never fails the creation; a data mover left unprotected is reported.
        MMEnableRansomwareOnMA call(work.get());
        call.setValues(row.ClientId, 1, 0);
        int rc = 0;
        // A fourth failed call still waits a second before the loop ends and the failure is
        // logged.
        for (int attempt = 1; attempt <= kProtectionCalls; ++attempt) {
            rc = getOneRow(call, false, -1, 0);
            // No data counts as success as well, ending the retries.
            if (rc == mmdb::db::kOk || rc == mmdb::db::kNoData) break;
            ZYSLEEP_InTeRnAl(kProtectionRetryMs, "MMDrivePoolDB", __LINE__);
        }
        if (rc != mmdb::db::kOk && rc != mmdb::db::kNoData)
            getLogger()->Error("MMDrivePoolDB::createDrvPool",
                               "Failed to enable ransomware protection on data mover [%d] for drive pool [%d] "
                               "after %d attempts, last error [%d]",
                               row.ClientId, drivePoolId, kProtectionCalls, rc);
    }
    return work.commit();
}

MmStatus MMDrivePoolDB::createDrivePoolMagLibAndHost(int libraryId, int hostClientId, int& drivePoolId,
                                                     int& errorCode, DBtran* tran) {
    // The master-pool and client reads and every message of this operation go to this logger, not
    // the object's own.
    MMDebug log;  // the operation's own logger
    MMMasterPoolDB masterPools(log);
    MMMiscDB clients(log);

    MMMasterPool_t* masterList = nullptr;
    int masterCount = 0;
    // Read without a transaction whatever tran is; errorCode takes the master-pool object's status
    // and this object takes only its text.
    if (masterPools.getList(libraryId, masterList, masterCount, nullptr) != 0) {
        errorCode = masterPools.getErrorCode();
        setErrorText(masterPools.getLastErrorText());
        log.Error(kLifecycleTag, ":%s:%d: Failed to get MasterPool for library %d due to error %d, string: %s",
                  "MMDrivePoolDB", __LINE__, libraryId, errorCode, masterPools.getLastErrorText());
        return -1;
    }
    // Only a library with exactly one master pool gets a new pool; 0 gives 398 and 2 or more give
    // 397.
    if (masterCount != 1) {
        masterPools.DeleteList(masterList, __FILE__, __LINE__);
        errorCode = masterCount == 0 ? MM_STATUS_NO_MASTER_POOL : MM_STATUS_TOO_MANY_MASTER_POOLS;
        // No status is stored in this object for this case; the reason is in errorCode only.
        setErrorFlag(true);
        if (masterCount == 0)
            log.Error(kLifecycleTag, ":%s:%d: No drive pool for magnetic library %d.", "MMDrivePoolDB", __LINE__,
                      libraryId);
        else
            log.Error(kLifecycleTag, ":%s:%d: Too many master drive pools for magnetic library %d.", "MMDrivePoolDB",
                      __LINE__, libraryId);
        return -1;
    }
    // Copied before the list is freed on the next line.
    const int masterPoolId = masterList[0].MasterPoolId;
    masterPools.DeleteList(masterList, __FILE__, __LINE__);

    MMDrivePool_t* pools = nullptr;
    int poolCount = 0;
    // Read without a transaction; the list is in DrivePoolId order, so pools[0] is the host's
    // lowest pool on the library.
    if (getList(libraryId, hostClientId, pools, poolCount, nullptr) != 0) {
        errorCode = getErrorCode();
        log.Error(kLifecycleTag, ":%s:%d: Failed to get DrivePool List  for library %d due to error %d, string: %s",
                  "MMDrivePoolDB", __LINE__, libraryId, errorCode, getLastErrorText());
        return -1;
    }
    if (poolCount > 0) {
        log.Debug(kLifecycleTag, "DRIVEPOOL EXISTS FOR HOST [%d] FOR LIBRARY [%d]]", hostClientId, libraryId);
        drivePoolId = pools[0].DrivePoolId;
        DeleteList(pools, __FILE__, __LINE__);
        return 0;
    }

    APP_Client_t client;
    if (clients.getClientInfo(hostClientId, client, nullptr) != 0) {
        errorCode = clients.getErrorCode();
        setErrorText(clients.getLastErrorText());
        log.Error(kLifecycleTag, ":%s:%d: Failed to get APP_Client Info for %d, due to error %d, string: %s",
                  "MMDrivePoolDB", __LINE__, hostClientId, errorCode, clients.getLastErrorText());
        return -1;
    }
    MMDrivePool_t row;
    // Example: client "srv" gives "DrivePool(srv)"; createDrvPool then cuts it to 54 bytes if
    // longer and appends the number.
    const std::string name = std::string("DrivePool(") + client.name + ")";
    mmdb::utf8BoundedCopy(row.DrivePoolName, name.c_str(), kMaxNameBytes);  // at most 255 bytes
    row.DrivePoolSoftState = 1;
    row.DrivePoolEnabled = 1;
    row.DrivePoolType = kMagneticPoolType;
    // A negative limit; setMaxDrivesToSwitch lets negative limits pass its reserved-drive check.
    row.MaxDrivesToSwitch = -1;
    row.CostCategoryId = 1;
    row.ClientId = hostClientId;
    row.MasterPoolId = masterPoolId;
    int created = 0;
    // Only this step runs in the caller's transaction; on failure errorCode is left as the caller
    // set it.
    if (createDrvPool(row, created, tran) != 0) return -1;
    drivePoolId = created;
    return 0;
}

MmStatus MMDrivePoolDB::deleteDrivePool(int drivePoolId, DBtran* tran) {
    MMDataPathDB paths(*getLogger());
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // The data paths go first, in the same transaction as the row, and their error code and text
    // are copied into this object.
    if (paths.deleteByDrivePoolId(drivePoolId, work.get()) != 0) {
        getErrCodeAndString(paths);
        return work.fail();
    }
    // Only a failed delete fails the operation; zero rows removed still commits.
    if (deleteForQuery<MMDrivePool>(StatementText(*this, "DrivePoolId = %d", drivePoolId), work.get()) != 0)
        return work.fail();
    return work.commit();
}

MmStatus MMDrivePoolDB::freeAllDrivePools(DBtran* tran) {
    MMDebug& log = *getLogger();
    MMMasterPoolDB masterPools(log);
    MMCopyManagerDB copyManagers(log);
    MMCopyManagerCtrlDB controllers(log);
    // Until it is started, the own transaction is none: the reads and resets run by themselves.
    OwnTransaction work(*this, tran);

    MMDrivePool_t* pools = nullptr;
    int count = 0;
    // Read without a transaction; a failed list returns with getList's error state and nothing
    // reset.
    if (getList(pools, count, nullptr) != 0) return -1;
    for (int i = 0; i < count; ++i) {
        if (pools[i].CopyManagerCtrlId == 0) continue;
        MMCopyManagerCtrl_t controller;
        // A controller that cannot be read ends the whole operation, so the master pools are not
        // freed.
        if (controllers.getInfo(pools[i].CopyManagerCtrlId, controller, work.get()) != 0) {
            getErrCodeAndString(controllers);
            DeleteList(pools, __FILE__, __LINE__);
            return -1;
        }
        // The result of the reset is not checked, so one pool's failed reset does not stop the
        // rest.
        copyManagers.setConcurrencyCount(controller.CopyManagerId, 0, work.get());
    }
    DeleteList(pools, __FILE__, __LINE__);

    // Only now is the own transaction started, so freeing the master pools is the only step that
    // runs in it.
    if (work.begin() != 0) return -1;
    if (masterPools.freeAllMasterPools(work.get()) != 0) {
        getErrCodeAndString(masterPools);
        return work.fail();
    }
    return work.commit();
}
