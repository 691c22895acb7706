// Mount-path move batches and volumes, move jobs of a host, and tape-to-tape copy records.
#include <gtest/gtest.h>

#include <clocale>
#include <list>
#include <string>
#include <vector>

#include "Db/Tbl/MMTapetoTapeCopyInfo.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/storage/StorageFixture.h"

namespace mmdb::test {
namespace {

// Seeds two moves, 1 for job 70 and 2 for job 71, each at phase 0, status 0 and batch 0.
class MountPathMoves : public StorageFixture {
protected:
    void SetUp() override {
        StorageFixture::SetUp();
        sql("INSERT INTO MMMountPathMove (MoveId, JobId, PhaseId, Status, CurrBatchId) VALUES (1, 70, 0, 0, 0), "
            "(2, 71, 0, 0, 0)");
    }
    // Renders every volume row as move:volume:batch in a fixed order, so the whole table compares
    // as one string.
    static std::string volumes() {
        return joined("SELECT MoveId || ':' || VolumeId || ':' || BatchId FROM MMMPMovePhaseToVolume ORDER BY MoveId, "
                      "VolumeId");
    }
};

TEST_F(MountPathMoves, ABatchIsCreatedOnce) {
    ASSERT_EQ(misc.checkAndInsertIntoMMMountPathMoveBatches(1, 1, 30, 2), 0);
    // A repeat for move 1, batch 1 still answers 0, but the row keeps the first call's stream 30
    // and phase 2, not 31 and 3.
    ASSERT_EQ(misc.checkAndInsertIntoMMMountPathMoveBatches(1, 1, 31, 3), 0);
    ASSERT_EQ(misc.checkAndInsertIntoMMMountPathMoveBatches(1, 2, 32, 2), 0);
    // New batches start with DataCopiedMB 0.
    EXPECT_EQ(joined("SELECT BatchId || ':' || StreamId || ':' || PhaseId || ':' || DataCopiedMB FROM "
                     "MMMountPathMoveBatches ORDER BY BatchId"),
              "1:30:2:0,2:32:2:0");
    // If the batch table cannot be opened, the call answers -1.
    db::injectFailure("MMMountPathMoveBatches", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(misc.checkAndInsertIntoMMMountPathMoveBatches(1, 3, 33, 2), -1);
}

TEST_F(MountPathMoves, TheVolumesOfABatchAreRecordedTogether) {
    // An empty volume list succeeds and writes nothing.
    ASSERT_EQ(misc.populateMMMountPathToVolumeTable(1, {}, 1), 0);
    EXPECT_EQ(volumes(), "") << "no volume recorded";
    // Volume 10 is listed twice in one call, yet only one row results.
    ASSERT_EQ(misc.populateMMMountPathToVolumeTable(1, {10, 11, 10}, 1), 0);
    ASSERT_EQ(misc.populateMMMountPathToVolumeTable(1, {11, 12}, 2), 0);  // 11 keeps batch 1
    ASSERT_EQ(misc.populateMMMountPathToVolumeTable(2, {11}, 5), 0);      // another move
    // Rows are keyed by move and volume, so move 2 can record volume 11 as well.
    EXPECT_EQ(volumes(), "1:10:1,1:11:1,1:12:2,2:11:5");

    // The second insert fails: the first volume of the call is undone too.
    db::injectFailure("MMMPMovePhaseToVolume", 1105, {.operations = db::Op::Insert, .passFirst = 1});
    EXPECT_EQ(misc.populateMMMountPathToVolumeTable(1, {20, 21, 22}, 3), -1);
    // A failing commit also answers -1 and leaves volume 23 unrecorded, so each call's inserts
    // stand or fall together.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(misc.populateMMMountPathToVolumeTable(1, {23}, 3), -1);
    // The table is exactly as it was before both failing calls.
    EXPECT_EQ(volumes(), "1:10:1,1:11:1,1:12:2,2:11:5");
}

TEST_F(MountPathMoves, PhaseBatchAndCleanUp) {
    ASSERT_EQ(misc.updateMMountPathMovePhaseAndBatchId(1, 2, 4), 0);
    EXPECT_EQ(value("SELECT PhaseId || ':' || CurrBatchId FROM MMMountPathMove WHERE MoveId = 1"), "2:4");
    // Move 9 has no MMMountPathMove row, so the update answers -1.
    EXPECT_EQ(misc.updateMMountPathMovePhaseAndBatchId(9, 2, 4), -1);

    ASSERT_EQ(misc.populateMMMountPathToVolumeTable(1, {10, 11}, 1), 0);
    ASSERT_EQ(misc.populateMMMountPathToVolumeTable(2, {10}, 1), 0);
    ASSERT_EQ(misc.checkAndInsertIntoMMMountPathMoveBatches(1, 1, 30, 2), 0);
    // Cleanup of move 1 drops only its own volume rows and sets status 1 and phase 3; the batch
    // row inserted just before is kept.
    ASSERT_EQ(misc.cleanupMountPathMoveTables(1), 0);
    EXPECT_EQ(volumes(), "2:10:1");
    EXPECT_EQ(value("SELECT Status || ':' || PhaseId FROM MMMountPathMove WHERE MoveId = 1"), "1:3");
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMMountPathMoveBatches"), "1");

    // Again, now without volume rows; and a move with no row at all.
    sql("UPDATE MMMountPathMove SET Status = 0, PhaseId = 0");
    // With no volume rows left, cleanup still succeeds and sets status 1 and phase 3 again.
    ASSERT_EQ(misc.cleanupMountPathMoveTables(1), 0);
    EXPECT_EQ(value("SELECT Status || ':' || PhaseId FROM MMMountPathMove WHERE MoveId = 1"), "1:3");
    // A move without a row answers -1.
    EXPECT_EQ(misc.cleanupMountPathMoveTables(9), -1);
}

TEST_F(MountPathMoves, MoveJobsOfAHostAsSourceOrTarget) {
    // Jobs 1-2 move mount paths, 3 a partition, 4 has a request without streams; job 1 has two
    // rows (two installation domains) and two streams on host 7.
    sql("INSERT INTO JMAdminJobInfoTable (jobId, tarrovinId, opType) VALUES (1, 2, 125), (1, 3, 125), (2, 2, 125), "
        "(3, 2, 99), (4, 2, 125)");
    sql("INSERT INTO MMDataTransferRequest (TransferId, JobId) VALUES (10, 1), (20, 2), (30, 3), (40, 4)");
    // Host 7 is the source of stream 1 and the target of stream 2, both in transfer 10 of job 1.
    sql("INSERT INTO MMDataTransferStreams (TransferStreamId, TransferId, SourceMAClientId, TargetMAClientId) VALUES "
        "(1, 10, 7, 8), (2, 10, 9, 7), (3, 20, 8, 9), (4, 30, 9, 7)");
    // The stale 99 shows that the call replaces the vector's contents rather than appending.
    std::vector<int> jobs{99};
    ASSERT_EQ(misc.getMPMoveJobListProcessingByAnMA(7, jobs, nullptr), 0);
    EXPECT_EQ(jobs, (std::vector<int>{1, 1}));
    ASSERT_EQ(misc.getMPMoveJobListProcessingByAnMA(9, jobs, nullptr), 0);
    // Job 1 appears twice for host 9 too, though only stream 2 touches host 9; the repeat follows
    // job 1's two JMAdminJobInfoTable rows, not its streams.
    EXPECT_EQ(jobs, (std::vector<int>{1, 1, 2}));
    ASSERT_EQ(misc.getDDBMoveJobListProcessingByAnMA(7, jobs, nullptr), 0);
    // The DDB variant lists job 3, whose opType is 99 and whose stream 4 targets host 7; job 4 has
    // no stream, so it never appears.
    EXPECT_EQ(jobs, (std::vector<int>{3}));
    ASSERT_EQ(misc.getDDBMoveJobListProcessingByAnMA(5, jobs, nullptr), 0);
    // A host on no stream gives an empty list and status 0.
    EXPECT_TRUE(jobs.empty());

    jobs = {42};
    // The second fetch fails: the call answers -1 and keeps the job it had already read.
    db::injectFailure("JMAdminJobInfoTable", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    EXPECT_EQ(misc.getMPMoveJobListProcessingByAnMA(7, jobs, nullptr), -1);
    EXPECT_EQ(jobs, (std::vector<int>{1}));
}

class TapeCopies : public StorageFixture {
protected:
    // Fills the identity, media, library and file-marker fields; the progress fields stay unset
    // until a test writes them.
    static Tape2TapeCopyDS copyOf(long long jobId) {
        Tape2TapeCopyDS copy;
        copy.JobId = jobId;
        copy.TargetMediaId = 21;
        copy.SourceMediaId = 11;
        copy.SourceLibraryId = 3;
        copy.TargetLibraryId = 4;
        copy.RevevEzuzeId = 9;
        copy.StartFM = 2;
        copy.EndFM = 8;
        copy.Flags = 0x10;
        return copy;
    }
};

TEST_F(TapeCopies, TheRecordOfAJobIsCreatedOnce) {
    // 1 << 33 | 5 is 8589934597, beyond 32 bits, so the JobId column must keep 64 bits.
    Tape2TapeCopyDS copy = copyOf(1LL << 33 | 5);
    ASSERT_EQ(misc.checkAndInsertIntoTapeToTapeCopyTbl(copy), 0);
    // The insert writes the new row's id back into the record.
    ASSERT_GT(copy.TapeCopyId, 0);
    // On insert, CopyJobStatus is 1, RevevEzuzeId 9 fills both source and target columns, Flags
    // 0x10 is read back as 16, LastUpdateTime is 0 and ReadDriveAccessPath is empty or null.
    EXPECT_EQ(value("SELECT JobId || ',' || SourceMediaId || ',' || TargetMediaId || ',' || StartFM || ',' || EndFM "
                    "|| ',' || CopyJobStatus || ',' || SourceLibraryId || ',' || TargetLibraryId || ',' || "
                    "SourceRevevEzuzeId || ',' || TargetRevevEzuzeId || ',' || Flags || ',' || LastUpdateTime || ',' "
                    "|| COALESCE(ReadDriveAccessPath, '') FROM MMTapetoTapeCopyInfo"),
              std::to_string(1LL << 33 | 5) + ",11,21,2,8,1,3,4,9,9,16,0,");
    // A real number is read as one: its text differs between the back ends.
    const auto copied = queryRows("SELECT DataCopiedMB FROM MMTapetoTapeCopyInfo");
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_FALSE(db::isNull(copied[0][0]));
    EXPECT_EQ(db::asReal(copied[0][0]), 0.0);

    // Another record for the same job gets the existing id and changes nothing, even with a
    // different source media.
    Tape2TapeCopyDS again = copyOf(1LL << 33 | 5);
    again.SourceMediaId = 99;
    ASSERT_EQ(misc.checkAndInsertIntoTapeToTapeCopyTbl(again), 0);
    EXPECT_EQ(again.TapeCopyId, copy.TapeCopyId);
    EXPECT_EQ(joined("SELECT SourceMediaId FROM MMTapetoTapeCopyInfo"), "11") << "one row, as first written";

    // A failing insert answers -1 with MM_STATUS_INSERT_FAILED.
    db::injectFailure("MMTapetoTapeCopyInfo", 1105, {.operations = db::Op::Insert});
    Tape2TapeCopyDS failing = copyOf(6);
    EXPECT_EQ(misc.checkAndInsertIntoTapeToTapeCopyTbl(failing), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_INSERT_FAILED);

    db::injectFailure("MMTapetoTapeCopyInfo", 1105, {.operations = db::Op::Fetch});
    // Job 6 was never stored, and the failed check leaves only the first job's row.
    EXPECT_EQ(misc.checkAndInsertIntoTapeToTapeCopyTbl(failing), -1) << "a failed look-up inserts nothing";
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMTapetoTapeCopyInfo"), "1");
}

TEST_F(TapeCopies, ProgressIsWrittenInTheCLocale) {
    Tape2TapeCopyDS copy = copyOf(5);
    ASSERT_EQ(misc.checkAndInsertIntoTapeToTapeCopyTbl(copy), 0);
    copy.DataToCopyMB = 100.5f;
    copy.DataCopiedMB = 25.25f;
    copy.CurrentTransferSpeed = 3.75f;
    // Saves the numeric locale so it can be restored; otherwise later tests would run with a
    // decimal comma.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Tries two locales that use a decimal comma; if neither is installed, the call runs in the C
    // locale and the test only logs it.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") != nullptr;
    const MmStatus answer = misc.updateTape2TapeCopyProgress(copy);
    // The locale is restored before any assertion, so a failing ASSERT cannot leave it switched.
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_EQ(answer, 0);
    if (!switched) GTEST_LOG_(INFO) << "no locale with a decimal comma is installed; ran in the C locale";
    MMTapetoTapeCopyInfo_t row;
    // Reading back exact values shows the floats were written with a decimal point; the update
    // also sets LastUpdateTime.
    ASSERT_EQ(misc.getTapeCopyInfoByJobId(5, row), 0);
    EXPECT_FLOAT_EQ(row.DataToCopyMB, 100.5f);
    EXPECT_FLOAT_EQ(row.DataCopiedMB, 25.25f);
    EXPECT_FLOAT_EQ(row.CurrentTransferSpeed, 3.75f);
    EXPECT_GT(row.LastUpdateTime, 0);

    ASSERT_EQ(misc.setTape2TapeCopyJobStatus(copy.TapeCopyId, 4, nullptr), 0);
    EXPECT_EQ(value("SELECT CopyJobStatus FROM MMTapetoTapeCopyInfo"), "4");

    // No row has this id: both updates answer -1 with MM_STATUS_UPDATE_FAILED, and the code is
    // reset in between so the second check cannot pass on the first call's error.
    copy.TapeCopyId += 1;
    EXPECT_EQ(misc.updateTape2TapeCopyProgress(copy), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    misc.setErrorCode(0);
    EXPECT_EQ(misc.setTape2TapeCopyJobStatus(copy.TapeCopyId, 4, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    // Flags preset to 77 shows that a missed look-up leaves the record untouched.
    row.Flags = 77;
    EXPECT_EQ(misc.getTapeCopyInfoByJobId(6, row), -1);
    EXPECT_EQ(row.Flags, 77);
}

}  // namespace
}  // namespace mmdb::test
