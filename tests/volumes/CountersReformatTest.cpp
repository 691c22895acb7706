// Counters passed on to the media side, the appendable state, marking a media full through a
// volume, the cleaning-volume walk and the reformatting of a media's volumes.
#include <string>

#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMMediaSide.h"
#include "Db/Tbl/MMMediaStateHistory.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/volumes/VolumeFixture.h"

namespace mmdb::test {
namespace {

// Sets up media 1 of type 1 (two sides, 5000 MB) with sides 11 and 12 and a lock directory under
// the test directory. It also reads side and media rows back for the checks.
class VolumeCounters : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        config::setOverride("Locks", "Directory", (dir / "locks").string());
        sql("INSERT INTO MMMediaType (MediaTypeId, NumberOfSides, MaxUncompressCapacityMB) VALUES (1, 2, 5000)");
        sql("INSERT INTO MMMedia (MediaId, MediaTypeId, BarCode, MediaFlags) VALUES (1, 1, 'TAPE1', 1)");
        sql("INSERT INTO MMMediaSide (MediaSideId, MediaId, SideName) VALUES (11, 1, 'A'), (12, 1, 'B')");
        zeroSides();
    }
    // Counters as the side's insert leaves them.
    void zeroSides() {
        // Only rows whose NumberOfReUses is still NULL are touched, so a later call fills the
        // counters of newly added sides and media and leaves counters already moved alone.
        sql("UPDATE MMMediaSide SET NumberOfRestores = 0, NumberOfBackups = 0, NumberOfMounts = 0, NumberOfSoftErrors = "
            "0, NumberOfHardErrors = 0, LogicalBytesMB = 0, PhysicalBytesMB = 0, LastBackupTime = 0, LastRestoreTime = "
            "0, NumberOfReUses = 0, FreeBytesMB = 100 WHERE NumberOfReUses IS NULL");
        sql("UPDATE MMMedia SET NumberOfReUses = 0, IsInMediaGroup = 0 WHERE NumberOfReUses IS NULL");
    }
    void TearDown() override {
        // Drops any injected failure so it does not reach the next test.
        db::clearInjectedFailures();
        config::clearOverride("Locks", "Directory");
        VolumeFixture::TearDown();
    }

    // Reads the side row with this id through baseGetRowForQuery and marks the test failed if the
    // read does not succeed.
    MMMediaSide_t side(int id) {
        MMMediaSide_t row;
        MMMediaSide binding(nullptr);
        std::string where = "MediaSideId = " + std::to_string(id);
        int returnCode = 0;
        EXPECT_EQ(volumes.baseGetRowForQuery(row, binding, returnCode, where.data()), 0) << id;
        return row;
    }
    // Same as side, for the media row with this id.
    MMMedia_t media(int id) {
        MMMedia_t row;
        MMMedia binding(nullptr);
        std::string where = "MediaId = " + std::to_string(id);
        int returnCode = 0;
        EXPECT_EQ(volumes.baseGetRowForQuery(row, binding, returnCode, where.data()), 0) << id;
        return row;
    }
};

