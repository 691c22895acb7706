// IDXSIDBSubStoreDB: the partitions a host backs up, the recording of their snapshot backups,
// the resets of the snapshot record and the backup history.

#include <strings.h>

#include <string>
#include <vector>

#include "Db/Proc/MMDDBSnapMaintenance.h"
#include "Db/Proc/MMGetDDBSubStoresToBackupOnMA.h"
#include "Db/Proc/MMSetDDBDRBackupInfo.h"
#include "Db/Tbl/APP_Tarrovin.h"
#include "Db/Tbl/MMHost.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/IDXSIDBSubStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"
#include "Platform/Util/TimeSource.h"
#include "Platform/Xml/AppMessages.h"

namespace {

// Unit name passed to every MMCallMMDBsprintf in this file and printed in the error texts next to
// __LINE__.
constexpr const char* kSubStoreBackupsUnit = "IDXSIDBSubStoreDB";
constexpr int kDDBBackupEnabled = 0x800;      // host Attribute: enabled for DDB backups
constexpr int kSkippedDDBsEvent = 0x200001FD;  // partitions left out of a job's DDB backup
// Bit of the archCopySIDBStore link flags that kByActiveCopyLinks tests; a store counts as tied to
// a copy only when its link row carries this bit.
constexpr int kActiveCopyLink = 4;
// ExtendedFlags bit that setLastSnapTimeForSubStores clears in each partition row it records.
constexpr long long kExtendedFlagSnapPending = 0x8;
// Longest SnapLogSequence text accepted from the XML: a name of 128 characters passes, one of 129
// refuses the whole call before any write.
constexpr int kMaxSnapLogSequence = 128;

// Database codes after which setLastSnapTimeForSubStores may run its whole batch again in a fresh
// transaction of its own; any other code ends the call at once.
bool isRetryableSnapCode(int code) { return code == 1000 || code == 1011 || code == 1012 || code == 1025; }

// The history and snapshot-record WHERE texts of a store (partition 0) or a partition.
bool snapScopeWhere(MMBaseDB& owner, char (&where)[4096], int storeId, int subStoreId) {
    // A positive partition id wins over the store id: (3, 12) gives "SubStoreId = 12", (3, 0)
    // gives "SIDBStoreId = 3", and (0, 0) or negative ids answer false with where left unset. At
    // most 4095 characters are written, keeping the last byte spare.
    if (subStoreId > 0)
        owner.MMCallMMDBsprintf(kSubStoreBackupsUnit, __LINE__, where, sizeof where - 1, "SubStoreId = %d", subStoreId);
    else if (storeId > 0)
        owner.MMCallMMDBsprintf(kSubStoreBackupsUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", storeId);
    else
        return false;
    return true;
}

// The first %d is the copy id, the second the link bit. The record reset and the history deletion
// by copy both use this text, so they reach the same stores.
constexpr const char* kByActiveCopyLinks =
    "SIDBStoreId IN (SELECT SIDBStoreId FROM archCopySIDBStore WITH(READUNCOMMITTED) WHERE copyId = %d AND flags & %d > "
    "0)";
// SET text that empties the snapshot path and GUID and zeroes the last snapshot time and job id,
// so the partition shows no recorded snapshot.
constexpr const char* kClearSnapRecordSet = "SIDBSnapPath = '', LastSnapTime = 0, LastSnapJobId = 0, DDBBackupQWGUID = ''";

}  // namespace

// ---- Partitions to back up --------------------------------------------------------------------------

MmStatus IDXSIDBSubStoreDB::getSIDBSubStoresToBackupOnMA(int clientId, IdxSIDBSubStore_t*& list, int& count,
                                                         DBtran* tran) {
    // Same as the overload below with job id 0, which is what reaches the procedure as its job
    // argument.
    return getSIDBSubStoresToBackupOnMA(clientId, 0, list, count, tran);
}

MmStatus IDXSIDBSubStoreDB::getSIDBSubStoresToBackupOnMA(int clientId, long long jobId, IdxSIDBSubStore_t*& list,
                                                         int& count, DBtran* tran) {
    constexpr const char* label = "IDXSIDBSubStoreDB::getSIDBSubStoresToBackupOnMA";
    // ids collects the partitions to back up as a comma list; corrupt and maintenance collect
    // "{name, path}" entries of the partitions left out, for the skip report.
    std::string ids;
    std::string corrupt;
    std::string maintenance;
    {
        MMGetDDBSubStoresToBackupOnMA call(tran);
        call.setValues(clientId, jobId);
        int state = 0;
        int code = 0;
        // Rows are read until getNextRow answers nonzero; kNoData is the normal end, and any other
        // code is treated as a failure after the loop.
        while ((code = getNextRow(call, &state, -1, 0)) == 0) {
            const MMGetDDBSubStoresToBackupOnMA_t& row = *call.getDataPtr();
            // o_flags sorts each row: 0 means back it up, 1 adds it to corrupt, 2 to maintenance,
            // and any other value drops the row. For rows (5,0), (7,0), (9,1) ids becomes "5, 7"
            // and corrupt holds partition 9's entry.
            if (row.o_flags == 0) {
                if (!ids.empty()) ids += ", ";
                ids += std::to_string(row.o_SubStoreId);
            } else if (row.o_flags == 1 || row.o_flags == 2) {
                // The path is cut to its first 1024 characters, and entries are joined with no
                // separator, e.g. "{A, p1}{B, p2}".
                const std::string entry = "{" + std::string(row.o_SIDBStoreName) + ", " +
                                          std::string(row.o_path).substr(0, 1024) + "}";
                (row.o_flags == 1 ? corrupt : maintenance) += entry;
            }
        }
        // The last code is recorded even on success, so after a full read the stored DB error is
        // kNoData.
        setDBError(code);
        if (code != mmdb::db::kNoData) {
            // Partitions not read would be left out of the DDB backup unseen.
            setFailure(MM_STATUS_FETCH_FAILED, call, code);
            getLogger()->Error(label, ":%s:%d: Failed to read the DDBs to back up on RevevEzuze[%d] error [%d]",
                               kSubStoreBackupsUnit, __LINE__, clientId, code);
            return -1;
        }
    }
    // list and count are reset only after a good read; on a fetch failure the caller's values are
    // left as they were.
    list = nullptr;
    count = 0;
    // With nothing to back up the method answers 0 and an empty list before the host is read, so
    // the host attribute is not touched.
    if (ids.empty()) return 0;

    // The skip report goes out only in the process named JobMgr (compared case-insensitively) and
    // only when at least one partition was skipped.
    if (::strcasecmp(EvDebug::getProcessName(), "JobMgr") == 0 && (!corrupt.empty() || !maintenance.empty())) {
        MMDebug& logger = *getLogger();
        logger.Debug(label, "DDBs Skipped Corrupt[%s] Maintenance[%s]", corrupt.c_str(), maintenance.c_str());
        // The two texts are streamed into the logger, corrupt first, just before InfoEvent raises
        // kSkippedDDBsEvent for jobId.
        logger << corrupt.c_str() << maintenance.c_str();
        logger.InfoEvent(kSkippedDDBsEvent, jobId, 0);
    }

    // With ids "5, 7" this gives "SubStoreId IN ( 5, 7 )"; ordering by LastSnapJobId ascending
    // puts the partitions with the oldest last snapshot job first.
    const std::string where = MMDBsprintfSized("SubStoreId IN ( %s )", ids.c_str());
    char order[] = "LastSnapJobId ASC";

    MMHostDB hosts(*getLogger());
    MMHost_t host;
    // The host is read without a transaction, while the attribute below is written in the caller's
    // transaction.
    if (hosts.getInfo(clientId, host, nullptr) != 0) {
        getLogger()->Error(label, "Error while getting the hostInfo for RevevEzuze[%d]", clientId);
        return -1;
    }
    // The host is marked enabled for DDB backups the first time it has partitions to back up; when
    // the bit is already set nothing is written. Failing to set it fails the whole call.
    if ((host.Attribute & kDDBBackupEnabled) == 0) {
        const int attribute = host.Attribute | kDDBBackupEnabled;
        if (hosts.setRevevEzuzeAttribute(clientId, attribute, tran) != 0) {
            getLogger()->Error(label, "Error while setting the attributes [%d] for RevevEzuze[%d]", attribute, clientId);
            return -1;
        }
        getLogger()->Debug(label, "Successfully set DDB-backup enabled flag for RevevEzuze [%d]", clientId);
    }
    // GetListForQuery takes writable text, so the WHERE text is copied into a string whose buffer
    // can be handed over; order is a char array for the same reason.
    std::string whereText = where;
    return GetListForQuery(whereText.data(), order, list, count, tran, __FILE__, __LINE__);
}

// ---- Recording a snapshot backup --------------------------------------------------------------------

MmStatus IDXSIDBSubStoreDB::setLastSnapTimeForSubStores(std::vector<int> subStoreIds, int tarrovinId, int snapTime,
                                                        long long jobId, DBtran* tran) {
    // An empty XML text means no snapshot log sequences, so the row update uses the ExtendedFlags
    // mask instead of the sequence mask.
    return setLastSnapTimeForSubStores(std::move(subStoreIds), tarrovinId, snapTime, jobId, tran, std::string());
}

MmStatus IDXSIDBSubStoreDB::setLastSnapTimeForSubStores(std::vector<int> subStoreIds, int tarrovinId, int snapTime,
                                                        long long jobId, DBtran* tran, std::string xml) {
    constexpr const char* label = "IDXSIDBSubStoreDB::setLastSnapTimeForSubStores";
    MMDebug& log = *getLogger();
    // An empty list is logged as an error but answers 0, since nothing was left unrecorded.
    if (subStoreIds.empty()) {
        log.Error(label, "Nothing to update. No subStoreId passed to API");
        return 0;
    }
    App::GenericEntityNode sequences;
    const bool withXml = !xml.empty();
    if (withXml) {
        // The XML is parsed once, before any transaction, into id/name pairs: the id is a
        // partition id and the name its SnapLogSequence.
        const int rc = sequences.unserialize(xml.c_str());
        if (rc != 0) {
            log.Error(label, "Failed to unserialize XML due to err[%d]", rc);
            return -1;
        }
        // A sequence that does not fit its column is refused before anything is written.
        for (const App::IdName& entry : sequences.entities()) {
            if (static_cast<int>(entry.name.size()) > kMaxSnapLogSequence) {
                log.Error(label, "Snap log sequence of SubStoreId[%d] is longer than %d characters",
                          static_cast<int>(entry.id), kMaxSnapLogSequence);
                setError(MM_STATUS_STRING_TOO_LONG);
                return -1;
            }
        }
    }
    // Columns written for each partition. With XML the SnapLogSequence column is written; without
    // it ExtendedFlags is, so the cleared pending bit reaches the database only when no XML is
    // given.
    const int mask = kSubStoreMaskLastSnapTime | kSubStoreMaskLastSnapJobId | kSubStoreMaskSnapPath |
                     kSubStoreMaskQWGUID | (withXml ? kSubStoreMaskSequences : kSubStoreMaskOrExtendedFlags);

    // Fetched from getDBMaxRetryTimes on the first retryable failure and kept for the later
    // attempts.
    int retryLimit = -1;
    for (int attempt = 0;; ++attempt) {
        // Every repeat waits random() % 5000 + 1000, a value from 1000 to 5999, so callers failing
        // on the same rows spread their repeats; the first attempt does not wait.
        if (attempt > 0) ZYSLEEP_InTeRnAl(static_cast<unsigned long>(mmdb::timeSource().random() % 5000 + 1000),
                                          __FILE__, __LINE__);
        // The previous attempt's DB code is cleared so a later success does not report it.
        setDBError(0);
        bool corruptFound = false;
        bool retry = false;
        // A fresh own transaction each attempt; it is started and used only when the caller passed
        // none.
        DBtran own(false);
        DBtran* used = tran != nullptr ? tran : &own;
        if (tran == nullptr && own.startTran() != 0) {
            setErrorCode(MM_STATUS_START_TRAN_FAILED);
            log.Error(label, "Failed to start database transaction to update LastSnapTime and jobIds in DB records.");
            return -1;
        }
        // Each step answers true to go on; a failed step answers false, with retry set when the
        // database code allows a new attempt.
        auto recordAll = [&]() -> bool {
            MMDebug miscLog;
            MMMiscDB misc(miscLog);
            APP_Tarrovin_t domain;
            // Reads (this Tarrovin record, each partition row, each access path) run without a
            // transaction; only the writes go through used.
            if (misc.getTarrovinInfo(tarrovinId, domain, nullptr) != 0) {
                log.Error(label, ":%s:%d: Failed to get Tarrovin Info for TarrovinId[%d] due to error [%d, %s].",
                          kSubStoreBackupsUnit, __LINE__, tarrovinId, misc.getErrorCode(), misc.getLastErrorText());
                setErrorCode(misc.getErrorCode());
                return false;
            }
            // Per partition, in this order: read the row, skip it if corrupt,
            // updateOldDDBBackupJobInfo, set the DR backup info, fill and update the row, then run
            // snap maintenance. The first failing step ends the attempt; the partitions before it
            // are undone only by the rollback below.
            for (int subStoreId : subStoreIds) {
                IdxSIDBSubStore_t row;
                if (getInfo(0, subStoreId, 2, row, nullptr) != 0) {
                    log.Error(label, ":%s:%d: Failed to get the StoreInfo for SubStoreId[%d] due to error [%d, %s]",
                              kSubStoreBackupsUnit, __LINE__, subStoreId, getErrorCode(), getLastErrorText());
                    return false;
                }
                // A corrupt partition is not fatal: the others are still recorded and committed,
                // but the call then answers -1 with kStatusCorruptSubStoreSkipped set as the error
                // code.
                if (row.Status == kSubStoreCorrupt) {
                    log.Error(label,
                              ":%s:%d: Found the substoreId[%d] in corrupted state. Continue to check other substores "
                              "of this job[%lld]",
                              kSubStoreBackupsUnit, __LINE__, subStoreId, jobId);
                    setErrorCode(kStatusCorruptSubStoreSkipped);
                    corruptFound = true;
                    continue;
                }
                if (misc.updateOldDDBBackupJobInfo(row.SIDBStoreId, subStoreId, used) != 0) {
                    log.Error(label, ":%s:%d: Failed to set the Old DDBBkpInfo for SubStoreId[%d] due to error [%d, %s]",
                              kSubStoreBackupsUnit, __LINE__, subStoreId, misc.getErrorCode(), misc.getLastErrorText());
                    setErrorCode(misc.getErrorCode());
                    return false;
                }
                {
                    MMSetDDBDRBackupInfo drInfo(used);
                    drInfo.setValues(subStoreId, 0);
                    // A nonzero code from the procedure fails the attempt; retry is set only for
                    // the codes isRetryableSnapCode accepts.
                    const int rc = getOneRow(drInfo, false, -1, 0);
                    if (rc != 0) {
                        setDBError(rc);
                        log.Error(label, "Failed to set DDB DR BackupInfo due to error[%d, %s] retryCount[%d]", rc,
                                  drInfo.getErrorStr(rc), attempt);
                        retry = isRetryableSnapCode(rc);
                        return false;
                    }
                }
                // A partition with no entry in the XML keeps the SnapLogSequence already in its
                // row; when an id appears twice, the last entry wins.
                if (withXml) {
                    for (const App::IdName& entry : sequences.entities())
                        if (static_cast<int>(entry.id) == subStoreId)
                            zkstrcpy(row.SnapLogSequence, entry.name.c_str(), sizeof row.SnapLogSequence);
                }
                row.LastSnapJobId = static_cast<int>(jobId);
                // The DDB backup GUID comes from the Tarrovin record read once for the whole
                // batch.
                zkstrcpy(row.DDBBackupQWGUID, domain.qwGUID, sizeof row.DDBBackupQWGUID);
                std::string path;
                if (getAccessPathForSubStore(subStoreId, path, nullptr) != 0) {
                    log.Error(label, ":%s:%d: Failed to get the accessPath for SubStoreId[%d] due to error [%d, %s]",
                              kSubStoreBackupsUnit, __LINE__, subStoreId, getErrorCode(), getLastErrorText());
                    return false;
                }
                // SIDBSnapPath becomes the partition's current access path, read just above.
                zkstrcpy(row.SIDBSnapPath, path.c_str(), sizeof row.SIDBSnapPath);
                row.LastSnapTime = snapTime;
                row.ExtendedFlags &= ~kExtendedFlagSnapPending;
                // A failed update decides retry from getDBError, the code this object holds after
                // the update.
                if (updateSIDBSubStore(row, mask, used) != 0) {
                    log.Error(label, "Failed to update SubStore Row for substoreId[%d] dbErr[%d] retryCount[%d]",
                              subStoreId, getDBError(), attempt);
                    retry = isRetryableSnapCode(getDBError());
                    return false;
                }
                MMDDBSnapMaintenance maintenance(used);
                maintenance.setValues(subStoreId);
                const int rc = getOneRow(maintenance, false, -1, 0);
                if (rc != 0) {
                    setDBError(rc);
                    log.Error(label, "Failed to perform DDB Snap Maintenance due to error[%d, %s] retryCount[%d]", rc,
                              maintenance.getErrorStr(rc), attempt);
                    retry = isRetryableSnapCode(rc);
                    return false;
                }
                const MMDDBSnapMaintenance_t& result = *maintenance.getDataPtr();
                // The maintenance procedure can run and still report a failure in o_errorCode;
                // such a failure ends the attempt with retry left false.
                if (result.o_errorCode != 0) {
                    log.Error(label, "Error occurred while performing DDB snap maintenance [%d, %s]", result.o_errorCode,
                              result.o_errorString);
                    return false;
                }
            }
            return true;
        };

        if (recordAll()) {
            // Only a transaction this method started is committed here; in a caller's transaction
            // the writes wait for the caller's commit.
            if (tran == nullptr && own.commitTran(false) != 0) {
                own.rollbackTran();
                setErrorCode(MM_STATUS_COMMIT_FAILED);
                log.Error(label,
                          "Failed to commit database transaction after lastSnapTime and jobId are added for substores.");
                return -1;
            }
            // A successful commit still answers -1 when a corrupt partition was skipped.
            return corruptFound ? -1 : 0;
        }
        if (tran == nullptr) own.rollbackTran();
        // In a caller's transaction the statements are never repeated: its earlier work would be
        // done twice. The caller sees the retryable code and decides.
        if (!retry || tran != nullptr) return -1;
        // With a limit of 3, attempts 0 to 3 run and the fourth retryable failure answers -1; a
        // limit of 0 allows only the first attempt.
        if (retryLimit < 0) retryLimit = getDBMaxRetryTimes();
        if (attempt >= retryLimit) return -1;
    }
}

// ---- Resets of the snapshot record and the history --------------------------------------------------

MmStatus IDXSIDBSubStoreDB::resetSIDBSubStoreSnapInfo(int storeId, int subStoreId, DBtran* tran) {
    constexpr const char* label = "IDXSIDBSubStoreDB::resetSIDBSubStoreSnapInfo";
    MMDebug& log = *getLogger();
    char where[4096];
    // Both ids zero or negative is refused before any transaction starts.
    if (!snapScopeWhere(*this, where, storeId, subStoreId)) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    // The record clear, the store's LastSnapTime and the history deletion all go through
    // work.get() and are followed by one commit.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) {
        setErrorCode(MM_STATUS_START_TRAN_FAILED);
        log.Error(label, "Failed to start database transaction reset of snapinfo for substores.");
        return -1;
    }
    // Given only a partition id, the store id is read from the partition row, without a
    // transaction, because the store's LastSnapTime needs it.
    if (storeId == 0) {
        IdxSIDBSubStore_t row;
        if (getInfo(0, subStoreId, 2, row, nullptr) != 0) {
            log.Error(label, "Failed to getInfo for substoreId[%d] due to Error[%d, %s] dbErr[%d]", subStoreId,
                      getErrorCode(), getLastErrorText(), getDBError());
            return work.fail();
        }
        storeId = row.SIDBStoreId;
    }
    std::string set = kClearSnapRecordSet;
    if (executeUpdateQuery(where, set.data(), work.get()) != 0) {
        log.Error(label, "Failed to update the status for the sidbstore[%d] substore[%d] due to Error[%d, %s] dbErr[%d]",
                  storeId, subStoreId, getErrorCode(), getLastErrorText(), getDBError());
        return work.fail();
    }
    // The store's own LastSnapTime is zeroed even when one partition was cleared: (0, 12) reads
    // store 7 from partition 12, clears partition 12 and zeroes store 7.
    IDXSIDBStoreDB stores(log);
    if (stores.setLastSnapTime(storeId, 0, work.get()) != 0) {
        setError(stores.getErrorCode(), stores.getLastErrorText());
        log.Error(label, "Failed to set the lastSnapTime for StoreId[%d] due to Error[%d, %s] dbErr[%d]", storeId,
                  stores.getErrorCode(), stores.getLastErrorText(), stores.getDBError());
        return work.fail();
    }
    // History rows are deleted with the same ids, so their scope matches the record clear: one
    // partition when subStoreId > 0, otherwise the whole store.
    if (resetOldSubStoreSnapInfo(storeId, subStoreId, work.get()) != 0) {
        log.Error(label, "Failed to update the Bkp info for the sidbstore[%d] substore[%d] due to Error[%d, %s] dbErr[%d]",
                  storeId, subStoreId, getErrorCode(), getLastErrorText(), getDBError());
        return work.fail();
    }
    if (work.commit() != 0) {
        setErrorCode(MM_STATUS_COMMIT_FAILED);
        log.Error(label, "Failed to commit database transaction for status of substores.");
        return -1;
    }
    return 0;
}

