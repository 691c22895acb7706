#pragma once

// Shared-drive allocation requests: one row of table MMSharedDriveAllocation per request for
// drives of a library on behalf of a job (how many, which drives preferred, priority, state,
// failure reason, times). A request in state 1 or 4 is open.
//
//   MMSharedDriveAllocationDB requests(log);
//   int requestId = 0;
//   if (requests.addRequestForDrive(driveId, libraryId, requestId, nullptr) == 0) wait(requestId);
//
// With a caller's transaction every statement runs in it. Without one, addDriveAllocationRequest,
// removeDriveAllocationRequest and getListByLibraryId run in a transaction of their own
// (start failure 290, commit failure 254), and every other statement runs alone at isolation
// type 4. Lists come in request id order and are freed with DeleteList. Answers: 0, or -1 with
// 261 (read), 283/262/259/105 (list), 264/288 (insert), 287 (delete), 289 (update).

#include <vector>

#include "Db/Tbl/MMSharedDriveAllocation.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

class MMSharedDriveAllocationDB : public MMBaseDB {
public:
    explicit MMSharedDriveAllocationDB(MMDebug& logger);
    ~MMSharedDriveAllocationDB() override;

    // Inserts the row; on success the row holds the stored request and requestId its number (set
    // only once an own transaction has committed).
    MmStatus addDriveAllocationRequest(MMSharedDriveAllocation_t& row, int& requestId, DBtran* tran);
    // Hands back the lowest open request (state 1 or 4) whose preferred-drive text is exactly the
    // drive's number, in any library, unchanged; otherwise inserts a new request for the drive
    // (state 1, job -1, installation domain 2, priority 10, one drive, the library, failure reason,
    // flags and job start 0, the three times one clock reading). A failed look-up answers -1 with
    // its status and inserts nothing.
    MmStatus addRequestForDrive(int driveId, int libraryId, int& requestId, DBtran* tran);
    // Deleting no row answers 0, though the error state then holds 287 and its text.
    MmStatus removeDriveAllocationRequest(int requestId, DBtran* tran);
    MmStatus getInfo(int requestId, MMSharedDriveAllocation_t& row, DBtran* tran);
    MmStatus getListByRequestStatus(int state, MMSharedDriveAllocation_t*& list, int& count, DBtran* tran);
    // The requests of the library. The flag (callers pass true) prepares the reservation-list
    // procedure without running it; the list is the table's either way.
    MmStatus getListByLibraryId(int libraryId, bool flag, MMSharedDriveAllocation_t*& list, int& count,
                                DBtran* tran);
    // Sets state, failure reason and modification time (one clock reading for all) of the listed
    // requests, at most 100 per statement, in the vector's order. The first failing batch ends the
    // call; batches before it stay applied without a caller's transaction. No ids: no statement.
    MmStatus updateRequestStatus(int state, const std::vector<int>& requestIds, int failureReason, DBtran* tran);

    // ---- Wrappers of the generic row operations on MMSharedDriveAllocation ------------------------
    MmStatus getRowForQuery(char* where, MMSharedDriveAllocation_t& row, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, MMSharedDriveAllocation_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    void DeleteList(MMSharedDriveAllocation_t*& list, const char* file, int line);
};
