// Prune replay copies, reconciliation tasks and the mount history.
#include <string>

#include "MediaManager/DBInterface/MMMountHistoryDB.h"
#include "MediaManager/DBInterface/MMTempDeletedAFDB.h"
#include "MediaManager/DBInterface/MMVolReconTaskDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/volumes/VolumeFixture.h"

namespace mmdb::test {
namespace {

// ---- Replay copies ----------------------------------------------------------------------------

class ReplayCopies : public VolumeFixture {
protected:
    // Builds a copy row with only the five keys and the state set, and a fixed SIDBStoreId of 4,
    // which is the store that the removal by store further down targets. An ASSERT_EQ inside this
    // void helper ends only the helper on failure, not the calling test.
    void addCopy(int file, int volume, long long chunk, int job, int state) {
        MMTempDeletedAF_t row;
        row.archFileId = file;
        row.VolumeId = volume;
        row.ArchChunkId = chunk;
        row.AdminJobId = job;
        row.PruneStatus = state;
        row.SIDBStoreId = 4;
        ASSERT_EQ(copies.addTempDeletedAFRow(row, nullptr), 0);
    }

    MMTempDeletedAFDB copies{logger};
};

// The source row fills each column with a distinct value, so a dropped or swapped column shows up.
// The string carries a quote and a percent sign to show it is stored as data, and 1 << 40 checks
// the full 64-bit width of CapacityFreedBytes.
TEST_F(ReplayCopies, CopyTakesExactlyTheListedColumns) {
    MMDeletedAF_t entry;
    entry.archFileId = 5;
    entry.VolumeId = 6;
    entry.Status = 7;
    entry.Retry = 8;
    entry.copyId = 9;
    std::strcpy(entry.cclip, "it's 100%");
    entry.CapacityFreedBytes = 1LL << 40;
    entry.ArchChunkId = 11;
    entry.MountPathId = 12;
    entry.SIDBStoreId = 13;
    entry.TarrovinId = 14;
    entry.DeletedTime = 15;
    entry.FailureErrorCode = 16;
    entry.subStoreBitField = 17;
    entry.sidbPruningFlag = 18;
    entry.appSizeFreedBytes = 19;
    entry.reserveInt = 20;
    entry.chunkTarrovinId = 21;
    // PruneStatus comes from the second argument, 3, not from the source row.
    ASSERT_EQ(copies.addSIDBPrunedDeletedAF(entry, 3, nullptr), 0);
    MMTempDeletedAF_t row;
    // The copy is found again by file 5, volume 6 and chunk 11.
    ASSERT_EQ(copies.getInfo(5, 6, 11, row, nullptr), 0);
    EXPECT_EQ(row.Status, 7);
    EXPECT_EQ(row.Retry, 8);
    EXPECT_EQ(row.copyId, 9);
    EXPECT_STREQ(row.cclip, "it's 100%");
    EXPECT_EQ(row.CapacityFreedBytes, 1LL << 40);
    EXPECT_EQ(row.MountPathId, 12);
    EXPECT_EQ(row.SIDBStoreId, 13);
    EXPECT_EQ(row.TarrovinId, 14);
    EXPECT_EQ(row.DeletedTime, 15);
    EXPECT_EQ(row.sidbPruningFlag, 18);
    EXPECT_EQ(row.appSizeFreedBytes, 19);
    EXPECT_EQ(row.PruneStatus, 3);
    // These five columns are not taken over from the source: subStoreBitField, reserveInt and
    // chunkTarrovinId were set to 17, 20 and 21 on the source, yet they read back as zero.
    for (int zero : {row.AdminJobId, row.CreatedTime, row.subStoreBitField, row.reserveInt, row.chunkTarrovinId})
        EXPECT_EQ(zero, 0);
}

// Job 7 has six copies, in states 2, 2, 1, 4, 3 and 0. The state-3 copy of job 8 must not be
// counted.
TEST_F(ReplayCopies, FiveCountsInOrderAndTheFirstFailureEndsThem) {
    addCopy(1, 1, 1, 7, 2);
    addCopy(2, 1, 1, 7, 2);
    addCopy(3, 1, 1, 7, 1);
    addCopy(4, 1, 1, 7, 4);
    addCopy(5, 1, 1, 7, 3);
    addCopy(6, 1, 1, 7, 0);
    addCopy(7, 1, 1, 8, 3);
    int total = -1, replayed = -1, one = -1, four = -1, failed = -1;
    // Worked counts: the total is 6, state 2 gives replayed 2, and states 1, 4 and 3 give one copy
    // each. State 0 counts in the total only.
    ASSERT_EQ(copies.getPruneReplayCount(7, total, replayed, one, four, failed, nullptr), 0);
    EXPECT_EQ((std::vector<int>{total, replayed, one, four, failed}), (std::vector<int>{6, 2, 1, 1, 1}));

    // passFirst = 2 lets the first two counts through and fails the third.
    db::injectFailure("MMTempDeletedAF", 1105, {.operations = db::Op::Count, .passFirst = 2});
    EXPECT_EQ(copies.getPruneReplayCount(7, total, replayed, one, four, failed, nullptr), -1);
    EXPECT_EQ(copies.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
    // Total and replayed keep 6 and 2, while the three later counts read 0 instead of their
    // earlier 1, 1, 1. So the counts run in parameter order and stop at the first failure.
    EXPECT_EQ((std::vector<int>{total, replayed, one, four, failed}), (std::vector<int>{6, 2, 0, 0, 0}));

    db::clearInjectedFailures();
    MMTempDeletedAF_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(copies.getFailedList(7, list, count, nullptr), 0);
    EXPECT_EQ(count, 6);  // every copy of the job, whatever its state
    copies.DeleteList(list, __FILE__, __LINE__);
    // Only job 7's one state-3 copy counts as failed; the state-3 copy of job 8 is left out.
    ASSERT_EQ(copies.getFailedCount(7, count, nullptr), 0);
    EXPECT_EQ(count, 1);
}

// Copies of file 5, chunk 70 exist on volume 3 for jobs 1 and 2, and on volume 4 for job 2.
TEST_F(ReplayCopies, UpdatesAndRemovalsReachEveryJobsCopies) {
    addCopy(5, 3, 70, 1, 0);
    addCopy(5, 3, 70, 2, 0);
    addCopy(5, 4, 70, 2, 0);
    MMTempDeletedAF_t key;
    key.archFileId = 5;
    key.VolumeId = 3;
    key.ArchChunkId = 70;
    // The key carries no job, so the update reaches the volume-3 copies of both jobs, setting
    // PruneStatus 2 and subStoreBitField 8.
    ASSERT_EQ(copies.updateDeletedAF(key, 2, 8, 16, nullptr), 0);
    MMTempDeletedAF_t row;
    ASSERT_EQ(copies.getInfo(5, 3, 70, 2, row, nullptr), 0);
    EXPECT_EQ(row.PruneStatus, 2);
    EXPECT_EQ(row.subStoreBitField, 8);
    MMTempDeletedAF_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(copies.getList(5, 3, 70, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].AdminJobId + list[1].AdminJobId, 3);
    copies.DeleteList(list, __FILE__, __LINE__);
    // Job 1's copy now counts as replayed, which shows the update by key reached a job other than
    // 2.
    ASSERT_EQ(copies.getReplayedCount(1, count, nullptr), 0);
    EXPECT_EQ(count, 1);

    // Removal by the same key drops both volume-3 copies, leaving job 2 with only its volume-4
    // copy.
    ASSERT_EQ(copies.removeDeletedAF(key, nullptr), 0);
    ASSERT_EQ(copies.getTotalCount(2, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    // With VolumeId 0 the removal also takes the volume-4 copy, so job 2's total falls to 0.
    key.VolumeId = 0;
    ASSERT_EQ(copies.removeDeletedAF(key, nullptr), 0);
    ASSERT_EQ(copies.getTotalCount(2, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(copies.removeDeletedAF(4, nullptr), 0);  // nothing left of store 4: still success

    // The row still holds PruneStatus 2 from the earlier read; the failed look-up resets it to 0.
    EXPECT_EQ(copies.getInfo(0, 3, 0, row, nullptr), -1);
    EXPECT_EQ(copies.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(row.PruneStatus, 0);
}

// ---- Reconciliation tasks -----------------------------------------------------------------------

class ReconTasks : public VolumeFixture {
protected:
    // Returns the row as addVolReconTask left it, so callers see the StatusUpdateTime that the add
    // stamped over the 5 set here. EXPECT_EQ is used because ASSERT_EQ cannot sit in a helper that
    // returns a value.
    MMVolReconTask_t addTask(int job, int copy, int library, int mountPath) {
        MMVolReconTask_t row;
        row.AdminJobId = job;
        row.CopyId = copy;
        row.LibraryId = library;
        row.MountPathId = mountPath;
        row.StatusUpdateTime = 5;
        EXPECT_EQ(tasks.addVolReconTask(row, nullptr), 0);
        return row;
    }

    MMVolReconTaskDB tasks{logger};
};

// Tasks are added out of key order: job 2 copy 1, then job 1 copy 9, then job 1 copy 2.
TEST_F(ReconTasks, AddStampsTheClockAndListsComeInKeyOrder) {
    const MMVolReconTask_t added = addTask(2, 1, 1, 1);
    EXPECT_EQ(added.StatusUpdateTime, kNow);
    addTask(1, 9, 1, 1);
    addTask(1, 2, 3, 4);
    MMVolReconTask_t* list = nullptr;
    int count = 0;
    // The list comes back as job 1 copy 2, job 1 copy 9, then job 2, which is ordered by job and
    // then by copy.
    ASSERT_EQ(tasks.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0].CopyId, 2);
    EXPECT_EQ(list[1].CopyId, 9);
    EXPECT_EQ(list[2].AdminJobId, 2);
    tasks.DeleteList(list, nullptr, 0);
    // This task has the same job, copy, library and mount path as an existing one.
    MMVolReconTask_t duplicate = added;
    EXPECT_EQ(tasks.addVolReconTask(duplicate, nullptr), -1);
    EXPECT_EQ(tasks.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
}

// The limit passed is 3 characters. "abc" passes at exactly 3, the empty string and null also
// pass, and "abcd" is refused.
TEST_F(ReconTasks, TextChecksOfBothClassesRefuseOnlyTheTooLong) {
    MMTempDeletedAFDB copies(logger);
    struct Case {
        const char* text;
        int answer;
    };
    for (const Case& c : {Case{"abc", 0}, Case{"", 0}, Case{nullptr, 0}, Case{"abcd", -1}}) {
        const char* shown = c.text ? c.text : "(null)";
        // Error state is cleared before each case, so a refusal in one case cannot make the next
        // case look refused.
        tasks.setError(0);
        copies.setError(0);
        tasks.setErrorFlag(false);
        copies.setErrorFlag(false);
        EXPECT_EQ(tasks.checkString(c.text, 3), c.answer) << shown;
        EXPECT_EQ(copies.checkString(c.text, 3), c.answer) << shown;
        EXPECT_EQ(tasks.getErrorFlag(), c.answer != 0) << shown;
        EXPECT_EQ(copies.getErrorCode(), c.answer ? MM_STATUS_STRING_TOO_LONG : 0) << shown;
    }
}

// StatusUpdateTime is written from the clock, so after a 30-second advance it reads kNow + 30.
TEST_F(ReconTasks, StatusChangeWritesBothColumnsOrNeither) {
    addTask(1, 2, 3, 4);
    clock.advance(std::chrono::seconds(30));
    ASSERT_EQ(tasks.updateVolReconTaskStatus(1, 2, 3, 4, 6, nullptr), 0);
    MMVolReconTask_t row;
    ASSERT_EQ(tasks.getInfo(1, 2, 3, 4, row, nullptr), 0);
    EXPECT_EQ(row.Status, 6);
    EXPECT_EQ(row.StatusUpdateTime, kNow + 30);

    clock.advance(std::chrono::seconds(30));
    // passFirst = 1 lets one update operation through and fails the next. The call answers -1, and
    // the re-read row still has Status 6 and kNow + 30, not 9 and kNow + 60.
    db::injectFailure("MMVolReconTask", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(tasks.updateVolReconTaskStatus(1, 2, 3, 4, 9, nullptr), -1);
    ASSERT_EQ(tasks.getInfo(1, 2, 3, 4, row, nullptr), 0);
    EXPECT_EQ(row.Status, 6);
    EXPECT_EQ(row.StatusUpdateTime, kNow + 30);

    db::clearInjectedFailures();
    EXPECT_EQ(tasks.updateVolReconTaskStatus(1LL << 33, 2, 3, 4, 9, nullptr), 0);  // matches no task
    // Job 5 has no task either; a status change that matches nothing is still success.
    EXPECT_EQ(tasks.updateVolReconTaskStatus(5, 2, 3, 4, 9, nullptr), 0);
    row.Status = 1;
    row.AdminJobId = 5;
    // Unlike the status change, the whole-row update fails when no task matches the key.
    EXPECT_EQ(tasks.updateVolReconTask(row, nullptr), -1);
    EXPECT_EQ(tasks.getErrorCode(), MM_STATUS_UPDATE_FAILED);
}

// Column names match without regard to case, so "chunkspruned" is accepted. A text column, a name
// carrying another assignment, and null are each refused with INVALID_ARGUMENT.
TEST_F(ReconTasks, OnlyDeclaredIntegerColumnsReachTheSetText) {
    addTask(1, 2, 3, 4);
    struct Case {
        const char* column;
        int answer;
    };
    for (const Case& c : {Case{"chunkspruned", 0}, Case{"AdminTaskOptions", 0}, Case{"ReserveFieldStr", -1},
                          Case{"Status = 0, ChunksPruned", -1}, Case{nullptr, -1}}) {
        EXPECT_EQ(tasks.setIntValueForField(1, 2, 3, 4, c.column, 7, nullptr), c.answer) << (c.column ? c.column : "null");
        if (c.answer == -1) {
            EXPECT_EQ(tasks.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
        }
    }
    MMVolReconTask_t row;
    ASSERT_EQ(tasks.getInfo(1, 2, 3, 4, row, nullptr), 0);
    // ChunksPruned holds the 7 written by the accepted calls.
    EXPECT_EQ(row.ChunksPruned, 7);
    EXPECT_EQ(row.Status, 0);
    ASSERT_EQ(tasks.updateVolReconTaskOption(1, 2, 3, 4, 12, nullptr), 0);
    ASSERT_EQ(tasks.removeVolReconTask(1, 2, 3, 4, nullptr), 0);
    // Removing the same task a second time still answers 0.
    EXPECT_EQ(tasks.removeVolReconTask(1, 2, 3, 4, nullptr), 0);
}

// ---- Mount history ----------------------------------------------------------------------------

class MountHistory : public VolumeFixture {
protected:
    // ClientId is the host narrowed to int, and JobId 1 << 40 checks that the 64-bit job id
    // survives storage. The return value is the MountHistoryId that add fills in.
    int addMount(int media, int drive, unsigned long host) {
        MMMountHistory_t row;
        row.MediaId = media;
        row.DriveId = drive;
        row.ClientId = static_cast<int>(host);
        row.JobId = 1LL << 40;
        EXPECT_EQ(history.add(row, nullptr), 0);
        return row.MountHistoryId;
    }

    MMMountHistoryDB history{logger};
};

// The row is added with only MediaId set, and add stamps MountFinishTime from the clock.
TEST_F(MountHistory, AddStampsTheUtcSecondAndListsSelectByColumn) {
    MMMountHistory_t row;
    row.MediaId = 7;
    ASSERT_EQ(history.add(row, nullptr), 0);
    // The stamp is kNow broken down in UTC to whole seconds, with a fraction of 0.
    const tagTIMESTAMP_STRUCT t = row.MountFinishTime.timestamp();
    EXPECT_EQ(t.year, 2023);
    EXPECT_EQ(t.month, 11);
    EXPECT_EQ(t.day, 14);
    EXPECT_EQ(t.hour, 22);
    EXPECT_EQ(t.minute, 13);
    EXPECT_EQ(t.second, 20);
    EXPECT_EQ(t.fraction, 0u);
    const int second = addMount(7, 3, 40);
    // Ids grow with each add.
    EXPECT_GT(second, row.MountHistoryId);
    addMount(8, 3, 41);

    MMMountHistory_t* list = nullptr;
    int count = 0;
    // Of the three rows (media 7 host 0, media 7 drive 3 host 40, media 8 drive 3 host 41), only
    // the second has media 7 and host 40.
    ASSERT_EQ(history.getListForMediaAndHost(7, 40, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].JobId, 1LL << 40);
    history.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(history.getListForDrvAndHost(3, 41, list, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    history.DeleteList(list, __FILE__, __LINE__);
    // No row has drive 9, so the count is 0 and the pointer stays null.
    ASSERT_EQ(history.getListForDrvAndMedia(9, 7, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(MountHistory, PruneDeletesRowsOlderThanTheCutOff) {
    // The old row is stamped kNow, and the recent one kNow plus three days.
    const int old = addMount(1, 1, 1);
    clock.advance(std::chrono::hours(24 * 3));
    const int recent = addMount(2, 1, 1);
    // The clock now stands at kNow plus five days and one second.
    clock.advance(std::chrono::hours(24 * 2) + std::chrono::seconds(1));
    ASSERT_EQ(history.prune(5, nullptr), 0);  // cut-off one second after the old row
    MMMountHistory_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(history.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].MountHistoryId, recent);
    EXPECT_NE(list[0].MountHistoryId, old);
    history.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(history.prune(2, nullptr), 0);  // cut-off one second after the recent row
    ASSERT_EQ(history.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    // A negative age is refused with INVALID_ARGUMENT.
    EXPECT_EQ(history.prune(-1, nullptr), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace mmdb::test
