// The setters of a media: the own-transaction shape, the batched id lists, the attribute bits,
// export locations and container room, pinning and the two questions, and the location setters
// that also set the state of the media's volumes.
#include <functional>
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
    // Looks up an export location id by name. The name goes into the SQL unchanged, so names
    // holding quotes must be passed with them doubled. The value -999 marks a missing row so it
    // never matches a stored id such as 0.
    int locationId(const std::string& name) {
        MMExportLocation binding(nullptr);
        binding.setWhere(("ExportLocation = '" + name + "'").c_str());
        return getOneRow(binding, false, -1, 0) == 0 ? binding.getDataPtr()->ExportLocationId : -999;
    }

    // Reads one volume row; a missing row fails the test through EXPECT_EQ, but the method still
    // returns the binding's data.
    MMVolume_t volume(int volumeId) {
        MMVolume binding(nullptr);
        binding.setWhere(("VolumeId = " + std::to_string(volumeId)).c_str());
        EXPECT_EQ(getOneRow(binding, false, -1, 0), 0);
        return *binding.getDataPtr();
    }
};

// Begin is made to fail for 100 calls. Id 0 answers 0 for all three setters, so they return before
// opening a transaction. A real id needs one and answers -1 with MM_STATUS_START_TRAN_FAILED.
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

// With its own transaction, a failed commit answers MM_STATUS_COMMIT_FAILED and IsAged stays 1.
// Given a caller's transaction, the setter answers 0 and the caller's rollback undoes the change.
// The last call clears IsAged and also empties HwEncKey.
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
    // The real media sit at both ends: first lands in the first batch and last in a later one.
    // Letting only the first update pass therefore shows the first batch kept (Attributes 1) while
    // last stays untouched.
    ids.push_front(first);
    ids.push_back(last);
    // passFirst 1 lets one MMMedia update through and fails the next one.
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
    // Traced the same way: pin time 500 stays on the first media from its committed batch, while
    // the last media keeps 0.
    EXPECT_EQ(media.setMediaPinned(pins, true, 500, nullptr), -1);
    EXPECT_EQ(read(first).PinMediaExpireTime, 500);
    EXPECT_EQ(read(last).PinMediaExpireTime, 0);
}

