// IDXSIDBStoreDB: stores of copies, the stores a host backs up, DDB moves and the
// reconstruction items of jobs.

#include <cstring>
#include <string>

#include "Db/Tbl/ArchCopySIDBStore.h"
#include "Db/Tbl/JMMisc.h"
#include "Db/Tbl/MMHost.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/IDXSIDBSubStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "Platform/Log/MMDebug.h"

namespace {
// Reads and updates dedup store rows through their links to copies in archCopySIDBStore, whose
// link flags carry kStoreCopyActiveLink and kStoreCopyCurrentLink. Copy-based updates build a
// WHERE clause with a subquery over those links and pass it to executeUpdateQuery. Lookups go
// through getRowForQuery or row iterators that end at kNoData. Move-job checks test the store's
// own flags first and ask IDXSIDBSubStoreDB only when those are clear. Reconstruction flag and
// phase are JMMisc rows keyed by job, TarrovinId and item type, and all four of their accessors go
// through getJobItem and setJobItem.
constexpr int kStoreCopyActiveLink = 4;
constexpr int kStoreCopyCurrentLink = 2;
// Tested against dedupeFlags of archGroupCopy in getSIDBStoresToBackupOnMA, so only stores of
// copies with this bit are offered for backup.
constexpr int kAutoReconstructCopy = 0x2000000;
// Bit OR-ed into the host Attribute by getSIDBStoresToBackupOnMA when it is not already present.
constexpr int kHostDDBBackupEnabled = 0x800;
// JMMisc item types; getJobItem and setJobItem compare against kReconFlagItem to choose log
// labels, so any other item type is logged under the phase label.
constexpr int kReconFlagItem = 75;
constexpr int kReconPhaseItem = 80;
}  // namespace

// Every store linked to the copy with the active bit is updated, not only the current one;
// READUNCOMMITTED lets the subquery read the links without waiting on other transactions' locks.
MmStatus IDXSIDBStoreDB::setLastSnapTimeByCopy(int copyId, int lastSnapTime, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId IN (SELECT SIDBStoreId FROM archCopySIDBStore WITH(READUNCOMMITTED) WHERE copyId = "
                      "%d AND flags & %d > 0)",
                      copyId, kStoreCopyActiveLink);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "LastSnapTime = %d", lastSnapTime);
    return executeUpdateQuery(where, set, tran);
}

// The subquery filters on copyId alone, so every store linked to the copy gets the new access path
// and client, whatever its link flags.
MmStatus IDXSIDBStoreDB::setAccessPathInfoByCopy(int copyId, int idxAccessPathId, int clientId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId IN (SELECT SIDBStoreId FROM archCopySIDBStore WHERE copyId = %d)", copyId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "idxAccessPathId = %d, clientId = %d", idxAccessPathId,
                      clientId);
    return executeUpdateQuery(where, set, tran);
}

// Both link bits must be set: with 4 and 2 the test reads flags & 6 = 6, so links with flags 6 or
// 7 match and a link with flags 4 alone does not.
MmStatus IDXSIDBStoreDB::getActiveSIDBStoreInfoForCopy(int copyId, IdxSIDBStore_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = (SELECT SIDBStoreId FROM archCopySIDBStore WHERE copyId = %d and flags & (%d | %d) "
                      "= (%d | %d))",
                      copyId, kStoreCopyActiveLink, kStoreCopyCurrentLink, kStoreCopyActiveLink, kStoreCopyCurrentLink);
    return getRowForQuery(where, row, tran);
}

MmStatus IDXSIDBStoreDB::getListOfActiveSidbStoresByCopyId(int copyId, std::set<int>& stores, DBtran* tran) {
    ArchCopySIDBStore links(tran);
    // Only links with the active bit are read; stores already in the set are kept, and repeated
    // ids collapse into one entry.
    links.setWhere("CopyId = %d AND (flags & %d)  > 0", copyId, kStoreCopyActiveLink);
    int state = 0;
    int code = 0;
    while ((code = getNextRow(links, &state, -1, 0)) == 0) stores.insert(links.getDataPtr()->SIDBStoreId);
    // The loop stops at the first non-zero code; kNoData is the normal end and gives 0, and any
    // other code gives -1 with the ids read so far left in the set.
    return code == mmdb::db::kNoData ? 0 : -1;
}

