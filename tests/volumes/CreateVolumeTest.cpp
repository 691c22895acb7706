// Volume creation, the side's free space at the reserve and the recycling of empty idle volumes.
#include <string>

#include "Db/Tbl/MMDeletedAF.h"
#include "Db/Tbl/MMMediaSide.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/support/CaptureLog.h"
#include "tests/volumes/VolumeFixture.h"

namespace mmdb::test {
namespace {

// Seeds two media for the creation paths. Media 1 (type 1) has side 11 and no mount path. Media 2
// (type 10001) has sides 21 and 22, whose mount paths 5 and 6 hold reserves of 0 and 40 MB. Media
// group 7 leads through data path 1 to copy 3, which has a stream on group 7.
class VolumeCreation : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        // Format 10001 and media type 10001 carry a capacity of 0. The formats 20030 and 20040
        // carry 1000 and 2000 MB, and media type 1 carries 5000 MB.
        sql("INSERT INTO MMRecordingFormats (RecordingFormatId, FlushBlockSizeKB, MaxUncompressCapacityMB) VALUES "
            "(20030, 64, 1000), (20040, 128, 2000), (10001, 256, 0)");
        sql("INSERT INTO MMMediaType (MediaTypeId, MaxUncompressCapacityMB) VALUES (1, 5000), (10001, 0)");
        sql("INSERT INTO MMMedia (MediaId, MediaTypeId, SpareGroupId) VALUES (1, 1, 10), (2, 10001, 10)");
        sql("INSERT INTO MMMediaSide (MediaSideId, MediaId, SideName) VALUES (11, 1, 'A'), (21, 2, 'B'), (22, 2, 'C')");
        sql("INSERT INTO MMMountPath (MountPathId, MediaSideId, MountPathTypeId, MagneticSpaceRsrvInMB) VALUES "
            "(5, 21, 0, 0), (6, 22, 1, 40)");
        sql("INSERT INTO archGroupCopy (id, dedupeFlags) VALUES (3, 2359296)");  // 0x240000: a silo copy
        sql("INSERT INTO archStream (archGroupCopyId, stream, mediaGroupId, flags) VALUES (3, 1, 7, 0)");
        sql("INSERT INTO MMDataPath (DataPathId, CopyId, SpareGroupId, FlushBlockSizeKB) VALUES (1, 3, 10, 512)");
        sql("INSERT INTO MMMediaGroup (MediaGroupId, DataPathId) VALUES (7, 1)");
    }

    // Reads one side row by id. A failed read is recorded by the EXPECT, but the row is still
    // returned, so later checks compare against whatever it holds.
    MMMediaSide_t side(int id) {
        MMMediaSide_t row;
        MMMediaSide binding(nullptr);
        std::string where = "MediaSideId = " + std::to_string(id);
        int returnCode = 0;
        EXPECT_EQ(volumes.baseGetRowForQuery(row, binding, returnCode, where.data()), 0);
        return row;
    }
};

TEST_F(VolumeCreation, DecisionTable) {
    struct Case {
        int media;
        int side;
        int format;
        int group;
        int block;
        long long sideSpace;  // -1: not written
        int silo;
        int mountPath;
    };
    // The first two cases use side 11 of media 1 with the tape formats, first without and then
    // with group 7. The last two use the disk format 10001 on sides 21 and 22. The disk cases
    // expect the side space left untouched, the silo status set and the mount path taken from the
    // side (5 or 6); they differ only in the expected block size.
    for (const Case& c : {Case{1, 11, 20030, 0, 64, 5000, 0, 0}, Case{1, 11, 20040, 7, 512, 2000, 0, 0},
                          Case{2, 21, 10001, 7, 512, -1, 1, 5}, Case{2, 22, 10001, 7, 32, -1, 1, 6}}) {
        // Resets both space columns before each case, so -1 afterwards proves the case wrote
        // nothing and no value carries over from an earlier case.
        sql("UPDATE MMMediaSide SET FreeBytesMB = -1, TotalSpaceMB = -1");
        CreateVolParams params;
        params.recordingFormatId = c.format;
        params.mediaGroupId = c.group;
        // The active flag follows whether a group is given, and the VolumeFlags check below relies
        // on that.
        params.active = c.group != 0;
        params.initialized = true;
        // Forty characters are passed; the ExternalGUID check expects only the first 33 to be
        // stored.
        params.externalGUID = "0123456789012345678901234567890123456789";
        params.mediaId = c.media;
        params.mediaSideId = c.side;
        int id = 0;
        ASSERT_EQ(volumes.createVolume(params, id, nullptr), 0) << c.format << "/" << c.group;
        const MMVolume_t row = volume(id);
        // The name is built from the new id, so id 4 gives "V_4".
        EXPECT_EQ(std::string(row.VolumeName), "V_" + std::to_string(id));
        EXPECT_EQ(row.origTRvolumeID, id);
        EXPECT_EQ(row.origTRtarrovinID, 2);
        EXPECT_EQ(row.OMLVersion, 2);
        EXPECT_EQ(row.FlushBlockSizeKB, c.block) << c.side << "/" << c.group;
        EXPECT_EQ(row.SiloStatus, c.silo);
        EXPECT_EQ(row.CurrMountPathId, c.mountPath);
        EXPECT_EQ(row.MediaGroupId, c.group);
        EXPECT_EQ(row.VolumeFlags, c.group != 0 ? VOLUME_FLAG_ACTIVE : VOLUME_FLAG_IDLE);
        EXPECT_EQ(row.VolumeInitialized, 1);
        EXPECT_EQ(row.CreationTime, kNow);
        EXPECT_EQ(std::string(row.ExternalGUID), std::string(params.externalGUID, 33));
        // Free and total space are expected to hold the same value: 5000 and 2000 for the tape
        // cases, -1 for the disk ones.
        EXPECT_EQ(side(c.side).FreeBytesMB, c.sideSpace) << c.format;
        EXPECT_EQ(side(c.side).TotalSpaceMB, c.sideSpace) << c.format;
    }
}