// Same three steps as resetSIDBSubStoreSnapInfo, applied to every store that kByActiveCopyLinks
// ties to copyId.
MmStatus IDXSIDBSubStoreDB::resetSIDBSubStoreSnapInfoByCopy(int copyId, DBtran* tran) {
    constexpr const char* label = "IDXSIDBSubStoreDB::resetSIDBSubStoreSnapInfoByCopy";
    MMDebug& log = *getLogger();
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) {
        setErrorCode(MM_STATUS_START_TRAN_FAILED);
        log.Error(label, "Failed to start database transaction reset of snapinfo for substores.");
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(kSubStoreBackupsUnit, __LINE__, where, sizeof where - 1, kByActiveCopyLinks, copyId,
                      kActiveCopyLink);
    std::string set = kClearSnapRecordSet;
    if (executeUpdateQuery(where, set.data(), work.get()) != 0) {
        log.Error(label, "Failed to update the status for the copy[%d] due to Error[%d, %s] dbErr[%d]", copyId,
                  getErrorCode(), getLastErrorText(), getDBError());
        return work.fail();
    }
    IDXSIDBStoreDB stores(log);
    if (stores.setLastSnapTimeByCopy(copyId, 0, work.get()) != 0) {
        setError(stores.getErrorCode(), stores.getLastErrorText());
        log.Error(label, "Failed to set the lastSnapTime for copy[%d] due to Error[%d, %s] dbErr[%d]", copyId,
                  stores.getErrorCode(), stores.getLastErrorText(), stores.getDBError());
        return work.fail();
    }
    if (resetOldSubStoreSnapInfoByCopy(copyId, work.get()) != 0) {
        log.Error(label, "Failed to update the Bkp info for the copy[%d] due to Error[%d, %s] dbErr[%d]", copyId,
                  getErrorCode(), getLastErrorText(), getDBError());
        return work.fail();
    }
    if (work.commit() != 0) {
        setErrorCode(MM_STATUS_COMMIT_FAILED);
        log.Error(label, "Failed to commit database transaction for status of substores.");
        return -1;
    }
    return 0;
}

