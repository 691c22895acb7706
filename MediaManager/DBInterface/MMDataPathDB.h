#pragma once

// Data paths: the rows of MMDataPath, each one way a storage-policy copy writes, through a drive
// pool, a data-mover host and a spare pool, with its flags and write settings. This class reads
// and updates the rows, runs the data-path procedures, keeps every copy with one default path
// (bit 1) as paths come and go, removes paths with their events, and fails a copy over.
//
//   MMDataPathDB paths(log);
//   MMDataPath_t path;
//   if (paths.getDefaultCandidate(copyId, path, tran) == 0) use(path.DrivePoolId);
//   MMDataPath_t* list = nullptr; int count = 0;
//   if (paths.getListByCopy(copyId, list, count, tran) == 0) use(list, count);
//   paths.DeleteList(list, __FILE__, __LINE__);
//
// Every operation answers 0, or -1 with the reason in the error state, and takes the caller's
// transaction (may be null: each statement then runs by itself at isolation type 4). Only the
// bulk removals open a transaction of their own, when given none. Lists are arrays of count
// records (null and 0 when empty), freed with DeleteList. One object serves one caller at a time.

#include "Db/Tbl/MMDataPath.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Bits of MMDataPath.Flag.
enum MMDataPathFlag : int {
    MM_DATAPATH_DEFAULT = 1,     // the copy's default path
    MM_DATAPATH_SELECTED = 2,    // set with the default bit, and on the path a copy failed over to
    MM_DATAPATH_ENABLED = 4,
    MM_DATAPATH_SILO = 8,        // silo backup path; never changed by this class
};

// No default data path for the copy (or no enabled path for the sub-client).
inline constexpr int MM_STATUS_NO_DEFAULT_DATAPATH = 923;
// The copy's data paths name no index cache.
inline constexpr int MM_STATUS_NO_INDEX_CACHE = 328;

class MMDataPathDB : public MMBaseDB {
public:
    explicit MMDataPathDB(MMDebug& logger);
    ~MMDataPathDB() override;

    // ---- One row (261 when none matches or the read fails; the row untouched) -----------------
    MmStatus getInfo(int copyId, int drivePoolId, int hostClientId, MMDataPath_t& row, DBtran* tran);
    MmStatus getInfo(int copyId, int drivePoolId, int hostClientId, int spareGroupId, MMDataPath_t& row,
                     DBtran* tran);
    // The copy's path on the pool, or one whose DrivePoolId is 0 or less: the lowest DataPathId.
    MmStatus getInfoByDrivePool(int copyId, int drivePoolId, MMDataPath_t& row, DBtran* tran);
    MmStatus getInfoByDataPathId(int dataPathId, MMDataPath_t& row, DBtran* tran);
    // A path of the copy on the spare pool (when above 0) or on any spare pool of its library.
    MmStatus getInfoForLibraryBySpareGroupAndCopy(int copyId, int spareGroupId, MMDataPath_t& row, DBtran* tran);
    // The path's DataPathId; -1 when there is none (261 then in the error state).
    int getDataPathId(int copyId, int drivePoolId, int spareGroupId, DBtran* tran);
    // The flush block size of the path of the copy that writes to the media group, with the spare
    // pool; 0 when there is none (261 then stays in the error state). Always answers 0.
    MmStatus getFluBlockSizeByMGNSGId(int mediaGroupId, int spareGroupId, int& flushBlockSizeKB, DBtran* tran);

    // ---- Counts (262 and count 0 on failure) ---------------------------------------------------
    MmStatus getCopyFailoverListCount(int copyId, int& count, DBtran* tran);
    MmStatus getListCountBySpareGroup(int spareGroupId, int& count, DBtran* tran);
    MmStatus getCopyFailoverListCountForClient(int copyId, int hostClientId, int& count, DBtran* tran);
    // silo: the paths with bit 8; otherwise those without.
    MmStatus getCopyFailoverListCountBySiloFlag(int copyId, int& count, bool silo, DBtran* tran);