// Picks unsealed stores that have a first backup, Status other than 1 and Version of at least 2,
// that are linked to a copy with kAutoReconstructCopy and that have a substore on clientId. Each
// store then takes its cache, access path and client from a substore, and the host is flagged for
// DDB backup.
MmStatus IDXSIDBStoreDB::getSIDBStoresToBackupOnMA(int clientId, IdxSIDBStore_t*& list, int& count, DBtran* tran) {
    constexpr const char* label = "IDXSIDBStoreDB::getSIDBStoresToBackupOnMA";
    MMDebug& log = *getLogger();
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SealedTime = 0 AND FirstBackupTime > -1 AND Status <> 1 AND Version >= 2 AND SIDBStoreId IN "
                      "(SELECT DISTINCT ACS.SIDBStoreId FROM archCopySIDBStore ACS WITH (NOLOCK), archGroupCopy AGC "
                      "WITH (NOLOCK) WHERE ACS.CopyId = AGC.id AND (dedupeFlags & %d) > 0)AND SIDBStoreId IN (SELECT "
                      "DISTINCT SIDBStoreId FROM IdxSIDBSubStore WITH (NOLOCK) WHERE ClientId = %d)",
                      kAutoReconstructCopy, clientId);
    if (GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) {
        log.Error(label, "Error while getting list of stores to backup on client[%d]", clientId);
        return -1;
    }
    IDXSIDBSubStoreDB partitions(log);
    for (int i = 0; i < count; ++i) {
        IdxSIDBStore_t& store = list[i];
        IdxSIDBSubStore_t* parts = nullptr;
        int partCount = 0;
        if (partitions.getListBySIDBStoreId(store.SIDBStoreId, store.TarrovinId, parts, partCount, nullptr) != 0) {
            log.Error(label, "Error while getting the substores info for SIDBStoreId[%d] tarrovinId[%d]",
                      store.SIDBStoreId, store.TarrovinId);
            return -1;
        }
        // A store without substores is logged but stays in the list with the values from its own
        // row.
        if (parts == nullptr) {
            log.Error(label, "Error while getting the substoreinfo for SIDBStoreId[%d] tarrovinId[%d]. No SubStores returned",
                      store.SIDBStoreId, store.TarrovinId);
            continue;
        }
        // Only the first substore returned supplies these values, even when a store has several
        // partitions.
        store.IdxCacheId = parts[0].IdxCacheId;
        store.IdxAccessPathId = parts[0].IdxAccessPathId;
        store.ClientId = parts[0].ClientId;
        partitions.DeleteList(parts, __FILE__, __LINE__);
    }
    MMHostDB hosts(log);
    MMHost_t host;
    if (hosts.getInfo(clientId, host, nullptr) != 0) {
        log.Error(label, "Error while getting the hostInfo for RevevEzuze[%d]", clientId);
        return -1;
    }
    // The bit is OR-ed into the existing attributes, e.g. 0x1 becomes 0x801; when it is already
    // set nothing is written.
    if ((host.Attribute & kHostDDBBackupEnabled) == 0) {
        const int attribute = host.Attribute | kHostDDBBackupEnabled;
        if (hosts.setRevevEzuzeAttribute(clientId, attribute, tran) != 0) {
            log.Error(label, "Error while setting the attributes [%d] for RevevEzuze[%d]", attribute, clientId);
            return -1;
        }
        log.Debug(label, "Successfully set DDB-backup enabled flag for RevevEzuze [%d]", clientId);
    }
    return 0;
}

