// Deleted archive files: removal outcomes, recycle markers, the deduplication bits, the
// procedure answers and the content-index selection.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "MediaManager/DBInterface/MMDeletedAFDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/CaptureLog.h"
#include "tests/volumes/VolumeFixture.h"

namespace mmdb::test {
namespace {

// Runs MMDeletedAFDB against the fixture database. Its helpers insert MMDeletedAF rows and count
// them through the class's own query path.
class DeletedAF : public VolumeFixture {
protected:
    // One test overrides the fast-only setting; clearing it here keeps it from reaching later
    // tests.
    void TearDown() override {
        config::clearOverride("MediaManager", "MMCIPruneFastOnly");
        VolumeFixture::TearDown();
    }

    // An archive-file row (file, volume, chunk, mount path).
    void addRow(int file, int volume, long long chunk, int mountPath = 0, int retry = 0) {
        // Every row starts with Status 0, subStoreBitField 1 and sidbPruningFlag 1; mount path and
        // retry default to 0.
        sql("INSERT INTO MMDeletedAF (archFileId, VolumeId, ArchChunkId, MountPathId, Retry, Status, "
            "subStoreBitField, sidbPruningFlag) VALUES (" +
            std::to_string(file) + ", " + std::to_string(volume) + ", " + std::to_string(chunk) + ", " +
            std::to_string(mountPath) + ", " + std::to_string(retry) + ", 0, 1, 1)");
    }

