// Sides of a media: creating one with its first volume, the erasable lists and the reservation
// look-up, the label and erase states, the data metrics, and the own transaction of the error reset.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/media/MediaFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Fixture for the side tests; it adds only a helper on top of MediaFixture.
class MediaSide : public MediaFixture {
protected:
    // Collects the MediaSideId of each of the count rows in list, through the listed helper, which
    // is also given the fixture's sides object.
    std::vector<int> sideIds(MMMediaSide_t* list, int count) {
        return listed(sides, list, count, &MMMediaSide_t::MediaSideId);
    }
};

TEST_F(MediaSide, CreateSideNeedsATransactionAndGivesTheFormatsFirstVolume) {
    addType(3, "LTO3");
    sql("INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) VALUES (1, 'F1'), (20001, 'F2'), "
        "(10001, 'Disk')");
    const int mediaId = addMedia({});
    MMMediaSide_t side;
    side.MediaId = mediaId;
    int sideId = 0;
    // With no transaction the call returns -1 and sets MM_STATUS_NULL_ARGUMENT, and no MMMediaSide
    // row is written.
    EXPECT_EQ(sides.createSide(side, 1, "guid", sideId, nullptr), -1);
    EXPECT_EQ(sides.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(rows<MMMediaSide>(), 0);

    // Each case gives a format and GUID, how many volumes the new side should get, and the
    // VolumeInitialized value that volume should carry.
    struct Case {
        int format;
        const char* guid;
        int volumes;      // volumes of the new side
        int initialized;  // of its volume
    };
    // Format 1 with "g-1" gives one initialized volume, 20001 with a null GUID gives one
    // uninitialized volume, and 10001 gives no volume at all. Each case commits its own
    // transaction, so readSide sees the row afterwards.
    for (const Case& c : {Case{1, "g-1", 1, 1}, Case{20001, nullptr, 1, 0}, Case{10001, "g-2", 0, 0}}) {
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(sides.createSide(side, c.format, c.guid, sideId, &tran), 0) << c.format << " " << sides.getErrorCode();
        ASSERT_EQ(tran.commitTran(), 0);
        EXPECT_EQ(readSide(sideId).MediaId, mediaId);
        const std::string mine = "MediaSideId = " + std::to_string(sideId);
        // The count is limited to this side's id so that volumes made in earlier cases are not
        // counted.
        ASSERT_EQ(rows<MMVolume>(mine), c.volumes) << c.format;
        // A format that makes no volume has nothing more to check.
        if (c.volumes == 0) continue;
        // The one volume must hold the media id, the format, group 0, VolumeFlags 5, the case's
        // initialized value and the GUID. A null GUID is compared as an empty string.
        EXPECT_EQ(rows<MMVolume>(mine + " AND MediaId = " + std::to_string(mediaId) + " AND RecordingFormatId = " +
                                 std::to_string(c.format) + " AND MediaGroupId = 0 AND VolumeFlags = 5 AND "
                                 "VolumeInitialized = " + std::to_string(c.initialized) + " AND ExternalGUID = '" +
                                 (c.guid ? c.guid : "") + "'"),
                  1)
            << c.format;
    }

    // A volume that cannot be made fails the creation; the caller rolls the side back.
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Insert});
    // An insert into MMVolume now fails with 1105, so createSide returns -1 with a nonzero error
    // code.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    EXPECT_EQ(sides.createSide(side, 1, "g-3", sideId, &tran), -1);
    EXPECT_NE(sides.getErrorCode(), 0);
    ASSERT_EQ(tran.rollbackTran(), 0);
    db::clearInjectedFailures();
    // The three sides from the loop remain, and the side inserted inside the rolled-back
    // transaction is gone.
    EXPECT_EQ(rows<MMMediaSide>(), 3);
}

