#pragma once

// The partitions of deduplication stores: the rows of table IdxSIDBSubStore, one per partition
// (SIDBStoreId, SubStoreId), with the snapshot-backup history in IdxSIDBSubStoreBackupInfo.
//
//   MMDebug log;
//   IDXSIDBSubStoreDB partitions(log);
//   IdxSIDBSubStore_t row;
//   if (partitions.getInfo(0, subStoreId, 2, row, tran) != 0) report(partitions.getErrorCode());
//
// Every operation answers 0, or -1 with the reason in the error state. A partition number 0
// in a setter or in removeIdxSIDBSubStore addresses every partition of the store. Only the
// whole-row update, the recording of snapshot backups and the resets open a transaction of
// their own when the caller gives none; the rest run each statement alone (isolation type 4).
// One object is used by one thread at a time.

#include <set>
#include <string>
#include <vector>

#include "Db/Tbl/IdxSIDBSubStore.h"
#include "Db/Tbl/IdxSIDBSubStoreBackupInfo.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Partition flags (column flags).
inline constexpr int kSubStoreSuspended = 0x40;
inline constexpr int kSubStoreInactive = 0x100;
inline constexpr int kSubStoreMoving = 0x400;
inline constexpr int kSubStoreUpgradeNeeded = 0x2000;
// Status 1: the partition is corrupt.
inline constexpr int kSubStoreCorrupt = 1;
// Status 846: a snapshot backup was recorded, but a corrupt partition of the list was left out.
inline constexpr int kStatusCorruptSubStoreSkipped = 846;

// Bits of the field-mask update, each naming the columns it writes.
enum SubStoreUpdateMask : int {
    kSubStoreMaskTarrovinId = 0x2,
    kSubStoreMaskIdxCacheId = 0x8,
    kSubStoreMaskAccessPathId = 0x10,
    kSubStoreMaskClientId = 0x20,
    kSubStoreMaskFirstBackupTime = 0x40,
    kSubStoreMaskFlags = 0x400,  // every bit of flags but 0x400, which keeps its stored value
    kSubStoreMaskTotalDataSize = 0x800,
    kSubStoreMaskInstancedDataSize = 0x1000,
    kSubStoreMaskStatus = 0x2000,  // Status, ReconLevel, MemDbTimeStamp, CorruptionTime
    kSubStoreMaskLastAccessTime = 0x4000,
    kSubStoreMaskGroupNumber = 0x8000,
    kSubStoreMaskVersion = 0x10000,
    kSubStoreMaskLastSnapTime = 0x100000,
    kSubStoreMaskLastSnapJobId = 0x400000,
    kSubStoreMaskSnapPath = 0x800000,
    kSubStoreMaskQWGUID = 0x1000000,
    // Log sequences, PrimaryId, ExtendedFlags (whole), MaxNumOfAFsInSecFile, ZeroRefBatchSeq.
    kSubStoreMaskSequences = 0x2000000,
    kSubStoreMaskPageSize = 0x4000000,
    kSubStoreMaskOrExtendedFlags = 0x8000000,  // ORs ExtendedFlags in; not with 0x2000000
};

class IDXSIDBSubStoreDB : public MMBaseDB {
public:
    explicit IDXSIDBSubStoreDB(MMDebug& logger);
    ~IDXSIDBSubStoreDB() override;

