#pragma once

// Deduplication stores: the rows of table IdxSIDBStore, one per store.
//
//   MMDebug log;
//   IDXSIDBStoreDB stores(log);
//   IdxSIDBStore_t store;
//   if (stores.getInfo(storeId, store, tran) != 0 && stores.getDBError() == 100) { /* no such store */ }

#include <set>
#include <string>
#include <vector>

#include "Db/Proc/MMDDBSetMaintenanceStatus.h"
#include "Db/Tbl/IdxSIDBStore.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Store flags (column flags).
inline constexpr int kSIDBStoreAged = 0x100;
inline constexpr int kSIDBStoreMoving = 0x400;
inline constexpr int kSIDBStoreInMaintenance = 0x1000000;
inline constexpr int kSIDBStoreNoResyncCheck = 0x2000000;
inline constexpr int kSIDBStoreResyncRunning = 0x40000000;

class IDXSIDBStoreDB : public MMBaseDB {
public:
    explicit IDXSIDBStoreDB(MMDebug& logger);
    ~IDXSIDBStoreDB() override;

    // The store with this number: 0 with the row; -1 with 261 (database code 100 when none).
    MmStatus getInfo(int storeId, IdxSIDBStore_t& row, DBtran* tran);
    // The same read by number alone: the installation domain takes no part in it.
    MmStatus getInfoByStoreIdAndTarrovinId(int storeId, int tarrovinId, IdxSIDBStore_t& row, DBtran* tran);

