// Bulk full marking, physically deleted volumes, invalid chunks, silo status, store links and the
// size refresh.
#include <string>

#include "Db/Tbl/ArchChunk.h"

#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/CaptureLog.h"
#include "tests/volumes/VolumeFixture.h"

namespace mmdb::test {
namespace {

// Drops the refresh-days override that SizeRefreshSchedules sets, so the next test starts without
// it.
class VolumeBulk : public VolumeFixture {
protected:
    void TearDown() override {
        config::clearOverride("MediaManager", "MMRefreshVolumeSizeInDays");
        VolumeFixture::TearDown();
    }
};

// Volumes carry format 10001 or 20001 and flags 1, 5 or 7, with different backup times and media,
// so each bulk call below can be seen to pick only some of them.
TEST_F(VolumeBulk, BulkFullMarkingTakesActiveAndAppendableDiskVolumesOnly) {
    sql("INSERT INTO MMMedia (MediaId, LibraryId) VALUES (1, 1), (2, 2)");
    const int active = addVolumeRow("RecordingFormatId = 10001, VolumeFlags = 1, LastBackupTime = 100, MediaId = 1");
    const int appendable = addVolumeRow("RecordingFormatId = 10001, VolumeFlags = 7, LastBackupTime = 300, MediaId = 2");
    const int never = addVolumeRow("RecordingFormatId = 10001, VolumeFlags = 1, LastBackupTime = 0, MediaId = 1");
    const int first = addVolumeRow("RecordingFormatId = 10001, VolumeFlags = 1, LastBackupTime = 1, MediaId = 1");
    const int idle = addVolumeRow("RecordingFormatId = 10001, VolumeFlags = 5, MediaId = 1");
    const int tape = addVolumeRow("RecordingFormatId = 20001, VolumeFlags = 1, MediaId = 1");

    // With 200 as the last argument, the active volumes backed up at 100 and at 1 become full with
    // reason 42001 and time kNow. The appendable one backed up at 300 and the active one never
    // backed up (0) stay as they were.
    ASSERT_EQ(volumes.markAllMagneticVolumesFull(42001, nullptr, 200), 0);
    EXPECT_EQ(volume(active).VolumeFlags, VOLUME_FLAG_FULL);
    EXPECT_EQ(volume(active).VolumeFullReason, 42001);
    EXPECT_EQ(volume(active).VolumeFullTime, static_cast<int>(kNow));
    EXPECT_EQ(volume(first).VolumeFlags, VOLUME_FLAG_FULL);  // any backup time above 0 counts
    EXPECT_EQ(volume(appendable).VolumeFlags, VOLUME_FLAG_APPENDABLE);
    EXPECT_EQ(volume(never).VolumeFlags, VOLUME_FLAG_ACTIVE);

    // Library 2 holds only media 2, so only the appendable volume is marked, and it also gets
    // Attributes 1; the library-1 volume left active above is untouched.
    ASSERT_EQ(volumes.markActiveMagneticVolumesFullForLibrary(2, 42000, nullptr), 0);
    EXPECT_EQ(volume(appendable).VolumeFlags, VOLUME_FLAG_FULL);
    EXPECT_EQ(volume(appendable).Attributes, 1);
    EXPECT_EQ(volume(never).VolumeFlags, VOLUME_FLAG_ACTIVE);

    // The one-argument form takes the remaining active volume, with reason 42029 and Attributes
    // left at 0. It leaves the idle (flags 5) volume and the format-20001 volume alone.
    ASSERT_EQ(volumes.markAllMagneticVolumesFull(nullptr), 0);
    EXPECT_EQ(volume(never).VolumeFlags, VOLUME_FLAG_FULL);
    EXPECT_EQ(volume(never).VolumeFullReason, 42029);
    EXPECT_EQ(volume(never).Attributes, 0);
    EXPECT_EQ(volume(idle).VolumeFlags, VOLUME_FLAG_IDLE);
    EXPECT_EQ(volume(tape).VolumeFlags, VOLUME_FLAG_ACTIVE);
}

// Marking a volume physically deleted sets Attributes 512 and zeroes its size, refresh time and
// failure code.
TEST_F(VolumeBulk, PhysicallyDeletedVolumeStopsTakingSizes) {
    const int id = addVolumeRow("PhysicalBytesMB = 50, RMSpareStatusUpdateTime = 9, FailureErrorCode = 3");
    ASSERT_EQ(volumes.markVolumePhysicallyDeleted(id, nullptr), 0);
    MMVolume_t row = volume(id);
    EXPECT_EQ(row.Attributes, 512);
    EXPECT_EQ(row.PhysicalBytesMB, 0);
    EXPECT_EQ(row.RMSpareStatusUpdateTime, 0);
    EXPECT_EQ(row.FailureErrorCode, 0);
    // Afterwards both setPhysicalBytesMB overloads still answer 0 but leave the size at 0.
    ASSERT_EQ(volumes.setPhysicalBytesMB(id, 70, nullptr), 0);
    ASSERT_EQ(volumes.setPhysicalBytesMB(id, 70, 3, nullptr), 0);
    EXPECT_EQ(volume(id).PhysicalBytesMB, 0);

    // An unknown id answers -1 and leaves ROW_NOT_FOUND as the error code.
    EXPECT_EQ(volumes.markVolumePhysicallyDeleted(id + 7, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // The second write failing undoes the first.
    const int other = addVolumeRow();
    // passFirst = 1 lets the first MMVolume update through and fails the next one with code 1105.
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(volumes.markVolumePhysicallyDeleted(other, nullptr), -1);
    EXPECT_EQ(volume(other).Attributes, 0);
}

TEST_F(VolumeBulk, FullReasonOfOneVolume) {
    const int id = addVolumeRow();
    const int other = addVolumeRow();
    ASSERT_EQ(volumes.updateVolumeFullReasonForVolId(id, 42013, nullptr), 0);
    EXPECT_EQ(volume(id).VolumeFullReason, 42013);
    EXPECT_EQ(volume(other).VolumeFullReason, 0);
    ASSERT_EQ(volumes.updateVolumeFullReasonForVolId(id + 50, 1, nullptr), 0);  // no row: nothing to do
    // An injected update failure makes the call answer -1 with UPDATE_FAILED, and the reason 42013
    // written earlier stays.
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(volumes.updateVolumeFullReasonForVolId(id, 42005, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(volume(id).VolumeFullReason, 42013);
}

TEST_F(VolumeBulk, SizeRefreshSchedules) {
    const int id = addVolumeRow();
    struct Case {
        const char* setting;  // null: absent
        long long due;
    };
    // Without the days argument the refresh is due at kNow plus the setting in days. Absent and
    // "0" both give 4 days (345'600 s); "1" gives 86'400 s. The size itself is written each time.
    for (const Case& c : {Case{nullptr, kNow + 345'600}, Case{"1", kNow + 86'400}, Case{"0", kNow + 345'600}}) {
        if (c.setting) config::setOverride("MediaManager", "MMRefreshVolumeSizeInDays", c.setting);
        ASSERT_EQ(volumes.setPhysicalBytesMB(id, 40, nullptr), 0);
        EXPECT_EQ(volume(id).RMSpareStatusUpdateTime, c.due) << (c.setting ? c.setting : "absent");
        EXPECT_EQ(volume(id).PhysicalBytesMB, 40);
    }
    // With explicit days, 2 gives kNow + 172'800 (2 × 86'400). Both 0 and -2 clear the due time,
    // and -1 is stored as -1. LastSizeUpdateTime is stamped with kNow in every case.
    for (const auto& [days, due] : {std::pair{2, kNow + 172'800}, {0, 0LL}, {-1, -1LL}, {-2, 0LL}}) {
        ASSERT_EQ(volumes.setPhysicalBytesMB(id, 41, days, nullptr), 0);
        EXPECT_EQ(volume(id).RMSpareStatusUpdateTime, due) << days;
        EXPECT_EQ(volume(id).LastSizeUpdateTime, kNow);
    }

    // setPhysicalBytesToBeUpdated: now plus the delay, unless a refresh is scheduled already.
    ASSERT_EQ(volumes.setPhysicalBytesToBeUpdated(id, 0, nullptr), 0);
    EXPECT_EQ(volume(id).RMSpareStatusUpdateTime, kNow);
    // The 600-second delay is ignored because the time set just above is not 0.
    ASSERT_EQ(volumes.setPhysicalBytesToBeUpdated(id, 600, nullptr), 0);
    EXPECT_EQ(volume(id).RMSpareStatusUpdateTime, kNow);
    sql("UPDATE MMVolume SET RMSpareStatusUpdateTime = 0");
    ASSERT_EQ(volumes.setPhysicalBytesToBeUpdated(id, 600, nullptr), 0);
    // Once the column is cleared, the same call sets kNow + 600.
    EXPECT_EQ(volume(id).RMSpareStatusUpdateTime, kNow + 600);
    CaptureLog log;
    // An unknown volume answers -1 and logs that the time will not be set.
    EXPECT_EQ(volumes.setPhysicalBytesToBeUpdated(id + 9, 0, nullptr), -1);
    EXPECT_TRUE(log.contains("Will not set RMSpareStatusUpdateTime."));
}

TEST_F(VolumeBulk, ActiveFilesAndResetSpace) {
    const int id = addVolumeRow("LogicalBytesMB = 9, PhysicalBytesMB = 9");
    // Adding 3 active files sets NumberOfActiveFiles to 3, and LastFile follows at 3 too.
    ASSERT_EQ(volumes.incrementActiveFiles(id, 3, nullptr), 0);
    EXPECT_EQ(volume(id).NumberOfActiveFiles, 3);
    EXPECT_EQ(volume(id).LastFile, 3);
    // Without a caller's transaction resetSpace refuses with NULL_ARGUMENT and writes nothing.
    EXPECT_EQ(volumes.resetSpace(id, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(volumes.resetSpace(id, &tran), 0);
    ASSERT_EQ(tran.commitTran(false), 0);
    const MMVolume_t row = volume(id);
    // The sum is 0 only if all four columns were cleared, since none can be negative here.
    EXPECT_EQ(row.LogicalBytesMB + row.PhysicalBytesMB + row.NumberOfActiveFiles + row.LastFile, 0);
}

TEST_F(VolumeBulk, MountPathOfAVolumesSpace) {
    sql("INSERT INTO MMMediaSide (MediaSideId, FreeBytesMB) VALUES (8, 5000000000)");
    const int id = addVolumeRow("PhysicalBytesMB = 30, CurrMountPathId = 4, MediaSideId = 8");
    int space = -1;
    int mountPath = -1;
    long long free = -1;
    // The call answers the volume's PhysicalBytesMB as space, its CurrMountPathId as mount path,
    // and its media side's FreeBytesMB as free. That last value, 5'000'000'000, needs 64 bits.
    ASSERT_EQ(volumes.transformMountPathIdForAvailSpace(id, space, mountPath, free, nullptr), 0);
    EXPECT_EQ(space, 30);
    EXPECT_EQ(mountPath, 4);
    EXPECT_EQ(free, 5'000'000'000LL);
    space = mountPath = -1;
    // A missing volume answers FETCH_FAILED and leaves the outputs as they were, free included
    // from the earlier call.
    EXPECT_EQ(volumes.transformMountPathIdForAvailSpace(id + 5, space, mountPath, free, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(space, -1);
    EXPECT_EQ(free, 5'000'000'000LL);
}

TEST_F(VolumeBulk, InvalidChunksAndProcedureFailures) {
    sql("INSERT INTO archChunk (id, tarrovinId, volumeId, physicalSize, logicalSize, flags) VALUES (1, 2, 5, 0, 0, 0), "
        "(2, 2, 5, 10, 0, 256), (3, 2, 5, 10, 0, 0), (4, 2, 6, 0, 0, 0)");
    // Of volume 5's chunks, the one with physical size 0 and the one with flag 256 are deleted,
    // which leaves only chunk 3.
    ASSERT_EQ(volumes.deleteInvalidChunks(5, nullptr, 0), 0);
    EXPECT_EQ(countRows<ArchChunk>("volumeId = 5"), 1);  // the one with data and no flag 256
    EXPECT_EQ(countRows<ArchChunk>("id = 3"), 1);
    db::registerProcedure("archDeleteInvalidChunks", [](db::ProcedureCall&) { return answer({}); });
    EXPECT_EQ(volumes.deleteInvalidChunks(6, nullptr, 0), 0);

    db::registerProcedure("MMMarkInactiveMagneticVolumesFull",
                          [](db::ProcedureCall&) { return answer({{std::int64_t{5}}}); });
    CaptureLog log;
    volumes.setErrorCode(0);
    // The procedure's answer of 5 makes the call return -1 and log that code, while the object's
    // own error code stays 0.
    EXPECT_EQ(volumes.markInactiveMagneticVolumesFull(), -1);
    EXPECT_TRUE(log.contains("MMMarkInactiveMagneticVolumesFull returned error code [5]"));
    EXPECT_EQ(volumes.getErrorCode(), 0);

    bool secondRan = false;
    // The marking procedure fails with 1105, and the cleanup procedure records that it ran, to
    // show recycleDanglingVolumes logs the failure and carries on to the second step.
    db::registerProcedure("MMS2MarkAssignedMediaFull", [](db::ProcedureCall&) {
        db::ProcedureResult failed;
        failed.rc = 1105;
        return failed;
    });
    db::registerProcedure("MMS2CleanupFullMediaInScratch", [&](db::ProcedureCall&) {
        secondRan = true;
        return answer({{std::int64_t{0}}});
    });
    volumes.recycleDanglingVolumes(nullptr);
    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(log.contains("Failed to mark dangling volume full... continue"));
    // Puts the built-in procedures back so the rest of the test runs against them.
    db::installBuiltIns();
}

// ---- Silo status and store links ---------------------------------------------------------------

TEST_F(VolumeBulk, SiloStatusXmlAndOutcomes) {
    std::string xml;
    // Captures the procedure's third input, the XML built from the id list: one volIds element per
    // id, in list order.
    db::registerProcedure("MMSetSiloStatus", [&](db::ProcedureCall& call) {
        xml = db::asText(call.input(2));
        return answer({{std::int64_t{2}, std::int64_t{0}}});
    });
    std::vector<int> ids{5, 7};
    ASSERT_EQ(volumes.setSiloStatus(ids, 3, 0, nullptr), 0);
    EXPECT_EQ(xml, "<SiloStatus><volIds volumeId=\"5\"/><volIds volumeId=\"7\"/></SiloStatus>");

    // Each case pairs a stub answer (rows changed, error code) with the expected return value and
    // error code; 289 is the status expected whenever the call fails.
    enum class Result { Good, NoRowChanged, DbError, NoRow, Failure };
    struct Case {
        Result result;
        int answer;
        int status;
    };
    const int a = addVolumeRow();
    // One row changed with error 0 succeeds, and so does an empty answer. Zero rows changed, a
    // non-zero error (547) or a failed call gives -1 with status 289.
    for (const Case& c : {Case{Result::Good, 0, 0}, Case{Result::NoRowChanged, -1, 289}, Case{Result::DbError, -1, 289},
                          Case{Result::NoRow, 0, 0}, Case{Result::Failure, -1, 289}}) {
        db::registerProcedure("MMSetSiloStatus", [c](db::ProcedureCall& call) {
            // The stub writes SiloStatus 9 first, so the last check shows whether that write was
            // kept (9) or undone (0).
            call.exec("UPDATE MMVolume SET SiloStatus = 9");  // undone unless committed
            switch (c.result) {
                case Result::Good: return answer({{std::int64_t{1}, std::int64_t{0}}});
                case Result::NoRowChanged: return answer({{std::int64_t{0}, std::int64_t{0}}});
                case Result::DbError: return answer({{std::int64_t{1}, std::int64_t{547}}});
                case Result::NoRow: return answer({});
                case Result::Failure: break;
            }
            db::ProcedureResult failed;
            failed.rc = 1105;
            return failed;
        });
        sql("UPDATE MMVolume SET SiloStatus = 0");
        volumes.setErrorCode(0);
        std::vector<int> one{a};
        EXPECT_EQ(volumes.setSiloStatus(one, 1, 0, nullptr), c.answer) << static_cast<int>(c.result);
        EXPECT_EQ(volumes.getErrorCode(), c.status) << static_cast<int>(c.result);
        EXPECT_EQ(volume(a).SiloStatus, c.answer == 0 ? 9 : 0) << static_cast<int>(c.result);
    }

    // A caller's transaction is neither rolled back (its earlier write stays) nor committed (the
    // procedure's write goes with the caller's rollback). The last stand-in fails.
    std::vector<int> one{a};
    {
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        // FailureErrorCode 77 is written in the caller's transaction before the failing call;
        // finding it after the commit shows the failure did not roll that transaction back.
        ASSERT_EQ(volumes.setErrorCode(a, 77, &tran), 0);
        EXPECT_EQ(volumes.setSiloStatus(one, 1, 0, &tran), -1);
        ASSERT_EQ(tran.commitTran(false), 0);
        EXPECT_EQ(volume(a).FailureErrorCode, 77);
    }
    {
        sql("UPDATE MMVolume SET SiloStatus = 0");
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        EXPECT_EQ(volumes.setSiloStatus(one, 1, 0, &tran), -1);
        tran.rollbackTran();
        // The caller's rollback removes the stub's SiloStatus 9, so the failed call did not commit
        // on its own.
        EXPECT_EQ(volume(a).SiloStatus, 0);
    }
    std::vector<int> none;
    // An empty id list answers 0 even though the registered stub would fail.
    EXPECT_EQ(volumes.setSiloStatus(none, 1, 0, nullptr), 0);
    db::installBuiltIns();

    // The shipped procedure sets the listed volumes.
    const int b = addVolumeRow();
    std::vector<int> both{a, b};
    ASSERT_EQ(volumes.setSiloStatus(both, 2, 0, nullptr), 0);
    EXPECT_EQ(volume(b).SiloStatus, 2);
    bool silo = false;
    // The volume just given silo status 2 is reported as part of a silo.
    ASSERT_EQ(volumes.isVolumePartOfSILO(b, silo, nullptr), 0);
    EXPECT_TRUE(silo);
}

TEST_F(VolumeBulk, SiloListsExistenceQuestionsAndStoreLinks) {
    sql("INSERT INTO MMMedia (MediaId, LibraryId) VALUES (1, 1), (2, 2)");
    sql("INSERT INTO archCopySIDBStore (SIDBStoreId, copyId, TarrovinId, flags) VALUES (40, 3, 2, 4), (41, 3, 2, 0)");
    const int one = addVolumeRow("MediaId = 1, SiloStatus = 1, SIDBStoreId = 40");
    const int three = addVolumeRow("MediaId = 1, SiloStatus = 3, SIDBStoreId = 41");
    addVolumeRow("MediaId = 2, SiloStatus = 3");
    MMVolume_t* list = nullptr;
    int count = 0;
    // Status 0 lists every library-1 volume that has a silo status; status 3 narrows the list to
    // that status. The media-2 volume is in library 2 and never appears. DeleteList frees each
    // list before the pointer is reused.
    ASSERT_EQ(volumes.getSiloVolumesForLibrary(1, 0, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{one, three}));
    volumes.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(volumes.getSiloVolumesForLibrary(1, 3, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{three}));
    volumes.DeleteList(list, __FILE__, __LINE__);

    bool found = false;
    // Library 1 has volumes with a silo status, so found is true; store 99 has no volume, so found
    // is false.
    ASSERT_EQ(volumes.getHasSiloDataForLibrary(1, found, nullptr), 0);
    EXPECT_TRUE(found);
    ASSERT_EQ(volumes.getHasVolumeForStore(99, found, nullptr), 0);
    EXPECT_FALSE(found);
    // Copy 3 is found through volume one on store 40, which has flags 4. Once every store's flags
    // is 0 nothing is found.
    ASSERT_EQ(volumes.getHasVolumeForActiveStoresOfCopy(3, found, nullptr), 0);
    EXPECT_TRUE(found);
    sql("UPDATE archCopySIDBStore SET flags = 0");
    ASSERT_EQ(volumes.getHasVolumeForActiveStoresOfCopy(3, found, nullptr), 0);
    EXPECT_FALSE(found);

    // The store is copied from the volume named second: volume one gives 40. Id 0 leaves the store
    // as it is, and the unknown id 999 sets it to 0.
    ASSERT_EQ(volumes.updateSIDBStoreIdByVolId(three, one, nullptr), 0);
    EXPECT_EQ(volume(three).SIDBStoreId, 40);
    ASSERT_EQ(volumes.updateSIDBStoreIdByVolId(three, 0, nullptr), 0);
    EXPECT_EQ(volume(three).SIDBStoreId, 40);
    ASSERT_EQ(volumes.updateSIDBStoreIdByVolId(three, 999, nullptr), 0);
    EXPECT_EQ(volume(three).SIDBStoreId, 0);

    sql("INSERT INTO IdxSIDBStore (SIDBStoreId, SealedTime) VALUES (40, 77)");
    int store = 0;
    bool sealed = false;
    // Volume one's store 40 has SealedTime 77, so the call answers store 40 and sealed true.
    ASSERT_EQ(volumes.isVolumeOfSealedStore(one, store, sealed, nullptr), 0);
    EXPECT_EQ(store, 40);
    EXPECT_TRUE(sealed);
    store = -5;
    // Volume three's store was set to 0 above, so no store row matches and store keeps its -5.
    EXPECT_EQ(volumes.isVolumeOfSealedStore(three, store, sealed, nullptr), -1);  // no store
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(store, -5);
}

}  // namespace
}  // namespace mmdb::test