    // ---- Wrappers of the generic row operations on IdxSIDBSubStore ------------------------------
    // 261 when no row matched or the read failed.
    MmStatus getRowForQuery(char* where, IdxSIDBSubStore_t& row, DBtran* tran);
    // Null WHERE reads every partition; null order keeps "SIDBStoreId, SubStoreId". On failure
    // null and 0 (283, 262, 105, 259). file and line name the caller in the allocation log.
    MmStatus GetListForQuery(char* where, char* orderBy, IdxSIDBSubStore_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // The same at isolation type 3 (serializable) inside the caller's transaction.
    MmStatus GetListForQuerySerializable(char* where, char* orderBy, IdxSIDBSubStore_t*& list, int& count,
                                         DBtran* tran, const char* file, int line);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);        // no row is success; 287
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);  // no row is success; 289
    void DeleteList(IdxSIDBSubStore_t*& list, const char* file, int line);

    // ---- Reads -----------------------------------------------------------------------------------
    // A store below 1 reads by partition and domain alone.
    MmStatus getInfo(int storeId, int subStoreId, int tarrovinId, IdxSIDBSubStore_t& row, DBtran* tran);
    // The store's partitions; -1 (no status of its own) when the store cannot be read or the
    // count differs from the store's SubStoreCount (no list then).
    MmStatus getListBySIDBStoreId(int storeId, int unused, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    MmStatus getList(IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    MmStatus getListByTarrovinId(int tarrovinId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    MmStatus getListByIdxCacheId(int idxCacheId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    MmStatus getListByIdxAccessPathId(int accessPathId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    MmStatus getListByHostClientId(int clientId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    // The host's partitions that have been backed up into (FirstBackupTime not -1), lack flag
    // 0x100 and belong to a store some copy uses.
    MmStatus getActiveSubStoreListByHostClientId(int clientId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    // The Path of the partition's access path (partition of domain 2, read without the
    // caller's transaction); 261 when the partition or its access path is missing.
    MmStatus getAccessPathForSubStore(int subStoreId, std::string& path, DBtran* tran);
    // The stores with a partition on the host; stores untouched on failure.
    MmStatus getSIDBStoreIdListForAHost(int clientId, std::set<int>& stores, DBtran* tran);

    // ---- Adding and removing ---------------------------------------------------------------------
    // Created now, not sealed; the row receives the new SubStoreId. 264 or 288.
    MmStatus addIdxSIDBSubStoreRow(IdxSIDBSubStore_t& row, DBtran* tran);
    MmStatus addIdxSIDBSubStore(IdxSIDBSubStore_t& row, int& subStoreId, DBtran* tran);
    // Deleting nothing is success; 287.
    MmStatus removeIdxSIDBSubStore(int storeId, int subStoreId, DBtran* tran);
    // Only while no copy links to the store.
    MmStatus removeAllOrphanSubStoresForStore(int storeId, DBtran* tran);
    // Only when the store has flag 0x100.
    MmStatus removeAgedSubStoresForStore(int storeId, DBtran* tran);

    // ---- One column --------------------------------------------------------------------------------
    // 0 also when nothing matched; -1 with 289. The generic forms take only an integer column of
    // IdxSIDBSubStore (any letter case); another name answers 103 and runs nothing.
    MmStatus setIntValueForField(int storeId, int subStoreId, const char* column, int value, DBtran* tran);
    MmStatus setLongLongValueForField(int storeId, int subStoreId, const char* column, long long value,
                                      DBtran* tran);
    MmStatus setIdxCacheId(int storeId, int subStoreId, int value, DBtran* tran);
    MmStatus setIdxAccessPathId(int storeId, int subStoreId, int value, DBtran* tran);
    MmStatus setHostClientId(int storeId, int subStoreId, int value, DBtran* tran);
    MmStatus setFirstBackupTime(int storeId, int subStoreId, int value, DBtran* tran);
    // The table has no SignatureType column: the database refuses the update (289).
    MmStatus setSignatureType(int storeId, int subStoreId, int value, DBtran* tran);
    MmStatus setFlagsForSIDBSubStore(int storeId, int subStoreId, int flags, DBtran* tran);
    MmStatus setLastSnapTime(int storeId, int subStoreId, int value, DBtran* tran);

    // ---- Updates -----------------------------------------------------------------------------------
    // Every column of the partition (SIDBStoreId, SubStoreId) of the row, in the caller's
    // transaction or its own: 289 also when no such partition (own transaction rolled back).
    MmStatus updateSIDBSubStoreRow(IdxSIDBSubStore_t& row, DBtran* tran);
    // Trusted SQL fragments from the library's own callers.
    MmStatus updateSIDBSubStore(char* where, char* set, DBtran* tran);
    // Writes the columns the mask names (SubStoreUpdateMask) from the row, addressed by store,
    // partition and domain: 103 when one of them is 0; 0 without a statement when no known bit
    // is set; 0 also when no row matched; 289.
    MmStatus updateSIDBSubStore(IdxSIDBSubStore_t& row, int mask, DBtran* tran);
    MmStatus updateSIDBSubStoreSubClientAssociation(int oldSubClientId, int newSubClientId, DBtran* tran);

    // ---- Snapshot backups of partition databases (IDXSIDBSubStoreDBBackups.cpp) ------------------
    // The partitions the host is to back up in the job, by LastSnapJobId; null and 0 when none.
    // Sets the host's DDB-backup bit 0x800 in the caller's transaction when missing. Skipped
    // partitions are announced (event 0x200001FD) in the job manager only. 259 when the
    // procedure's rows cannot be read.
    MmStatus getSIDBSubStoresToBackupOnMA(int clientId, long long jobId, IdxSIDBSubStore_t*& list, int& count,
                                          DBtran* tran);
    MmStatus getSIDBSubStoresToBackupOnMA(int clientId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    // Records a finished snapshot backup of the listed partitions: time, job (low 32 bits),
    // access path, the domain's qwGUID, and (with the XML list of id/name entries) the snap log
    // sequences. Corrupt partitions are left out (-1 with 846, the others committed). Without
    // a caller's transaction the recording is retried whole on 1000, 1011, 1012 and 1025 up to
    // the retry setting; with one it makes one attempt.
    MmStatus setLastSnapTimeForSubStores(std::vector<int> subStoreIds, int tarrovinId, int snapTime, long long jobId,
                                         DBtran* tran, std::string xml);
    MmStatus setLastSnapTimeForSubStores(std::vector<int> subStoreIds, int tarrovinId, int snapTime, long long jobId,
                                         DBtran* tran);
    // Clears the snapshot record of a partition (partition above 0) or of every partition of a
    // store, the store's LastSnapTime and the history. 103 when neither is named.
    MmStatus resetSIDBSubStoreSnapInfo(int storeId, int subStoreId, DBtran* tran);
    // The same for the stores the copy links with flag 4.
    MmStatus resetSIDBSubStoreSnapInfoByCopy(int copyId, DBtran* tran);
    // Deletes the history of a partition or of a store (no history is no failure). 103 when
    // neither is named.
    MmStatus resetOldSubStoreSnapInfo(int storeId, int subStoreId, DBtran* tran);
    MmStatus resetOldSubStoreSnapInfoByCopy(int copyId, DBtran* tran);
    // The newest history row; 261 (row zeroed) when none.
    MmStatus getPreviousDDBBackupInfo(int storeId, int subStoreId, IdxSIDBSubStoreBackupInfo_t& row, DBtran* tran);
    // The oldest non-empty history sequence, else the partition's own SnapLogSequence; 261.
    MmStatus getOldestDDBSnapLog(int storeId, int subStoreId, std::string& sequence, DBtran* tran);
    // Whether the job is the last snapshot-backup job of any partition; last untouched on -1.
    MmStatus isLastDDBBackupJobForSubStores(long long jobId, bool& last);

    // ---- Health, flags, compaction and moves (IDXSIDBSubStoreDBHealth.cpp) -----------------------
    // Sets the status of the listed partitions in the caller's transaction or its own; status 0
    // also clears flags 0x1000000 and 0x2000000, ReconLevel and CorruptionTime. An empty list
    // answers 0 and runs nothing. 290, 289, 254.
    MmStatus updateSubStoreStatus(int status, std::vector<int> subStoreIds, DBtran* tran);
    MmStatus getCorruptedSubStoreForStore(int storeId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    MmStatus getCorruptedSubStoreByHostClientId(int clientId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    // Partitions with a state change after the time, in stores with an active copy link.
    MmStatus getOfflineSubStoresListFromTime(int time, IdxSIDBSubStore_t*& list, int& count, DBtran* tran);
    // Partitions of the store (domain 2) that are corrupt or whose host, index cache or access
    // path is disabled or offline, each once; count 0 on failure.
    MmStatus getOfflineSubStoreCount(int storeId, int& count, DBtran* tran);
    // version above 0: partitions below it (with all, also those lacking flag 0x2000); version 0:
    // partitions still at the store's version while another is above it, and those lacking
    // 0x2000 while another has it.
    MmStatus getSubStoreListToBeUpgraded(int storeId, int version, bool all, IdxSIDBSubStore_t*& list, int& count,
                                         DBtran* tran);
    // Hands back the number of corrupt partitions of the store (read without a transaction).
    MmStatus getPercentCorruptedSubStoresForStore(int storeId, int& corrupted);
    // Partition 0: every partition of the store. 0 also when nothing matched; 289.
    MmStatus setSubStoreFlag(int storeId, int subStoreId, int bits, DBtran* tran);
    MmStatus unsetSubStoreFlag(int storeId, int subStoreId, int bits, DBtran* tran);
    // Clears 0x40 on the store's partitions that lack 0x400.
    MmStatus clearSuspendedFlagFromPartitionsNotBeingMoved(int storeId, DBtran* tran);
    // Whether a partition of the store (read without a transaction) has 0x400.
    MmStatus isDDBMoveJobRunningOnStore(int storeId, bool& running, DBtran* tran);
    // Whether a partition of a store the copy links with flag 4 has 0x400; 262.
    MmStatus isDDBMoveJobRunningOnCopy(int copyId, bool& running, DBtran* tran);
    // Corrupt partitions with 16 archive files per secondary file go to 1 with ExtendedFlags
    // 0x4: of the store when it has flag 0x1000000, or of every store for -1.
    MmStatus markCorruptSubstoresSecFileConverted(int storeId, DBtran* tran);
    // all: every partition of the store has MaxNumOfAFsInSecFile 1.
    MmStatus isAllPartitionsCompacted(int storeId, bool& all, DBtran* tran);
    MmStatus IsAnyDDBPartitionTrackingPrimaryId(int storeId, bool& any, DBtran* tran);
};