// Traced: from 0x1000001, setting 0x4 while clearing 0x8000000 | 0x1000000 gives 0x5 and
// ScheduleRunId 0 but keeps pin time 77. Setting and then clearing 0x1000000 alone brings
// Attributes back to 0x5 and zeroes the pin time.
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

    // The boolean picks the direction: false adds 0x6 and true removes 0x2, leaving 0x4.
    ASSERT_EQ(media.setMediaExtAttributes(id, 0x6, false, nullptr), 0);
    ASSERT_EQ(media.setMediaExtAttributes(id, 0x2, true, nullptr), 0);
    EXPECT_EQ(read(id).ExtendedAttributes, 0x4);
    // An id without a row is refused with MM_STATUS_ROW_NOT_FOUND rather than answering 0 for no
    // change.
    EXPECT_EQ(media.setMediaAttributes(id + 50, 1, 0, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // The two-argument form sets the pin bit 0x1000000. The form with false clears it and zeroes
    // the pin time, even though it is given 500.
    ASSERT_EQ(media.setMediaPinned(id, 900, nullptr), 0);
    EXPECT_EQ(read(id).Attributes, 0x1000005);
    ASSERT_EQ(media.setMediaPinned(id, false, 500, nullptr), 0);
    row = read(id);
    EXPECT_EQ(row.Attributes, 0x5);
    EXPECT_EQ(row.PinMediaExpireTime, 0);

    // The second argument is cleared and the third set. From 0, clearing 0 and setting 0x30 gives
    // 0x30; clearing 0x10 and setting 0x1 then gives 0x21.
    ASSERT_EQ(media.updateRMSpareStatus(id, 0, 0x30, nullptr), 0);
    ASSERT_EQ(media.updateRMSpareStatus(id, 0x10, 0x1, nullptr), 0);
    EXPECT_EQ(read(id).RMSpareStatus, 0x21);
}

// Traced: a null name is refused with MM_STATUS_NULL_ARGUMENT, and an empty name changes nothing.
// A 257-character name is refused with MM_STATUS_STRING_TOO_LONG before any location row is made.
// A valid name sets location 3, its location id and LastExportTime kNow, and clears Attributes
// 0x1000001 to 0.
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
    // The stored name keeps its single quotes; locationId needs them doubled to query for it.
    EXPECT_EQ(row.ExportLocationId, locationId("Vault ''7'' 100%"));
    EXPECT_EQ(row.Attributes, 0);
    EXPECT_EQ(row.LastExportTime, kNow);

    const int other = addMedia({});
    // An empty name here gives location id 0 but still stamps the export time.
    ASSERT_EQ(media.setExportLocationAndLastExportTime(other, "", nullptr), 0);
    row = read(other);
    EXPECT_EQ(row.ExportLocationId, 0);
    EXPECT_EQ(row.LastExportTime, kNow);
    // setExportedButNoLocation fills in "Not Available" for a media without a location; a media
    // with a location of its own keeps it.
    ASSERT_EQ(media.setExportedButNoLocation(other, nullptr), 0);
    EXPECT_EQ(read(other).ExportLocationId, locationId("Not Available"));
    ASSERT_EQ(media.setExportedButNoLocation(id, nullptr), 0);  // keeps its own location
    EXPECT_EQ(read(id).ExportLocationId, locationId("Vault ''7'' 100%"));

    // A stored location with id -1 makes setExported answer -1 with 114 rather than use it; an
    // unknown id, 4242, is refused as well.
    sql("INSERT INTO MMExportLocation (ExportLocationId, ExportLocation, Type) VALUES (-1, 'Broken', 1)");
    EXPECT_EQ(media.setExported(id, "Broken", nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 114);
    EXPECT_EQ(media.setExportedById(id, 4242, nullptr), -1);
}

// Box holds 2. Labelling three media into it is refused with 117 before any write, so A keeps
// Attributes 0. A and B then fit, and C is refused with 118.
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
    // The error flag is read beforehand to show that a refused container check leaves it as it
    // was.
    const bool flagBefore = media.getErrorFlag();
    EXPECT_EQ(media.setContainerForMedia(c, 5, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 118);
    EXPECT_EQ(media.getErrorFlag(), flagBefore);
    ASSERT_EQ(media.setContainerForMedia(a, 0, nullptr), 0);  // out of its container
    EXPECT_EQ(read(a).ContainerId, 0);

    // The whole library into the container: two media wait, one place is free.
    EXPECT_EQ(media.setMediainLibraryExported(1, "Off site", 5, nullptr), -1);
    // A, taken out of the box, and C both wait while B holds one of the two places, so the export
    // is refused and A stays at location 1.
    EXPECT_EQ(media.getErrorCode(), 117);
    EXPECT_EQ(read(a).MediaLocation, 1);
    // With room for 3, the export runs, and C goes into box 5 with the "Not Available" location
    // that the empty name gives.
    sql("UPDATE MMContainer SET Capacity = 3 WHERE ContainerId = 5");
    ASSERT_EQ(media.setMediainLibraryExported(1, "", 5, nullptr), 0);
    EXPECT_EQ(read(c).ContainerId, 5);
    EXPECT_EQ(read(c).ExportLocationId, locationId("Not Available"));
}

// Switching the media and then switching library 1's media to exported leaves it at location 3.
// resetLibraryAndSpareGrp writes LastWriteLibraryId along with library and pool. Marking OML
// written and then resetting leaves IsOMLWritten at 2.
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
    // A null ScheduleRunId on the source does not overwrite the target's 31.
    ASSERT_EQ(media.transferScheduleRunIdFromMedia(id, target, nullptr), 0);
    EXPECT_EQ(read(target).ScheduleRunId, 31);

    // The quote and the percent sign are stored as given.
    ASSERT_EQ(media.setDescription(id, "it's 100%", nullptr), 0);
    EXPECT_STREQ(read(id).Descript, "it's 100%");

    bool pending = true;
    // pending starts true so the answer false is shown written; a KQActionMedia row for the media
    // turns it true. For isMediaInIEPort, a slot of type 1 answers false and type 3 answers true.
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

// Each setter writes LibraryId 7 to the media and sets the VolumeState of each of its volumes.
// Slot gives location 1 and state 0, both drive setters give location 2 and state 1, and
// setLibraryId keeps location 3 with state 0. Id 0 answers 0.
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
        // The volumes start in the opposite state, so the expected state can only come from the
        // call.
        sql("UPDATE MMVolume SET VolumeState = " + std::to_string(1 - c.volumeState) +
            " WHERE MediaId = " + std::to_string(id));
        // This volume shares the side but belongs to another media; its state 0 shows that the
        // update selects volumes by media.
        const int other = addVolume(addMedia({}), side);

        EXPECT_EQ((media.*c.set)(0, 7, nullptr), 0);
        ASSERT_EQ((media.*c.set)(id, 7, nullptr), 0);
        EXPECT_EQ(read(id).MediaLocation, c.location);
        EXPECT_EQ(read(id).LibraryId, 7);
        for (int v : volumes) EXPECT_EQ(volume(v).VolumeState, c.volumeState);
        EXPECT_EQ(volume(other).VolumeState, 0);
    }
}