    // Counts through GetListForQuery rather than raw SQL and frees the list with DeleteList. The
    // count starts at -1, so a read that sets nothing shows up as -1.
    int rows(const std::string& where = "1 = 1") {
        MMDeletedAF_t* list = nullptr;
        int count = -1;
        std::string text = where;
        EXPECT_EQ(deleted.GetListForQuery(text.data(), nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
        deleted.DeleteList(list, __FILE__, __LINE__);
        return count;
    }

    // Each test gets its own instance, built on the fixture's logger.
    MMDeletedAFDB deleted{logger};
};

TEST_F(DeletedAF, RemoveDeletedAFOutcomes) {
    // Proc is how archFileSubStoreRemove answers, and Del is how the row delete goes. Each case
    // names the expected return and how many of the two rows are left.
    enum class Proc { Row, NegativeCode, NoRow, Failure };
    enum class Del { Rows, None, Failure };
    struct Case {
        Proc proc;
        Del del;
        int answer;
        int rowsLeft;
    };
    // A normal answer with a matching delete returns 0 and leaves only file 6. File 9 matches no
    // row, so the call returns 0, both rows stay and DELETE_FAILED is recorded. A failing delete
    // returns -1. A negative code or a failed call returns -1 before deleting. An empty answer
    // still deletes.
    for (const Case& c : {Case{Proc::Row, Del::Rows, 0, 1}, Case{Proc::Row, Del::None, 0, 2},
                          Case{Proc::Row, Del::Failure, -1, 2}, Case{Proc::NegativeCode, Del::Rows, -1, 2},
                          Case{Proc::NoRow, Del::Rows, 0, 1}, Case{Proc::Failure, Del::Rows, -1, 2}}) {
        sql("DELETE FROM MMDeletedAF");
        addRow(5, 3, 70);
        addRow(6, 3, 71);
        // c is captured by value, so each iteration's stub answers for its own case.
        db::registerProcedure("archFileSubStoreRemove", [c](db::ProcedureCall&) {
            switch (c.proc) {
                case Proc::Row: return answer({{std::int64_t{0}, std::int64_t{1}}});
                case Proc::NegativeCode: return answer({{std::int64_t{-1}, std::int64_t{0}}});
                case Proc::NoRow: return answer({});
                case Proc::Failure: break;
            }
            // A result carrying rc 1105 and no rows makes the call itself fail.
            db::ProcedureResult failed;
            failed.rc = 1105;
            return failed;
        });
        if (c.del == Del::Failure) db::injectFailure("MMDeletedAF", 1105, {.operations = db::Op::Delete});
        MMDeletedAF_t row;
        // File 9 belongs to the Del::None case: no row has it, so the delete removes nothing.
        row.archFileId = c.del == Del::None ? 9 : 5;
        row.VolumeId = 3;
        row.ArchChunkId = 70;
        // Clearing the code first lets the check below prove that the negative-code and
        // failed-call paths return -1 without setting an error code.
        deleted.setErrorCode(0);
        const int answer = deleted.removeDeletedAF(row, nullptr);
        EXPECT_EQ(answer, c.answer) << static_cast<int>(c.proc) << "/" << static_cast<int>(c.del);
        EXPECT_EQ(rows(), c.rowsLeft) << static_cast<int>(c.proc) << "/" << static_cast<int>(c.del);
        if (c.proc == Proc::NegativeCode || c.proc == Proc::Failure) {
            EXPECT_EQ(deleted.getErrorCode(), 0);  // the error state is left as it was
        }
        if (c.del == Del::None) {
            EXPECT_EQ(deleted.getErrorCode(), MM_STATUS_DELETE_FAILED);
        }
        // Cleared each round, so one case's delete failure does not carry into the next.
        db::clearInjectedFailures();
    }
    // Restores the built-in procedures that the stub replaced.
    db::installBuiltIns();
}

TEST_F(DeletedAF, RemovalWithoutVolumeReachesEveryVolumeAndByMountPathItsRows) {
    addRow(5, 4, 70, 9);
    addRow(5, 3, 70);
    addRow(6, 4, 71, 9);
    addRow(7, 4, 72, 8);
    MMDeletedAF_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(deleted.getList(list, count, nullptr), 0);  // every row, by volume
    ASSERT_EQ(count, 4);
    // Volume 3 comes back first even though the volume 4 rows were inserted before it.
    EXPECT_EQ(list[0].VolumeId, 3);
    EXPECT_EQ(list[3].VolumeId, 4);
    deleted.DeleteList(list, __FILE__, __LINE__);
    MMDeletedAF_t row;
    row.archFileId = 5;
    row.ArchChunkId = 70;
    // VolumeId is left at its default, and the removal takes file 5, chunk 70, from both volumes 4
    // and 3, so four rows become two.
    ASSERT_EQ(deleted.removeDeletedAF(row, nullptr), 0);
    EXPECT_EQ(rows(), 2);
    // The int overload removes by mount path. The row of file 6 on mount path 9 goes, leaving the
    // one on mount path 8.
    ASSERT_EQ(deleted.removeDeletedAF(9, nullptr), 0);
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(rows("MountPathId = 8"), 1);
}

// Each decoy differs from the wanted row in one key only; the wanted row alone has a retry count.
TEST_F(DeletedAF, KeyedReadsMatchFileVolumeAndChunkTogether) {
    addRow(5, 3, 70, 0, 1);
    addRow(6, 3, 70);
    addRow(5, 4, 70);
    addRow(5, 3, 71);
    MMDeletedAF_t* list = nullptr;
    int count = 0;
    // Only the row matching all three keys comes back, as its retry of 1 shows; getInfo below
    // applies the same match.
    ASSERT_EQ(deleted.getList(5, 3, 70, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].Retry, 1);
    deleted.DeleteList(list, __FILE__, __LINE__);
    MMDeletedAF_t row;
    ASSERT_EQ(deleted.getInfo(5, 3, 70, row, nullptr), 0);
    EXPECT_EQ(row.Retry, 1);
}

TEST_F(DeletedAF, CallersTransactionIsNeitherCommittedNorRolledBackOnFailure) {
    addRow(5, 3, 70);
    // A negative code from the procedure makes the removal fail after the caller's transaction has
    // already been given work.
    db::registerProcedure("archFileSubStoreRemove",
                          [](db::ProcedureCall&) { return answer({{std::int64_t{-1}, std::int64_t{0}}}); });
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    addRow(6, 3, 71);
    MMDeletedAF_t row;
    row.archFileId = 5;
    row.VolumeId = 3;
    row.ArchChunkId = 70;
    // The failure neither commits nor rolls back the passed transaction, so the commit below still
    // succeeds. Two rows afterwards means file 5 was not removed and file 6 was kept.
    EXPECT_EQ(deleted.removeDeletedAF(row, &tran), -1);
    ASSERT_EQ(tran.commitTran(false), 0);  // still open, and its earlier work stays
    EXPECT_EQ(rows(), 2);
    db::installBuiltIns();
}

TEST_F(DeletedAF, RecycleMarkersAreAddedOnlyForVolumesWithoutRows) {
    addRow(5, 3, 70);
    // Volume 3 already has a row, so no marker is added and its count stays at 1.
    ASSERT_EQ(deleted.AddVolumeForRecycle(3, nullptr), 0);
    EXPECT_EQ(rows("VolumeId = 3"), 1);

    // The same thread's uncommitted marker is seen: one marker after two calls.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // The second call inside the same open transaction sees the first call's uncommitted marker.
    // The call after the commit sees it too, so three calls leave one marker.
    ASSERT_EQ(deleted.AddVolumeForRecycle(4, &tran), 0);
    ASSERT_EQ(deleted.AddVolumeForRecycle(4, &tran), 0);
    ASSERT_EQ(tran.commitTran(false), 0);
    ASSERT_EQ(deleted.AddVolumeForRecycle(4, nullptr), 0);
    // A marker is a row with archFileId 0, chunk 0 and Status 0.
    EXPECT_EQ(rows("VolumeId = 4 AND archFileId = 0 AND ArchChunkId = 0 AND Status = 0"), 1);
}

TEST_F(DeletedAF, RecycleVolumeStopsAtTheFirstFailureAndKeepsEarlierMarkers) {
    MMVolume_t list[3];
    list[0].VolumeId = 11;
    list[1].VolumeId = 12;
    list[2].VolumeId = 13;
    bool cleaned = false;
    // The flag shows whether the database-side recycling ran; the stub answers 2 as the recycled
    // count.
    db::registerProcedure("RecycleVolumesInDeletedAF", [&](db::ProcedureCall&) {
        cleaned = true;
        return answer({{std::int64_t{2}}});
    });
    // passFirst = 1 lets volume 11's marker insert through and fails the one for volume 12.
    db::injectFailure("MMDeletedAF", 1105, {.operations = db::Op::Insert, .passFirst = 1});
    int recycled = 77;
    // On the failure the call returns -1 at once. The recycled count keeps its 77, the procedure
    // is not called, volume 11's marker stays and volume 13 is not reached.
    EXPECT_EQ(deleted.RecycleVolume(list, 3, recycled, 0, nullptr), -1);
    EXPECT_EQ(recycled, 77);
    EXPECT_FALSE(cleaned);
    EXPECT_EQ(rows("VolumeId = 11"), 1);
    EXPECT_EQ(rows("VolumeId = 12 OR VolumeId = 13"), 0);

    db::clearInjectedFailures();
    // A count of 0 adds no markers but still calls the procedure, whose answer 2 becomes the
    // recycled count.
    ASSERT_EQ(deleted.RecycleVolume(list, 0, recycled, 0, nullptr), 0);
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(recycled, 2);
    db::installBuiltIns();
}

TEST_F(DeletedAF, ShippedRecyclingRemovesMarkersOfVolumesWithoutChunks) {
    // The built-in procedure runs here. Volume 12 has a chunk of size 10, and volume 11 has one of
    // size 0.
    sql("INSERT INTO archChunk (id, tarrovinId, volumeId, physicalSize, logicalSize, flags) VALUES "
        "(1, 2, 12, 10, 10, 0), (2, 2, 11, 0, 0, 0)");
    MMVolume_t list[2];
    list[0].VolumeId = 11;  // its only chunk is empty: removed as invalid, then recycled
    list[1].VolumeId = 12;  // holds data
    int recycled = 0;
    ASSERT_EQ(deleted.RecycleVolume(list, 2, recycled, 0, nullptr), 0);
    // One volume is recycled: volume 11's marker is gone and volume 12's stays.
    EXPECT_EQ(recycled, 1);
    EXPECT_EQ(rows("VolumeId = 11"), 0);
    EXPECT_EQ(rows("VolumeId = 12"), 1);
}

TEST_F(DeletedAF, DeduplicationBitsSelectChunkOrVolumeAndOnlyAddBits) {
    // Two rows share chunk 7, on volumes 3 and 4. Volume 12 has one row on chunk 0 and one on
    // chunk 8.
    addRow(1, 3, 7);
    addRow(2, 4, 7);
    addRow(3, 12, 0);
    addRow(4, 12, 8);
    struct Case {
        int volume;
        long long chunk;
        int answer;
        const char* touched;  // rows whose subStoreBitField became 1 | 4
        int touchedCount;
    };
    // A nonzero chunk selects every row on that chunk, whatever the volume (2 rows). Chunk 0 with
    // volume 12 selects only that volume's chunk-0 row (1 row). Both zero, or chunk -1, is refused
    // with INVALID_ARGUMENT and changes nothing.
    for (const Case& c : {Case{0, 7, 0, "ArchChunkId = 7", 2}, Case{12, 0, 0, "VolumeId = 12 AND ArchChunkId = 0", 1},
                          Case{0, 0, -1, "", 0}, Case{12, -1, -1, "", 0}}) {
        // Resetting to 1 before each case makes the added bits visible: 1 | 4 = 5 and 1 | 2 = 3.
        sql("UPDATE MMDeletedAF SET subStoreBitField = 1, sidbPruningFlag = 1");
        // Bit 4 goes into subStoreBitField and bit 2 into sidbPruningFlag; the first argument
        // stays 99 in every case.
        EXPECT_EQ(deleted.updateDeletedAFSidbBits(99, c.volume, c.chunk, 4, 2, nullptr), c.answer) << c.chunk;
        EXPECT_EQ(rows("subStoreBitField = 5 AND sidbPruningFlag = 3"), c.touchedCount) << c.chunk;
        if (c.answer == -1) {
            EXPECT_EQ(deleted.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
        } else {
            // Checks that the touched rows are exactly those the case selects, not some other rows
            // of the same count.
            EXPECT_EQ(rows(std::string(c.touched) + " AND subStoreBitField = 5"), c.touchedCount);
        }
    }
}

TEST_F(DeletedAF, StatusRetryAndFailureCodeUpdates) {
    addRow(5, 3, 70, 0, 9);
    MMDeletedAF_t row;
    ASSERT_EQ(deleted.getInfo(5, 3, 70, row, nullptr), 0);
    row.Retry = 2;  // a stale copy sets the count back: the stored value is 3
    // The stored 9 is not read: the result 3 is built from the copy's 2, and Status takes the 4
    // passed.
    ASSERT_EQ(deleted.updateDeletedAF(row, 4, 1, nullptr), 0);
    ASSERT_EQ(deleted.setErrorCode(5, 3, 70, 17, nullptr), 0);
    ASSERT_EQ(deleted.getInfo(5, 3, 70, row, nullptr), 0);
    EXPECT_EQ(row.Retry, 3);
    EXPECT_EQ(row.Status, 4);
    EXPECT_EQ(row.FailureErrorCode, 17);
    // Matching no row is not an error for setErrorCode.
    EXPECT_EQ(deleted.setErrorCode(1, 1, 1, 17, nullptr), 0);  // no row matched

    // A missing row fails with ROW_NOT_FOUND and clears the output row, even though it held file 5
    // and retry 3 from the read before.
    EXPECT_EQ(deleted.getInfo(9, 9, 9, row, nullptr), -1);
    EXPECT_EQ(deleted.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(row.archFileId, 0);
    EXPECT_EQ(row.Retry, 0);

    sql("UPDATE MMDeletedAF SET SIDBStoreId = 4");
    int count = -1;
    // Only the single row was set to store 4, so the count is 1.
    ASSERT_EQ(deleted.GetRowsInTableForSIDBStore(4, count), 0);
    EXPECT_EQ(count, 1);
}

TEST_F(DeletedAF, ProcedureAnswersOfCleanupAndMagneticData) {
    bool has = true;
    // With no rows nothing is prunable, and the true set beforehand is overwritten.
    ASSERT_EQ(deleted.hasMagneticDataToPrune(has, nullptr), 0);
    EXPECT_FALSE(has);
    // A row on a volume with the disk format 10001 makes the answer true.
    const int volume = addVolumeRow("RecordingFormatId = 10001");
    addRow(5, volume, 70);
    ASSERT_EQ(deleted.hasMagneticDataToPrune(has, nullptr), 0);
    EXPECT_TRUE(has);

    ASSERT_EQ(deleted.cleanupDAF(nullptr), 0);
    db::registerProcedure("MMCleanDeletedAF", [](db::ProcedureCall&) { return answer({{std::int64_t{5}}}); });
    // A nonzero answer of MMCleanDeletedAF, here 5, counts as failure and records DELETE_FAILED.
    EXPECT_EQ(deleted.cleanupDAF(nullptr), -1);
    EXPECT_EQ(deleted.getErrorCode(), MM_STATUS_DELETE_FAILED);
    db::registerProcedure("RecycleVolumesInDeletedAF", [](db::ProcedureCall&) { return answer({}); });
    int recycled = 5;
    // An empty answer sets the recycled count to 0, replacing the 5.
    ASSERT_EQ(deleted.cleanDeletedAF(recycled, 0, nullptr), 0);
    EXPECT_EQ(recycled, 0);
    db::registerProcedure("MMHasPrunableMagData", [](db::ProcedureCall&) {
        db::ProcedureResult failed;
        failed.rc = 1105;
        return failed;
    });
    has = true;
    // On a failed call the flag is reset to false rather than left at true, and FETCH_FAILED is
    // recorded.
    EXPECT_EQ(deleted.hasMagneticDataToPrune(has, nullptr), -1);
    EXPECT_FALSE(has);
    EXPECT_EQ(deleted.getErrorCode(), MM_STATUS_FETCH_FAILED);
    db::installBuiltIns();
}

// ---- Content-index selection ------------------------------------------------------------------

db::ResultRow ciRow(int file, int tarrovin, int cloud, int app, int type) {
    // A result row has seven columns: file, tarrovin number, cloud, app and prune type, then two
    // zeros.
    return {std::int64_t{file}, std::int64_t{tarrovin}, std::int64_t{cloud}, std::int64_t{app}, std::int64_t{type},
            std::int64_t{0},    std::int64_t{0}};
}

TEST_F(DeletedAF, SelectionSortsRowsByPruneType) {
    std::vector<db::SqlValue> seen;
    // Records the inputs the selection passes and answers seven rows covering prune types 1, 2, 3,
    // 5 and 7.
    db::registerProcedure("MMGetContentIndexedAFilesToPrune", [&](db::ProcedureCall& call) {
        seen = call.inputs();
        return answer({ciRow(1, 2, 3, 0, 1), ciRow(2, 2, 0, 0, 1), ciRow(3, 2, 0, 5, 2), ciRow(4, 2, 0, 0, 2),
                       ciRow(5, 2, 0, 6, 3), ciRow(0, 0, 0, 0, 7), ciRow(7, 2, 3, 5, 5)});
    });
    // One element is already present, so expecting four shows that rows are appended rather than
    // the vector being replaced.
    std::vector<_PruneElem> first(1);
    std::vector<_PruneElem> vma;
    CaptureLog log;
    // Of the type 1 rows only file 1 (cloud 3) is added, and file 2 (cloud 0) is logged as not
    // added. Of types 2 and 3, the rows with a nonzero app (files 3 and 5) are added. The type 7
    // row goes to vma, and the type 5 row goes to neither.
    deleted.getContentIndexedAFilesToPrune(first, vma);
    ASSERT_EQ(first.size(), 4u);  // the element already there, then files 1, 3 and 5
    EXPECT_EQ(first[1].AFileId, 1);
    EXPECT_EQ(first[1].TarrovinNumber, 2);
    EXPECT_EQ(first[1].CloudId, 3);
    EXPECT_EQ(first[2].AFileId, 3);
    EXPECT_EQ(first[3].AFileId, 5);
    ASSERT_EQ(vma.size(), 1u);
    EXPECT_EQ(vma[0].PruneType, 7);
    // reserved is expected to be 0 for the vma element.
    EXPECT_EQ(vma[0].reserved, 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(db::asInt(seen[0]), 0);
    EXPECT_EQ(db::asInt(seen[1]), 0);  // setting absent
    // With the setting absent, the log says so and reports the old style.
    EXPECT_TRUE(log.contains("MediaManager/MMCIPruneFastOnly reg key not defined"));
    EXPECT_TRUE(log.contains("Old style pruning is active"));
    EXPECT_TRUE(log.contains("Adding AFile [1], TarrovinNum [2], CloudId [3], AppId [0], PruneType [1] for pruning.."));
    EXPECT_TRUE(log.contains("Adding VMA AFile [0], TarrovinNum [0], CloudId [0], AppId [0], PruneType [7]"));
    EXPECT_TRUE(log.contains("Did NOT add AFile [2], TarrovinNum [2], CloudId [0], AppId [0], PruneType [1]"));
    EXPECT_EQ(deleted.getErrorCode(), 0);

    // The re-pick takes only prune type 1, with the policy and flag 0.
    std::vector<_PruneElem> again;
    // 31 is passed as the first procedure input, replacing the 0 of the full selection.
    deleted.getRePickedCIAFilesToPruneByArchGroup(31, again);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].AFileId, 1);
    EXPECT_EQ(db::asInt(seen[0]), 31);
    db::installBuiltIns();
}

TEST_F(DeletedAF, FastOnlySettingReachesTheProcedure) {
    struct Case {
        const char* value;
        int passed;
        const char* line;
    };
    std::vector<db::SqlValue> seen;
    db::registerProcedure("MMGetContentIndexedAFilesToPrune", [&](db::ProcedureCall& call) {
        seen = call.inputs();
        return answer({});
    });
    // Value 0 is passed to the procedure as 0 and value 2 as 1; the raw value appears in the log.
    for (const Case& c : {Case{"0", 0, "Old style pruning is active. Both Fast and Solr clouds will be pruned."},
                          Case{"2", 1, "New style pruning is active. Only Fast clouds will be pruned."}}) {
        config::setOverride("MediaManager", "MMCIPruneFastOnly", c.value);
        CaptureLog log;
        std::vector<_PruneElem> first;
        std::vector<_PruneElem> vma;
        deleted.getContentIndexedAFilesToPrune(first, vma);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(db::asInt(seen[1]), c.passed) << c.value;
        EXPECT_TRUE(log.contains(std::string("reg key has value [") + c.value + "]")) << c.value;
        EXPECT_TRUE(log.contains(c.line)) << c.value;
    }
    db::installBuiltIns();
}

TEST_F(DeletedAF, FetchFailuresEitherFailWith262OrKeepTheRowsFetched) {
    db::registerProcedure("MMGetContentIndexedAFilesToPrune", [&](db::ProcedureCall& call) {
        // Writes in the selection's transaction show whether it was committed.
        call.exec("INSERT INTO MMDeletedAF (archFileId, VolumeId) VALUES (99, 99)");
        return answer({ciRow(1, 2, 3, 0, 1), ciRow(2, 2, 3, 0, 1), ciRow(3, 2, 3, 0, 1), ciRow(4, 2, 3, 0, 1)});
    });
    std::vector<_PruneElem> first;
    std::vector<_PruneElem> vma;
    // Failing the first fetch leaves the output empty, records GET_ROWS_FAILED and rolls back, so
    // row 99 is gone.
    db::injectFailure("MMGetContentIndexedAFilesToPrune", 1105, {.operations = db::Op::Fetch});
    deleted.getContentIndexedAFilesToPrune(first, vma);
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(deleted.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
    EXPECT_EQ(rows("archFileId = 99"), 0);

    db::clearInjectedFailures();
    // Cleared so the check below shows that this run set no error.
    deleted.setErrorCode(0);
    // Three fetches are let through and the fourth fails. The three rows fetched are kept, no
    // error is recorded and the transaction is committed, so row 99 stays.
    db::injectFailure("MMGetContentIndexedAFilesToPrune", 1105, {.operations = db::Op::Fetch, .passFirst = 3});
    deleted.getContentIndexedAFilesToPrune(first, vma);
    EXPECT_EQ(first.size(), 3u);
    EXPECT_EQ(deleted.getErrorCode(), 0);
    EXPECT_EQ(rows("archFileId = 99"), 1);
    db::installBuiltIns();
}

TEST_F(DeletedAF, SelectionsOfTwoThreadsNeverInterleave) {
    // inside counts the selections currently in the procedure, and most holds the highest count
    // seen.
    std::atomic<int> inside{0};
    std::atomic<int> most{0};
    db::registerProcedure("MMGetContentIndexedAFilesToPrune", [&](db::ProcedureCall&) {
        const int now = ++inside;
        if (now > most) most = now;
        // The sleep keeps each selection inside long enough for the other thread to overlap if
        // nothing prevented it.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        --inside;
        return answer({ciRow(1, 2, 3, 0, 1)});
    });
    auto run = [&] {
        // Each thread has its own instance, so the exclusion holds across instances rather than
        // per object.
        MMDeletedAFDB own(logger);
        std::vector<_PruneElem> list;
        for (int i = 0; i < 3; ++i) own.getRePickedCIAFilesToPruneByArchGroup(1, list);
    };
    std::thread a(run);
    std::thread b(run);
    a.join();
    b.join();
    // A peak of 1 over six selections means no two selections ran at once.
    EXPECT_EQ(most.load(), 1);
    db::installBuiltIns();
}

}  // namespace
}  // namespace mmdb::test
