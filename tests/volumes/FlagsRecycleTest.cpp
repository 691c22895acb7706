// State changes with their history, full marking, recycling and deletion of volumes.
#include <string>

#include "Db/Tbl/MMDeletedAF.h"
#include "Db/Tbl/MMDrive.h"
#include "Db/Tbl/MMMediaStateHistory.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/CaptureLog.h"
#include "tests/volumes/VolumeFixture.h"

namespace mmdb::test {
namespace {

// Runs volume state changes. Locks go to a directory under the fixture's dir, which is set before
// each test and cleared after it.
class VolumeStates : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        config::setOverride("Locks", "Directory", (dir / "locks").string());
    }
    void TearDown() override {
        config::clearOverride("Locks", "Directory");
        VolumeFixture::TearDown();
    }

    // A media in a media group, with a bar code, and a volume on it; answers the volume.
    int volumeOnMedia(int media, const std::string& assignments = "", int inGroup = 1) {
        sql("INSERT INTO MMMedia (MediaId, BarCode, UniqueId, MediaFlags, LastWriteLibraryId, IsInMediaGroup) VALUES (" +
            std::to_string(media) + ", 'BC" + std::to_string(media) + "', 'U" + std::to_string(media) + "', 3, 9, " +
            std::to_string(inGroup) + ")");
        return addVolumeRow("MediaId = " + std::to_string(media) + (assignments.empty() ? "" : ", " + assignments));
    }

    int history(int volume) { return countRows<MMMediaStateHistory>("VolumeId = " + std::to_string(volume)); }
    // Recycle markers are rows with archFileId 0.
    int markers(int volume) {
        return countRows<MMDeletedAF>("archFileId = 0 AND VolumeId = " + std::to_string(volume));
    }
    // Inserts a chunk of size 10, so the volume holds data.
    void chunk(int volume, int id) {
        sql("INSERT INTO archChunk (id, tarrovinId, volumeId, physicalSize, logicalSize, flags) VALUES (" +
            std::to_string(id) + ", 2, " + std::to_string(volume) + ", 10, 10, 0)");
    }
};

TEST_F(VolumeStates, EachSetterWritesItsFlagAndOneHistoryRow) {
    using Setter = int (MMVolumeDB::*)(int, DBtran*);
    struct Case {
        Setter setter;
        int flag;
    };
    int media = 10;
    // Starting from flags 7, each setter writes its own value (1, 5, 4) and one history row.
    for (const Case& c : {Case{&MMVolumeDB::setVolActive, 1}, Case{&MMVolumeDB::setVolIdle, 5},
                          Case{&MMVolumeDB::setVolBadWithoutRecycle, 4}}) {
        const int id = volumeOnMedia(++media, "VolumeFlags = 7");
        ASSERT_EQ((volumes.*c.setter)(id, nullptr), 0) << c.flag;
        EXPECT_EQ(volume(id).VolumeFlags, c.flag);
        ASSERT_EQ(history(id), 1) << c.flag;
        // The history row copies the volume's new state, the media's id and bar code, MediaFlags 3
        // as MediaState, and LastWriteLibraryId 9.
        EXPECT_EQ(countRows<MMMediaStateHistory>("VolumeId = " + std::to_string(id) +
                                                 " AND VolumeState = " + std::to_string(c.flag) + " AND MediaId = " +
                                                 std::to_string(media) + " AND BarCode = 'BC" + std::to_string(media) +
                                                 "' AND MediaState = 3 AND LastWriteLibrary = 9"),
                  1);
    }
    // An unknown volume is not an error and gets no history.
    EXPECT_EQ(volumes.setVolIdle(999, nullptr), 0);
    EXPECT_EQ(history(999), 0);

    // A flag that cannot be written: -1 and no history row.
    for (Setter setter : {&MMVolumeDB::setVolActive, &MMVolumeDB::setVolIdle, &MMVolumeDB::setVolBadWithoutRecycle,
                          &MMVolumeDB::setVolAppendAble}) {
        const int id = volumeOnMedia(++media, "VolumeFlags = 2");
        // Failing the MMVolume update makes each setter, setVolAppendAble included, return -1,
        // leave flags 2 and skip the history row.
        db::injectFailure("MMVolume", 1105, {.operations = db::Op::Update});
        EXPECT_EQ((volumes.*setter)(id, nullptr), -1) << media;
        db::clearInjectedFailures();
        EXPECT_EQ(volume(id).VolumeFlags, 2) << media;
        EXPECT_EQ(history(id), 0) << media;
    }

    // A volume on no media, or on two, gets no history row.
    const int orphan = addVolumeRow("MediaId = 77");
    ASSERT_EQ(volumes.setVolIdle(orphan, nullptr), 0);
    EXPECT_EQ(history(orphan), 0);
}

