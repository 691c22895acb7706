// Administrative jobs: adding with the start time, key-addressed updates in one transaction, the
// column check of setIntValueForField, the running-jobs lists and the clean-up filter.
#include <set>
#include <string>
#include <tuple>

#include "Db/Tbl/MMVolReconTask.h"
#include "MediaManager/DBInterface/MMAdminJobDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/bookkeeping/BookkeepingFixture.h"

namespace mmdb::test {
namespace {

using Key = std::tuple<int, int, int>;  // job, copy, mount path

// Each test starts with empty MMAdminJob and MMVolReconTask tables; rows are identified by job,
// copy and mount path together.
class AdminJobs : public BookkeepingTest {
protected:
    void SetUp() override {
        BookkeepingTest::SetUp();
        createTables({&MMAdminJob_t2::tableDesc(), &MMVolReconTask_t2::tableDesc()});
    }

    // Fields other than the key and Status keep the defaults of MMAdminJob_t.
    MMAdminJob_t job(int jobId, int copyId, int mountPathId, int status) {
        MMAdminJob_t row;
        row.JobId = jobId;
        row.CopyId = copyId;
        row.MountPathId = mountPathId;
        row.Status = status;
        return row;
    }

    void add(int jobId, int copyId, int mountPathId, int status) {
        MMAdminJob_t row = job(jobId, copyId, mountPathId, status);
        ASSERT_EQ(jobs.addAdminJob(row, nullptr), 0);
    }

    void addReconTask(int jobId, int mountPathId) {
        MMVolReconTask_t task;
        task.AdminJobId = jobId;
        task.MountPathId = mountPathId;
        MMVolReconTask* selector = nullptr;
        int rc = 0;
        ASSERT_EQ(jobs.baseRowInsert(selector, task, rc, nullptr), 0);
    }

    // Reads the one row whose three key parts all match; a miss fails the expectation and returns
    // a default row.
    MMAdminJob_t read(int jobId, int copyId, int mountPathId) {
        char where[128];
        std::snprintf(where, sizeof where, "JobId = %d AND CopyId = %d AND MountPathId = %d", jobId, copyId,
                      mountPathId);
        MMAdminJob_t row;
        EXPECT_EQ(jobs.getRowForQuery(where, row, nullptr), 0) << where;
        return row;
    }

    // Collects the key triples into a set so that results compare in any order, then frees the
    // list through DeleteList, so the caller must not touch list afterwards.
    std::set<Key> keys(MMAdminJob_t* list, int count) {
        std::set<Key> all;
        for (int i = 0; i < count; ++i) all.emplace(list[i].JobId, list[i].CopyId, list[i].MountPathId);
        jobs.DeleteList(list, __FILE__, __LINE__);
        return all;
    }