// Every side except unmarked is marked erasable. Only the ones whose media sits in a library, with
// no location 3 and no group, are listed.
TEST_F(MediaSide, ErasableListsTakeMarkedSidesOfSpareMediaInsideTheLibrary) {
    const int inLib1 = addSide(addMedia({.barCode = "A", .library = 1}));
    const int inLib2 = addSide(addMedia({.barCode = "B", .library = 2}));
    const int outside = addSide(addMedia({.barCode = "C", .library = 1, .location = 3}));
    const int inGroup = addSide(addMedia({.barCode = "D", .library = 1, .inGroup = 1}));
    const int unmarked = addSide(addMedia({.barCode = "E", .library = 1}));
    for (int side : {inLib1, inLib2, outside, inGroup})
        ASSERT_EQ(sides.setErasableState(side, ERASE_STATE_ERASABLE, nullptr), 0);
    // A side that was never marked keeps isErasable 0.
    EXPECT_EQ(readSide(unmarked).isErasable, 0);

    MMMediaSide_t* list = nullptr;
    int count = 0;
    // With no library argument, both libraries' sides come back, inLib1 before inLib2.
    ASSERT_EQ(sides.getListOfErasableSides(list, count, nullptr), 0);
    EXPECT_EQ(sideIds(list, count), (std::vector<int>{inLib1, inLib2}));
    // With library 1, only inLib1 is listed.
    ASSERT_EQ(sides.getListOfErasableSides(1, list, count, nullptr), 0);
    EXPECT_EQ(sideIds(list, count), (std::vector<int>{inLib1}));

    // Clearing the mark empties the list. An empty result gives count 0 and a null list, not an
    // error.
    ASSERT_EQ(sides.setErasableState(inLib1, ERASE_STATE_NONE, nullptr), 0);
    ASSERT_EQ(sides.getListOfErasableSides(1, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

// Two sides of one media each get a volume, and only the volume of reserved has an MMResource row.
TEST_F(MediaSide, ReservedVolumeLookUpAnswersTheSideOnlyWhenOneOfItsVolumesIsReserved) {
    const int mediaId = addMedia({});
    const int reserved = addSide(mediaId);
    const int free = addSide(mediaId);
    const int volume = addVolume(mediaId, reserved);
    addVolume(mediaId, free);
    sql("INSERT INTO MMResource (ReservationId, VolumeId, MediaId) VALUES (1, " + std::to_string(volume) + ", " +
        std::to_string(mediaId) + ")");
    MMMediaSide_t* list = nullptr;
    int count = 0;
    // The look-up by side returns that side because its volume appears in MMResource.
    ASSERT_EQ(sides.getListByReservedVolIdForSide(reserved, list, count, nullptr), 0);
    EXPECT_EQ(sideIds(list, count), (std::vector<int>{reserved}));
    // A side whose volume has no resource row succeeds with count 0.
    ASSERT_EQ(sides.getListByReservedVolIdForSide(free, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(MediaSide, LabelStatesFailureReasonAndMetrics) {
    const int side = addSide(addMedia({}));
    const int other = addSide(addMedia({.barCode = "O"}));
    // setOMLValid stores 1 in IsOMLValid.
    ASSERT_EQ(sides.setOMLValid(side, nullptr), 0);
    EXPECT_EQ(readSide(side).IsOMLValid, 1);

    // Only a label being written (1) goes back to not written.
    ASSERT_EQ(sides.setOMLWrittenState(side, OML_WRITTEN, nullptr), 0);
    // Resetting while the state is OML_WRITTEN leaves it unchanged.
    ASSERT_EQ(sides.resetBeingWritten(side, nullptr), 0);
    EXPECT_EQ(readSide(side).IsOMLWritten, OML_WRITTEN);
    ASSERT_EQ(sides.setOMLWrittenState(side, OML_BEING_WRITTEN, nullptr), 0);
    ASSERT_EQ(sides.setOMLWrittenState(other, OML_BEING_WRITTEN, nullptr), 0);
    // Only the given side goes back to OML_NOT_WRITTEN, and other keeps OML_BEING_WRITTEN.
    ASSERT_EQ(sides.resetBeingWritten(side, nullptr), 0);
    EXPECT_EQ(readSide(side).IsOMLWritten, OML_NOT_WRITTEN);
    EXPECT_EQ(readSide(other).IsOMLWritten, OML_BEING_WRITTEN);

    // A reason with a quote and a percent sign must be stored and read back exactly.
    ASSERT_EQ(sides.setFailureReason(side, "it's 100% bad", nullptr), 0);
    EXPECT_STREQ(readSide(side).FailureReason, "it's 100% bad");
    // Unsetting leaves an empty string, not a null field.
    ASSERT_EQ(sides.unsetFailureReason(side, nullptr), 0);
    EXPECT_STREQ(readSide(side).FailureReason, "");

    // Both values are stored as given, including the negative download value, and the other side's
    // metrics stay 0.
    ASSERT_EQ(sides.setDataMetrics(side, 7, -3, nullptr), 0);
    EXPECT_EQ(readSide(side).UploadDataMB, 7);
    EXPECT_EQ(readSide(side).DownloadDataMB, -3);
    EXPECT_EQ(readSide(other).UploadDataMB, 0);

    // getStatusString is static. A flag that is neither GOOD nor BAD, such as 0, gives the
    // fallback text.
    EXPECT_STREQ(MMMediaSideDB::getStatusString(MEDIA_SIDE_GOOD), "Good");
    EXPECT_STREQ(MMMediaSideDB::getStatusString(MEDIA_SIDE_BAD), "Bad");
    EXPECT_STREQ(MMMediaSideDB::getStatusString(static_cast<MediaSideFlags>(0)), "Invalid Media side Flag");
}

TEST_F(MediaSide, ErrorResetRunsInItsOwnTransactionOrTheCallers) {
    const int side = addSide(addMedia({}));
    // This update sets every row, which here is just the one side.
    sql("UPDATE MMMediaSide SET NumberOfSoftErrors = 4, NumberOfHardErrors = 2, NumberOfMounts = 9");
    // With no transaction passed, the method commits its own. When that commit fails it returns
    // -1, and the counts stay at 4 and 2.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(sides.resetSoftAndHardErrors(side, nullptr), -1);
    db::clearInjectedFailures();
    EXPECT_EQ(readSide(side).NumberOfSoftErrors, 4);

    // With the caller's transaction the method does not commit, so the caller's rollback undoes
    // the reset.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(sides.resetSoftAndHardErrors(side, &tran), 0);
    ASSERT_EQ(tran.rollbackTran(), 0);
    EXPECT_EQ(readSide(side).NumberOfHardErrors, 2);

    // On its own committed transaction both error counts become 0, while NumberOfMounts is not
    // touched.
    ASSERT_EQ(sides.resetSoftAndHardErrors(side, nullptr), 0);
    const MMMediaSide_t reset = readSide(side);
    EXPECT_EQ(reset.NumberOfSoftErrors, 0);
    EXPECT_EQ(reset.NumberOfHardErrors, 0);
    EXPECT_EQ(reset.NumberOfMounts, 9);
}

TEST_F(MediaSide, CounterUpdatesOfASideThatCannotBeReadFailAndWriteNothing) {
    addType(3, "LTO3");
    setThresholds(3, 0, 1, 1, 0, 0);
    const int id = addMedia({});
    const int side = addSide(id);
    using Update = std::function<MmStatus(MMMediaSideDB&, DBtran*)>;
    const std::pair<const char*, Update> updates[] = {
        {"re-uses", [side](MMMediaSideDB& s, DBtran* t) { return s.updateReuses(side, 1, t); }},
        {"restore time", [side](MMMediaSideDB& s, DBtran* t) { return s.updateLastRestoreTime(side, kNow, t); }},
        {"backup time", [side](MMMediaSideDB& s, DBtran* t) { return s.updateLastBackupTime(side, kNow, t); }},
        {"soft errors", [side](MMMediaSideDB& s, DBtran* t) { return s.updateSoftErrors(side, 5, t); }},
        {"hard errors", [side](MMMediaSideDB& s, DBtran* t) { return s.updateHardErrors(side, 5, t); }},
    };
    for (const auto& [what, update] : updates) {
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        // A new MMMediaSideDB is built for each update before the open failure on MMMediaSide is
        // set up.
        MMMediaSideDB fresh(logger);
        db::injectFailure("MMMediaSide", 1105, {.operations = db::Op::Open});
        EXPECT_EQ(update(fresh, &tran), -1) << what;
        db::clearInjectedFailures();
        // The transaction is committed, not rolled back, so the checks below show that the failed
        // calls themselves wrote nothing.
        ASSERT_EQ(tran.commitTran(), 0);
    }
    const MMMediaSide_t after = readSide(side);
    EXPECT_EQ(after.NumberOfReUses, 0);
    EXPECT_EQ(after.LastRestoreTime, 0);
    EXPECT_EQ(after.LastBackupTime, 0);
    EXPECT_EQ(after.NumberOfSoftErrors, 0);
    EXPECT_EQ(after.NumberOfHardErrors, 0);
    // The media row is also unchanged: no re-uses, no backup time, and MediaFlags still 1.
    const MMMedia_t medium = read(id);
    EXPECT_EQ(medium.NumberOfReUses, 0);
    EXPECT_EQ(medium.LastBackupTime, 0);
    EXPECT_EQ(medium.MediaFlags, 1);
}

}  // namespace
}  // namespace mmdb::test