TEST_F(VolumeStates, HistorySurvivesTheCallersRollbackAndKeepsAnEmptyBarCode) {
    const int id = volumeOnMedia(20);
    sql("UPDATE MMMedia SET BarCode = '' WHERE MediaId = 20");
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // The rollback undoes the flag change back to active but not the history row, so the history
    // is not written in the passed transaction.
    ASSERT_EQ(volumes.setVolIdle(id, &tran), 0);
    tran.rollbackTran();
    EXPECT_EQ(volume(id).VolumeFlags, VOLUME_FLAG_ACTIVE);
    EXPECT_EQ(countRows<MMMediaStateHistory>("VolumeId = " + std::to_string(id) + " AND BarCode = ''"), 1);
    // The empty bar code is stored as '' and EMPTY_STRING is recorded, even though the call
    // returns 0.
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_EMPTY_STRING);
}

TEST_F(VolumeStates, SetVolFullMarksFullWithTheAttributeBitAndNeedsTheVolume) {
    const int id = volumeOnMedia(30);
    // With true the volume gets the full flag and Attributes 1, and unlike the state setters it
    // gets no history row.
    ASSERT_EQ(volumes.setVolFull(id, true, 42003, 5, nullptr), 0);
    EXPECT_EQ(volume(id).VolumeFlags, VOLUME_FLAG_FULL);
    EXPECT_EQ(volume(id).Attributes, 1);
    EXPECT_EQ(history(id), 0);
    bool ran = false;
    // The stub only records whether the procedure ran.
    db::registerProcedure("MMS2SetVolumeFull", [&](db::ProcedureCall&) {
        ran = true;
        return answer({{std::int64_t{0}, std::int64_t{0}}});
    });
    // An unknown volume fails with ROW_NOT_FOUND before the procedure is reached.
    EXPECT_EQ(volumes.setVolFull(id + 50, true, 42003, 5, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_FALSE(ran);
    db::installBuiltIns();
}

TEST_F(VolumeStates, RecyclingOutcomes) {
    // Reserved volumes are refused unless the reason skips the question.
    const int reserved = volumeOnMedia(40, "VolumeFlags = 7");
    chunk(reserved, 1);
    // The volume has a reservation in MMResource and a chunk with data. Reason 42003 is refused
    // with 362 and no marker; reason 42027 recycles anyway, and the volume ends full.
    sql("INSERT INTO MMResource (ReservationId, VolumeId) VALUES (1, " + std::to_string(reserved) + ")");
    EXPECT_EQ(volumes.recycleVolume(reserved, 42003, 0, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), 362);
    EXPECT_EQ(markers(reserved), 0);
    ASSERT_EQ(volumes.recycleVolume(reserved, 42027, 0, nullptr), 0);
    EXPECT_EQ(volume(reserved).VolumeFlags, VOLUME_FLAG_FULL);

    // Not exactly one media: 291.
    const int none = addVolumeRow("MediaId = 0");
    // MediaId 0 matches no media row, so the call fails with 291.
    EXPECT_EQ(volumes.recycleVolume(none, 42003, 0, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), 291);

    // Media in no group: nothing done.
    const int outside = volumeOnMedia(41, "VolumeFlags = 7", 0);
    // With the media outside any group, the call returns 0 without a marker, and flags 7 stay at
    // the appendable value.
    ASSERT_EQ(volumes.recycleVolume(outside, 42003, 0, nullptr), 0);
    EXPECT_EQ(markers(outside), 0);
    EXPECT_EQ(volume(outside).VolumeFlags, VOLUME_FLAG_APPENDABLE);

    // Recycled by the database (no chunk left): the volume is not marked.
    const int empty = volumeOnMedia(42, "VolumeFlags = 7");
    // With no chunk the database recycles the volume, and flags 7 stay as they were.
    ASSERT_EQ(volumes.recycleVolume(empty, 42003, 0, nullptr), 0);
    EXPECT_EQ(volume(empty).VolumeFlags, VOLUME_FLAG_APPENDABLE);

    // Not recycled (a chunk holds data): marked full or left, by flags, format and reason.
    struct Case {
        int flags;
        int format;
        int reason;
        int after;
    };
    int media = 50;
    // Each case reads as flags before, format, reason, flags after. Flags 7, 1 and 4 end at 2
    // (full), and flags 3 and 6 are kept. Flags 5 end at 2 with format 20030 or with reason 42003,
    // but stay 5 for formats 20020 and 20001 with reason 42005.
    for (const Case& c : {Case{7, 20030, 42003, 2}, Case{5, 20030, 42005, 2}, Case{5, 20020, 42005, 5},
                          Case{5, 20001, 42005, 5}, Case{5, 20020, 42003, 2}, Case{3, 20030, 42003, 3},
                          Case{6, 20030, 42003, 6}, Case{1, 20030, 42003, 2}, Case{4, 20030, 42003, 2}}) {
        const int id = volumeOnMedia(++media, "VolumeFlags = " + std::to_string(c.flags) +
                                                  ", RecordingFormatId = " + std::to_string(c.format));
        chunk(id, media);
        ASSERT_EQ(volumes.recycleVolume(id, c.reason, 0, nullptr), 0) << c.flags << "/" << c.format;
        EXPECT_EQ(volume(id).VolumeFlags, c.after) << c.flags << "/" << c.format << "/" << c.reason;
        // The chunk holds data, so each volume keeps exactly one marker.
        EXPECT_EQ(markers(id), 1);
    }
}

TEST_F(VolumeStates, ReadOnlyAndBadRollBackWholeWhenRecyclingFails) {
    const int id = volumeOnMedia(60, "VolumeFlags = 7, RecordingFormatId = 20030");
    sql("INSERT INTO MMResource (ReservationId, VolumeId) VALUES (1, " + std::to_string(id) + ")");
    // The reserved tape volume makes the recycle inside setVolReadOnly fail with 362, and the flag
    // change is rolled back with it, leaving the volume appendable.
    EXPECT_EQ(volumes.setVolReadOnly(id, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), 362);
    EXPECT_EQ(volume(id).VolumeFlags, VOLUME_FLAG_APPENDABLE);
    // setVolBad fails the same way and also leaves the flags unchanged.
    EXPECT_EQ(volumes.setVolBad(id, 42010, 0, nullptr), -1);
    EXPECT_EQ(volume(id).VolumeFlags, VOLUME_FLAG_APPENDABLE);

    // A disk volume is not recycled: the reservation does not matter.
    const int disk = volumeOnMedia(61, "RecordingFormatId = 10001");
    sql("INSERT INTO MMResource (ReservationId, VolumeId) VALUES (2, " + std::to_string(disk) + ")");
    // The disk volume ends bad, with one history row carrying the reason 42010.
    ASSERT_EQ(volumes.setVolBad(disk, 42010, 0, nullptr), 0);
    EXPECT_EQ(volume(disk).VolumeFlags, VOLUME_FLAG_BAD);
    EXPECT_EQ(countRows<MMMediaStateHistory>("VolumeId = " + std::to_string(disk) + " AND Reason = 42010"), 1);
}

TEST_F(VolumeStates, DeletionKeepsReferencedAndSiloDiskVolumes) {
    const int disk = volumeOnMedia(70, "RecordingFormatId = 10001, MediaGroupId = 4");
    chunk(disk, 1);
    sql("INSERT INTO MMDrive (DriveId, VolumeId, CurrentFileMarker) VALUES (1, " + std::to_string(disk) + ", 5)");
    // A disk volume with a data chunk and a drive fails with 448, and its group and drive row
    // stay.
    EXPECT_EQ(volumes.deleteVolume(disk, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), 448);
    EXPECT_TRUE(exists(disk));
    EXPECT_EQ(volume(disk).MediaGroupId, 4);
    EXPECT_EQ(countRows<MMDrive>("VolumeId = " + std::to_string(disk)), 1);

    const int silo = volumeOnMedia(71, "RecordingFormatId = 10001, SiloStatus = 1");
    CaptureLog log;
    // A silo disk volume fails with 474 and logs the silo message.
    EXPECT_EQ(volumes.deleteVolume(silo, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), 474);
    EXPECT_TRUE(log.contains("Volume is part of SILO."));
    EXPECT_TRUE(exists(silo));

    // A tape volume goes whatever its chunks, out of its drives and group.
    const int tape = volumeOnMedia(72, "RecordingFormatId = 20030, MediaGroupId = 4");
    chunk(tape, 2);
    sql("INSERT INTO MMDrive (DriveId, VolumeId, CurrentFileMarker) VALUES (2, " + std::to_string(tape) + ", 5)");
    // The tape volume is deleted despite its data chunk, and its drive is cleared to VolumeId 0
    // with file marker -1.
    ASSERT_EQ(volumes.deleteVolume(tape, nullptr), 0);
    EXPECT_FALSE(exists(tape));
    EXPECT_EQ(countRows<MMDrive>("DriveId = 2 AND VolumeId = 0 AND CurrentFileMarker = -1"), 1);

    // Both delete paths report ROW_NOT_FOUND for an unknown id.
    EXPECT_EQ(volumes.deleteVolume(999, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(volumes.deleteVolumeByMediaSideId(999, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(VolumeStates, LastActiveFileGoneRecyclesOrDeletes) {
    const int tape = volumeOnMedia(80, "RecordingFormatId = 20030, VolumeFlags = 5, NumberOfActiveFiles = 5");
    chunk(tape, 1);
    // Five active files minus 3 leaves 2, and the volume is not recycled.
    ASSERT_EQ(volumes.decrementActiveFiles(tape, 3, 1, nullptr), 0);
    EXPECT_EQ(volume(tape).NumberOfActiveFiles, 2);
    EXPECT_EQ(markers(tape), 0);
    // Taking 3 from 2 stops at 0 rather than -1. Reaching 0 recycles the tape volume, whose chunk
    // holds data, so it gets a marker and is marked full with reason 42005.
    ASSERT_EQ(volumes.decrementActiveFiles(tape, 3, 0, nullptr), 0);
    EXPECT_EQ(volume(tape).NumberOfActiveFiles, 0);
    EXPECT_EQ(markers(tape), 1);
    EXPECT_EQ(volume(tape).VolumeFlags, VOLUME_FLAG_FULL);
    EXPECT_EQ(volume(tape).VolumeFullReason, 42005);

    const int disk = volumeOnMedia(81, "RecordingFormatId = 10001, NumberOfActiveFiles = 1");
    // A disk volume with no chunk is deleted instead when its last active file goes.
    ASSERT_EQ(volumes.decrementActiveFiles(disk, 1, 0, nullptr), 0);
    EXPECT_FALSE(exists(disk));
}

}  // namespace
}  // namespace mmdb::test
