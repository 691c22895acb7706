// Shared-drive requests: reuse of an open request for the same drive, the defaults of a new one,
// status updates in batches of 100, own transactions and their failures.
#include <cstring>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMSharedDriveAllocationDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/drives/DriveFixture.h"

namespace mmdb::test {
namespace {

// Tests the shared-drive request store against the fixture database. It covers whether an open
// request for a drive is reused before a new one is made, the values a new request starts with,
// status updates split into statements of at most 100 ids, and work done in the store's own
// transaction versus a caller's. The helpers insert rows through addDriveAllocationRequest and
// read them back through getInfo, so every setup also runs the insert path. Failures are injected
// per table or on the transaction object, by operation and by how many calls pass first, and are
// cleared explicitly where a later phase needs a working database.
class SharedDriveRequests : public DriveFixture {
protected:
    // Inserts one request with the given preferred-drive text, status and library. The text goes
    // into a heap buffer because the row holds a raw char pointer.
    int addRequest(const char* preferred, int state, int libraryId) {
        MMSharedDriveAllocation_t row;
        row.preferredDriveList = new char[std::strlen(preferred) + 1];
        std::strcpy(row.preferredDriveList, preferred);
        row.requestStatus = state;
        row.libraryId = libraryId;
        int id = 0;
        // A null transaction pointer makes the store run the insert in a transaction of its own,
        // as the commit-failure test relies on.
        EXPECT_EQ(requests.addDriveAllocationRequest(row, id, nullptr), 0);
        // The id handed out must be the same id that was written into the row passed in.
        EXPECT_EQ(id, row.requestId);
        return id;
    }

    // Reads a request back by id. A failed read is reported with the id, but the row is still
    // returned.
    MMSharedDriveAllocation_t request(int id) {
        MMSharedDriveAllocation_t row;
        EXPECT_EQ(requests.getInfo(id, row, nullptr), 0) << id;
        return row;
    }