    // ---- Lists (283, 262, 105, 259 on failure: no list, count 0) -------------------------------
    // Ordered "Flag DESC, Priority" (default first, then enabled) unless said otherwise.
    MmStatus getListByCopy(int copyId, MMDataPath_t*& list, int& count, DBtran* tran);
    MmStatus getListByCopyExcept(int copyId, int drivePoolId, MMDataPath_t*& list, int& count, DBtran* tran);
    MmStatus getListByCopyExceptForSparePool(int copyId, int spareGroupId, MMDataPath_t*& list, int& count,
                                             DBtran* tran);
    MmStatus getListByHostClientId(int hostClientId, MMDataPath_t*& list, int& count, DBtran* tran);
    MmStatus getListOfAllByHostClientIdAndCopy(int copyId, int hostClientId, int otherHostClientId,
                                               MMDataPath_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledByCopy(int copyId, MMDataPath_t*& list, int& count, DBtran* tran);
    // Enabled silo paths (Flag holds 4 and 8).
    MmStatus getListOfSiloBackupByCopy(int copyId, MMDataPath_t*& list, int& count, DBtran* tran);
    // The copy's enabled silo paths linked to the sub-client's component and data type, in the
    // links' precedence, then DataPathId. backupType does not narrow the choice.
    MmStatus getListOfSiloBackupByCopyForSC(int copyId, int componentNameId, int dataType, int backupType,
                                            MMDataPath_t*& list, int& count, DBtran* tran);
    // Paths on pools of the drive-pool type in master pools of the library, of copies that are
    // the default copy of a storage policy of type 1; ordered by Priority.
    MmStatus getListByLibraryIdForPrimaryCopy(int libraryId, int drivePoolType, MMDataPath_t*& list, int& count,
                                              DBtran* tran);
    // Enabled paths of the copy and host whose pool holds a reservation of the copy (Rsvd) or no
    // reservation at all (NotRsvd); ordered by Priority.
    MmStatus getListOfEnabledAndRsvd(int copyId, int hostClientId, MMDataPath_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledAndNotRsvd(int copyId, int hostClientId, MMDataPath_t*& list, int& count,
                                        DBtran* tran);
    MmStatus getListOfEnabledAndNotRsvd(int copyId, MMDataPath_t*& list, int& count, DBtran* tran);
    // The paths the database's LAN-free function names for (copy, host, third, flag, fourth),
    // ordered by Priority; the second form asks with (copy, host, 0, 0, 0).
    MmStatus getListOfEnabledByCopyAndClientForSC(int copyId, int hostClientId, int third, int fourth, bool flag,
                                                  MMDataPath_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledByCopyAndClient(int copyId, int hostClientId, MMDataPath_t*& list, int& count,
                                             DBtran* tran);

    // ---- Existence checks (found false first; a failed list answers -1) ------------------------
    // A path of the copy on a spare pool (not a disk library) linked to the sub-client component.
    MmStatus checkNonMagneticLibraryInSCDataPath(int componentNameId, int copyId, bool& found, DBtran* tran);
    MmStatus checkSiloDatapathByCopy(int copyId, bool& found, DBtran* tran);

    // ---- Single columns (no row is success; 289 on failure) ------------------------------------
    MmStatus updateCFSpareGroupId(int copyId, int drivePoolId, int spareGroupId, DBtran* tran);
    MmStatus updateCFSpareGroupIdByDPId(int dataPathId, int spareGroupId, DBtran* tran);
    // The host of every path of the drive pool, whatever the copy.
    MmStatus updateClientId(int drivePoolId, int hostClientId, DBtran* tran);
    MmStatus setHardwareCompression(int dataPathId, bool on, DBtran* tran);
    MmStatus setFlushBlockSizeKB(int dataPathId, int sizeKB, DBtran* tran);
    MmStatus setChunkSizeMB(int dataPathId, int sizeMB, DBtran* tran);
    // Stores 0, 1, 2 or 8; any other value stores 0.
    MmStatus setUseHardwareEncryption(int dataPathId, int value, DBtran* tran);

    // ---- Through the database's data-path procedures -------------------------------------------
    // The copy's paths the sub-client may use: all enabled ones, or those whose pool is not
    // reserved. The list holds as many records as the procedure announced (rows beyond are
    // dropped; a list that ends early is counted as filled). A failed fetch answers -1 and sets
    // no status: the list, as far as it was filled, and the announced count stay with the caller,
    // who frees the list either way.
    MmStatus getListOfEnabledByCopyForSC(int copyId, int componentNameId, int dataType, int backupType,
                                         MMDataPath_t*& list, int& count, DBtran* tran);
    MmStatus getListOfEnabledAndNotRsvdForSC(int copyId, int componentNameId, int dataType, int backupType,
                                             MMDataPath_t*& list, int& count, DBtran* tran);
    // hostClientId has no effect: the same call as the form above.
    MmStatus getListOfEnabledAndNotRsvdForSC(int copyId, int hostClientId, int componentNameId, int dataType,
                                             int backupType, MMDataPath_t*& list, int& count, DBtran* tran);
    // The path the job of the copy is to use: 259 when the call fails, the procedure's own error
    // code as the status when it names one, else the path's row (261 when it is gone).
    MmStatus getActiveCandidateByJobId(int copyId, long long jobId, MMDataPath_t& row, DBtran* tran);
    // same: the copy's paths use one index cache. 259 when the call fails, 328 when they use
    // none (both with the error flag raised).
    MmStatus areCopyDatapathsUsingSameIndexCache(int copyId, bool& same, DBtran* tran);

    // ---- Defaults, flags, removal and failover -------------------------------------------------
    // The copy's default (bit 1; the lowest DataPathId of several); 923 when there is none or
    // the read fails.
    MmStatus getDefaultCandidate(int copyId, MMDataPath_t& row, DBtran* tran);
    // The sub-client's first enabled path of the copy (links in precedence order); 923 when it
    // has none. The last integer is not read.
    MmStatus getDefaultCandidateForSC(int copyId, int componentNameId, int dataType, int unused, MMDataPath_t& row,
                                      DBtran* tran);
    // The library of the drive pool of the default path of the policy's default copy.
    MmStatus getDefaultLibraryForSP(int storagePolicyId, int& libraryId, DBtran* tran);
    // getActiveCandidateByJobId with job id 0.
    MmStatus getActiveCandidate(int copyId, MMDataPath_t& row, DBtran* tran);

    // Adds the path, enabled; the copy's first path becomes its default (bits 1 and 2) and the
    // copy's media groups move to its pools and take its DataPathId. A path whose four keys exist
    // is not inserted again: it is enabled and gains the asked bits 1 and 2 (a second default is
    // the caller's to avoid). The record's Flag, and DataPathId of a new row, are updated.
    MmStatus addCF(MMDataPath_t& path, DBtran* tran);
    // Moves every media group of the path's copy to the path's drive pool and spare pool.
    MmStatus migrateDanglingMediaGroup(MMDataPath_t& path, DBtran* tran);
    // Adds bits 1, 2 and 4 of flag to the path (by its four keys) and removes bit 4 when flag
    // lacks it; bit 8 and above never change. No row is success.
    MmStatus updateCF(MMDataPath_t path, int flag, DBtran* tran);
    // Removes the path (complete row) with its application links and its removal event; when it
    // was the default, the copy's first other path ("Flag DESC, Priority") takes over bit 1 and
    // the removed path's bits 2 and 4. Statements run in the caller's transaction.
    MmStatus removeCF(MMDataPath_t path, DBtran* tran);
    // Removes the path (by keys or by number) after moving the copy's media groups on it to the
    // copy's default and removing its sub-client links; 923 when the copy has no default.
    MmStatus removeCF(int copyId, int drivePoolId, int hostClientId, int spareGroupId, DBtran* tran);
    MmStatus removeCFbyDPId(int dataPathId, DBtran* tran);
    // Removes every path of the drive pool / spare group in one transaction (its own when given
    // none). A copy whose default goes with them gets its first other path ("Flag DESC,
    // Priority") as the new default, or none; its media groups move to the new default (or to
    // pool 0 and spare pool 0), those of the other copies to their default, and the database
    // resets the default of the dependent copies of each copy with a new default. A copy without
    // any default fails the whole removal with 923. For a drive pool, its media groups left
    // without a path then move to their copy's default.
    MmStatus deleteByDrivePoolId(int drivePoolId, DBtran* tran);
    MmStatus deleteBySpareGruopId(int spareGroupId, DBtran* tran);
    // deleteByDrivePoolId for every drive pool of the data mover, in one transaction.
    MmStatus deleteByClientId(int hostClientId, DBtran* tran);
    // Deletes every row matching where (trusted SQL) and posts the removal event for the first
    // (lowest DataPathId); no row is success without event.
    MmStatus deleteDataPathRow(char* where, DBtran* tran);
    // Posts the removal event of the row (0x2000010A to 0x2000010D); nothing when a read fails.
    void logEvent(MMDataPath_t path);
    // Removes every path of the copy with one removal event; no default elected, nothing moved.
    MmStatus deleteByCopyId(int copyId, DBtran* tran);

    // Marks the copy's first enabled path whose host and pool are on line (bit 2) and copies it
    // into selected. -1 when that path already has bit 2 (nothing written); 0 with selected as
    // passed and nothing written when no path qualifies. The first integer is not read.
    MmStatus doCopyFailover(int unused, int copyId, MMDataPath_t& selected, DBtran* tran);
    // available: the host and the drive pool are both on line (soft state and enabled).
    MmStatus isCopyFailoverAvailable(int hostClientId, int drivePoolId, bool& available);

    // ---- Wrappers of the generic row operations (trusted WHERE and SET texts) -------------------
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    MmStatus getRowForQuery(char* where, MMDataPath_t& row, DBtran* tran);
    // A null order keeps DataPathId order; file and line name the caller in the allocation log.
    MmStatus GetListForQuery(char* where, char* orderBy, MMDataPath_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMDataPath_t*& list, const char* file, int line);
};
