// Media groups following their copy's data path to other drive pools and spare pools: what is
// written, when the current volume is closed, and the batch forms by copy and drive pool.
#include <string>

#include "Platform/DB/FailureSeam.h"
#include "tests/mediagroups/MediaGroupFixture.h"

namespace mmdb::test {
namespace {

// Fixture for migration. Drive pool 100 ends up with media type 3 and format 1, and drive pool 200
// with media type 4 and formats 2 and 5, as the tests read back. Copy 7 exists for the groups'
// streams.
class Migration : public MediaGroupFixture {
protected:
    void SetUp() override {
        MediaGroupFixture::SetUp();
        addLibrary(1);
        addLibrary(2);
        equipPool(1, 51, 3, {1});
        equipPool(2, 52, 4, {2, 5});
        addCopy(7, 70);
    }

    // A group of copy 7 on drive pool 100 and the spare pool, with an active volume.
    int groupWithVolume(int sparePool, int dataPath = 0, int copy = 7, int drivePool = 100) {
        // made_ gives each group a distinct name and stream number.
        const int id = addGroup("G" + str(++made_), drivePool, sparePool, 3, 1);
        // The data path is written straight into the row, and only when one is asked for.
        if (dataPath != 0) sql("UPDATE MMMediaGroup SET DataPathId = " + str(dataPath) + " WHERE MediaGroupId = " + str(id));
        addStream(copy, made_, id);
        volume_ = addVolume(addMedia("M" + str(made_), 1), id, 1);
        return id;
    }