// With every begin failing, library 0 and -1 are still refused with MM_STATUS_INVALID_ARGUMENT, so
// the check comes before any transaction and the row stays as it was. The stand-alone drive setter
// takes library 0.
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

// All three volumes go from flags 4 to 5, another media's volume stays 4, and the media's own
// location 2 is not touched. Id 0 answers 0.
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

// Start states: A is in request 7, B in library 2, C of type 10001, D in request 8 with only the
// pin bit, and E has only 0x1. Each case resets attributes and sets pin time 50 before it runs.
TEST_F(MediaSetter, ExportFlagResetsClearTheirBitsOnTheirMediaOnly) {
    struct Start {
        const char* code;
        int library;
        int type;
        int attributes;
        int request;  // 0: in no export request
    };
    const Start start[] = {{"A", 1, 3, 0x1000003, 7}, {"B", 2, 3, 0x3, 0}, {"C", 1, 10001, 0x1, 0},
                           {"D", 1, 3, 0x1000000, 8}, {"E", 1, 3, 0x1, 0}};
    std::vector<int> ids;
    for (const Start& m : start) {
        ids.push_back(addMedia({.barCode = m.code, .library = m.library, .type = m.type}));
        if (m.request != 0)
            sql("INSERT INTO MMMediaExport (MmRequestId, MediaId, RequestTime) VALUES (" + std::to_string(m.request) +
                ", " + std::to_string(ids.back()) + ", 0)");
    }
    struct Case {
        const char* what;
        std::function<int(MMMediaDB&, const std::vector<int>&)> call;
        int attributes[5];  // A to E afterwards
        int pins[5];
    };
    // Traced: request 7 clears 0x1 and the pin bit on A only and zeroes A's pin time. Both
    // all-media forms clear 0x1 but keep the pins and skip C of type 10001, and the library form
    // also skips B in library 2. The cancel clears 0x2 on A and B only.
    const Case cases[] = {
        {"request 7", [](auto& m, auto&) { return m.resetExportFlagsByExportRequestId(7, nullptr); },
         {0x2, 0x3, 0x1, 0x1000000, 0x1}, {0, 50, 50, 50, 50}},
        {"all media", [](auto& m, auto&) { return m.resetExportableFlagsForAllMedia(nullptr); },
         {0x1000002, 0x2, 0x1, 0x1000000, 0x0}, {50, 50, 50, 50, 50}},
        {"library 1", [](auto& m, auto&) { return m.resetExportableFlagsForAllMediaInLib(1, nullptr); },
         {0x1000002, 0x3, 0x1, 0x1000000, 0x0}, {50, 50, 50, 50, 50}},
        {"cancel A, B and an id beyond int",
         [](auto& m, auto& id) {
             // E keeps 0x1, so the id 2^32 above E's is not cut down to E's id.
             return m.resetAttributesForCancelExport({static_cast<unsigned long>(id[0]), (1ul << 32) + id[4],
                                                      static_cast<unsigned long>(id[1])},
                                                     0x2, nullptr);
         },
         {0x1000001, 0x1, 0x1, 0x1000000, 0x1}, {50, 50, 50, 50, 50}},
    };
    for (const Case& c : cases) {
        for (std::size_t i = 0; i < ids.size(); ++i)
            sql("UPDATE MMMedia SET PinMediaExpireTime = 50, Attributes = " + std::to_string(start[i].attributes) +
                " WHERE MediaId = " + std::to_string(ids[i]));
        ASSERT_EQ(c.call(media, ids), 0) << c.what;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            EXPECT_EQ(read(ids[i]).Attributes, c.attributes[i]) << c.what << " " << start[i].code;
            EXPECT_EQ(read(ids[i]).PinMediaExpireTime, c.pins[i]) << c.what << " " << start[i].code;
        }
    }

    // The cancel runs in one transaction: a failed second update leaves the first undone.
    db::injectFailure("MMMedia", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(media.resetAttributesForCancelExport({static_cast<unsigned long>(ids[0]),
                                                    static_cast<unsigned long>(ids[1])},
                                                   0x1000000, nullptr),
              -1);
    db::clearInjectedFailures();
    // The first update would have cleared 0x1000000 from A; it still reads 0x1000001.
    EXPECT_EQ(read(ids[0]).Attributes, 0x1000001);
}