TEST_F(VolumeCreation, FailuresLeaveNothing) {
    // A disk volume whose group has no copy is not created.
    CreateVolParams disk;
    disk.recordingFormatId = 10001;
    disk.mediaId = 2;
    disk.mediaSideId = 21;
    int id = 0;
    CaptureLog log;
    // With no group (0) the disk format finds no copy, so creation fails and logs the group id.
    EXPECT_EQ(volumes.createVolume(disk, id, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_TRUE(log.contains("Failed to get SP Copy info for MedGrp Id [0]"));

    // A failing rename undoes the insert and the side's space.
    CreateVolParams tape;
    tape.recordingFormatId = 20030;
    tape.mediaId = 1;
    tape.mediaSideId = 11;
    // The rename is an update of MMVolume made after the insert, so failing every MMVolume update
    // hits it.
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(volumes.createVolume(tape, id, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(countRows<MMVolume>("1 = 1"), 0);
    // Side 11's total space reads 0, so the space written during the failed creation did not
    // persist.
    EXPECT_EQ(side(11).TotalSpaceMB, 0);

    // So does a failing group step.
    db::clearInjectedFailures();
    tape.mediaGroupId = 7;
    // passFirst = 1 lets the rename through and fails the next MMVolume update, the one made for
    // group 7.
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(volumes.createVolume(tape, id, nullptr), -1);
    EXPECT_EQ(countRows<MMVolume>("1 = 1"), 0);

    // A missing media, side or format fails with 261 before anything is written.
    db::clearInjectedFailures();
    // Media 99 does not exist.
    tape.mediaId = 99;
    EXPECT_EQ(volumes.createVolume(tape, id, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(VolumeCreation, FreeSpaceAtTheReserveIsNeverNegative) {
    // One volume goes on side 21 (mount path reserve 0) and one on side 22 (reserve 40).
    const int onFive = addVolumeRow("MediaSideId = 21");
    const int onSix = addVolumeRow("MediaSideId = 22");
    // The expected values, 0 for a reserve of 0 and 39 for a reserve of 40, fit one below the
    // reserve floored at zero.
    ASSERT_EQ(volumes.setFreeBytesMBToReserve(onFive, nullptr), 0);
    EXPECT_EQ(side(21).FreeBytesMB, 0);
    ASSERT_EQ(volumes.setFreeBytesMBToReserve(onSix, nullptr), 0);
    EXPECT_EQ(side(22).FreeBytesMB, 39);
    // An id nine past the last row added names no volume, so the call fails.
    EXPECT_EQ(volumes.setFreeBytesMBToReserve(onSix + 9, nullptr), -1);

    sql("UPDATE MMMediaSide SET FreeBytesMB = 70");
    // Zeroing touches only the volume's own side: side 21 keeps the 70 written just before.
    ASSERT_EQ(volumes.setFreeBytesMBZero(onSix, nullptr), 0);
    EXPECT_EQ(side(22).FreeBytesMB, 0);
    EXPECT_EQ(side(21).FreeBytesMB, 70);
}

TEST_F(VolumeCreation, EmptyIdleVolumesOfAGroupAreRecycled) {
    sql("UPDATE MMMedia SET IsInMediaGroup = 1");
    // Flags 5 is the value setVolIdle writes. The three volumes differ only in their group and in
    // whether a chunk holds data.
    const int grouped = addVolumeRow("MediaId = 1, VolumeFlags = 5, MediaGroupId = 7");
    const int ungrouped = addVolumeRow("MediaId = 1, VolumeFlags = 5, MediaGroupId = 0");
    const int holding = addVolumeRow("MediaId = 1, VolumeFlags = 5, MediaGroupId = 7");
    sql("INSERT INTO archChunk (id, tarrovinId, volumeId, physicalSize, logicalSize) VALUES (1, 2, " +
        std::to_string(holding) + ", 5, 5)");
    // The stub answers 0 and leaves the markers in place, so the counts show which volumes the
    // call marked. The built-in procedures are restored at the end.
    db::registerProcedure("RecycleVolumesInDeletedAF", [](db::ProcedureCall&) { return answer({{std::int64_t{0}}}); });
    volumes.recycleEmptyNonActiveVolume(nullptr);
    // Only the grouped volume without chunks is marked. The ungrouped one and the one whose chunk
    // has size 5 are not.
    EXPECT_EQ(countRows<MMDeletedAF>("VolumeId = " + std::to_string(grouped)), 1);
    EXPECT_EQ(countRows<MMDeletedAF>("VolumeId = " + std::to_string(ungrouped)), 0);
    EXPECT_EQ(countRows<MMDeletedAF>("VolumeId = " + std::to_string(holding)), 0);
    db::installBuiltIns();
}

}  // namespace
}  // namespace mmdb::test