    // The store under test, logging through the fixture's logger.
    MMSharedDriveAllocationDB requests{logger};
};

TEST_F(SharedDriveRequests, OpenRequestForTheSameDriveIsHandedOutAgain) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, int>> existing;  // preferred-drive text, state
        int library;                                         // of the existing requests
        int reusedIndex;                                     // -1: a new request
    };
    // Each case asks for drive 17 in library 3. Statuses 1 and 4 count as open and 2 does not. The
    // preferred list must be exactly "17", so "17,18" and "170" do not match. A library-8 request
    // is still reused, so the library takes no part in the match. Of two equal candidates the
    // first inserted, which has the lower id, is handed out.
    const Case cases[] = {
        {"state 4", {{"17", 4}}, 3, 0},
        {"two in state 1: the lowest id", {{"17", 1}, {"17", 1}}, 3, 0},
        {"state 2 is not open", {{"17", 2}}, 3, -1},
        {"17,18 is not drive 17", {{"17,18", 1}}, 3, -1},
        {"another library's request is", {{"17", 1}}, 8, 0},
        {"drive 170 is not drive 17", {{"170", 1}, {"17", 4}}, 3, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every request left from earlier cases is set to status 99 so the lookup cannot pick it
        // up; the rows stay, which is why counts are taken relative to before.
        char all[] = "requestId > 0";
        char closed[] = "requestStatus = 99";
        ASSERT_EQ(requests.executeUpdateQuery(all, closed, nullptr), 0);  // earlier cases' requests
        std::vector<int> ids;
        for (auto [text, state] : c.existing) ids.push_back(addRequest(text, state, c.library));
        // Reuse must leave the row count unchanged; a new request must add exactly one row.
        const int before = rowCount<MMSharedDriveAllocation>();
        int id = 0;
        ASSERT_EQ(requests.addRequestForDrive(17, 3, id, nullptr), 0);
        if (c.reusedIndex >= 0) {
            EXPECT_EQ(id, ids[static_cast<std::size_t>(c.reusedIndex)]);
            EXPECT_EQ(rowCount<MMSharedDriveAllocation>(), before);
        } else {
            // Ids rise across cases, so a fresh request's id is above the last one this case
            // inserted.
            EXPECT_GT(id, ids.back());
            EXPECT_EQ(rowCount<MMSharedDriveAllocation>(), before + 1);
        }
    }
}

TEST_F(SharedDriveRequests, NewRequestCarriesTheDefaultsAndOneClockReading) {
    int id = 0;
    ASSERT_EQ(requests.addRequestForDrive(17, 3, id, nullptr), 0);
    const MMSharedDriveAllocation_t row = request(id);
    EXPECT_EQ(row.requestStatus, 1);
    EXPECT_EQ(row.jobId, -1);
    EXPECT_EQ(row.tarrovinId, 2);
    EXPECT_EQ(row.priority, 10);
    EXPECT_EQ(row.drivesRequested, 1);
    EXPECT_EQ(row.libraryId, 3);
    EXPECT_STREQ(row.preferredDriveList, "17");
    EXPECT_EQ(row.RMRequestId, 0);
    EXPECT_EQ(row.failureReason, 0);
    EXPECT_EQ(row.flags, 0);
    EXPECT_EQ(row.jobStartTime, 0);
    // All three time fields equal kNow, because one fixed clock reading is used for creation,
    // readiness and modification alike.
    EXPECT_EQ(row.lastReadyTime, kNow);
    EXPECT_EQ(row.requestTime, kNow);
    EXPECT_EQ(row.lastModifiedTime, kNow);

    // Asked again: the same request.
    int again = 0;
    ASSERT_EQ(requests.addRequestForDrive(17, 3, again, nullptr), 0);
    EXPECT_EQ(again, id);
}

// An open request for drive 17 already exists, but the lookup's table open fails. The call must
// return -1 with MM_STATUS_OPEN_FAILED rather than go on to insert a second request.
TEST_F(SharedDriveRequests, FailedLookUpAddsNoSecondRequest) {
    addRequest("17", 1, 3);
    db::injectFailure("MMSharedDriveAllocation", 1105, {.operations = db::Op::Open});
    // The sentinel -3 shows that the out id is left untouched on failure.
    int id = -3;
    EXPECT_EQ(requests.addRequestForDrive(17, 3, id, nullptr), -1);
    EXPECT_EQ(requests.getErrorCode(), MM_STATUS_OPEN_FAILED);
    EXPECT_EQ(id, -3);
    EXPECT_EQ(rowCount<MMSharedDriveAllocation>(), 1);
}

// With the commit of the store's own transaction failing, the insert returns -1 and leaves the
// table empty, so the uncommitted row is not kept.
TEST_F(SharedDriveRequests, FailedCommitHandsOutNoIdAndKeepsNoRow) {
    MMSharedDriveAllocation_t row;
    row.libraryId = 3;
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    int id = -3;
    EXPECT_EQ(requests.addDriveAllocationRequest(row, id, nullptr), -1);
    EXPECT_EQ(requests.getErrorCode(), MM_STATUS_COMMIT_FAILED);
    EXPECT_EQ(id, -3);
    EXPECT_EQ(rowCount<MMSharedDriveAllocation>(), 0);
}

TEST_F(SharedDriveRequests, StatusUpdatesRunInBatchesOfAHundredAndStopAtTheFirstFailure) {
    std::vector<int> ids;
    for (int i = 0; i < 250; ++i) ids.push_back(addRequest("1", 1, 3));
    clock.advance(std::chrono::seconds(30));

    // The second batch fails: the first hundred stay updated, the rest were never touched.
    db::injectFailure("MMSharedDriveAllocation", 1105, {.operations = db::Op::Update, .passFirst = 1});
    // 250 ids give statements of 100, 100 and 50. With passFirst 1 the second statement fails, so
    // ids[0..99] are at status 5, ids[100] is still at 1, and the third statement is never issued.
    EXPECT_EQ(requests.updateRequestStatus(5, ids, 7, nullptr), -1);
    EXPECT_EQ(requests.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(rowCount<MMSharedDriveAllocation>("requestStatus = 5"), 100);
    EXPECT_EQ(request(ids[99]).requestStatus, 5);
    EXPECT_EQ(request(ids[100]).requestStatus, 1);
    db::clearInjectedFailures();

    // A third statement would fail here: with 200 ids there are exactly two.
    db::injectFailure("MMSharedDriveAllocation", 1105, {.operations = db::Op::Update, .passFirst = 2});
    const std::vector<int> first200(ids.begin(), ids.begin() + 200);
    ASSERT_EQ(requests.updateRequestStatus(6, first200, 8, nullptr), 0);
    // The pass count carries across calls. The 200-id call used both passes, so this call's first
    // statement already fails, and the 200 rows at status 6 all come from the earlier call.
    EXPECT_EQ(requests.updateRequestStatus(6, ids, 8, nullptr), -1);
    EXPECT_EQ(rowCount<MMSharedDriveAllocation>("requestStatus = 6"), 200);
    db::clearInjectedFailures();

    // With no injection all three batches succeed and write failureReason 4 to every row.
    ASSERT_EQ(requests.updateRequestStatus(9, ids, 4, nullptr), 0);
    EXPECT_EQ(rowCount<MMSharedDriveAllocation>("requestStatus = 9 AND failureReason = 4"), 250);
    // Every row, in each of the three batches, carries the clock reading taken after the 30-second
    // advance.
    EXPECT_EQ(rowCount<MMSharedDriveAllocation>("lastModifiedTime = 1700000030"), 250);

    db::injectFailure("MMSharedDriveAllocation", 1105, {.operations = db::Op::Any});
    // Although every operation is set to fail, an empty id list returns 0, because no statement is
    // issued.
    EXPECT_EQ(requests.updateRequestStatus(9, {}, 4, nullptr), 0);
}

// Library 3 holds requests a and b; the third request belongs to library 4.
TEST_F(SharedDriveRequests, LibraryListRemovalAndOwnTransactionFailures) {
    const int a = addRequest("1", 1, 3);
    const int b = addRequest("2", 7, 3);
    addRequest("3", 1, 4);
    // Both values of the flag list the same two rows, in id order.
    for (bool flag : {true, false}) {
        MMSharedDriveAllocation_t* list = nullptr;
        int count = 0;
        ASSERT_EQ(requests.getListByLibraryId(3, flag, list, count, nullptr), 0);
        ASSERT_EQ(count, 2);
        EXPECT_EQ(list[0].requestId, a);
        EXPECT_EQ(list[1].requestId, b);
        requests.DeleteList(list, __FILE__, __LINE__);
        // A library with no requests returns 0 with count 0 and a null list.
        ASSERT_EQ(requests.getListByLibraryId(99, flag, list, count, nullptr), 0);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(list, nullptr);
    }

    // When the begin of the store's own transaction fails, the list read returns -1 with
    // MM_STATUS_START_TRAN_FAILED.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Begin});
    MMSharedDriveAllocation_t* list = nullptr;
    int count = 0;
    EXPECT_EQ(requests.getListByLibraryId(3, true, list, count, nullptr), -1);
    EXPECT_EQ(requests.getErrorCode(), MM_STATUS_START_TRAN_FAILED);
    db::clearInjectedFailures();

    // With the caller's transaction the statements are the caller's.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // Inside the caller's transaction the removal is seen by the following list (count 1). The
    // rollback then restores all three rows, so the store neither committed nor ended that
    // transaction.
    ASSERT_EQ(requests.removeDriveAllocationRequest(a, &tran), 0);
    ASSERT_EQ(requests.getListByLibraryId(3, true, list, count, &tran), 0);
    EXPECT_EQ(count, 1);
    requests.DeleteList(list, __FILE__, __LINE__);
    tran.rollbackTran();
    EXPECT_EQ(rowCount<MMSharedDriveAllocation>(), 3);

    ASSERT_EQ(requests.removeDriveAllocationRequest(a, nullptr), 0);
    // Removing an already removed request still returns 0, but it leaves MM_STATUS_DELETE_FAILED
    // as the error code.
    EXPECT_EQ(requests.removeDriveAllocationRequest(a, nullptr), 0);
    EXPECT_EQ(requests.getErrorCode(), MM_STATUS_DELETE_FAILED);  // kept as the callers know it
    MMSharedDriveAllocation_t row;
    EXPECT_EQ(requests.getInfo(a, row, nullptr), -1);
    EXPECT_EQ(requests.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // Only request b has status 7, so the status list holds b alone.
    ASSERT_EQ(requests.getListByRequestStatus(7, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].requestId, b);
    requests.DeleteList(list, __FILE__, __LINE__);
}

}  // namespace
}  // namespace mmdb::test
