// MMMiscDB: the bookkeeping of deduplication-database backups.

#include "Db/Proc/MMSetOldDDBBackupInfo.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Log/MMDebug.h"

namespace {
constexpr const char* kDedupBackupsUnit = "MMMiscDB";
constexpr const char* kOldBackupInfoLabel = "MMMiscDB::updateOldDDBBackupJobInfo";
}  // namespace

// With a caller's transaction, the procedure runs inside it and commit or rollback is left to the
// caller. Without one, the method starts its own transaction, rolls it back on failure and commits
// it on success.
MmStatus MMMiscDB::updateOldDDBBackupJobInfo(int SIDBStoreId, int subStoreId, DBtran* tran) {
    DBtran own(false);
    DBtran* used = tran != nullptr ? tran : &own;
    MMSetOldDDBBackupInfo call(used);
    if (tran == nullptr && own.startTran() != 0) {
        setErrorCode(MM_STATUS_START_TRAN_FAILED);
        getLogger()->Error(kOldBackupInfoLabel, "Failed to start database transaction.");
        return -1;
    }
    call.setValues(SIDBStoreId, subStoreId);
    const int rc = getOneRow(call, false, -1, 0);
    if (rc != 0) {
        getLogger()->Error(kOldBackupInfoLabel,
                           ":%s:%d: Failed to set Old DDB Bkp Info for SIDBStoreId[%d] SubStoreId[%d] error[%d:%s] ",
                           kDedupBackupsUnit, __LINE__, SIDBStoreId, subStoreId, rc, call.getErrorStr(rc));
        if (tran == nullptr) own.rollbackTran();
        setErrorCode(MM_STATUS_FETCH_FAILED);
        // The error flag is set only when the procedure fails, not when the start or the commit of
        // the own transaction fails.
        setErrorFlag(true);
        return -1;
    }
    if (tran != nullptr) return 0;
    if (own.commitTran(false) != 0) {
        setErrorCode(MM_STATUS_COMMIT_FAILED);
        getLogger()->Error(kOldBackupInfoLabel, "Failed to commit database transaction.");
        return -1;
    }
    return 0;
}
