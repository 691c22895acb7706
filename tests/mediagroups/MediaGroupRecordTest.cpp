// Media groups: the insert checks, creation with the adoption of a disk library's free volumes,
// deletion with the release of media and volumes, look-ups, lists and the spare-pool setters.
#include <string>

#include "Db/Tbl/MMMedia.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/mediagroups/MediaGroupFixture.h"

namespace mmdb::test {
namespace {

// Fixture for the media-group record tests: every test starts with libraries 1 and 2, so media can
// be placed in either library and the disk-adoption test can tell a group's own library from
// another one.
class MediaGroupRecords : public MediaGroupFixture {
protected:
    void SetUp() override {
        MediaGroupFixture::SetUp();
        addLibrary(1);
        addLibrary(2);
    }
};

TEST_F(MediaGroupRecords, InsertChecksNameLengthAndIdsBeforeWriting) {
    // Each case puts one field out of range and keeps the others at values the first case shows
    // are accepted (drive pool 100, spare pool 0, media type 3, format 1, data path 0).
    struct Case {
        const char* what;
        std::string name;
        int groupId, drivePool, sparePool, mediaType, format, dataPath;
        int status;  // 0: inserted
    };
    // The first two cases are inserted. The next two come from the name checks: 112 for 65
    // characters and 111 for an empty name. The last four all yield 103: media type -1, an id
    // already given, spare pool -1 and format -2. A negative data path is not checked and is
    // stored as given.
    const Case cases[] = {
        {"64 characters", std::string(64, 'n'), 0, 100, 0, 3, 1, 0, 0},
        {"negative data path", "dp", 0, 100, 0, 3, 1, -5, 0},
        {"65 characters", std::string(65, 'n'), 0, 100, 0, 3, 1, 0, 112},
        {"empty name", "", 0, 100, 0, 3, 1, 0, 111},
        {"media type -1", "t", 0, 100, 0, -1, 1, 0, 103},
        {"id given", "i", 7, 100, 0, 3, 1, 0, 103},
        {"negative spare pool", "s", 0, 100, -1, 3, 1, 0, 103},
        {"negative format", "f", 0, 100, 0, 3, -2, 0, 103},
    };
    for (const Case& c : cases) {
        MMMediaGroup_t row;
        // The name field holds 64 characters; a longer one is checked from a longer buffer.
        std::string name = c.name;
        // snprintf bounds the copy by the field's size and always terminates it, so an overlong
        // name never reaches the row; the substr keeps what is copied to the first 64 characters.
        std::snprintf(row.MediaGroupName, sizeof row.MediaGroupName, "%s", name.substr(0, 64).c_str());
        row.MediaGroupId = c.groupId;
        row.DrivePoolId = c.drivePool;
        row.SpareGroupId = c.sparePool;
        row.DesiredMediaTypeId = c.mediaType;
        row.RecordingFormatId = c.format;
        row.DataPathId = c.dataPath;
        // An overlong name cannot be carried in the row, so it goes straight to checkString with
        // the limit 64, which answers -1 and sets the case's code; the insert is skipped.
        if (name.size() > 64) {
            EXPECT_EQ(groups.checkString(name.c_str(), 64), -1) << c.what;
            EXPECT_EQ(groups.getErrorCode(), c.status) << c.what;
            continue;
        }
        // The row count taken before the attempt lets the failure branch prove that a refused
        // insert writes nothing.
        const int before = rows<MMMediaGroup>();
        int id = 0;
        // addMediaGroup answers only 0 or -1; on success it puts the new positive id both in the
        // out parameter and in row.MediaGroupId, as the checks below require.
        EXPECT_EQ(groups.addMediaGroup(row, id, nullptr), c.status == 0 ? 0 : -1) << c.what;
        if (c.status == 0) {
            EXPECT_GT(id, 0) << c.what;
            EXPECT_EQ(row.MediaGroupId, id) << c.what;
            EXPECT_EQ(group(id).DataPathId, c.dataPath) << c.what;
        } else {
            EXPECT_EQ(groups.getErrorCode(), c.status) << c.what;
            EXPECT_EQ(rows<MMMediaGroup>(), before) << c.what;
        }
    }
}

// Three volumes test the adoption rule: freeVolume (library-1 disk, group 0) is adopted,
// takenVolume keeps its group "other", and elsewhere (library-2 disk, group 0) stays free.
TEST_F(MediaGroupRecords, DiskGroupAdoptsOnlyItsLibrarysVolumesThatAreInNoGroup) {
    const int other = addGroup("other", 100);
    const int disk = addMedia("D1", 1, 10001);
    const int foreignLib = addMedia("D2", 2, 10001);
    const int freeVolume = addVolume(disk, 0);
    const int takenVolume = addVolume(disk, other);
    const int elsewhere = addVolume(foreignLib, 0);

    MMMediaGroup_t row;
    std::snprintf(row.MediaGroupName, sizeof row.MediaGroupName, "disk");
    row.DrivePoolId = 100;
    row.DesiredMediaTypeId = 10001;
    int id = 0;
    // createMediaGroup inserts the row and then moves the matching free volumes; with a null
    // transaction both steps run in one transaction of its own.
    ASSERT_EQ(groups.createMediaGroup(row, id, nullptr), 0) << groups.getErrorCode();
    EXPECT_EQ(volumeGroup(freeVolume), id);
    EXPECT_EQ(volumeGroup(takenVolume), other);
    EXPECT_EQ(volumeGroup(elsewhere), 0);

    // A tape group adopts nothing.
    MMMediaGroup_t tape;
    std::snprintf(tape.MediaGroupName, sizeof tape.MediaGroupName, "tape");
    tape.DrivePoolId = 200;
    tape.DesiredMediaTypeId = 3;
    ASSERT_EQ(groups.createMediaGroup(tape, id, nullptr), 0);
    // The library-2 volume is still in group 0 after the tape group is created.
    EXPECT_EQ(volumeGroup(elsewhere), 0);
}

// With a null transaction, createMediaGroup owns the transaction, so a failure at either step
// rolls the group row back. The first attempt has no drive pool and fails with 923 before any row
// is kept.
TEST_F(MediaGroupRecords, FailedCreationWithItsOwnTransactionLeavesNoRow) {
    const int disk = addMedia("D1", 1, 10001);
    const int freeVolume = addVolume(disk, 0);
    MMMediaGroup_t row;
    std::snprintf(row.MediaGroupName, sizeof row.MediaGroupName, "nopool");
    row.DesiredMediaTypeId = 10001;
    int id = 0;
    EXPECT_EQ(groups.createMediaGroup(row, id, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), 923);
    EXPECT_EQ(rows<MMMediaGroup>(), 0);

    // A failed adoption undoes the insert too.
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Update});
    row.DrivePoolId = 100;
    // A nonzero MediaGroupId is refused with 103, as the "id given" case shows, so it is cleared
    // before the retry.
    row.MediaGroupId = 0;
    EXPECT_EQ(groups.createMediaGroup(row, id, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(rows<MMMediaGroup>(), 0);
    // The free volume is still in group 0, which shows that the rollback also covers the volume
    // update.
    EXPECT_EQ(volumeGroup(freeVolume), 0);
}

// On tape media every volume leaves, even tapeStray, which belongs to "kept". On disk media only
// the doomed group's volume leaves. Released volumes end with group 0 and flags 5.
TEST_F(MediaGroupRecords, DeleteReleasesTapeMediaAndOnlyThisGroupsDiskVolumes) {
    const int doomed = addGroup("doomed", 100);
    const int kept = addGroup("kept", 100);
    const int tape = addMedia("T1", 1, 3, 1);
    const int tapeVolume = addVolume(tape, doomed);
    const int tapeStray = addVolume(tape, kept);  // a tape's volumes all leave with it
    const int disk = addMedia("D1", 1, 10001, 1);
    const int diskOwn = addVolume(disk, doomed);
    // diskOther is made with flags 1 and must keep both its group and those flags through the
    // delete.
    const int diskOther = addVolume(disk, kept, 1);

    ASSERT_EQ(groups.deleteMediaGroup(doomed, nullptr), 0) << groups.getErrorCode();
    EXPECT_EQ(rows<MMMediaGroup>("MediaGroupId = " + str(doomed)), 0);
    for (int volume : {tapeVolume, tapeStray, diskOwn}) {
        EXPECT_EQ(volumeGroup(volume), 0) << volume;
        EXPECT_EQ(volumeFlags(volume), 5) << volume;
    }
    EXPECT_EQ(volumeGroup(diskOther), kept);
    EXPECT_EQ(volumeFlags(diskOther), 1);
    EXPECT_EQ(ivalue("SELECT IsInMediaGroup FROM MMMedia WHERE MediaId = " + str(tape)), 0);
    // The tape's IsInMediaGroup drops to 0, while the disk, which still has diskOther in "kept",
    // stays at 1.
    EXPECT_EQ(ivalue("SELECT IsInMediaGroup FROM MMMedia WHERE MediaId = " + str(disk)), 1);

    // A group without media: just the row.
    const int empty = addGroup("empty", 100);
    ASSERT_EQ(groups.deleteMediaGroup(empty, nullptr), 0);
    EXPECT_EQ(rows<MMMediaGroup>("MediaGroupId = " + str(empty)), 0);
}

TEST_F(MediaGroupRecords, DeleteRefusesAReservedOrUnknownGroupAndUndoesAFailure) {
    const int held = addGroup("held", 100);
    const int tape = addMedia("T1", 1, 3, 1);
    const int volume = addVolume(tape, held);
    // While held is reserved, the delete is refused with 298, and neither the volume nor the row
    // changes.
    reserveGroup(held);
    EXPECT_EQ(groups.deleteMediaGroup(held, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), 298);
    EXPECT_EQ(volumeGroup(volume), held);
    EXPECT_EQ(rows<MMMediaGroup>(), 1);

    // An id with no row is refused with MM_STATUS_ROW_NOT_FOUND.
    EXPECT_EQ(groups.deleteMediaGroup(999, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // The row delete fails after the volumes were released: all of it is undone.
    sql("DELETE FROM MMResource");
    db::injectFailure("MMMediaGroup", 1105, {.operations = db::Op::Delete});
    // The volumes are released first and then the row delete fails. The volume's group, its flags
    // 1 and the tape's IsInMediaGroup all come back, so the whole call ran in one transaction.
    EXPECT_EQ(groups.deleteMediaGroup(held, nullptr), -1);
    EXPECT_EQ(volumeGroup(volume), held);
    EXPECT_EQ(volumeFlags(volume), 1);
    EXPECT_EQ(ivalue("SELECT IsInMediaGroup FROM MMMedia WHERE MediaId = " + str(tape)), 1);
    EXPECT_EQ(rows<MMMediaGroup>(), 1);

    // A volume that cannot be released: its failure is the answer, and all of it is undone.
    MMMediaGroupDB failing(logger);
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(failing.deleteMediaGroup(held, nullptr), -1);
    // Clearing every injected failure before the checks lets the checks' own reads and the
    // fixture's next steps run normally.
    db::clearInjectedFailures();
    // Both failures were active, and the volume release runs before the row delete, so the volume
    // failure (MM_STATUS_UPDATE_FAILED) is the code reported.
    EXPECT_EQ(failing.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(volumeFlags(volume), 1);
    EXPECT_EQ(ivalue("SELECT IsInMediaGroup FROM MMMedia WHERE MediaId = " + str(tape)), 1);
    EXPECT_EQ(rows<MMMediaGroup>(), 1);
}

// Unlike deleteMediaGroup, removeMediaGroup moves the volume to group 0 but leaves its flags at 1.
// A second call for the same id still answers 0.
TEST_F(MediaGroupRecords, RemoveMovesVolumesToNoGroupAndToleratesAMissingRow) {
    const int id = addGroup("g", 100);
    const int volume = addVolume(addMedia("T1", 1), id);
    ASSERT_EQ(groups.removeMediaGroup(id, nullptr), 0);
    EXPECT_EQ(volumeGroup(volume), 0);
    EXPECT_EQ(volumeFlags(volume), 1);
    EXPECT_EQ(groups.removeMediaGroup(id, nullptr), 0);
}

TEST_F(MediaGroupRecords, LookUpsAndLists) {
    const int a = addGroup("a", 100);
    const int b = addGroup("b", 200);
    const int c = addGroup("c", 100);
    // Copy 7 writes to c and a, and copy 8 writes to b. The lists come back in ascending id order
    // (a, c) even though c's stream was added first.
    addStream(7, 1, c);
    addStream(7, 2, a);
    addStream(8, 1, b);
    const int media = addMedia("T1", 1);
    const int inB = addVolume(media, b);
    const int inNone = addVolume(media, 0);

    MMMediaGroup_t row;
    // The volume look-ups by volume id and by last volume id both find b. The look-up by active
    // volume finds no group for the groupless volume, answers ROW_NOT_FOUND and leaves row as the
    // last successful read filled it.
    ASSERT_EQ(groups.getInfoByVolId(inB, row, nullptr), 0);
    EXPECT_EQ(row.MediaGroupId, b);
    ASSERT_EQ(groups.getInfoByLastVolId(inB, row, nullptr), 0);
    EXPECT_EQ(row.MediaGroupId, b);
    EXPECT_EQ(groups.getInfoByActiveVolId(inNone, row, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(row.MediaGroupId, b);

    // The group table has no ExternalGUID column: the read fails.
    EXPECT_EQ(groups.getInfoByGUID("x'y", row, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // A null GUID is refused with MM_STATUS_NULL_ARGUMENT.
    EXPECT_EQ(groups.getInfoByGUID(nullptr, row, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_NULL_ARGUMENT);

    MMMediaGroup_t* list = nullptr;
    // Starting count at -1 shows that each list call writes the count itself.
    int count = -1;
    ASSERT_EQ(groups.getList(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{a, b, c}));
    // Each list is freed with DeleteList before the pointer is used again.
    groups.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(groups.getListByCopyId(7, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{a, c}));
    groups.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(groups.getListByLibraryId(2, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{b}));
    groups.DeleteList(list, __FILE__, __LINE__);
    // Drive pool 100 holds a and c; b is on pool 200.
    ASSERT_EQ(groups.getListByDrvPoolId(100, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{a, c}));
    groups.DeleteList(list, __FILE__, __LINE__);
    // A filter that matches nothing still answers 0, with count 0 and a null list, so there is
    // nothing to free.
    ASSERT_EQ(groups.getListByCopyId(99, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(MediaGroupRecords, SpareGroupSetterRefusesPoolsThatCannotSupplyMedia) {
    // The group starts with spare pool 0, so each refusal below can be checked against that value.
    const int id = addGroup("g", 100, 0);
    addSparePool(11, 1, 1);
    addSparePool(12, 1, 8);
    addSparePool(13, 1, 32);

    // Statement watching proves that pool 0 is refused with MM_STATUS_INVALID_ARGUMENT before any
    // statement runs.
    db::watchStatements(true);
    EXPECT_EQ(groups.setSpareGroupId(id, 0, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);

    // Pools 12 and 13 exist but are refused with 267, and unknown pool 99 gets ROW_NOT_FOUND. The
    // group's SpareGroupId stays 0 after all three; only pool 11 is accepted.
    for (int pool : {12, 13}) {
        EXPECT_EQ(groups.setSpareGroupId(id, pool, nullptr), -1) << pool;
        EXPECT_EQ(groups.getErrorCode(), 267) << pool;
    }
    EXPECT_EQ(groups.setSpareGroupId(id, 99, nullptr), -1);
    EXPECT_EQ(groups.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(group(id).SpareGroupId, 0);

    ASSERT_EQ(groups.setSpareGroupId(id, 11, nullptr), 0);
    EXPECT_EQ(group(id).SpareGroupId, 11);
}

TEST_F(MediaGroupRecords, ScratchPoolGoesToEveryGroupOfTheCopy) {
    const int a = addGroup("a", 100);
    const int b = addGroup("b", 100);
    const int c = addGroup("c", 100);
    addStream(7, 1, a);
    addStream(7, 2, b);
    addStream(8, 1, c);
    // setScratchPool(7, 44) sets the spare pool of every group that a stream of copy 7 writes to
    // (a and b), and leaves copy 8's group c at 0.
    ASSERT_EQ(groups.setScratchPool(7, 44, nullptr), 0);
    EXPECT_EQ(group(a).SpareGroupId, 44);
    EXPECT_EQ(group(b).SpareGroupId, 44);
    EXPECT_EQ(group(c).SpareGroupId, 0);
}

}  // namespace
}  // namespace mmdb::test