namespace {
// Deletes history rows in the caller's transaction or its own; deleting none is success.
MmStatus deleteSnapHistory(IDXSIDBSubStoreDB& owner, char* where, DBtran* tran, const char* label,
                           const std::string& scope) {
    MMDebug& log = *owner.getLogger();
    OwnTransaction work(owner, tran);
    if (work.begin() != 0) {
        owner.setErrorCode(MM_STATUS_START_TRAN_FAILED);
        log.Error(label, "Failed to start database transaction reset of old snapinfo for substores.");
        return -1;
    }
    // The caller's where alone decides which history rows go; scope is used only in the error
    // text.
    if (owner.deleteForQuery<IdxSIDBSubStoreBackupInfo>(where, work.get()) != 0) {
        log.Error(label, "Failed to update the old DDB Bkp info for the %s due to Error[%d, %s] dbErr[%d]", scope.c_str(),
                  owner.getErrorCode(), owner.getLastErrorText(), owner.getDBError());
        return work.fail();
    }
    if (work.commit() != 0) {
        owner.setErrorCode(MM_STATUS_COMMIT_FAILED);
        log.Error(label, "Failed to commit database transaction for reset bkp of substores.");
        return -1;
    }
    return 0;
}
}  // namespace

// Same scope rule as resetSIDBSubStoreSnapInfo: partition id first, then store id, and both
// non-positive is an invalid argument.
MmStatus IDXSIDBSubStoreDB::resetOldSubStoreSnapInfo(int storeId, int subStoreId, DBtran* tran) {
    char where[4096];
    if (!snapScopeWhere(*this, where, storeId, subStoreId)) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    return deleteSnapHistory(*this, where, tran, "IDXSIDBSubStoreDB::resetOldSubStoreSnapInfo",
                             MMDBsprintfSized("sidbstore[%d] substore[%d]", storeId, subStoreId));
}