    // made_ counts the groups made so far; volume_ holds the volume (flags 1) of the latest group.
    int made_ = 0;
    int volume_ = 0;
};

// A closed volume ends with flags 2 and VolumeFullReason set to the reason passed (42017); an open
// one keeps flags 1.
TEST_F(Migration, TheCurrentVolumeClosesOnlyWhenTheSparePoolChanges) {
    struct Case {
        const char* what;
        int oldSpare, newSpare, newDrivePool, oldPathFlag, newPathFlag;
        bool closed;
    };
    // Worked cases: spares 11→12 on pool 200 close the volume; spare 11 kept on pool 200 does not.
    // With no spare pools, moving from 100 to 200 closes it. A path flag of 8 on either the old or
    // the new path keeps the volume open even though the spare pool changes.
    const Case cases[] = {
        {"spare pool changes", 11, 12, 200, 0, 0, true},
        {"same spare pool, other drive pool", 11, 11, 200, 0, 0, false},
        {"no spare pools, drive pool changes", 0, 0, 200, 0, 0, true},
        {"no spare pools, same drive pool", 0, 0, 100, 0, 0, false},
        {"old path keeps volumes open", 11, 12, 200, 8, 0, false},
        {"new path keeps volumes open", 11, 12, 200, 0, 8, false},
    };
    for (const Case& c : cases) {
        // An old path is made only when a flag must be set on it; otherwise the group starts with
        // DataPathId 0.
        const int oldPath = c.oldPathFlag != 0 ? addDataPath(7, 100, c.oldSpare, c.oldPathFlag) : 0;
        const int newPath = addDataPath(7, c.newDrivePool, c.newSpare, c.newPathFlag);
        const int id = groupWithVolume(c.oldSpare, oldPath);
        ASSERT_EQ(groups.migrateMediaGroup(id, c.newDrivePool, c.newSpare, 42017, 99, nullptr), 0)
            << c.what << " " << groups.getErrorCode();
        EXPECT_EQ(volumeFlags(volume_), c.closed ? 2 : 1) << c.what;
        if (c.closed) {
            EXPECT_EQ(ivalue("SELECT VolumeFullReason FROM MMVolume WHERE VolumeId = " + str(volume_)), 42017)
                << c.what;
        }
        const MMMediaGroup_t row = group(id);
        EXPECT_EQ(row.DrivePoolId, c.newDrivePool) << c.what;
        EXPECT_EQ(row.SpareGroupId, c.newSpare) << c.what;
        // DataPathId becomes the path that joins copy 7 to the new drive pool and spare pool.
        EXPECT_EQ(row.DataPathId, newPath) << c.what;
        // The media type and format come from the new drive pool: 4 and 5 for pool 200, 3 and 1
        // for pool 100.
        EXPECT_EQ(row.DesiredMediaTypeId, c.newDrivePool == 200 ? 4 : 3) << c.what;
        EXPECT_EQ(row.RecordingFormatId, c.newDrivePool == 200 ? 5 : 1) << c.what;
        // Paths are cleared so that no case's look-up can match a path made by an earlier case.
        sql("DELETE FROM MMDataPath");
    }
}

// Migrating to drive pool 0 writes zeros to all five fields. The watched statements show that it
// reads none of MMMediaType, MMRecordingFormats or archGroupCopy.
TEST_F(Migration, DrivePoolZeroWritesZerosWithoutReadsAndNoPathGivesDataPathZero) {
    const int id = groupWithVolume(11, addDataPath(7, 100, 11));
    db::watchStatements(true);
    ASSERT_EQ(groups.migrateMediaGroup(id, 0, 0, 42017, 0, nullptr), 0) << groups.getErrorCode();
    for (const auto& statement : db::watchedStatements()) {
        EXPECT_NE(statement.object, "MMMediaType");
        EXPECT_NE(statement.object, "MMRecordingFormats");
        EXPECT_NE(statement.object, "archGroupCopy");
    }
    db::watchStatements(false);
    const MMMediaGroup_t row = group(id);
    EXPECT_EQ(row.DrivePoolId, 0);
    EXPECT_EQ(row.DesiredMediaTypeId, 0);
    EXPECT_EQ(row.SpareGroupId, 0);
    EXPECT_EQ(row.RecordingFormatId, 0);
    EXPECT_EQ(row.DataPathId, 0);

    // No path joins the copy to the new pools: DataPathId 0. A group without a path migrates.
    ASSERT_EQ(groups.migrateMediaGroup(id, 200, 12, 42017, 0, nullptr), 0) << groups.getErrorCode();
    EXPECT_EQ(group(id).DataPathId, 0);
    EXPECT_EQ(group(id).DrivePoolId, 200);
}

// Library 3 gives drive pool 300 no formats. Three refusals follow: pool 300 gives 391 with error
// text, unknown group 999 gives ROW_NOT_FOUND, and a DataPathId (555) with no path row also gives
// ROW_NOT_FOUND. Afterwards pool 100, spare 11 and the open volume are all unchanged.
TEST_F(Migration, FailuresChangeNothing) {
    addLibrary(3);
    equipPool(3, 53, 6, {});
    const int id = groupWithVolume(11);
    EXPECT_EQ(groups.migrateMediaGroup(id, 300, 12, 42017, 0, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), 391);
    EXPECT_NE(std::string(groups.getLastErrorText()), "");
    EXPECT_EQ(groups.migrateMediaGroup(999, 0, 0, 42017, 0, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    sql("UPDATE MMMediaGroup SET DataPathId = 555 WHERE MediaGroupId = " + str(id));
    EXPECT_EQ(groups.migrateMediaGroup(id, 200, 12, 42017, 0, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(group(id).DrivePoolId, 100);
    EXPECT_EQ(group(id).SpareGroupId, 11);
    EXPECT_EQ(volumeFlags(volume_), 1);
}

// The batch moves copy 7's groups that are on pool 100 with spare 11 to pool 200 and spare 13. The
// group with spare 12 and copy 8's group are not matched.
TEST_F(Migration, CopyBatchesPickTheirGroups) {
    addCopy(8, 80);
    const int onOldPool = groupWithVolume(11);
    const int otherSpare = groupWithVolume(12);
    const int otherCopy = groupWithVolume(11, 0, 8);
    ASSERT_EQ(groups.replaceDrivePoolAndScratchIdForCopy(7, 100, 200, 11, 13, nullptr), 0);
    EXPECT_EQ(group(onOldPool).DrivePoolId, 200);
    EXPECT_EQ(group(onOldPool).SpareGroupId, 13);
    EXPECT_EQ(group(otherSpare).DrivePoolId, 100);
    EXPECT_EQ(group(otherCopy).DrivePoolId, 100);

    // This call gives otherSpare, the copy-7 group with spare 12, spare pool 14.
    ASSERT_EQ(groups.replaceScratchPoolIdForCopy(7, 0, 100, 12, 14, nullptr), 0);
    EXPECT_EQ(group(otherSpare).SpareGroupId, 14);
    // An old drive pool 999 matches no group, which still answers 0 and changes nothing.
    ASSERT_EQ(groups.replaceDrivePoolIdForCopy(7, 999, 100, 0, 0, nullptr), 0);
    EXPECT_EQ(group(onOldPool).DrivePoolId, 200);
    // Moving pool 200 back to 100 also gives onOldPool spare 15, although the spare passed as old
    // is 0.
    ASSERT_EQ(groups.replaceDrivePoolIdForCopy(7, 200, 100, 0, 15, nullptr), 0);
    EXPECT_EQ(group(onOldPool).DrivePoolId, 100);
    EXPECT_EQ(group(onOldPool).SpareGroupId, 15);
}

// Copies 9 and 11 each carry an extra value (0x10000000 or 0x1000). A batch on either also moves
// the group of copy 10 or 12, which shares its second value (90 or 110). Copy 13 has no extra
// value, so copy 14's group stays on pool 100.
TEST_F(Migration, FlaggedCopiesTakeTheirPolicysDependentCopiesAlong) {
    addCopy(9, 90, 0x10000000);
    addCopy(10, 90);
    addCopy(11, 110, 0, 0x1000);
    addCopy(12, 110);
    addCopy(13, 130);
    addCopy(14, 130);
    const int flagged = groupWithVolume(11, 0, 10);
    const int extended = groupWithVolume(11, 0, 12);
    const int plain = groupWithVolume(11, 0, 14);
    ASSERT_EQ(groups.replaceDrivePoolAndScratchIdForCopy(9, 100, 200, 11, 12, nullptr), 0);
    ASSERT_EQ(groups.replaceDrivePoolAndScratchIdForCopy(11, 100, 200, 11, 12, nullptr), 0);
    ASSERT_EQ(groups.replaceDrivePoolAndScratchIdForCopy(13, 100, 200, 11, 12, nullptr), 0);
    EXPECT_EQ(group(flagged).DrivePoolId, 200);
    EXPECT_EQ(group(extended).DrivePoolId, 200);
    EXPECT_EQ(group(plain).DrivePoolId, 100);
    // An unknown copy fails the batch with ROW_NOT_FOUND.
    EXPECT_EQ(groups.replaceDrivePoolAndScratchIdForCopy(99, 100, 200, 11, 12, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// Groups on pool 100 without a path take their copy's default path. Copy 7's default path gives
// pool 200 and spare 12; copy 8 has none, so its group gets 0 and 0; a group that already has a
// path is skipped.
TEST_F(Migration, DanglingGroupsGoToTheirCopysDefaultPathOrToNoPools) {
    addCopy(8, 80);
    const int defaultPath = addDataPath(7, 200, 12, 1);
    const int first = groupWithVolume(11);
    const int second = groupWithVolume(11);
    const int noDefault = groupWithVolume(11, 0, 8);
    const int withPath = groupWithVolume(11, addDataPath(7, 100, 11));
    ASSERT_EQ(groups.migrateDanglingEntriesForDrivePoolId(100, nullptr), 0) << groups.getErrorCode();
    for (int id : {first, second}) {
        EXPECT_EQ(group(id).DrivePoolId, 200) << id;
        EXPECT_EQ(group(id).SpareGroupId, 12) << id;
        EXPECT_EQ(group(id).DataPathId, defaultPath) << id;
    }
    EXPECT_EQ(group(noDefault).DrivePoolId, 0);
    EXPECT_EQ(group(noDefault).SpareGroupId, 0);
    EXPECT_EQ(group(withPath).DrivePoolId, 100);

    // A group no stream writes to stops the walk.
    const int orphan = addGroup("orphan", 100);
    // The orphan has no stream and so no copy to look up; the walk fails with ROW_NOT_FOUND and
    // leaves the orphan on pool 100.
    EXPECT_EQ(groups.migrateDanglingEntriesForDrivePoolId(100, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(group(orphan).DrivePoolId, 100);
}

TEST_F(Migration, DrivePoolSetterNeedsThePoolToWriteTheGroupsFormat) {
    addLibrary(3);
    equipPool(3, 53, 6, {});
    const int id = addGroup("g", 100, 11, 3, 1);
    // setDrivePoolId first checks that the new pool writes the group's current format.
    EXPECT_EQ(groups.setDrivePoolId(id, 200, nullptr), -1);  // pool 200 writes formats 2 and 5, not 1
    EXPECT_EQ(groups.getErrorCode(), 286);
    EXPECT_EQ(groups.setDrivePoolId(999, 200, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    sql("UPDATE MMMediaGroup SET RecordingFormatId = 2 WHERE MediaGroupId = " + str(id));
    ASSERT_EQ(groups.setDrivePoolId(id, 200, nullptr), 0) << groups.getErrorCode();
    EXPECT_EQ(group(id).DrivePoolId, 200);
    // Once format 2 is accepted on pool 200, the row takes media type 4 and format 5, not the 2 it
    // held.
    EXPECT_EQ(group(id).DesiredMediaTypeId, 4);
    EXPECT_EQ(group(id).RecordingFormatId, 5);
    // A pool whose drives write no format cannot support the group's: 286 before 281.
    EXPECT_EQ(groups.setDrivePoolId(id, 300, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), 286);
    EXPECT_EQ(group(id).DrivePoolId, 200);
}

}  // namespace
}  // namespace mmdb::test
