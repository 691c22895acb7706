// Inventory media search: rows per media and job, status changes by the halves of a job id and
// the own-transaction writes.
#include "MediaManager/DBInterface/MMInventoryParamsDB.h"
#include "tests/libraries/LibraryFixture.h"

namespace mmdb::test {
namespace {

class InventorySearch : public LibraryTest {
protected:
    // Splits the 64-bit job id into its high and low 32-bit halves.
    MMInventoryParams_t search(int mediaId, long long jobId, int libraryId = 1, int drivePool = 0, int status = 0) {
        MMInventoryParams_t row;
        row.MediaId = mediaId;
        row.LibraryId = libraryId;
        row.DrivePoolId = drivePool;
        row.OrigJobId_h = static_cast<int>(jobId >> 32);
        // Going through unsigned int keeps all 32 low bits; a low half above 2^31 becomes a
        // negative int, e.g. 0xFFFFFFF0 gives -16.
        row.OrigJobId_l = static_cast<int>(static_cast<unsigned int>(jobId & 0xFFFFFFFF));
        row.SearchStatus = status;
        return row;
    }
    int statusOf(int mediaId) {
        bool searched = false;
        // Starts from -1 so an unset status cannot pass as a real one; a media that is not being
        // searched reports -1.
        SearchStatus status = static_cast<SearchStatus>(-1);
        EXPECT_EQ(params.isMediaBeingSearched(mediaId, searched, status, nullptr), 0);
        return searched ? static_cast<int>(status) : -1;
    }
    MMInventoryParamsDB params{logger};
};

TEST_F(InventorySearch, StatusChangesFindTheJobByBothHalvesOfItsId) {
    // bigJob splits into high half 5 and low half 0xFFFFFFF0, twin into high half 0 and the same
    // low half, so a match on the low half alone would hit media 3 too.
    const long long bigJob = (5LL << 32) + 0xFFFFFFF0LL;  // low half above 2^31
    const long long twin = 0xFFFFFFF0LL;                 // same low half, other high half
    for (auto row : {search(1, bigJob), search(2, bigJob), search(3, twin)}) {
        ASSERT_EQ(params.addMediaToBeSearched(row, nullptr), 0);
    }
    // Sets only media 2 of bigJob to 7; media 1 keeps 0.
    ASSERT_EQ(params.setSearchStatus(bigJob, 2, 7, nullptr), 0);
    EXPECT_EQ(statusOf(1), 0);
    EXPECT_EQ(statusOf(2), 7);
    // Sets every media of bigJob to 4; media 3 stays 0 because its high half differs.
    ASSERT_EQ(params.setSearchStatus(bigJob, 4, nullptr), 0);
    EXPECT_EQ(statusOf(1), 4);
    EXPECT_EQ(statusOf(3), 0) << "another job with the same low half";
    ASSERT_EQ(params.setSearchStatus(99, 4, nullptr), 0) << "a job without rows";

    // Deleting by job removes media 1's row and leaves media 3 of the twin job.
    ASSERT_EQ(params.deleteBySourceJobId(bigJob, nullptr), 0);
    EXPECT_EQ(statusOf(1), -1);
    EXPECT_EQ(statusOf(3), 0);
}

TEST_F(InventorySearch, LibraryFailureDeletesAndLists) {
    // Rows: media 1 and 2 of job 10 in library 1 (pools 5 and 6), and media 3 in library 2 for
    // jobs 10 and 11 (both pool 5).
    for (auto row : {search(1, 10, 1, 5, 2), search(2, 10, 1, 6, 3), search(3, 10, 2, 5, 0), search(3, 11, 2, 5, 0)}) {
        ASSERT_EQ(params.addMediaToBeSearched(row, nullptr), 0);
    }
    // Library 1's rows get status 3 whatever they held before; library 2's media 3 stays 0.
    ASSERT_EQ(params.setMediaSearchFailedForLibrary(1, nullptr), 0);
    EXPECT_EQ(statusOf(1), 3);
    EXPECT_EQ(statusOf(2), 3);
    EXPECT_EQ(statusOf(3), 0);

    MMInventoryParams_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(params.getSearchMediaListForLibrary(2, list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    params.DeleteList(list, __FILE__, __LINE__);

    // Both rows of media 3 go, leaving media 1 and 2; deleting pool 5 then takes media 1, leaving
    // media 2 alone.
    ASSERT_EQ(params.mediaSearchCompleted(3, nullptr), 0);
    EXPECT_EQ(countOf<MMInventoryParams>(), 2) << "every row of the media";
    ASSERT_EQ(params.mediaSearchCompleted(3, nullptr), 0) << "a media without rows";
    ASSERT_EQ(params.deleteByDrivePoolId(5, nullptr), 0);
    EXPECT_EQ(countOf<MMInventoryParams>(), 1);
    ASSERT_EQ(params.deleteAllEntries(nullptr), 0);
    ASSERT_EQ(params.deleteAllEntries(nullptr), 0) << "an empty table";
    ASSERT_EQ(params.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(InventorySearch, OwnTransactionsRollBackAFailedCommit) {
    auto row = search(1, 10);
    // The insert itself runs, but its own transaction fails to commit, so it is rolled back and no
    // row stays.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(params.addMediaToBeSearched(row, nullptr), -1);
    EXPECT_EQ(params.getErrorCode(), MM_STATUS_COMMIT_FAILED);
    db::clearInjectedFailures();
    EXPECT_EQ(countOf<MMInventoryParams>(), 0);

    ASSERT_EQ(params.addMediaToBeSearched(row, nullptr), 0);
    // A failed delete inside deleteAllEntries' own transaction leaves the one row in place.
    db::injectFailure("MMInventoryParams", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(params.deleteAllEntries(nullptr), -1);
    EXPECT_EQ(params.getErrorCode(), MM_STATUS_DELETE_FAILED);
    db::clearInjectedFailures();
    EXPECT_EQ(countOf<MMInventoryParams>(), 1);
}

}  // namespace
}  // namespace mmdb::test
