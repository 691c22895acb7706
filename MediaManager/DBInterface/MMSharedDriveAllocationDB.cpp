/*
 * Keeps the table of shared-drive allocation requests. It inserts requests, either directly or one
 * per drive when none is open for it yet, deletes them, reads them by number, state or library,
 * and sets the state of many at once. Inserts, deletes and library lists go through
 * runInTransaction, which hands the lambda the transaction to use. The other methods pass tran
 * straight to the generic templates. States 1 and 4 are the ones addRequestForDrive treats as open
 * when it looks for an existing request.
 */
#include "MediaManager/DBInterface/MMSharedDriveAllocationDB.h"

#include <string>

#include "Db/Proc/MMS2UpdateAndGetSharedDriveReservationReqList.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Util/TimeSource.h"

namespace {

// A new request starts in this state; it and kOpenStateAgain form the IN list of the open-request
// look-up.
constexpr int kOpenState = 1;
constexpr int kOpenStateAgain = 4;
// Ids per UPDATE. Each id prints to at most 11 characters plus a comma, so 100 stay near 1,200
// characters, inside the 4096-byte WHERE buffer. Example: 250 ids run as 100, 100 and 50.
constexpr std::size_t kIdsPerStatement = 100;

}  // namespace

MMSharedDriveAllocationDB::MMSharedDriveAllocationDB(MMDebug& logger) {
    initBase(logger, "MMSharedDriveAllocationDB");
}

MMSharedDriveAllocationDB::~MMSharedDriveAllocationDB() = default;

MmStatus MMSharedDriveAllocationDB::addDriveAllocationRequest(MMSharedDriveAllocation_t& row, int& requestId,
                                                              DBtran* tran) {
    if (runInTransaction(tran, [&](DBtran* use) { return insertRow<MMSharedDriveAllocation>(row, use); }) != 0)
        return -1;
    // Only a request that is there to stay is handed out.
    requestId = row.requestId;
    return 0;
}

MmStatus MMSharedDriveAllocationDB::addRequestForDrive(int driveId, int libraryId, int& requestId, DBtran* tran) {
    // The drive number as text, compared whole with preferredDriveList: a request whose text is
    // "12" or "1,2" is not found for drive 1.
    const std::string driveText = std::to_string(driveId);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s IN(%d,%d) AND %s = '%s' ", "RequestStatus",
                      kOpenState, kOpenStateAgain, "preferredDriveList", driveText.c_str());
    MMSharedDriveAllocation_t* list = nullptr;
    int count = 0;
    // A look-up that fails must not pass for "no open request": that would add a second request
    // for a drive that may have one.
    if (GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__) != 0) return -1;
    // The first row's number is handed back and the list freed on this path; nothing is inserted.
    if (count > 0) {
        requestId = list[0].requestId;
        DeleteList(list, __FILE__, __LINE__);
        return 0;
    }

    // One clock reading serves all three times, so a new request's ready, request and modification
    // times are equal.
    const long long now = static_cast<long long>(mmdb::nowSeconds());
    MMSharedDriveAllocation_t row;
    row.RMRequestId = 0;
    row.jobId = -1;
    row.tarrovinId = 2;
    row.priority = 10;
    row.libraryId = libraryId;
    row.drivesRequested = 1;
    // preferredDriveList is a char* field: the text is copied into a new array and terminated by
    // hand, since copy does not add the terminator.
    row.preferredDriveList = new char[driveText.size() + 1];
    driveText.copy(row.preferredDriveList, driveText.size());
    row.preferredDriveList[driveText.size()] = '\0';
    row.requestStatus = kOpenState;
    row.failureReason = 0;
    row.flags = 0;
    row.jobStartTime = 0;
    row.lastReadyTime = now;
    row.requestTime = now;
    row.lastModifiedTime = now;
    return addDriveAllocationRequest(row, requestId, tran);
}

MmStatus MMSharedDriveAllocationDB::removeDriveAllocationRequest(int requestId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "RequestId = %d", requestId);
    // where lives in this frame until runInTransaction returns, so the lambda may capture it by
    // reference.
    return runInTransaction(tran, [&](DBtran* use) { return deleteForQuery<MMSharedDriveAllocation>(where, use); });
}

MmStatus MMSharedDriveAllocationDB::getInfo(int requestId, MMSharedDriveAllocation_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "RequestId", requestId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMSharedDriveAllocationDB::getListByRequestStatus(int state, MMSharedDriveAllocation_t*& list, int& count,
                                                           DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "RequestStatus", state);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMSharedDriveAllocationDB::getListByLibraryId(int libraryId, bool flag, MMSharedDriveAllocation_t*& list,
                                                       int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "LibraryId", libraryId);
    return runInTransaction(tran, [&](DBtran* use) {
        if (flag) {
            // The reservation-list procedure is prepared on a binding of no transaction and not
            // run: the answer is the table's rows of the library either way.
            MMS2UpdateAndGetSharedDriveReservationReqList prepared(nullptr);
            prepared.setValues(300, 1, 0, " ");
        }
        // The list runs on the transaction runInTransaction hands over, not on tran directly.
        return GetListForQuery(where, nullptr, list, count, use, __FILE__, __LINE__);
    });
}

MmStatus MMSharedDriveAllocationDB::updateRequestStatus(int state, const std::vector<int>& requestIds,
                                                        int failureReason, DBtran* tran) {
    char set[4096];
    // One SET text for every batch, so that every request gets the same modification time.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %lld, %s = %d", "RequestStatus", state,
                      "LastModifiedTime", static_cast<long long>(mmdb::nowSeconds()), "failureReason", failureReason);
    // first advances by 100; the inner bound stops at the vector's end, so the last batch may be
    // shorter. An empty vector skips the loop and answers 0.
    for (std::size_t first = 0; first < requestIds.size(); first += kIdsPerStatement) {
        std::string ids;
        for (std::size_t i = first; i < requestIds.size() && i < first + kIdsPerStatement; ++i) {
            if (!ids.empty()) ids += ',';
            ids += std::to_string(requestIds[i]);
        }
        char where[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "RequestId IN ( %s )", ids.c_str());
        // The first failing batch returns at once; ids after it are not touched.
        if (executeUpdateQuery(where, set, tran) != 0) return -1;
    }
    return 0;
}

MmStatus MMSharedDriveAllocationDB::getRowForQuery(char* where, MMSharedDriveAllocation_t& row, DBtran* tran) {
    return rowForQuery<MMSharedDriveAllocation>(where, row, tran);
}

MmStatus MMSharedDriveAllocationDB::GetListForQuery(char* where, char* orderBy, MMSharedDriveAllocation_t*& list,
                                                    int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMSharedDriveAllocation>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMSharedDriveAllocationDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMSharedDriveAllocation>(where, set, tran);
}

void MMSharedDriveAllocationDB::DeleteList(MMSharedDriveAllocation_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
