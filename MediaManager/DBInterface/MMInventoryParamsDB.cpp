/*
 * Keeps the MMInventoryParams rows that track which media an inventory job still has to search and
 * what state each search is in. Adding, completing and clearing all rows go through
 * runInTransaction, which uses the caller's transaction or one of its own. The status setters and
 * targeted deletes run in the caller's transaction as given. Job ids are stored in two integer
 * columns, so every query by job first splits the id with halvesOf. Logging happens only while the
 * marker file exists, checked on every call.
 */
#include "MediaManager/DBInterface/MMInventoryParamsDB.h"

#include <unistd.h>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/LongSplit.h"

namespace {

// The two halves of a job id as the _h and _l columns hold them.
struct JobHalves {
    int high;
    int low;
};

// dLongToLongDB splits the 64-bit id into two longs; each half is narrowed to int to match the %d
// columns.
JobHalves halvesOf(long long jobId) {
    long high = 0;
    long low = 0;
    dLongToLongDB(jobId, &high, &low);
    return {static_cast<int>(high), static_cast<int>(low)};
}

bool failureLogOn() {
    // Tests only for the file's existence, on every call, so logging can be turned on or off at
    // run time.
    return ::access(kMMDBDebugMarkerFile, F_OK) == 0;
}

}  // namespace

MMInventoryParamsDB::MMInventoryParamsDB(MMDebug& logger) { initBase(logger, "MMInventoryParamsDB"); }

MMInventoryParamsDB::~MMInventoryParamsDB() = default;

MmStatus MMInventoryParamsDB::addMediaToBeSearched(MMInventoryParams_t& row, DBtran* tran) {
    // The lambda receives whichever transaction runInTransaction settled on and must use that one,
    // not tran.
    return runInTransaction(tran, [&](DBtran* use) { return addRowToTable(row, use); });
}

MmStatus MMInventoryParamsDB::mediaSearchCompleted(int mediaId, DBtran* tran) {
    const MmStatus answer = runInTransaction(tran, [&](DBtran* use) {
        char where[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
        return deleteRowForQuery(where, use);
    });
    // The debug line is written only when the delete succeeded and the marker file exists.
    if (answer == 0 && failureLogOn())
        getLogger()->Debug("MMInventoryParamsDB::mediaSearchCompleted",
                           "Marked the media [%d] as search completed and removed deleted the row from the table ",
                           mediaId);
    return answer;
}

MmStatus MMInventoryParamsDB::isMediaBeingSearched(int mediaId, bool& beingSearched, SearchStatus& status,
                                                   DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaId", mediaId);
    MMInventoryParams_t* list = nullptr;
    int count = 0;
    // On failure, beingSearched and status are left untouched.
    if (GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) return -1;
    beingSearched = count > 0;
    // With several rows for the media, the status comes from the first row of the unordered list.
    if (beingSearched) status = static_cast<SearchStatus>(list[0].SearchStatus);
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMInventoryParamsDB::getList(MMInventoryParams_t*& list, int& count, DBtran* tran) {
    // A null WHERE returns every row of the table.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMInventoryParamsDB::getSearchMediaListForLibrary(int libraryId, MMInventoryParams_t*& list, int& count,
                                                           DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryId", libraryId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMInventoryParamsDB::deleteAllEntries(DBtran* tran) {
    // A null WHERE deletes every row.
    return runInTransaction(tran, [&](DBtran* use) { return deleteRowForQuery(nullptr, use); });
}

MmStatus MMInventoryParamsDB::setSearchStatus(long long origJobId, int mediaId, int searchStatus, DBtran* tran) {
    const JobHalves job = halvesOf(origJobId);
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "SearchStatus", searchStatus);
    // Matches both job halves and the media, so the same media under another job is left alone.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "OrigJobId_h = %d AND OrigJobId_l = %d AND MediaId = %d ",
                      job.high, job.low, mediaId);
    // The error-level line is written before the update runs, so it appears even when the update
    // then fails.
    if (failureLogOn())
        getLogger()->Error("MMInventoryParamsDB::setSearchStatus", "Marked the search status for media [%d] as [%d]",
                           mediaId, searchStatus);
    int returnCode = 0;
    return executeUpdateQuery(where, set, returnCode, tran);
}

MmStatus MMInventoryParamsDB::setSearchStatus(long long origJobId, int searchStatus, DBtran* tran) {
    const JobHalves job = halvesOf(origJobId);
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "SearchStatus", searchStatus);
    // Matches only the job halves, so every media of the job gets the new status.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "OrigJobId_h = %d AND OrigJobId_l = %d", job.high,
                      job.low);
    if (failureLogOn())
        getLogger()->Error("MMInventoryParamsDB::setSearchStatus",
                           "Marked the search status for all media for job [%ld] as [%d]",
                           static_cast<long>(origJobId), searchStatus);
    int returnCode = 0;
    return executeUpdateQuery(where, set, returnCode, tran);
}

MmStatus MMInventoryParamsDB::setMediaSearchFailedForLibrary(int libraryId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "SearchStatus = %d", static_cast<int>(MM_SEARCH_FAILED));
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryId", libraryId);
    if (failureLogOn())
        getLogger()->Error("MMInventoryParamsDB::setMediaSearchFailedForLibrary",
                           "Marked the search status for all media for Library [%d] as FAILED ", libraryId);
    int returnCode = 0;
    return executeUpdateQuery(where, set, returnCode, tran);
}

// Runs in the caller's transaction as given; no transaction of its own is opened.
MmStatus MMInventoryParamsDB::deleteByDrivePoolId(int drivePoolId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "DrivePoolId", drivePoolId);
    return deleteRowForQuery(where, tran);
}

MmStatus MMInventoryParamsDB::deleteBySourceJobId(long long origJobId, DBtran* tran) {
    const JobHalves job = halvesOf(origJobId);
    char where[4096];
    // Both halves must match, so two jobs sharing one half are kept apart.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d and %s = %d", "OrigJobId_h", job.high,
                      "OrigJobId_l", job.low);
    return deleteRowForQuery(where, tran);
}

MmStatus MMInventoryParamsDB::addRowToTable(MMInventoryParams_t& row, DBtran* tran) {
    return insertRow<MMInventoryParams>(row, tran);
}

MmStatus MMInventoryParamsDB::getRowForQuery(char* where, MMInventoryParams_t& row, DBtran* tran) {
    return rowForQuery<MMInventoryParams>(where, row, tran);
}

MmStatus MMInventoryParamsDB::GetListForQuery(char* where, char* orderBy, MMInventoryParams_t*& list, int& count,
                                              DBtran* tran, const char* file, int line) {
    return listForQuery<MMInventoryParams>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMInventoryParamsDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    // The database return code is written through the pointer into returnCode.
    return updateForQuery<MMInventoryParams>(where, set, tran, &returnCode);
}

MmStatus MMInventoryParamsDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMInventoryParams>(where, tran);
}

void MMInventoryParamsDB::DeleteList(MMInventoryParams_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
