/*
 * Stores and queries rows of table MMTempDeletedAF, which hold deleted archive-file entries, each
 * keyed by volume, archive file and chunk, along with a prune status and an admin job. Inserts go
 * through addTempDeletedAFRow, which runs checkValues first. addSIDBPrunedDeletedAF reaches it by
 * copying an MMDeletedAF_t entry. Deletes, updates and reads format WHERE texts into 4096-byte
 * buffers from the format constants below and pass them to the generic row operations. The per-job
 * counts share countRows, which filters on the job and, unless it is given kAnyState, on one prune
 * status.
 */
#include "MediaManager/DBInterface/MMTempDeletedAFDB.h"

#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// Full key of one entry; e.g. (4, 9, 12) gives "VolumeId = 4 AND archFileId = 9 AND ArchChunkId =
// 12". %lld matches the long long chunk id.
constexpr const char* kWhereEntry = "VolumeId = %d AND archFileId = %d AND ArchChunkId = %lld";
constexpr const char* kWhereJob = "AdminJobId = %d";
constexpr const char* kWhereJobState = "AdminJobId = %d AND PruneStatus = %d";
// When countRows receives this value as its prune status, the PruneStatus term is dropped and
// every row of the job is counted.
constexpr int kAnyState = -1;

// These are the PruneStatus values that getPruneReplayCount counts; countRows uses 2 for the
// replayed count and 3 for the failed count.
enum PruneStatus : int { kStateOne = 1, kReplayed = 2, kFailed = 3, kStateFour = 4 };

}  // namespace

MMTempDeletedAFDB::MMTempDeletedAFDB(MMDebug& logger) { initBase(logger, "MMTempDeletedAFDB"); }

MMTempDeletedAFDB::~MMTempDeletedAFDB() = default;

MmStatus MMTempDeletedAFDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMTempDeletedAF>(where, set, tran);
}

MmStatus MMTempDeletedAFDB::getRowForQuery(char* where, MMTempDeletedAF_t& row, DBtran* tran) {
    return rowForQuery<MMTempDeletedAF>(where, row, tran);
}

MmStatus MMTempDeletedAFDB::GetListForQuery(char* where, char* orderBy, MMTempDeletedAF_t*& list, int& count,
                                            DBtran* tran, const char* file, int line) {
    return listForQuery<MMTempDeletedAF>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMTempDeletedAFDB::addTempDeletedAFRow(MMTempDeletedAF_t& row, DBtran* tran) {
    // A nonzero checkValues answer returns -1 before any insert is tried.
    if (checkValues(row) != 0) return -1;
    return insertRow<MMTempDeletedAF>(row, tran);
}

int MMTempDeletedAFDB::checkString(const char* text, int greatest) {
    // A null text passes, and a negative greatest counts as 0, so then any non-empty text fails.
    // For example, with greatest 3, "abc" passes and "abcd" sets MM_STATUS_STRING_TOO_LONG.
    if (text != nullptr && std::strlen(text) > static_cast<std::size_t>(greatest < 0 ? 0 : greatest)) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    return 0;
}

int MMTempDeletedAFDB::checkValues(const MMTempDeletedAF_t&) { return 0; }

void MMTempDeletedAFDB::DeleteList(MMTempDeletedAF_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

MmStatus MMTempDeletedAFDB::addSIDBPrunedDeletedAF(const MMDeletedAF_t& entry, int pruneStatus, DBtran* tran) {
    // The entry is copied field by field into a temp row, with AdminJobId set to 0 and PruneStatus
    // to the caller's value. The copy then goes through addTempDeletedAFRow, so the same checks
    // run as for any insert.
    MMTempDeletedAF_t copy;
    copy.archFileId = entry.archFileId;
    copy.VolumeId = entry.VolumeId;
    copy.Status = entry.Status;
    copy.Retry = entry.Retry;
    copy.copyId = entry.copyId;
    // An empty cclip is not copied. A longer one is cut to the buffer size less one and then
    // terminated, because strncpy writes no terminator when the source fills the count.
    if (entry.cclip[0] != '\0') {
        std::strncpy(copy.cclip, entry.cclip, sizeof copy.cclip - 1);
        copy.cclip[sizeof copy.cclip - 1] = '\0';
    }
    copy.CapacityFreedBytes = entry.CapacityFreedBytes;
    copy.ArchChunkId = entry.ArchChunkId;
    copy.MountPathId = entry.MountPathId;
    copy.SIDBStoreId = entry.SIDBStoreId;
    copy.TarrovinId = entry.TarrovinId;
    copy.DeletedTime = entry.DeletedTime;
    copy.sidbPruningFlag = entry.sidbPruningFlag;
    copy.appSizeFreedBytes = entry.appSizeFreedBytes;
    copy.AdminJobId = 0;
    copy.PruneStatus = pruneStatus;
    return addTempDeletedAFRow(copy, tran);
}

MmStatus MMTempDeletedAFDB::removeDeletedAF(MMTempDeletedAF_t row, DBtran* tran) {
    char where[4096];
    // With VolumeId 0 or below, the volume drops out of the filter, so the file and chunk are
    // removed on every volume. For example, VolumeId 0, archFileId 9 and chunk 12 give "archFileId
    // = 9 AND ArchChunkId = 12".
    if (row.VolumeId > 0)
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereEntry, row.VolumeId, row.archFileId,
                          row.ArchChunkId);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "archFileId = %d AND ArchChunkId = %lld",
                          row.archFileId, row.ArchChunkId);
    return deleteForQuery<MMTempDeletedAF>(where, tran);
}