// A set moving flag on the store answers true at once; otherwise the substore check decides, and
// this method itself never sets running to false.
MmStatus IDXSIDBStoreDB::isDDBMoveJobRunningOnStore(int storeId, bool& running, DBtran* tran) {
    IdxSIDBStore_t store;
    if (getInfo(storeId, store, tran) != 0) {
        getLogger()->Error("IDXSIDBStoreDB::isDDBMoveJobRunningOnStore", "Error while getting the store info for storeId [%d]",
                           storeId);
        return -1;
    }
    if ((store.flags & kSIDBStoreMoving) != 0) {
        running = true;
        return 0;
    }
    IDXSIDBSubStoreDB partitions(*getLogger());
    return partitions.isDDBMoveJobRunningOnStore(storeId, running, tran);
}

MmStatus IDXSIDBStoreDB::isDDBMoveJobRunningOnCopy(int copyId, bool& running, DBtran* tran) {
    IdxSIDBStore stores(tran);
    stores.setWhere(
        "SIDBStoreId IN (SELECT SIDBStoreId FROM archCopySIDBStore WITH(READUNCOMMITTED) WHERE copyId = %d AND flags & "
        "%d > 0) AND flags & %d > 0",
        copyId, kStoreCopyActiveLink, kSIDBStoreMoving);
    // One matching row proves a move is running, so the query is capped at one row.
    stores.setTop(1);
    const int code = getOneRow(stores, false, -1, 0);
    setDBError(code);
    if (code == 0) {
        running = true;
        return 0;
    }
    // No store of the copy is marked as moving, so the answer comes from the substores of the
    // copy.
    if (code == mmdb::db::kNoData) {
        IDXSIDBSubStoreDB partitions(*getLogger());
        return partitions.isDDBMoveJobRunningOnCopy(copyId, running, tran);
    }
    // Any code other than a row or kNoData is a read failure and leaves running untouched.
    setFailure(MM_STATUS_GET_ROWS_FAILED, stores, code);
    getLogger()->Error("isDDBMoveJobRunningOnCopy", "Error while getting the store info for copyId [%d], error (%d : %s)",
                       copyId, code, stores.getErrorStr(code));
    return -1;
}

// ---- Reconstruction items of jobs (JMMisc) ----------------------------------------------------------
// The job is selected by its low 32 bits (the column is 32-bit) and the domain as an int.

MmStatus IDXSIDBStoreDB::getJobItem(long long jobId, int tarrovinId, int itemType, int& value, DBtran* tran) {
    JMMisc items(tran);
    items.setWhere("jobId = %d AND tarrovinId = %d AND itemType = %d", static_cast<int>(jobId), tarrovinId, itemType);
    // With kNoData the method still returns 0 and value keeps what the caller put there, so a
    // preset such as 0 acts as the default.
    const int code = getOneRow(items, false, -1, 0);
    if (code == 0) value = items.getDataPtr()->intData;
    if (code == 0 || code == mmdb::db::kNoData) return 0;
    if (itemType == kReconFlagItem)
        getLogger()->Error("IDXSIDBStoreDB::getDDBReconFlag", "Failed to lookup JMMisc JId[%lld] due to Err[%d, %s]", jobId,
                           code, items.getErrorStr(code));
    else
        getLogger()->Error("IDXSIDBStoreDB::getDDBReconPhase", "Failed to lookup JMMisc JId[%lld] item[%d] due to Err[%d, %s]",
                           jobId, itemType, code, items.getErrorStr(code));
    setFailure(MM_STATUS_GET_ROWS_FAILED, items, code);
    return -1;
}