    // Lists by store number; freed with DeleteList. On failure null and 0 (283, 262, 105, 259).
    MmStatus getList(IdxSIDBStore_t*& list, int& count, DBtran* tran);
    MmStatus getListByTarrovinId(int tarrovinId, IdxSIDBStore_t*& list, int& count, DBtran* tran);
    MmStatus getListByIdxCacheId(int idxCacheId, IdxSIDBStore_t*& list, int& count, DBtran* tran);
    MmStatus getListByIdxAccessPathId(int accessPathId, IdxSIDBStore_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostClientId(int clientId, IdxSIDBStore_t*& list, int& count, DBtran* tran);

    // Whether the store exists and no copy links to it (its partitions play no part). 0 with the
    // row and the answer; -1 with 261 when the store does not exist, 259 when the read fails.
    MmStatus isOrphanStore(int storeId, int tarrovinId, IdxSIDBStore_t& row, bool& isOrphan, DBtran* tran);

    // Adds a store of the own installation (domain 2), created now and not sealed; the row
    // receives the store's number. 264 for an existing key, 288 for another failure.
    MmStatus addIdxSIDBStoreRow(IdxSIDBStore_t& row, DBtran* tran);
    // The same; storeId receives the new number (untouched on failure).
    MmStatus addIdxSIDBStore(IdxSIDBStore_t& row, int& storeId, DBtran* tran);

    // ---- One column of a store ------------------------------------------------------------------
    // 0 also when no store has the number; -1 with 289. The generic forms take only an integer
    // column of IdxSIDBStore (any letter case); another name answers 103 and runs nothing.
    MmStatus setIntValueForField(int storeId, const char* column, int value, DBtran* tran);
    MmStatus setLongLongValueForField(int storeId, const char* column, long long value, DBtran* tran);
    MmStatus setTarrovinId(int storeId, int value, DBtran* tran);
    MmStatus setIdxCacheId(int storeId, int value, DBtran* tran);
    MmStatus setIdxAccessPathId(int storeId, int value, DBtran* tran);
    MmStatus setHostClientId(int storeId, int value, DBtran* tran);
    MmStatus setFirstBackupTime(int storeId, int value, DBtran* tran);
    MmStatus setMinObjSizeKB(int storeId, long long value, DBtran* tran);
    MmStatus setOldestEligibleObjArchiveTime(int storeId, int value, DBtran* tran);
    MmStatus setSignatureType(int storeId, int value, DBtran* tran);
    MmStatus setFlagsForSIDBStore(int storeId, int flags, DBtran* tran);  // the whole word
    MmStatus setLastSnapTime(int storeId, int value, DBtran* tran);
    MmStatus setSIDBStatus(int storeId, int value, DBtran* tran);

    // Writes every column of the store the row's SIDBStoreId names, in the caller's transaction
    // or its own: 290 (start), 289 (update failed or no such store; own transaction rolled
    // back), 254 (commit).
    MmStatus updateSIDBStoreRow(IdxSIDBStore_t& row, DBtran* tran);

    // Removes the store with its copy links and key entries (its partitions stay), in the
    // caller's transaction (without one each delete stands alone). A missing store is no
    // failure. -1 with 287 when the links or the store cannot be deleted; a failed key-entry
    // delete is only logged.
    MmStatus removeIdxSIDBStore(int storeId, DBtran* tran);
    // Removes the store only when neither a copy link nor a partition refers to it; 0 when it
    // stays. -1 with 287.
    MmStatus removeOrphanIdxSIDBStore(int storeId, DBtran* tran);

    // ---- Maintenance, resync, verification, prune authorisation (IDXSIDBStoreDBMaintenance.cpp) ---
    struct SToggleDDBActParams {
        bool enabled = false;            // only true acts
        int* storesMarked = nullptr;     // receives the number of stores marked; may be null
    };

    // The text of a maintenance reason ("Invalid maintenance reason" for unknown ones); always 1.
    static int GetMaintenanceReasonDesc(int reason, std::string& text);
    // Whether the database may move while the store is in maintenance for the reason.
    static bool CanMoveDDBInMaintenance(int reason);

    // The store (domain 2) in maintenance (flag 0x1000000), with its reason and text; without
    // maintenance reason and text are left. A reason that cannot be read is 0. -1 (261) when
    // the store cannot be read.
    MmStatus GetMaintenanceStatus(int storeId, bool& inMaintenance, int& reason, std::string& reasonText,
                                  DBtran* tran);
    // Flag 0x40000000 of the store; 261.
    MmStatus IsResyncInProgress(int storeId, bool& inProgress, DBtran* tran);
    // Asks the database to put the store (-1: every store) into or out of maintenance and
    // resync; the stores it selected are appended to selected (may be null). 262.
    MmStatus SetMaintenanceStatus(int storeId, bool maintenance, bool resync, int reason, DBtran* tran,
                                  std::vector<MMDDBSetMaintenanceStatus_t>* selected);
    // Marks every eligible store for resync after a disaster-recovery restore, unless stores
    // left in maintenance by the restore come from a backup older than allowed ("Quenwold" /
    // "nAllowedDRBackupAgeInDays", 5 days by default). Events: 0x3E0009C4 marked (count),
    // 0x3E0009C5 failed (-1), 0x3E0009C6 too old (count -1, answer 0).
    MmStatus MarkStoresForResync(int* storesMarked);
    MmStatus OnToggleDDBActivity(SToggleDDBActParams& params);
    // Single bits of the store's flags; 0 also when no store matched; 289.
    MmStatus setStoreFlag(int storeId, int flag, DBtran* tran);
    MmStatus unsetStoreFlag(int storeId, int flag, DBtran* tran);
    // errorCode receives the procedure's code; -1 (status untouched) when the call fails.
    MmStatus setDDBVerficationInProgress(int storeId, const bool& inProgress, int& errorCode, DBtran* tran,
                                         const bool& flag2);
    // status 1 when the store's prune authorisation code is valid, 0 when not; -1 (status
    // untouched) when the check fails.
    MmStatus getPruneAuthStatusForStore(int storeId, int& status);

    // ---- Unused, archived and aged stores (IDXSIDBStoreDBEndOfLife.cpp) -------------------------
    // The stores the database finds unused / archived, read outside any transaction. With no
    // store the count is 0 and the list pointer is left as it was. 259 (fetch), 105.
    MmStatus getUnusedSIDBStores(int selector, IdxSIDBStore_t*& list, int& count, DBtran* tran);
    MmStatus getArchivedSIDBs(int selector, IdxSIDBStore_t*& list, int& count, DBtran* tran);
    // Deletes the siloed archive files of the store; 259 for every failure.
    MmStatus deleteSILOAFsForSIDBStore(int storeId, int tarrovinId, DBtran* tran);
    // Removes the store (as removeIdxSIDBStore) only when it has flag 0x100; a missing store
    // or one without the flag answers 0. In the caller's transaction or its own.
    MmStatus removeAgedIdxSIDBStore(int storeId, DBtran* tran);

    // ---- Copies, DDB backups, moves and reconstruction (IDXSIDBStoreDBCopies.cpp) ---------------
    // LastSnapTime of the stores the copy links with flag 4; 289.
    MmStatus setLastSnapTimeByCopy(int copyId, int lastSnapTime, DBtran* tran);
    // Access path and host of every store the copy links; 289.
    MmStatus setAccessPathInfoByCopy(int copyId, int idxAccessPathId, int clientId, DBtran* tran);
    // The copy's active store (link flags 2 and 4); 261.
    MmStatus getActiveSIDBStoreInfoForCopy(int copyId, IdxSIDBStore_t& row, DBtran* tran);
    // Adds the stores the copy links with flag 4 to stores (not emptied first); -1 on a failed
    // fetch, the numbers read so far kept.
    MmStatus getListOfActiveSidbStoresByCopyId(int copyId, std::set<int>& stores, DBtran* tran);
    // The stores whose databases the host backs up (unsealed, backed up into, sound, version 2
    // or more, used by a copy with dedupeFlags 0x2000000, with a partition on the host), each
    // with the cache, access path and host of its first partition. Sets the host's DDB-backup
    // bit 0x800 in the caller's transaction. On a later failure the list stays with the caller.
    MmStatus getSIDBStoresToBackupOnMA(int clientId, IdxSIDBStore_t*& list, int& count, DBtran* tran);
    // Whether a DDB move runs on the store (flag 0x400 of the store or of a partition).
    MmStatus isDDBMoveJobRunningOnStore(int storeId, bool& running, DBtran* tran);
    MmStatus isDDBMoveJobRunningOnCopy(int copyId, bool& running, DBtran* tran);
    // The reconstruction flag (JMMisc item 75) and phase (item 80) of a job; the job's low 32
    // bits select it. A missing row leaves the value; set updates it or adds it. 262, 289, 288.
    MmStatus getDDBReconFlag(long long jobId, int tarrovinId, int& flag, DBtran* tran);
    MmStatus setDDBReconFlag(long long jobId, int tarrovinId, int flag, DBtran* tran);
    MmStatus getDDBReconPhase(long long jobId, int tarrovinId, int& phase, DBtran* tran);
    MmStatus setDDBReconPhase(long long jobId, int tarrovinId, int phase, DBtran* tran);
    // Different stores with byte-equal alias names.
    MmStatus areStoresActiveSealedRelated(int storeId1, int storeId2, bool& related, DBtran* tran);

    // ---- Wrappers of the generic row operations on IdxSIDBStore --------------------------------
    MmStatus getRowForQuery(char* where, IdxSIDBStore_t& row, DBtran* tran);
    // Null WHERE reads every store; null order keeps the order by SIDBStoreId. file and line
    // name the caller in the allocation log.
    MmStatus GetListForQuery(char* where, char* orderBy, IdxSIDBStore_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // Deleting no row is success.
    MmStatus deleteRowForQuery(char* where, DBtran* tran);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(IdxSIDBStore_t*& list, const char* file, int line);

private:
    MmStatus listStoresByProcedure(int selector, int mode, IdxSIDBStore_t*& list, int& count);
    MmStatus getJobItem(long long jobId, int tarrovinId, int itemType, int& value, DBtran* tran);
    MmStatus setJobItem(long long jobId, int tarrovinId, int itemType, int value, DBtran* tran);
};