// Traced: a null name is refused. Two media with room for one give 117, and A stays at location 1.
// Container 6 does not exist, giving MM_STATUS_ROW_NOT_FOUND. With room for 2, A and B get
// location 3, the Vault, container 5, time kNow, Attributes 0 and pin 0 whatever their library or
// location, and the type 10001 media is left out.
TEST_F(MediaSetter, ExportingAllMediaTakesEveryNonMagneticMediaAndChecksTheContainer) {
    const int a = addMedia({.barCode = "A", .library = 1, .attributes = 0x1000001});
    const int b = addMedia({.barCode = "B", .library = 2, .location = 2});
    const int disk = addMedia({.barCode = "DISK", .type = 10001});
    sql("UPDATE MMMedia SET PinMediaExpireTime = 50");
    sql("INSERT INTO MMContainer (ContainerId, ContainerName, Capacity) VALUES (5, 'Box', 1)");
    EXPECT_EQ(media.setAllMediaExported(nullptr, 0, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(media.setAllMediaExported("Vault", 5, nullptr), -1);  // two media, room for one
    EXPECT_EQ(media.getErrorCode(), 117);
    EXPECT_EQ(read(a).MediaLocation, 1);
    EXPECT_EQ(media.setAllMediaExported("Vault", 6, nullptr), -1);  // no such container
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    sql("UPDATE MMContainer SET Capacity = 2");
    ASSERT_EQ(media.setAllMediaExported("Vault", 5, nullptr), 0);
    for (int id : {a, b}) {
        const MMMedia_t row = read(id);
        EXPECT_EQ(row.MediaLocation, 3) << id;
        EXPECT_EQ(row.ExportLocationId, locationId("Vault")) << id;
        EXPECT_EQ(row.ContainerId, 5) << id;
        EXPECT_EQ(row.LastExportTime, kNow) << id;
        EXPECT_EQ(row.Attributes, 0) << id;
        EXPECT_EQ(row.PinMediaExpireTime, 0) << id;
    }
    const MMMedia_t untouched = read(disk);
    EXPECT_EQ(untouched.MediaLocation, 1);
    EXPECT_EQ(untouched.ContainerId, 0);
    EXPECT_EQ(untouched.PinMediaExpireTime, 50);

    // Without a container the container column stays.
    sql("UPDATE MMMedia SET MediaLocation = 1");
    // With container 0 and an empty name, the location becomes "Not Available" and the earlier
    // container 5 stays.
    ASSERT_EQ(media.setAllMediaExported("", 0, nullptr), 0);
    EXPECT_EQ(read(a).ExportLocationId, locationId("Not Available"));
    EXPECT_EQ(read(a).ContainerId, 5);
}

// Traced from the rows: what 1 leaves the time at 0, while 0, 2 and 3 write it. A location is
// written only when Vault is given, and clearExportable true also removes 0x1. Each accepted row
// clears the pin bit and pin time, except what 1 with an empty name, which changes nothing. What 3
// with a null location answers -1 and changes nothing.
TEST_F(MediaSetter, ListExportSetterWritesWhatItsBitsAsk) {
    const int a = addMedia({.barCode = "A"});
    const int b = addMedia({.barCode = "B"});
    const int other = addMedia({.barCode = "O"});
    struct Case {
        int what;
        bool clearExportable;
        const char* location;
        int answer;
        bool located;  // ExportLocationId becomes the Vault's
        int attributes;
        bool timed;  // LastExportTime becomes now
        int pin;
    };
    const Case cases[] = {
        {3, true, "Vault", 0, true, 0x2, true, 0},  {1, false, "Vault", 0, true, 0x3, false, 0},
        {2, true, nullptr, 0, false, 0x2, true, 0}, {0, false, nullptr, 0, false, 0x3, true, 0},
        {1, true, "", 0, false, 0x1000003, false, 50}, {3, true, nullptr, -1, false, 0x1000003, false, 50},
    };
    for (const Case& c : cases) {
        // 16777219 is 0x1000003: the pin bit plus 0x3.
        sql("UPDATE MMMedia SET ExportLocationId = 0, LastExportTime = 0, PinMediaExpireTime = 50, Attributes = "
            "16777219");
        std::list<int> ids{a, b};
        // The setter takes a non-const char*, hence the cast; null stays null.
        char* location = c.location ? const_cast<char*>(c.location) : nullptr;
        EXPECT_EQ(media.setExportLocationAndLastExportTimeForMedList(ids, location, nullptr, c.what, c.clearExportable),
                  c.answer)
            << c.what << " " << (c.location ? c.location : "null");
        for (int id : {a, b}) {
            const MMMedia_t row = read(id);
            EXPECT_EQ(row.ExportLocationId, c.located ? locationId("Vault") : 0) << c.what;
            EXPECT_EQ(row.Attributes, c.attributes) << c.what;
            EXPECT_EQ(row.LastExportTime, c.timed ? kNow : 0) << c.what;
            EXPECT_EQ(row.PinMediaExpireTime, c.pin) << c.what;
        }
        EXPECT_EQ(read(other).PinMediaExpireTime, 50);
    }
}

// Copy 4's streams use groups 20 and 21, and copy 5's uses group 30. For copy 4 and library 1,
// each media with a volume in 20 or 21 gets LastWriteLibraryId 1. A media without a library takes
// library 1, and if it also lacks a pool, library 1's Default pool 2. L keeps library 3 and pool
// 0, and O stays untouched until copy 5.
TEST_F(MediaSetter, LastWriteLibraryByCopyFillsMissingLibraryAndPool) {
    addPool(2, 1, 2);  // library 1's Default pool; library 3 has none
    sql("INSERT INTO archStream (archGroupId, archGroupCopyId, stream, mediaGroupId) VALUES (1, 4, 1, 20), "
        "(1, 4, 2, 21), (1, 5, 1, 30)");
    const int bare = addMedia({.barCode = "N", .library = 0, .pool = 0});
    const int pooled = addMedia({.barCode = "P", .library = 0, .pool = 6});
    const int placed = addMedia({.barCode = "L", .library = 3, .pool = 0});
    const int elsewhere = addMedia({.barCode = "O", .library = 0, .pool = 0});
    addVolume(bare, 0, 2, 20);
    addVolume(pooled, 0, 2, 21);
    addVolume(placed, 0, 2, 20);
    addVolume(elsewhere, 0, 2, 30);

    // A failed commit leaves LastWriteLibraryId at 0.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(media.setMedWriteLibIdByCopyId(4, 1, nullptr), -1);
    db::clearInjectedFailures();
    EXPECT_EQ(read(bare).LastWriteLibraryId, 0);

    ASSERT_EQ(media.setMedWriteLibIdByCopyId(4, 1, nullptr), 0);
    struct Expect {
        int id;
        int library;
        int pool;
        int lastWrite;
    };
    for (const Expect& e : {Expect{bare, 1, 2, 1}, Expect{pooled, 1, 6, 1}, Expect{placed, 3, 0, 1},
                            Expect{elsewhere, 0, 0, 0}}) {
        const MMMedia_t row = read(e.id);
        EXPECT_EQ(row.LibraryId, e.library) << row.BarCode;
        EXPECT_EQ(row.SpareGroupId, e.pool) << row.BarCode;
        EXPECT_EQ(row.LastWriteLibraryId, e.lastWrite) << row.BarCode;
    }

    // A library without a Default pool leaves the pool at 0, a value the pool filters still find.
    ASSERT_EQ(media.setMedWriteLibIdByCopyId(5, 3, nullptr), 0);
    EXPECT_EQ(read(elsewhere).LibraryId, 3);
    EXPECT_EQ(rows<MMMedia>("SpareGroupId = 0 AND MediaId = " + std::to_string(elsewhere)), 1);

    // Library 0 answers 0; library 1 leaves no row with LastWriteLibraryId 1 and leaves O's 3 in
    // place.
    EXPECT_EQ(media.resetLastWriteLibrary(0, nullptr), 0);
    ASSERT_EQ(media.resetLastWriteLibrary(1, nullptr), 0);
    EXPECT_EQ(rows<MMMedia>("LastWriteLibraryId = 1"), 0);
    EXPECT_EQ(read(elsewhere).LastWriteLibraryId, 3);
}

TEST_F(MediaSetter, SingleValueSetters) {
    const int id = addMedia({.attributes = 0x1000003});
    const int other = addMedia({.barCode = "O"});
    sql("UPDATE MMMedia SET ExportLocationId = 9, PinMediaExpireTime = 50");

    // Unpinning clears only the pin bit and the pin time, and only on that media.
    ASSERT_EQ(media.setMediaUnPinned(id, nullptr), 0);
    EXPECT_EQ(read(id).Attributes, 0x3);
    EXPECT_EQ(read(id).PinMediaExpireTime, 0);
    EXPECT_EQ(read(other).PinMediaExpireTime, 50);
    // The unary plus turns each captureless lambda into a plain function pointer, so both share
    // one type in the list.
    for (auto call : {+[](MMMediaDB& m, int i) { return m.setMediaUnPinned(i, nullptr); },
                      +[](MMMediaDB& m, int i) { return m.setLastExportTime(i, nullptr); }}) {
        EXPECT_EQ(call(media, other + 10), -1);
        EXPECT_EQ(media.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    }
    ASSERT_EQ(media.setLastExportTime(id, nullptr), 0);
    EXPECT_EQ(read(id).LastExportTime, kNow);
    EXPECT_EQ(read(id).Attributes, 0x3);

    // Every media with export location 9 moves to 4, here both rows.
    ASSERT_EQ(media.replaceExportLocation(9, 4, nullptr), 0);
    EXPECT_EQ(rows<MMMedia>("ExportLocationId = 4"), 2);
    ASSERT_EQ(media.setMediaIsAged(0, nullptr), 0);
    ASSERT_EQ(media.setMediaIsAged(id, nullptr), 0);
    EXPECT_EQ(read(id).IsAged, 1);
    EXPECT_EQ(read(other).IsAged, 0);
    ASSERT_EQ(media.setOrigMediaId(id, 77, nullptr), 0);
    EXPECT_EQ(read(id).origTRmediaID, 77);
    // A job id above the 32-bit range is stored whole, and the other media keeps 0.
    ASSERT_EQ(media.setOverwriteJobId(id, 5'000'000'123LL, nullptr), 0);
    EXPECT_EQ(read(id).OverWriteJobId, 5'000'000'123LL);
    EXPECT_EQ(read(other).OverWriteJobId, 0);
}

}  // namespace
}  // namespace mmdb::test