TEST_F(VolumeCounters, MediaSideDispatchTable) {
    const int id = addVolumeRow("MediaId = 1, MediaSideId = 11");
    using Read = long long (*)(const MMMediaSide_t&);
    struct Column {
        const char* name;
        Read read;
    };
    // One reader per side column, so the loop can compare every counter before and after a single
    // update.
    static const Column kColumns[] = {
        {"NumberOfRestores", [](const MMMediaSide_t& s) -> long long { return s.NumberOfRestores; }},
        {"NumberOfBackups", [](const MMMediaSide_t& s) -> long long { return s.NumberOfBackups; }},
        {"NumberOfMounts", [](const MMMediaSide_t& s) -> long long { return s.NumberOfMounts; }},
        {"NumberOfSoftErrors", [](const MMMediaSide_t& s) -> long long { return s.NumberOfSoftErrors; }},
        {"NumberOfHardErrors", [](const MMMediaSide_t& s) -> long long { return s.NumberOfHardErrors; }},
        {"LogicalBytesMB", [](const MMMediaSide_t& s) -> long long { return s.LogicalBytesMB; }},
        {"PhysicalBytesMB", [](const MMMediaSide_t& s) -> long long { return s.PhysicalBytesMB; }},
        {"LastBackupTime", [](const MMMediaSide_t& s) -> long long { return s.LastBackupTime; }},
        {"LastRestoreTime", [](const MMMediaSide_t& s) -> long long { return s.LastRestoreTime; }},
        {"NumberOfReUses", [](const MMMediaSide_t& s) -> long long { return s.NumberOfReUses; }},
    };
    struct Case {
        int flag;
        std::string column;  // empty: nothing is written
    };
    // 8 is the backup time and 9 the restore time; 0 and 11 do nothing.
    for (const Case& c : {Case{1, "NumberOfRestores"}, Case{2, "NumberOfBackups"}, Case{3, "NumberOfMounts"},
                          Case{4, "NumberOfSoftErrors"}, Case{5, "NumberOfHardErrors"}, Case{6, "LogicalBytesMB"},
                          Case{7, "PhysicalBytesMB"}, Case{8, "LastBackupTime"}, Case{9, "LastRestoreTime"},
                          Case{10, "NumberOfReUses"}, Case{0, ""}, Case{11, ""}}) {
        const MMMediaSide_t before = side(11);
        // For flags 1 to 9, the call without a transaction must fail with NULL_ARGUMENT.
        if (c.flag >= 1 && c.flag <= 9) {
            EXPECT_EQ(volumes.updateMediaSide(id, static_cast<VolUpdateFlag>(c.flag), 7, nullptr), -1) << c.flag;
            EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_NULL_ARGUMENT) << c.flag;
        }
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        // Every flag, 0 and 11 included, succeeds inside a caller's transaction.
        ASSERT_EQ(volumes.updateMediaSide(id, static_cast<VolUpdateFlag>(c.flag), 7, &tran), 0) << c.flag;
        ASSERT_EQ(tran.commitTran(), 0);
        const MMMediaSide_t after = side(11);
        for (const Column& column : kColumns) {
            // Only the named column may change. A counter grows by 7 over its earlier value, a
            // time column is set to 7 outright, and every other column stays equal.
            const long long grown = c.column == column.name ? 7 : 0;
            const bool isTime = std::string(column.name).find("Time") != std::string::npos;
            EXPECT_EQ(column.read(after), isTime && grown ? 7 : column.read(before) + grown) << c.flag << " " << column.name;
        }
    }
    // An unknown volume answers -1 with ROW_NOT_FOUND.
    EXPECT_EQ(volumes.updateMediaSide(id + 50, VOL_UPDATE_REUSES, 1, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(VolumeCounters, CountersWriteTheSideThenTheVolumeOrNothing) {
    const int id = addVolumeRow("MediaId = 1, MediaSideId = 11");
    // Each counter call writes the same amount to the volume and to its side 11, as the checks
    // below compare column by column.
    ASSERT_EQ(volumes.updateBackups(id, 3, nullptr), 0);
    ASSERT_EQ(volumes.updateMounts(id, 2, nullptr), 0);
    // The backup stamp takes kNow from the fake clock and leaves LastRestoreTime at 0 on both
    // rows.
    ASSERT_EQ(volumes.updateLastBackupTime(id, nullptr), 0);
    ASSERT_EQ(volumes.updateLogicalPhysicalBytesMB(id, 10, 4, nullptr, 0), 0);
    ASSERT_EQ(volumes.updateSoftErrors(id, 4, nullptr), 0);
    ASSERT_EQ(volumes.updateHardErrors(id, 1, nullptr), 0);
    MMVolume_t row = volume(id);
    EXPECT_EQ(row.NumberOfSoftErrors, 4);
    EXPECT_EQ(row.NumberOfHardErrors, 1);
    EXPECT_EQ(side(11).NumberOfSoftErrors, 4);
    EXPECT_EQ(side(11).NumberOfHardErrors, 1);
    EXPECT_EQ(row.NumberOfBackups, 3);
    EXPECT_EQ(row.NumberOfMounts, 2);
    EXPECT_EQ(row.LastBackupTime, kNow);
    EXPECT_EQ(row.LastRestoreTime, 0);
    EXPECT_EQ(row.LogicalBytesMB, 10);
    EXPECT_EQ(row.PhysicalBytesMB, 4);
    const MMMediaSide_t written = side(11);
    EXPECT_EQ(written.NumberOfBackups, 3);
    EXPECT_EQ(written.NumberOfMounts, 2);
    EXPECT_EQ(written.LastBackupTime, kNow);
    EXPECT_EQ(written.LastRestoreTime, 0);
    EXPECT_EQ(written.LogicalBytesMB, 10);
    EXPECT_EQ(written.PhysicalBytesMB, 4);

    // The restore time goes to the restore columns of both, never to the backup ones.
    clock.advance(std::chrono::seconds(60));
    ASSERT_EQ(volumes.updateLastRestoreTime(id, nullptr), 0);
    EXPECT_EQ(volume(id).LastRestoreTime, kNow + 60);
    EXPECT_EQ(volume(id).LastBackupTime, kNow);
    EXPECT_EQ(side(11).LastRestoreTime, kNow + 60);
    EXPECT_EQ(side(11).LastBackupTime, kNow);

    // The side's failure is taken over and the volume is left as it was.
    db::injectFailure("MMMediaSide", 1105, {.operations = db::Op::Update, .failCount = 2});
    EXPECT_EQ(volumes.updateRestores(id, 1, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(volumes.updateLogicalPhysicalBytesMB(id, 5, 5, nullptr, 0), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    db::clearInjectedFailures();
    row = volume(id);
    // Neither call left a trace: the restore count stays 0 on both rows, and the volume keeps 10
    // logical MB instead of 5.
    EXPECT_EQ(row.NumberOfRestores, 0);
    EXPECT_EQ(row.LogicalBytesMB, 10);
    EXPECT_EQ(side(11).NumberOfRestores, 0);
}

TEST_F(VolumeCounters, AppendableCountsOneReuseOfTheSide) {
    const int id = addVolumeRow("MediaId = 1, MediaSideId = 11");
    // Becoming appendable sets VOLUME_FLAG_APPENDABLE, adds one reuse to side 11 and to media 1,
    // and records one state-history row with VolumeState 7.
    ASSERT_EQ(volumes.setVolAppendAble(id, nullptr), 0);
    EXPECT_EQ(volume(id).VolumeFlags, VOLUME_FLAG_APPENDABLE);
    EXPECT_EQ(side(11).NumberOfReUses, 1);
    EXPECT_EQ(media(1).NumberOfReUses, 1);
    EXPECT_EQ(countRows<MMMediaStateHistory>("VolumeId = " + std::to_string(id) + " AND VolumeState = 7"), 1);

    // The count fails after the flag is written: the answer says so, the caller decides.
    db::injectFailure("MMMediaSide", 1105, {.operations = db::Op::Update});
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // The flag goes back to 1 so the call runs its update again; only the -1 answer is checked,
    // and the caller's transaction is rolled back afterwards.
    sql("UPDATE MMVolume SET VolumeFlags = 1 WHERE VolumeId = " + std::to_string(id));
    EXPECT_EQ(volumes.setVolAppendAble(id, &tran), -1);
    tran.rollbackTran();
}

TEST_F(VolumeCounters, MarkMediaFullThroughAVolume) {
    // A tape volume marks every volume of its media; a disk volume only itself.
    const int a = addVolumeRow("MediaId = 1, MediaSideId = 11, RecordingFormatId = 20040");
    const int b = addVolumeRow("MediaId = 1, MediaSideId = 12, RecordingFormatId = 20040");
    const int c = addVolumeRow("MediaId = 1, MediaSideId = 12, RecordingFormatId = 20040, VolumeFlags = 5");
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId) VALUES (2, 10001)");
    const int disk = addVolumeRow("MediaId = 2, RecordingFormatId = 10001");
    const int diskSibling = addVolumeRow("MediaId = 2, RecordingFormatId = 10001");
    // Marking through volume a reaches b and c on the other side as well, the idle c included.
    ASSERT_EQ(volumes.markMediaFull(a, true, 42003, 0, nullptr), 0);
    for (int id : {a, b, c}) EXPECT_EQ(volume(id).VolumeFlags, VOLUME_FLAG_FULL) << id;
    // The disk volume alone is marked and gets Attributes bit 1, while its sibling on media 2
    // stays active.
    ASSERT_EQ(volumes.markMediaFull(disk, true, 42003, 0, nullptr), 0);
    EXPECT_EQ(volume(disk).VolumeFlags, VOLUME_FLAG_FULL);
    EXPECT_EQ(volume(disk).Attributes & 1, 1);
    EXPECT_EQ(volume(diskSibling).VolumeFlags, VOLUME_FLAG_ACTIVE);
    // Volume 999 does not exist, so the call answers ROW_NOT_FOUND.
    EXPECT_EQ(volumes.markMediaFull(999, true, 42003, 0, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// Builds cleaning media in library 4 and walks them with getCleaningVolsInSlot, checking which
// volumes come back and which media are retired to the Deprecated pool.
class CleaningVolumes : public VolumeCounters {
protected:
    void SetUp() override {
        VolumeCounters::SetUp();
        // Cleaning type 9 is worn out after 5 uses; library 4 has a cleaning pool and a Deprecated one.
        sql("INSERT INTO MMMediaType (MediaTypeId, IsCleaningMedia, NumberOfReUsesThreshold) VALUES (9, 1, 5)");
        sql("INSERT INTO MMSpareGroup (SpareGroupId, LibraryId, SpareGroupType, SpareGroupName) VALUES (40, 4, 32, "
            "'Cleaning'), (48, 4, 8, 'Deprecated')");
    }
    // A cleaning media in a slot of library 4 with one volume of that many mounts; answers the volume.
    int cleaner(int mediaId, int mounts, int mediaFlags = 1) {
        // The side id is the media id × 10, so media 51 gets side 510, and zeroSides then fills
        // only that new side's counters.
        sql("INSERT INTO MMMedia (MediaId, MediaTypeId, LibraryId, SpareGroupId, MediaLocation, MediaFlags) VALUES (" +
            std::to_string(mediaId) + ", 9, 4, 40, 1, " + std::to_string(mediaFlags) + ")");
        sql("INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (" + std::to_string(mediaId * 10) + ", " +
            std::to_string(mediaId) + ")");
        zeroSides();
        return addVolumeRow("MediaId = " + std::to_string(mediaId) + ", MediaSideId = " + std::to_string(mediaId * 10) +
                            ", NumberOfMounts = " + std::to_string(mounts));
    }
    std::vector<int> walk(int& status) {
        MMVolume_t* list = nullptr;
        int count = -1;
        // count starts at -1 so the check below notices if the call never set it.
        status = volumes.getCleaningVolsInSlot(4, list, count, nullptr);
        std::vector<int> out = ids(list, count);
        // The list is null exactly when the count is 0.
        EXPECT_EQ(list == nullptr, count == 0);
        volumes.DeleteList(list, __FILE__, __LINE__);
        return out;
    }
    // Counts the retired media: MediaFlags 3 in pool 48, the Deprecated one.
    int deprecated() { return countRows<MMMedia>("MediaFlags = 3 AND SpareGroupId = 48"); }
};

TEST_F(CleaningVolumes, UsableVolumesFewestMountsFirst) {
    const int many = cleaner(51, 4);
    const int few = cleaner(52, 1);
    const int worn = cleaner(53, 9);  // worn, but after a usable one: the walk never reaches it
    int status = -1;
    // The order follows mounts (1, 4, then 9), and since the head is usable nothing is retired.
    EXPECT_EQ(walk(status), (std::vector<int>{few, many, worn}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(deprecated(), 0);
}

TEST_F(CleaningVolumes, OnlyCleaningMediaInTheLibrarysSlotsAndCleaningPoolsCount) {
    const int usable = cleaner(51, 1);
    sql("INSERT INTO MMMediaType (MediaTypeId, IsCleaningMedia) VALUES (3, 0)");
    sql("INSERT INTO MMSpareGroup (SpareGroupId, LibraryId, SpareGroupType, SpareGroupName) VALUES (50, 5, 32, "
        "'Other cleaning')");
    // Media type, library, location, pool: each media misses one condition.
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId, LibraryId, SpareGroupId, MediaLocation, MediaFlags) VALUES "
        "(61, 3, 4, 40, 1, 1), (62, 9, 5, 50, 1, 1), (63, 9, 4, 40, 2, 1), (64, 9, 4, 48, 1, 1)");
    // Media 61 to 64 each fail one condition. Type 3 is not cleaning media, 62 is in library 5, 63
    // is at location 2, and 64 is in the Deprecated pool 48.
    for (int mediaId : {61, 62, 63, 64}) addVolumeRow("MediaId = " + std::to_string(mediaId));
    int status = -1;
    EXPECT_EQ(walk(status), (std::vector<int>{usable}));
    EXPECT_EQ(status, 0);
}

TEST_F(CleaningVolumes, RetiredHeadIsLeftOutOfTheAnswer) {
    const int bad = cleaner(51, 0, 2);  // a Bad media is retired whatever its mounts
    const int usable = cleaner(52, 2);
    int status = -1;
    // Media 51 has 0 mounts and would head the list, but its flags 2 retire it to pool 48 with
    // flags 3. It is left out, while its volume still points at it.
    EXPECT_EQ(walk(status), (std::vector<int>{usable}));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(media(51).MediaFlags, 3);
    EXPECT_EQ(media(51).SpareGroupId, 48);
    EXPECT_EQ(volume(bad).MediaId, 51);
}

TEST_F(CleaningVolumes, AllWornOutRetiresThemAllAndAnswersNone) {
    cleaner(51, 6);
    cleaner(52, 7, 2);
    int status = -1;
    // Media 51 is past the threshold of 5 with 6 mounts and 52 is Bad, so both are retired and the
    // walk answers an empty list with status 0.
    EXPECT_TRUE(walk(status).empty());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(deprecated(), 2);
}

TEST_F(CleaningVolumes, FailureAnswersNoneAndKeepsEarlierRetirements) {
    cleaner(51, 6);
    cleaner(52, 7);
    // The first retirement fails after its Deprecated flag was written: the walk answers nothing,
    // and what was written stays (committed, never rolled back).
    db::injectFailure("MMMedia", 1105, {.operations = db::Op::Update, .passFirst = 1});
    int status = 0;
    EXPECT_TRUE(walk(status).empty());
    // The walk stops at the first failure, so media 52 keeps flags 1.
    EXPECT_EQ(status, -1);
    db::clearInjectedFailures();
    EXPECT_EQ(media(51).MediaFlags, 3);
    EXPECT_EQ(media(52).MediaFlags, 1);

    // Without a Deprecated pool no worn media can be retired, so the walk answers nothing with
    // status -1 and ROW_NOT_FOUND.
    sql("DELETE FROM MMSpareGroup WHERE SpareGroupId = 48");  // no Deprecated pool
    EXPECT_TRUE(walk(status).empty());
    EXPECT_EQ(status, -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// Adds formats 20001 (64 KB, 1000 MB) and 20040 (128 KB, 2000 MB), data paths 1 (512 KB) and 2 (0
// KB), and media groups 7, 8 and 9 on path 1, no path and path 2.
class Reformat : public VolumeCounters {
protected:
    void SetUp() override {
        VolumeCounters::SetUp();
        sql("INSERT INTO MMRecordingFormats (RecordingFormatId, FlushBlockSizeKB, MaxUncompressCapacityMB) VALUES "
            "(20001, 64, 1000), (20040, 128, 2000)");
        sql("INSERT INTO MMDataPath (DataPathId, FlushBlockSizeKB) VALUES (1, 512), (2, 0)");
        sql("INSERT INTO MMMediaGroup (MediaGroupId, DataPathId) VALUES (7, 1), (8, 0), (9, 2)");
    }
    // Gives a volume of media 1 a name, creation time, counters, attributes and full reason, so
    // the reformat can be seen to keep some and clear the others.
    int oldVolume(int side, int format = 20001) {
        return addVolumeRow("MediaId = 1, MediaSideId = " + std::to_string(side) +
                            ", VolumeName = 'OLD', CreationTime = 1000, OMLVersion = 2, RecordingFormatId = " +
                            std::to_string(format) +
                            ", NumberOfBackups = 9, LogicalBytesMB = 40, Attributes = 3, VolumeFullReason = 42003, "
                            "VolumeInitialized = 0");
    }
};

TEST_F(Reformat, TwoSidedMediaIsRebuiltInPlace) {
    const int first = oldVolume(11);
    const int second = oldVolume(12);
    sql("UPDATE MMMediaSide SET IsOMLValid = 1, LogicalBytesMB = 30");
    int reported = 0;
    // reported comes back as the first side's volume.
    ASSERT_EQ(volumes.reformatVolume(1, 20040, 7, reported, nullptr), 0);
    EXPECT_EQ(reported, first);
    for (int id : {first, second}) {
        const MMVolume_t row = volume(id);
        // The first side comes back active and the second idle. Name and creation time stay, while
        // counters, attributes and full reason are cleared, and origTRvolumeID holds the volume's
        // own id.
        EXPECT_EQ(row.VolumeFlags, id == first ? VOLUME_FLAG_ACTIVE : VOLUME_FLAG_IDLE);
        EXPECT_EQ(row.MediaSideId, id == first ? 11 : 12);
        EXPECT_STREQ(row.VolumeName, "OLD");
        EXPECT_EQ(row.CreationTime, 1000);
        EXPECT_EQ(row.RecordingFormatId, 20040);
        EXPECT_EQ(row.MediaGroupId, 7);
        EXPECT_EQ(row.FlushBlockSizeKB, 512);  // the group's data path
        EXPECT_EQ(row.VolumeInitialized, 1);   // 20040 counts as initialized
        EXPECT_EQ(row.NumberOfBackups, 0);
        EXPECT_EQ(row.LogicalBytesMB, 0);
        EXPECT_EQ(row.Attributes, 0);
        EXPECT_EQ(row.VolumeFullReason, 0);
        EXPECT_EQ(row.origTRvolumeID, id);
        EXPECT_EQ(row.ReformatTime, kNow);
    }
    // Each side's total and free space become 2000, the capacity of format 20040, and its OML flag
    // and logical bytes are cleared.
    for (int id : {11, 12}) {
        EXPECT_EQ(side(id).IsOMLValid, 0);
        EXPECT_EQ(side(id).TotalSpaceMB, 2000);
        EXPECT_EQ(side(id).FreeBytesMB, 2000);
        EXPECT_EQ(side(id).LogicalBytesMB, 0);
    }
    // The reformat puts the media into the group.
    EXPECT_EQ(media(1).IsInMediaGroup, 1);

    // A format that takes the type's capacity and does not count as initialized; no data path.
    ASSERT_EQ(volumes.reformatVolume(1, 20001, 8, reported, nullptr), 0);
    // Group 8 has no data path, so the block size is format 20001's 64 and the volume is not
    // initialized.
    EXPECT_EQ(volume(first).FlushBlockSizeKB, 64);
    EXPECT_EQ(volume(first).VolumeInitialized, 0);
    EXPECT_EQ(side(11).TotalSpaceMB, 5000);
    // A data path without a block size of its own keeps the format's.
    ASSERT_EQ(volumes.reformatVolume(1, 20001, 9, reported, nullptr), 0);
    EXPECT_EQ(volume(first).FlushBlockSizeKB, 64);
}

TEST_F(Reformat, DiskVolumesStayAndRefusalsWriteNothing) {
    const int disk = oldVolume(11, 10001);
    const int tape = oldVolume(12);
    int reported = 0;
    // Only the format-20001 volume is reformatted. The format-10001 volume keeps its format and
    // counters, yet reported still names it as the first side's volume.
    ASSERT_EQ(volumes.reformatVolume(1, 20040, 7, reported, nullptr), 0);
    EXPECT_EQ(reported, disk);
    EXPECT_EQ(volume(disk).RecordingFormatId, 10001);
    EXPECT_EQ(volume(disk).NumberOfBackups, 9);
    EXPECT_EQ(volume(tape).RecordingFormatId, 20040);

    struct Case {
        const char* setup;
        int status;
    };
    // Each case resets the format-20001 volume and the OML flags, then breaks one condition: the
    // media moves to location 2, or a second volume appears on side 12. The call must fail with
    // the given status and change neither row.
    for (const Case& c : {Case{"UPDATE MMMedia SET MediaLocation = 2, IsInMediaGroup = 0", MM_STATUS_ROW_NOT_FOUND},
                          Case{"INSERT INTO MMVolume (VolumeId, MediaId, MediaSideId) VALUES (900, 1, 12)",
                               MM_STATUS_INVALID_ARGUMENT}}) {
        sql("UPDATE MMVolume SET RecordingFormatId = 20001 WHERE VolumeId = " + std::to_string(tape));
        sql("UPDATE MMMediaSide SET IsOMLValid = 1");
        sql(c.setup);
        EXPECT_EQ(volumes.reformatVolume(1, 20040, 7, reported, nullptr), -1) << c.setup;
        EXPECT_EQ(volumes.getErrorCode(), c.status) << c.setup;
        EXPECT_EQ(volume(tape).RecordingFormatId, 20001) << c.setup;
        EXPECT_EQ(side(12).IsOMLValid, 1) << c.setup;
    }
    // IsInMediaGroup stays 0 as the first case set it, so no refused call put the media into a
    // group.
    EXPECT_EQ(media(1).IsInMediaGroup, 0);
}

}  // namespace
}  // namespace mmdb::test
