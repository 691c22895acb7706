#pragma once

// Inventory media search: one row of MMInventoryParams per media that an inventory job of a
// library has to search for (media, library, slot, drive pool, volume, the asking job's id in two
// halves, and the search status). Rows live from addMediaToBeSearched until one of the deletes.
//
//   MMInventoryParamsDB search(log);
//   search.addMediaToBeSearched(row, nullptr);                  // in a transaction of its own
//   search.setSearchStatus(jobId, mediaId, status, tran);
//   search.mediaSearchCompleted(mediaId, nullptr);
//
// Every operation answers 0, or -1 with the status, the table layer's text and database code in
// the object. Updates and deletes that match no row succeed. Lists are freed with DeleteList.
// While the failure-log marker file exists, the search-completed and status changes write a
// line each to the log.

#include "Db/Tbl/MMInventoryParams.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// The state of one media's search; 3 (failed) is the only value this library writes itself.
enum SearchStatus : int { MM_SEARCH_FAILED = 3 };

class MMInventoryParamsDB : public MMBaseDB {
public:
    explicit MMInventoryParamsDB(MMDebug& logger);
    ~MMInventoryParamsDB() override;

    // Inserts the caller's record; in a transaction of its own when the caller gives none.
    MmStatus addMediaToBeSearched(MMInventoryParams_t& row, DBtran* tran);
    // Deletes every row of the media; in a transaction of its own when the caller gives none.
    MmStatus mediaSearchCompleted(int mediaId, DBtran* tran);
    // With rows: beingSearched true and the status of one of them; without: false, status
    // untouched. On failure neither is written.
    MmStatus isMediaBeingSearched(int mediaId, bool& beingSearched, SearchStatus& status, DBtran* tran);
    MmStatus getList(MMInventoryParams_t*& list, int& count, DBtran* tran);
    MmStatus getSearchMediaListForLibrary(int libraryId, MMInventoryParams_t*& list, int& count, DBtran* tran);
    // Deletes every row; in a transaction of its own when the caller gives none.
    MmStatus deleteAllEntries(DBtran* tran);
    // The status of one media of the job, or of all media of the job.
    MmStatus setSearchStatus(long long origJobId, int mediaId, int searchStatus, DBtran* tran);
    MmStatus setSearchStatus(long long origJobId, int searchStatus, DBtran* tran);
    // Status 3 (failed) on every row of the library.
    MmStatus setMediaSearchFailedForLibrary(int libraryId, DBtran* tran);
    MmStatus deleteByDrivePoolId(int drivePoolId, DBtran* tran);
    MmStatus deleteBySourceJobId(long long origJobId, DBtran* tran);

    // ---- Generic row operations (WHERE and SET texts are trusted SQL) --------------------------
    MmStatus addRowToTable(MMInventoryParams_t& row, DBtran* tran);  // 264 duplicate, 288
    MmStatus getRowForQuery(char* where, MMInventoryParams_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMInventoryParams_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);  // no row matched is success
    void DeleteList(MMInventoryParams_t*& list, const char* file, int line);
};