MmStatus IDXSIDBSubStoreDB::resetOldSubStoreSnapInfoByCopy(int copyId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(kSubStoreBackupsUnit, __LINE__, where, sizeof where - 1, kByActiveCopyLinks, copyId,
                      kActiveCopyLink);
    return deleteSnapHistory(*this, where, tran, "IDXSIDBSubStoreDB::resetOldSubStoreSnapInfoByCopy",
                             MMDBsprintfSized("copy[%d] ", copyId));
}

// ---- Backup history ---------------------------------------------------------------------------------

MmStatus IDXSIDBSubStoreDB::getPreviousDDBBackupInfo(int storeId, int subStoreId, IdxSIDBSubStoreBackupInfo_t& row,
                                                     DBtran* tran) {
    // The row is reset first, so no field from an earlier use of it survives a miss.
    row = IdxSIDBSubStoreBackupInfo_t();
    char where[4096];
    MMCallMMDBsprintf(kSubStoreBackupsUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d AND SubStoreId = %d",
                      storeId, subStoreId);
    // Newest history row of this store and partition by LastSnapTime; the code filled by the read
    // is not examined.
    IdxSIDBSubStoreBackupInfo history(tran);
    history.setOrderBy("LastSnapTime DESC");
    history.setTop(1);
    int code = 0;
    return baseGetRowForQuery(row, history, code, where);
}