MmStatus MMTempDeletedAFDB::removeDeletedAF(int storeId, DBtran* tran) {
    char where[4096];
    // Removes every row of one SIDB store in a single statement.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", storeId);
    return deleteForQuery<MMTempDeletedAF>(where, tran);
}

MmStatus MMTempDeletedAFDB::updateDeletedAF(MMTempDeletedAF_t row, int pruneStatus, DBtran* tran) {
    char where[4096];
    char set[4096];
    // This always uses the full three-part key, even when VolumeId is 0 or below, unlike
    // removeDeletedAF. For example, pruneStatus 2 gives SET "PruneStatus = 2".
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereEntry, row.VolumeId, row.archFileId,
                      row.ArchChunkId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "PruneStatus", pruneStatus);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMTempDeletedAFDB::updateDeletedAF(const MMTempDeletedAF_t& row, int pruneStatus, int subStoreBits,
                                            int pruningFlag, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereEntry, row.VolumeId, row.archFileId,
                      row.ArchChunkId);
    // All three columns change in one statement; e.g. (3, 5, 1) gives "PruneStatus = 3,
    // subStoreBitField = 5, sidbPruningFlag = 1".
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d", "PruneStatus",
                      pruneStatus, "subStoreBitField", subStoreBits, "sidbPruningFlag", pruningFlag);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMTempDeletedAFDB::getInfo(int archFileId, int volumeId, long long chunkId, MMTempDeletedAF_t& row,
                                    DBtran* tran) {
    // row is reset to a default record before the read.
    row = MMTempDeletedAF_t();
    char where[4096];
    // Only when both archFileId and chunkId are 0 or below does the volume alone select. For
    // example, (0, 4, 0) uses "VolumeId = 4", while (0, 4, 12) still uses all three columns, with
    // archFileId = 0 included.
    if (archFileId <= 0 && chunkId <= 0)
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "VolumeId = %d", volumeId);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "archFileId = %d AND VolumeId = %d AND ArchChunkId = %lld ", archFileId, volumeId, chunkId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMTempDeletedAFDB::getInfo(int archFileId, int volumeId, long long chunkId, int jobId,
                                    MMTempDeletedAF_t& row, DBtran* tran) {
    row = MMTempDeletedAF_t();
    char where[4096];
    // This is the same three-part key narrowed by AdminJobId, so it only matches the entry as
    // recorded under that job.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "archFileId = %d AND VolumeId = %d AND ArchChunkId = %lld AND AdminJobId = %d ", archFileId,
                      volumeId, chunkId, jobId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMTempDeletedAFDB::getList(int archFileId, int volumeId, long long chunkId, MMTempDeletedAF_t*& list,
                                    int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "archFileId = %d AND VolumeId = %d AND ArchChunkId = %lld ", archFileId, volumeId, chunkId);
    // Returns every row with this key, whatever its job or prune status; the list is given back
    // with DeleteList.
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMTempDeletedAFDB::getFailedList(int jobId, MMTempDeletedAF_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereJob, jobId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMTempDeletedAFDB::countRows(int jobId, int pruneStatus, int& count, DBtran* tran) {
    // count is zeroed first and again on failure, so a caller never reads a partial number.
    count = 0;
    MMTempDeletedAF binding(tran);
    if (tran == nullptr) binding.setIsolationType(4);
    char where[4096];
    // For example, job 7 with kAnyState gives "AdminJobId = 7", and job 7 with prune status 3
    // gives "AdminJobId = 7 AND PruneStatus = 3".
    if (pruneStatus == kAnyState)
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereJob, jobId);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereJobState, jobId, pruneStatus);
    int returnCode = 0;
    if (baseGetRowsInTable(binding, where, count, returnCode) == 0) return 0;
    count = 0;
    // The database return code that baseGetRowsInTable fills in is not passed on; only
    // MM_STATUS_GET_ROWS_FAILED is recorded.
    setErrorCode(MM_STATUS_GET_ROWS_FAILED);
    return -1;
}

MmStatus MMTempDeletedAFDB::getTotalCount(int jobId, int& count, DBtran* tran) {
    return countRows(jobId, kAnyState, count, tran);
}

MmStatus MMTempDeletedAFDB::getReplayedCount(int jobId, int& count, DBtran* tran) {
    return countRows(jobId, kReplayed, count, tran);
}

MmStatus MMTempDeletedAFDB::getFailedCount(int jobId, int& count, DBtran* tran) {
    return countRows(jobId, kFailed, count, tran);
}

MmStatus MMTempDeletedAFDB::getPruneReplayCount(int jobId, int& total, int& replayed, int& stateOne, int& stateFour,
                                                int& failed, DBtran* tran) {
    // All five outputs start at 0, and the counts run in the order total, 2, 1, 4, 3. The first
    // failure returns -1, leaving earlier counts filled and later ones at 0. Each count is its own
    // statement, and rows with statuses outside 1 to 4 appear only in the total.
    total = replayed = stateOne = stateFour = failed = 0;
    struct Step {
        int state;
        int* count;
    };
    for (const Step& step : {Step{kAnyState, &total}, Step{kReplayed, &replayed}, Step{kStateOne, &stateOne},
                             Step{kStateFour, &stateFour}, Step{kFailed, &failed}})
        if (countRows(jobId, step.state, *step.count, tran) != 0) return -1;
    return 0;
}