// Works as an upsert: looks the row up, updates intData when one exists and inserts a new row
// otherwise; a failed lookup stops before either write.
MmStatus IDXSIDBStoreDB::setJobItem(long long jobId, int tarrovinId, int itemType, int value, DBtran* tran) {
    const bool flag = itemType == kReconFlagItem;
    const char* label = flag ? "IDXSIDBStoreDB::setDDBReconFlag" : "IDXSIDBStoreDB::setDDBReconPhase";
    const int job = static_cast<int>(jobId);
    JMMisc items(tran);
    items.setWhere("jobId = %d AND tarrovinId = %d AND itemType = %d", job, tarrovinId, itemType);
    int code = getOneRow(items, false, -1, 0);
    if (code != 0 && code != mmdb::db::kNoData) {
        getLogger()->Error(label, "Failed to lookup JMMisc JId[%lld] due to Err[%d, %s]", jobId, code,
                           items.getErrorStr(code));
        setFailure(MM_STATUS_GET_ROWS_FAILED, items, code);
        return -1;
    }
    if (code == 0) {
        code = items.rowUpdate("intData = %d", value);
        // kNoData from the update is also counted as success.
        if (code == 0 || code == mmdb::db::kNoData) return 0;
        if (flag)
            getLogger()->Error(label, "Failed to update JMMisc JId[%lld] due to Err[%d, %s]", jobId, code,
                               items.getErrorStr(code));
        else
            getLogger()->Error(label, "Failed to update JMMisc JId[%lld] item[%d] due to Err[%d, %s]", jobId, itemType,
                               code, items.getErrorStr(code));
        setFailure(MM_STATUS_UPDATE_FAILED, items, code);
        return -1;
    }
    // New rows always get attribute 0 and the job id cut to its low 32 bits.
    JMMisc_t row;
    row.jobId = job;
    row.tarrovinId = tarrovinId;
    row.itemType = itemType;
    row.attribute = 0;
    row.intData = value;
    if (insertRow<JMMisc>(row, tran, &code) == 0) return 0;
    if (flag)
        getLogger()->Error(label, "Failed to insert into JMMisc JId[%lld] due to Err[%d, %s]", jobId, code,
                           getLastErrorText());
    else
        getLogger()->Error(label, "Failed to insert into JMMisc JId[%lld] item[%d] due to Err[%d, %s]", jobId, itemType,
                           code, getLastErrorText());
    // An insert failure records only the error code, while lookup and update failures go through
    // setFailure with the table.
    setErrorCode(MM_STATUS_INSERT_FAILED);
    return -1;
}

// The four accessors differ only in item type, kReconFlagItem or kReconPhaseItem.
MmStatus IDXSIDBStoreDB::getDDBReconFlag(long long jobId, int tarrovinId, int& flag, DBtran* tran) {
    return getJobItem(jobId, tarrovinId, kReconFlagItem, flag, tran);
}
MmStatus IDXSIDBStoreDB::setDDBReconFlag(long long jobId, int tarrovinId, int flag, DBtran* tran) {
    return setJobItem(jobId, tarrovinId, kReconFlagItem, flag, tran);
}
MmStatus IDXSIDBStoreDB::getDDBReconPhase(long long jobId, int tarrovinId, int& phase, DBtran* tran) {
    return getJobItem(jobId, tarrovinId, kReconPhaseItem, phase, tran);
}
MmStatus IDXSIDBStoreDB::setDDBReconPhase(long long jobId, int tarrovinId, int phase, DBtran* tran) {
    return setJobItem(jobId, tarrovinId, kReconPhaseItem, phase, tran);
}

MmStatus IDXSIDBStoreDB::areStoresActiveSealedRelated(int storeId1, int storeId2, bool& related, DBtran* tran) {
    // A store is never related to itself, and no row is read in that case.
    if (storeId1 == storeId2) {
        related = false;
        return 0;
    }
    IdxSIDBStore_t first;
    IdxSIDBStore_t second;
    for (auto [id, row] : {std::pair{storeId1, &first}, std::pair{storeId2, &second}}) {
        if (getInfo(id, *row, tran) != 0) {
            getLogger()->Error("IDXSIDBStoreDB::areStoresActiveSealedRelated", "Failed to get one row from IdxSidbStore[%d]",
                               id);
            return -1;
        }
    }
    // Two stores are related when their alias names match exactly; if either lookup fails the
    // method returns -1 and related is left unchanged.
    related = std::strcmp(first.SIDBStoreAliasName, second.SIDBStoreAliasName) == 0;
    return 0;
}
