#pragma once

// Replay copies of pruned entries: rows of MMTempDeletedAF, one copy of a deleted-archive-file
// entry per reconstruction of a deduplication store, with the replaying job (AdminJobId) and its
// replay state (PruneStatus: 2 replayed, 3 failed; 1 and 4 counted apart). Adds copies, sets
// their state and bits, reads, counts and removes them. Opens no transaction of its own.
//
//   MMTempDeletedAFDB copies(log);
//   copies.addSIDBPrunedDeletedAF(entry, 1, tran);
//   int total, replayed, one, four, failed;
//   copies.getPruneReplayCount(jobId, total, replayed, one, four, failed, tran);
//
// Answers 0, or -1 with the status in the error state. executeUpdateQuery, getRowForQuery and
// GetListForQuery take ready SQL texts: trusted-SQL entries (a null WHERE updates every row).

#include "Db/Tbl/MMDeletedAF.h"
#include "Db/Tbl/MMTempDeletedAF.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMTempDeletedAFDB : public MMBaseDB {
public:
    explicit MMTempDeletedAFDB(MMDebug& logger);
    ~MMTempDeletedAFDB() override;

    // ---- Row operations ------------------------------------------------------------------------
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus getRowForQuery(char* where, MMTempDeletedAF_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMTempDeletedAF_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // 264 (duplicate) or 288; the row then holds what was stored.
    MmStatus addTempDeletedAFRow(MMTempDeletedAF_t& row, DBtran* tran);
    // Longer than greatest: 112; an empty text passes.
    int checkString(const char* text, int greatest);
    int checkValues(const MMTempDeletedAF_t& row);
    void DeleteList(MMTempDeletedAF_t*& list, const char* file, int line);

    // ---- Copies ----------------------------------------------------------------------------------
    // A copy of the entry for no job yet, in the given replay state.
    MmStatus addSIDBPrunedDeletedAF(const MMDeletedAF_t& entry, int pruneStatus, DBtran* tran);
    // The entry's copies of every job: on the row's volume, or on every volume when VolumeId is 0
    // or less. No row deleted is success.
    MmStatus removeDeletedAF(MMTempDeletedAF_t row, DBtran* tran);
    // Every copy of the store.
    MmStatus removeDeletedAF(int storeId, DBtran* tran);
    // PruneStatus of the entry's copies of every job.
    MmStatus updateDeletedAF(MMTempDeletedAF_t row, int pruneStatus, DBtran* tran);
    // PruneStatus and both deduplication fields, replaced.
    MmStatus updateDeletedAF(const MMTempDeletedAF_t& row, int pruneStatus, int subStoreBits, int pruningFlag,
                             DBtran* tran);

    // ---- Reads (the row is cleared first; 261 when none) -------------------------------------------
    // File and chunk both 0 or less: the volume's first copy.
    MmStatus getInfo(int archFileId, int volumeId, long long chunkId, MMTempDeletedAF_t& row, DBtran* tran);
    MmStatus getInfo(int archFileId, int volumeId, long long chunkId, int jobId, MMTempDeletedAF_t& row, DBtran* tran);
    MmStatus getList(int archFileId, int volumeId, long long chunkId, MMTempDeletedAF_t*& list, int& count,
                     DBtran* tran);
    // Every copy of the job, whatever its state.
    MmStatus getFailedList(int jobId, MMTempDeletedAF_t*& list, int& count, DBtran* tran);

    // ---- Counts of a job (262 on failure) ----------------------------------------------------------
    MmStatus getTotalCount(int jobId, int& count, DBtran* tran);
    MmStatus getReplayedCount(int jobId, int& count, DBtran* tran);
    MmStatus getFailedCount(int jobId, int& count, DBtran* tran);
    // Total, then states 2, 1, 4 and 3; the first failing count ends it, later ones stay 0.
    MmStatus getPruneReplayCount(int jobId, int& total, int& replayed, int& stateOne, int& stateFour, int& failed,
                                 DBtran* tran);

private:
    MmStatus countRows(int jobId, int pruneStatus, int& count, DBtran* tran);
};