// The oldest history row with a non-empty sequence wins; only when there is none (kNoData) does
// the partition's current SnapLogSequence answer, and any other read error answers -1.
MmStatus IDXSIDBSubStoreDB::getOldestDDBSnapLog(int storeId, int subStoreId, std::string& sequence, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(kSubStoreBackupsUnit, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d AND SubStoreId = %d AND SnapLogSequence <> ''", storeId, subStoreId);
    IdxSIDBSubStoreBackupInfo_t oldest;
    IdxSIDBSubStoreBackupInfo history(tran);
    history.setOrderBy("LastSnapTime ASC");
    history.setTop(1);
    int code = 0;
    if (baseGetRowForQuery(oldest, history, code, where) == 0) {
        sequence = oldest.SnapLogSequence;
        return 0;
    }
    if (code != mmdb::db::kNoData) return -1;
    MMCallMMDBsprintf(kSubStoreBackupsUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d AND SubStoreId = %d",
                      storeId, subStoreId);
    IdxSIDBSubStore_t row;
    if (getRowForQuery(where, row, tran) != 0) return -1;
    sequence = row.SnapLogSequence;
    return 0;
}

MmStatus IDXSIDBSubStoreDB::isLastDDBBackupJobForSubStores(long long jobId, bool& last) {
    EvEvent event;
    char where[4096];
    MMCallMMDBsprintf(kSubStoreBackupsUnit, __LINE__, where, sizeof where - 1, "LastSnapJobId  = %d",
                      static_cast<int>(jobId));
    IdxSIDBSubStore_t* list = nullptr;
    int count = 0;
    if (GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__) != 0) {
        getLogger()->Error("IDXSIDBSubStoreDB::isLastDDBBackupJobForSubStores",
                           "Error occurred while getting list of substores using this jobId[%lld] as DDB backup job",
                           jobId);
        return -1;
    }
    // last is true when at least one partition names this job as its last snapshot job; each
    // outcome is also raised as an event text.
    last = count > 0;
    if (last)
        event.Error("IDXSIDBSubStoreDB::isLastDDBBackupJobForSubStores",
                    "JobId is the DDBLastBackupJobId [%lld]. Deletion of this job will result in inability to "
                    "reconstruct DDB.",
                    jobId);
    else
        event.Error("IDXSIDBSubStoreDB::isLastDDBBackupJobForSubStores",
                    "This job[%lld] is either not DDB Backup job or not the last DDB Backup job. Deletion should be "
                    "fine.",
                    jobId);
    // The fetched rows are only counted, then freed.
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}
