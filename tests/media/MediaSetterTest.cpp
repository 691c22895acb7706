// The setters of a media: the own-transaction shape, the batched id lists, the attribute bits,
// export locations and container room, pinning and the two questions, and the location setters
// that also set the state of the media's volumes.
#include <list>
#include <string>
#include <vector>

#include "Db/Tbl/MMExportLocation.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/media/MediaFixture.h"

namespace mmdb::test {
namespace {

class MediaSetter : public MediaFixture {
protected:
    int locationId(const std::string& name) {
        MMExportLocation binding(nullptr);
        binding.setWhere(("ExportLocation = '" + name + "'").c_str());
        return getOneRow(binding, false, -1, 0) == 0 ? binding.getDataPtr()->ExportLocationId : -999;
    }

    MMVolume_t volume(int volumeId) {
        MMVolume binding(nullptr);
        binding.setWhere(("VolumeId = " + std::to_string(volumeId)).c_str());
        EXPECT_EQ(getOneRow(binding, false, -1, 0), 0);
        return *binding.getDataPtr();
    }
};

TEST_F(MediaSetter, OwnTransactionSettersWithId0DoNothingAndOpenNoTransaction) {
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Begin, .failCount = 100});
    EXPECT_EQ(media.setMediaInMediaGroup(0, nullptr), 0);
    EXPECT_EQ(media.resetMediaIsAged(0, nullptr), 0);
    EXPECT_EQ(media.resetLibraryId(0, nullptr), 0);
    const int id = addMedia({});
    EXPECT_EQ(media.setMediaInMediaGroup(id, nullptr), -1);  // a real id needs its transaction
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_START_TRAN_FAILED);
    db::clearInjectedFailures();
    ASSERT_EQ(media.setMediaInMediaGroup(id, nullptr), 0);
    EXPECT_EQ(read(id).IsInMediaGroup, 1);
}