    MMAdminJobDB jobs{logger};
};

// addAdminJob replaces the caller's StartTime of 5 with the clock's kNow, both in row and in the
// stored row, and keeps the other fields, including the non-ASCII bytes in ReserveFieldStr. A
// second row with key (7, 2, 3) fails in addAdminJobRow with MM_STATUS_DUPLICATE_ROW, and the
// stored Status stays 1, not 5.
TEST_F(AdminJobs, AddStampsTheStartTimeAndRefusesADuplicateWith264) {
    MMAdminJob_t row = job(7, 2, 3, 1);
    row.StartTime = 5;
    row.ChunksInMP = 40;
    std::snprintf(row.ReserveFieldStr, sizeof row.ReserveFieldStr, "n\xC3\xA4me");
    ASSERT_EQ(jobs.addAdminJob(row, nullptr), 0);
    EXPECT_EQ(row.StartTime, kNow);

    const MMAdminJob_t stored = read(7, 2, 3);
    EXPECT_EQ(stored.StartTime, kNow);
    EXPECT_EQ(stored.ChunksInMP, 40);
    EXPECT_STREQ(stored.ReserveFieldStr, "n\xC3\xA4me");

    MMAdminJob_t again = job(7, 2, 3, 5);
    EXPECT_EQ(jobs.addAdminJobRow(again, nullptr), -1);
    EXPECT_EQ(jobs.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    EXPECT_EQ(read(7, 2, 3).Status, 1);
}

TEST_F(AdminJobs, GetInfoReadsByCopyAndMountPath) {
    add(7, 2, 3, 1);
    add(8, 2, 4, 1);
    MMAdminJob_t row;
    // getInfo looks up by copy and mount path, here (2, 4), and returns job 8; no row has copy 3
    // with mount path 3.
    ASSERT_EQ(jobs.getInfo(2, 4, row, nullptr), 0);
    EXPECT_EQ(row.JobId, 8);
    EXPECT_EQ(jobs.getInfo(3, 3, row, nullptr), -1);
    EXPECT_EQ(jobs.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(jobs.getDBError(), 100);
}

// The rows (7, 2, 3) and (7, 2, 4) share job and copy, so the unchanged second row shows the
// update matched the mount path too. Updating a key with no row fails with MM_STATUS_UPDATE_FAILED
// and inserts nothing.
TEST_F(AdminJobs, WholeRowUpdateAddressesTheRowByItsKey) {
    add(7, 2, 3, 1);
    add(7, 2, 4, 1);
    MMAdminJob_t row = read(7, 2, 3);
    row.Status = 6;
    row.VolumesPruned = 12;
    ASSERT_EQ(jobs.updateAdminJob(row, nullptr), 0);
    EXPECT_EQ(read(7, 2, 3).VolumesPruned, 12);
    EXPECT_EQ(read(7, 2, 3).Status, 6);
    EXPECT_EQ(read(7, 2, 4).VolumesPruned, 0);
    EXPECT_EQ(read(7, 2, 4).Status, 1);

    MMAdminJob_t missing = job(9, 9, 9, 1);
    EXPECT_EQ(jobs.updateAdminJob(missing, nullptr), -1);
    EXPECT_EQ(jobs.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    MMAdminJob_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(jobs.getList(list, count, nullptr), 0);
    EXPECT_EQ(keys(list, count), (std::set<Key>{{7, 2, 3}, {7, 2, 4}}));
}

TEST_F(AdminJobs, StatusChangesWithItsTimeOrNotAtAll) {
    add(7, 2, 3, 1);
    // Advancing the clock by 60 seconds makes the status stamp differ from the insert time kNow.
    clock.advance(std::chrono::seconds(60));
    ASSERT_EQ(jobs.updateAdminJobStatus(7, 2, 3, 4, nullptr), 0);
    EXPECT_EQ(read(7, 2, 3).Status, 4);
    EXPECT_EQ(read(7, 2, 3).StatusUpdateTime, kNow + 60);

    EXPECT_EQ(jobs.updateAdminJobStatus(70, 2, 3, 4, nullptr), 0) << "no such row";

    // The time stamp fails after the status was set: the status change is rolled back.
    db::injectFailure("MMAdminJob", 1105, {.operations = db::Op::Update, .passFirst = 1});
    // passFirst = 1 lets the first MMAdminJob update through and fails the next one with 1105;
    // reading status 4 back shows both updates share one transaction.
    EXPECT_EQ(jobs.updateAdminJobStatus(7, 2, 3, 5, nullptr), -1);
    EXPECT_EQ(jobs.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(read(7, 2, 3).Status, 4);

    // A lock timeout while beginning the method's own transaction fails the call before any
    // update, reported as MM_STATUS_START_TRAN_FAILED.
    db::injectFailure(db::kTransactionObject, db::kLockTimeout, {.operations = db::Op::Begin});
    EXPECT_EQ(jobs.updateAdminJobStatus(7, 2, 3, 5, nullptr), -1);
    EXPECT_EQ(jobs.getErrorCode(), MM_STATUS_START_TRAN_FAILED);

    // On the caller's transaction nothing is committed here.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(jobs.updateAdminJobStatus(7, 2, 3, 6, &tran), 0);
    // Rolling back the caller's transaction discards status 6, so the row keeps 4.
    ASSERT_EQ(tran.rollbackTran(), 0);
    EXPECT_EQ(read(7, 2, 3).Status, 4);
}

// The column name matches regardless of case, as "chunkspruned" shows, and a key with no row still
// answers 0. An assignment list, an unknown column, the text column ReserveFieldStr, an empty name
// and a trailing semicolon are each refused with -1 and MM_STATUS_INVALID_ARGUMENT. A null name is
// refused with -1. None of them changes Status or ChunksPruned.
TEST_F(AdminJobs, SetIntValueForFieldTakesOnlyIntegerColumnsOfTheTable) {
    add(7, 2, 3, 1);
    ASSERT_EQ(jobs.setIntValueForField(7, 2, 3, "chunkspruned", 33, nullptr), 0);
    EXPECT_EQ(read(7, 2, 3).ChunksPruned, 33);
    EXPECT_EQ(jobs.setIntValueForField(8, 2, 3, "ChunksPruned", 34, nullptr), 0) << "no such row";

    for (const char* column : {"Status = 9, ChunksPruned", "NoSuchColumn", "ReserveFieldStr", "", "Status;"}) {
        EXPECT_EQ(jobs.setIntValueForField(7, 2, 3, column, 9, nullptr), -1) << column;
        EXPECT_EQ(jobs.getErrorCode(), MM_STATUS_INVALID_ARGUMENT) << column;
    }
    EXPECT_EQ(jobs.setIntValueForField(7, 2, 3, nullptr, 9, nullptr), -1);
    const MMAdminJob_t row = read(7, 2, 3);
    EXPECT_EQ(row.Status, 1);
    EXPECT_EQ(row.ChunksPruned, 33);
}

// removeAdminJob deletes only the row matching all three key parts; a second call for the same key
// answers 0, and only (7, 2, 4) remains.
TEST_F(AdminJobs, RemoveDeletesOneRowAndAMissingOneIsNoFailure) {
    add(7, 2, 3, 1);
    add(7, 2, 4, 1);
    EXPECT_EQ(jobs.removeAdminJob(7, 2, 3, nullptr), 0);
    EXPECT_EQ(jobs.removeAdminJob(7, 2, 3, nullptr), 0);
    EXPECT_EQ(jobs.getErrorCode(), MM_STATUS_DELETE_FAILED) << "the generic delete's state stays";
    MMAdminJob_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(jobs.getList(list, count, nullptr), 0);
    EXPECT_EQ(keys(list, count), (std::set<Key>{{7, 2, 4}}));
}

TEST_F(AdminJobs, RunningJobsOfAMountPath) {
    add(7, 2, 3, 1);   // running, with a reconciliation task on mount path 3
    add(7, 5, 8, 4);   // same job, other copy, mount path and status
    add(8, 2, 3, 1);   // running, no task on 3
    add(9, 2, 3, 2);   // task on 3, but no running row
    addReconTask(7, 3);
    addReconTask(9, 3);
    addReconTask(8, 6);

    MMAdminJob_t* list = nullptr;
    int count = 0;
    // Mount path 0 lists every row with Status 1 and ignores the tasks; job 9, with status 2, is
    // left out.
    ASSERT_EQ(jobs.getListOfRunningJobsForMP(0, list, count, nullptr), 0);
    EXPECT_EQ(keys(list, count), (std::set<Key>{{7, 2, 3}, {8, 2, 3}}));

    // Mount path 3 lists both rows of job 7, including its status-4 row on mount path 8. Job 8's
    // task is on mount path 6 and job 9 has no status-1 row, so neither is listed.
    ASSERT_EQ(jobs.getListOfRunningJobsForMP(3, list, count, nullptr), 0);
    EXPECT_EQ(keys(list, count), (std::set<Key>{{7, 2, 3}, {7, 5, 8}}));

    // With no match the list comes back null with count 0.
    ASSERT_EQ(jobs.getListOfRunningJobsForMP(4, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

// A row becomes status 3, stamped with the current time, only when its own status is 1 and the job
// manager lists the job with status 2 or 4 and operation type 63. Every other case keeps its
// status and a zero StatusUpdateTime.
TEST_F(AdminJobs, CleanupEndsOnlyRunningRowsOfFinishedReconstructionJobs) {
    struct Case {
        int jobId;
        int rowStatus;
        int jobStatus;  // 0: the job manager does not list the job
        int opType;
        int expected;
    };
    const Case cases[] = {
        {1, 1, 2, 63, 3}, {2, 1, 4, 63, 3},  // ended reconstruction jobs
        {3, 1, 3, 63, 1},                    // job status neither 2 nor 4
        {4, 1, 2, 62, 1},                    // other operation type
        {5, 6, 2, 63, 6},                    // row not running
        {6, 1, 0, 0, 1},                     // unknown to the job manager
    };
    for (const Case& c : cases) {
        add(c.jobId, 1, 1, c.rowStatus);
        if (c.jobStatus != 0) {
            ASSERT_EQ(addJobManagerStats(c.jobId, c.jobStatus, c.opType), 0);
        }
    }
    clock.advance(std::chrono::seconds(90));
    ASSERT_EQ(jobs.cleanupFailedDiskVolumeReconJobs(), 0);
    for (const Case& c : cases) {
        const MMAdminJob_t row = read(c.jobId, 1, 1);
        EXPECT_EQ(row.Status, c.expected) << "job " << c.jobId;
        EXPECT_EQ(row.StatusUpdateTime, c.expected == 3 ? kNow + 90 : 0) << "job " << c.jobId;
    }
    EXPECT_EQ(jobs.cleanupFailedDiskVolumeReconJobs(), 0) << "nothing left to end";
}

// The limit counts characters without the terminator: "abcd" fits 4, while "abcde" fails and sets
// MM_STATUS_STRING_TOO_LONG and the error flag. Empty and null text pass without touching the
// error code.
TEST_F(AdminJobs, CheckStringAcceptsEmptyAndExactLength) {
    EXPECT_EQ(jobs.checkString("", 4), 0);
    EXPECT_EQ(jobs.checkString(nullptr, 4), 0);
    EXPECT_EQ(jobs.checkString("abcd", 4), 0);
    EXPECT_EQ(jobs.getErrorCode(), 0);
    EXPECT_EQ(jobs.checkString("abcde", 4), -1);
    EXPECT_EQ(jobs.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_TRUE(jobs.getErrorFlag());
}

}  // namespace
}  // namespace mmdb::test
