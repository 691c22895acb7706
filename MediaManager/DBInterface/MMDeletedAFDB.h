#pragma once

// The data that waits to be pruned: rows of MMDeletedAF naming an archive file's chunk on a
// volume, and recycle marker rows naming a volume alone (every other field 0). Other components
// insert the archive-file rows; this class reads them, sets their status, retries, failure code
// and deduplication bits, removes them with the archive file's partition references, adds the
// recycle markers and lets the database recycle media, and selects the content-indexed archive
// files to prune.
//
//   MMDeletedAFDB deleted(log);
//   int recycled = 0;
//   deleted.RecycleVolume(volumeList, count, recycled, jobId, tran);
//
// Answers 0, or -1 with the status in the error state (see each operation: some failures leave
// the state as it was). Rows are addressed by archive file, volume and chunk; nothing makes that
// triple unique, so an update or removal acts on every matching row. executeUpdateQuery,
// getRowForQuery and GetListForQuery take ready SQL texts: trusted-SQL entries (a null WHERE
// updates every row). One object per thread.

#include <vector>

#include "Db/Tbl/MMDeletedAF.h"
#include "Db/Tbl/MMVolume.h"
#include "MediaManager/DBInterface/MMBaseDB.h"
#include "Platform/Sync/ZkCriticalSection.h"

// One archive file to prune from the content index.
struct _PruneElem {
    int TarrovinNumber = 0;
    int AFileId = 0;
    int CloudId = 0;
    int AppId = 0;
    int PruneType = 0;
    int reserved = 0;  // set by neither selection
};

// Serialises the content-index selections of the process; built when the library loads.
extern ZkCriticalSection CIPruningCS;

class MMDeletedAFDB : public MMBaseDB {
public:
    explicit MMDeletedAFDB(MMDebug& logger);
    ~MMDeletedAFDB() override;

    // ---- Trusted-SQL entries -------------------------------------------------------------------
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus getRowForQuery(char* where, MMDeletedAF_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMDeletedAF_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    void DeleteList(MMDeletedAF_t*& list, const char* file, int line);

    // ---- Reads ---------------------------------------------------------------------------------
    // The record is cleared first; 261 when no row matches.
    MmStatus getInfo(int archFileId, int volumeId, long long chunkId, MMDeletedAF_t& row, DBtran* tran);
    MmStatus getList(int archFileId, int volumeId, long long chunkId, MMDeletedAF_t*& list, int& count,
                     DBtran* tran);
    // Every row, by VolumeId.
    MmStatus getList(MMDeletedAF_t*& list, int& count, DBtran* tran);
    // The store's rows; a count answering "no row" is success (status 262 stays in the state).
    MmStatus GetRowsInTableForSIDBStore(int storeId, int& count);

    // ---- Updates (no row matched is success; failure 289) ----------------------------------------
    // Status, and Retry = row.Retry + increment: an absolute value from the caller's copy, so a
    // caller may set the count back with it.
    MmStatus updateDeletedAF(MMDeletedAF_t row, int status, int retryIncrement, DBtran* tran);
    MmStatus setErrorCode(int archFileId, int volumeId, long long chunkId, int failureCode, DBtran* tran);
    // ORs the bits into the chunk's rows (chunk 1 or more), or into the volume's rows without
    // chunk (chunk 0, volume 1 or more). Other arguments select nothing: -1 with 103, no statement.
    MmStatus updateDeletedAFSidbBits(int archFileId, int volumeId, long long chunkId, int subStoreBits,
                                     int pruningFlags, DBtran* tran);

    using MMS2BaseError::setErrorCode;

    // ---- Removal (own transaction) --------------------------------------------------------------
    // Removes the archive file's partition references (procedure archFileSubStoreRemove), then
    // the chunk's rows: on the row's volume, or on every volume when its VolumeId is 0 or less.
    // A procedure failure answers -1 with the error state as it was; no row deleted is success.
    MmStatus removeDeletedAF(MMDeletedAF_t row, DBtran* tran);
    // The same for every row of the mount path.
    MmStatus removeDeletedAF(int mountPathId, DBtran* tran);

    // ---- Recycling ------------------------------------------------------------------------------
    // Removes the volume's invalid chunks, then adds its recycle marker when it has no row at all.
    MmStatus AddVolumeForRecycle(int volumeId, DBtran* tran);
    // AddVolumeForRecycle for each volume (only VolumeId is read), stopping at the first failure
    // (markers added before stay), then cleanDeletedAF into mediaRecycled.
    MmStatus RecycleVolume(MMVolume_t* volumes, int count, int& mediaRecycled, long long value, DBtran* tran);
    // Procedure RecycleVolumesInDeletedAF: the number of media recycled (0 for no row). Failure:
    // 287 with the table layer's text, error flag untouched.
    MmStatus cleanDeletedAF(int& mediaRecycled, long long unused, DBtran* tran);
    // Whether magnetic data waits; false after a failure (259).
    MmStatus hasMagneticDataToPrune(bool& hasData, DBtran* tran);
    // Procedure MMCleanDeletedAF; a non-zero code it answers is a failure (287).
    MmStatus cleanupDAF(DBtran* tran);

    // ---- Content-index selection (under CIPruningCS) -------------------------------------------
    // Appends the rows of prune types 1, 2 and 3 to first and type 7 to vma, in its own
    // transaction. No answer: 290, 262 and 254 in the error state tell failures.
    void getContentIndexedAFilesToPrune(std::vector<_PruneElem>& first, std::vector<_PruneElem>& vma);
    // Appends the storage policy's prune-type-1 rows, without a transaction; 262 tells a failure.
    void getRePickedCIAFilesToPruneByArchGroup(int storagePolicyId, std::vector<_PruneElem>& list);

private:
    MmStatus removeRows(int archFileId, int volumeId, int mountPathId, char* where, DBtran* tran);
};