TEST_F(MediaSetter, AFailedUpdateRollsTheOwnTransactionBackAndACallersIsLeftAlone) {
    const int id = addMedia({});
    sql("UPDATE MMMedia SET IsAged = 1, HwEncKey = 'k' WHERE MediaId = " + std::to_string(id));
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(media.resetMediaIsAged(id, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_COMMIT_FAILED);
    EXPECT_EQ(read(id).IsAged, 1);

    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(media.resetMediaIsAged(id, &tran), 0);
    ASSERT_EQ(tran.rollbackTran(), 0);
    EXPECT_EQ(read(id).IsAged, 1);
    ASSERT_EQ(media.resetMediaIsAged(id, nullptr), 0);
    EXPECT_EQ(read(id).IsAged, 0);
    EXPECT_STREQ(read(id).HwEncKey, "");
}

TEST_F(MediaSetter, IdListsRunOneUpdatePerBatchAndKeepEarlierBatchesAfterAFailure) {
    // 400 ids of 10 digits fill a batch (beyond 3,072 characters) after 280 ids.
    std::list<int> ids;
    for (int i = 0; i < 400; ++i) ids.push_back(1'000'000'000 + i);
    const int first = addMedia({.barCode = "F"});
    const int last = addMedia({.barCode = "L"});
    ids.push_front(first);
    ids.push_back(last);
    db::injectFailure("MMMedia", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(media.labelMediaExportable(ids, 0, 0, nullptr), -1);
    EXPECT_EQ(read(first).Attributes, 1);
    EXPECT_EQ(read(last).Attributes, 0);
    db::clearInjectedFailures();
    ASSERT_EQ(media.labelMediaExportable(ids, 0, 0, nullptr), 0);
    EXPECT_EQ(read(last).Attributes, 1);

    // The vector pin commits each batch in its own transaction.
    std::vector<unsigned long> pins(ids.begin(), ids.end());
    db::injectFailure("MMMedia", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(media.setMediaPinned(pins, true, 500, nullptr), -1);
    EXPECT_EQ(read(first).PinMediaExpireTime, 500);
    EXPECT_EQ(read(last).PinMediaExpireTime, 0);
}

TEST_F(MediaSetter, AttributeBitsAndTheColumnsTheyTake) {
    const int id = addMedia({.attributes = 0x1000001});
    sql("UPDATE MMMedia SET ScheduleRunId = 9, PinMediaExpireTime = 77 WHERE MediaId = " + std::to_string(id));
    // Clearing both the schedule-run and the pinned bit writes ScheduleRunId only.
    ASSERT_EQ(media.setMediaAttributes(id, 0x4, 0x8000000 | 0x1000000, nullptr), 0);
    MMMedia_t row = read(id);
    EXPECT_EQ(row.Attributes, 0x5);
    EXPECT_EQ(row.ScheduleRunId, 0);
    EXPECT_EQ(row.PinMediaExpireTime, 77);
    ASSERT_EQ(media.setMediaAttributes(id, 0x1000000, 0, nullptr), 0);
    ASSERT_EQ(media.setMediaAttributes(id, 0, 0x1000000, nullptr), 0);
    row = read(id);
    EXPECT_EQ(row.Attributes, 0x5);
    EXPECT_EQ(row.PinMediaExpireTime, 0);

    ASSERT_EQ(media.setMediaExtAttributes(id, 0x6, false, nullptr), 0);
    ASSERT_EQ(media.setMediaExtAttributes(id, 0x2, true, nullptr), 0);
    EXPECT_EQ(read(id).ExtendedAttributes, 0x4);
    EXPECT_EQ(media.setMediaAttributes(id + 50, 1, 0, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    ASSERT_EQ(media.setMediaPinned(id, 900, nullptr), 0);
    EXPECT_EQ(read(id).Attributes, 0x1000005);
    ASSERT_EQ(media.setMediaPinned(id, false, 500, nullptr), 0);
    row = read(id);
    EXPECT_EQ(row.Attributes, 0x5);
    EXPECT_EQ(row.PinMediaExpireTime, 0);

    ASSERT_EQ(media.updateRMSpareStatus(id, 0, 0x30, nullptr), 0);
    ASSERT_EQ(media.updateRMSpareStatus(id, 0x10, 0x1, nullptr), 0);
    EXPECT_EQ(read(id).RMSpareStatus, 0x21);
}

TEST_F(MediaSetter, ExportLocationsAreResolvedPerMember) {
    const int id = addMedia({.attributes = 0x1000001});
    EXPECT_EQ(media.setExported(id, nullptr, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(media.setExported(id, "", nullptr), 0);  // an empty name does nothing
    EXPECT_EQ(read(id).MediaLocation, 1);
    EXPECT_EQ(media.setExportLocation(id, std::string(257, 'n').c_str(), nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_EQ(rows<MMExportLocation>(), 0);  // refused before the look-up: nothing added

    ASSERT_EQ(media.setExported(id, "Vault '7' 100%", nullptr), 0);
    MMMedia_t row = read(id);
    EXPECT_EQ(row.MediaLocation, 3);
    EXPECT_EQ(row.ExportLocationId, locationId("Vault ''7'' 100%"));
    EXPECT_EQ(row.Attributes, 0);
    EXPECT_EQ(row.LastExportTime, kNow);

    const int other = addMedia({});
    ASSERT_EQ(media.setExportLocationAndLastExportTime(other, "", nullptr), 0);
    row = read(other);
    EXPECT_EQ(row.ExportLocationId, 0);
    EXPECT_EQ(row.LastExportTime, kNow);
    ASSERT_EQ(media.setExportedButNoLocation(other, nullptr), 0);
    EXPECT_EQ(read(other).ExportLocationId, locationId("Not Available"));
    ASSERT_EQ(media.setExportedButNoLocation(id, nullptr), 0);  // keeps its own location
    EXPECT_EQ(read(id).ExportLocationId, locationId("Vault ''7'' 100%"));

    sql("INSERT INTO MMExportLocation (ExportLocationId, ExportLocation, Type) VALUES (-1, 'Broken', 1)");
    EXPECT_EQ(media.setExported(id, "Broken", nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 114);
    EXPECT_EQ(media.setExportedById(id, 4242, nullptr), -1);
}

TEST_F(MediaSetter, ContainerRoomIsCheckedBeforeAnyWrite) {
    sql("INSERT INTO MMContainer (ContainerId, ContainerName, Capacity) VALUES (5, 'Box', 2)");
    const int a = addMedia({.barCode = "A"});
    const int b = addMedia({.barCode = "B"});
    const int c = addMedia({.barCode = "C"});
    EXPECT_EQ(media.labelMediaExportable({a, b, c}, 0, 5, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 117);
    EXPECT_EQ(read(a).Attributes, 0);
    ASSERT_EQ(media.setContainerForMedia(a, 5, nullptr), 0);
    ASSERT_EQ(media.setContainerForMedia(b, 5, nullptr), 0);
    const bool flagBefore = media.getErrorFlag();
    EXPECT_EQ(media.setContainerForMedia(c, 5, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 118);
    EXPECT_EQ(media.getErrorFlag(), flagBefore);
    ASSERT_EQ(media.setContainerForMedia(a, 0, nullptr), 0);  // out of its container
    EXPECT_EQ(read(a).ContainerId, 0);

    // The whole library into the container: two media wait, one place is free.
    EXPECT_EQ(media.setMediainLibraryExported(1, "Off site", 5, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 117);
    EXPECT_EQ(read(a).MediaLocation, 1);
    sql("UPDATE MMContainer SET Capacity = 3 WHERE ContainerId = 5");
    ASSERT_EQ(media.setMediainLibraryExported(1, "", 5, nullptr), 0);
    EXPECT_EQ(read(c).ContainerId, 5);
    EXPECT_EQ(read(c).ExportLocationId, locationId("Not Available"));
}

TEST_F(MediaSetter, LocationAndDescriptionSettersAndQuestions) {
    const int id = addMedia({});
    ASSERT_EQ(media.setMediaSwitched(id, nullptr), 0);
    addMedia({.library = 2, .location = 4});
    ASSERT_EQ(media.setMediaLocationSwitchedToExported(1, nullptr), 0);
    EXPECT_EQ(read(id).MediaLocation, 3);

    ASSERT_EQ(media.resetLibraryAndSpareGrp(id, 4, 6, nullptr), 0);
    MMMedia_t row = read(id);
    EXPECT_EQ(row.LibraryId, 4);
    EXPECT_EQ(row.SpareGroupId, 6);
    EXPECT_EQ(row.LastWriteLibraryId, 4);

    ASSERT_EQ(media.setOMLWrittenState(id, OML_WRITTEN, nullptr), 0);
    ASSERT_EQ(media.resetBeingWritten(id, nullptr), 0);
    EXPECT_EQ(read(id).IsOMLWritten, 2);

    const int target = addMedia({});
    sql("UPDATE MMMedia SET ScheduleRunId = 31 WHERE MediaId = " + std::to_string(target));
    sql("UPDATE MMMedia SET ScheduleRunId = NULL WHERE MediaId = " + std::to_string(id));
    ASSERT_EQ(media.transferScheduleRunIdFromMedia(id, target, nullptr), 0);
    EXPECT_EQ(read(target).ScheduleRunId, 31);

    ASSERT_EQ(media.setDescription(id, "it's 100%", nullptr), 0);
    EXPECT_STREQ(read(id).Descript, "it's 100%");

    bool pending = true;
    ASSERT_EQ(media.IsMediaInPendingAction(id, pending, nullptr), 0);
    EXPECT_FALSE(pending);
    sql("INSERT INTO KQActionMedia (ActionId, MediaId) VALUES (1, " + std::to_string(id) + ")");
    ASSERT_EQ(media.IsMediaInPendingAction(id, pending, nullptr), 0);
    EXPECT_TRUE(pending);
    bool inPort = true;
    sql("INSERT INTO MMSlot (MediaId, SlotType) VALUES (" + std::to_string(id) + ", 1)");
    ASSERT_EQ(media.isMediaInIEPort(id, inPort, nullptr), 0);
    EXPECT_FALSE(inPort);
    sql("UPDATE MMSlot SET SlotType = 3");
    ASSERT_EQ(media.isMediaInIEPort(id, inPort, nullptr), 0);
    EXPECT_TRUE(inPort);
}

TEST_F(MediaSetter, LocationSettersSetTheMediaAndTheStateOfEveryVolumeOfIt) {
    struct Case {
        const char* setter;
        MmStatus (MMMediaDB::*set)(int, int, DBtran*);
        int location;  // MediaLocation after the call (the media starts outside, 3)
        int volumeState;
    };
    const Case cases[] = {
        {"setLocationSlot", &MMMediaDB::setLocationSlot, 1, 0},
        {"setLocationDrive", &MMMediaDB::setLocationDrive, 2, 1},
        {"setLocationStandAloneDrive", &MMMediaDB::setLocationStandAloneDrive, 2, 1},
        {"setLibraryId", &MMMediaDB::setLibraryId, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setter);
        const int id = addMedia({.library = 1, .location = 3});
        const int side = addSide(id);
        const int volumes[] = {addVolume(id, side), addVolume(id, side)};
        sql("UPDATE MMVolume SET VolumeState = " + std::to_string(1 - c.volumeState) +
            " WHERE MediaId = " + std::to_string(id));
        const int other = addVolume(addMedia({}), side);

        EXPECT_EQ((media.*c.set)(0, 7, nullptr), 0);
        ASSERT_EQ((media.*c.set)(id, 7, nullptr), 0);
        EXPECT_EQ(read(id).MediaLocation, c.location);
        EXPECT_EQ(read(id).LibraryId, 7);
        for (int v : volumes) EXPECT_EQ(volume(v).VolumeState, c.volumeState);
        EXPECT_EQ(volume(other).VolumeState, 0);
    }
}

TEST_F(MediaSetter, SlotAndDriveRefuseALibraryBelow1BeforeAnyDatabaseWork) {
    const int id = addMedia({.library = 1, .location = 3});
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Begin, .failCount = 100});
    EXPECT_EQ(media.setLocationSlot(id, 0, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(media.setLocationDrive(id, -1, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    db::clearInjectedFailures();
    EXPECT_EQ(read(id).MediaLocation, 3);
    EXPECT_EQ(read(id).LibraryId, 1);

    ASSERT_EQ(media.setLocationStandAloneDrive(id, 0, nullptr), 0);  // no check of the library
    EXPECT_EQ(read(id).MediaLocation, 2);
    EXPECT_EQ(read(id).LibraryId, 0);
}

TEST_F(MediaSetter, IdlingAMediaIdlesEachOfItsVolumesAndLeavesTheMediaRowAlone) {
    const int id = addMedia({.location = 2});
    const int side = addSide(id);
    const int volumes[] = {addVolume(id, side, 4), addVolume(id, side, 4), addVolume(id, side, 4)};
    const int other = addVolume(addMedia({}), side, 4);
    EXPECT_EQ(media.setMediaIdle(0, nullptr), 0);
    ASSERT_EQ(media.setMediaIdle(id, nullptr), 0);
    for (int v : volumes) EXPECT_EQ(volume(v).VolumeFlags, 5);
    EXPECT_EQ(volume(other).VolumeFlags, 4);
    EXPECT_EQ(read(id).MediaLocation, 2);

    // A failure on the second volume answers -1 at once and rolls the first back with it.
    sql("UPDATE MMVolume SET VolumeFlags = 4");
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(media.setMediaIdle(id, nullptr), -1);
    db::clearInjectedFailures();
    for (int v : volumes) EXPECT_EQ(volume(v).VolumeFlags, 4);
}

}  // namespace
}  // namespace mmdb::test
