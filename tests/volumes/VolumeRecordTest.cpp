// The volume record: insert with the serial id, delete outcomes, whole-row update by key, one-row
// reads, the flag table and the one-column updates.
#include <cstring>
#include <string>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/volumes/VolumeFixture.h"

namespace mmdb::test {
namespace {

class VolumeRecord : public VolumeFixture {};

// addVolume writes the serial id to both the out parameter and row.VolumeId. It stores
// RMSpareStatus -1 and RMSpareStatusUpdateTime 0, whatever the row carried (7 and 99 here).
TEST_F(VolumeRecord, AddVolumeReturnsTheSerialIdInBothPlacesAndMarksTheSpareStatus) {
    MMVolume_t row;
    row.RMSpareStatus = 7;
    row.RMSpareStatusUpdateTime = 99;
    std::strcpy(row.VolumeName, "A_V999999");
    int id = 0;
    ASSERT_EQ(volumes.addVolume(row, id, nullptr), 0);
    EXPECT_GT(id, 0);
    EXPECT_EQ(row.VolumeId, id);
    const MMVolume_t stored = volume(id);
    EXPECT_STREQ(stored.VolumeName, "A_V999999");
    EXPECT_EQ(stored.RMSpareStatus, -1);
    EXPECT_EQ(stored.RMSpareStatusUpdateTime, 0);
}

// The caller's row gets RMSpareStatus -1 even when the insert fails, while id keeps 0.
TEST_F(VolumeRecord, AddVolumeSetsTheSpareStatusEvenWhenTheInsertFails) {
    db::injectFailure("MMVolume", 1105, {.operations = db::Op::Insert});
    MMVolume_t row;
    row.RMSpareStatus = 7;
    int id = 0;
    EXPECT_EQ(volumes.addVolume(row, id, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_INSERT_FAILED);
    EXPECT_EQ(row.RMSpareStatus, -1);
    EXPECT_EQ(id, 0);
}

TEST_F(VolumeRecord, RemoveVolumeMapsLockFailuresTo300AndOthersTo287) {
    const int id = addVolumeRow();
    EXPECT_EQ(volumes.removeVolume(id + 100, nullptr), 0);  // no row: success
    // Although the call answers 0, a delete that finds no row leaves the status at DELETE_FAILED.
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_DELETE_FAILED);
    // Database codes 1011, 1012 and 1025 map to status 300, and code 1105 maps to 287.
    for (const auto& [code, status] : {std::pair{1011, 300}, {1012, 300}, {1025, 300}, {1105, 287}}) {
        db::injectFailure("MMVolume", code, {.operations = db::Op::Delete});
        EXPECT_EQ(volumes.removeVolume(id, nullptr), -1) << code;
        EXPECT_EQ(volumes.getErrorCode(), status) << code;
    }
    // The row survives all four failed deletes and goes on the next plain call.
    EXPECT_TRUE(exists(id));
    EXPECT_EQ(volumes.removeVolume(id, nullptr), 0);
    EXPECT_FALSE(exists(id));
}

TEST_F(VolumeRecord, UpdateVolumeWritesEveryColumnByKeyAndFailsWith289ForAMissingRow) {
    const int id = addVolumeRow("NumberOfBackups = 4");
    MMVolume_t row = volume(id);
    row.NumberOfBackups = 0;
    row.VolumeFlags = VOLUME_FLAG_IDLE;
    std::strcpy(row.ExternalGUID, "guid");
    // With 0 as the first argument, the row named by row.VolumeId is still written.
    ASSERT_EQ(volumes.updateVolume(0, row, nullptr), 0);
    const MMVolume_t stored = volume(id);
    EXPECT_EQ(stored.NumberOfBackups, 0);
    EXPECT_EQ(stored.VolumeFlags, VOLUME_FLAG_IDLE);
    EXPECT_STREQ(stored.ExternalGUID, "guid");

    // A VolumeId that names no volume fails with UPDATE_FAILED and inserts nothing.
    row.VolumeId = id + 50;
    EXPECT_EQ(volumes.updateVolume(id, row, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_FALSE(exists(id + 50));
}

TEST_F(VolumeRecord, GetInfoOfAMissingVolumeFailsWith261AndCode100) {
    MMVolume_t row;
    EXPECT_EQ(volumes.getInfo(42, row, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // The database error 100 is kept alongside the ROW_NOT_FOUND status.
    EXPECT_EQ(volumes.getDBError(), 100);
}

TEST_F(VolumeRecord, FlagTableGivesTextsAndEventCodes) {
    struct Case {
        int flag;
        const char* text;
        int code;
    };
    // Flag 0 and the out-of-range 9 and -1 all give the same text, but only flag 0 has a nonzero
    // event code; out-of-range flags give 0.
    for (const Case& c : {Case{0, "Invalid Volume Flag", 0x230003A5}, Case{1, "Active", 0x230003A6},
                          Case{7, "Appendable", 0x230003AC}, Case{8, "Active for Refresh", 0x230005D7},
                          Case{9, "Invalid Volume Flag", 0}, Case{-1, "Invalid Volume Flag", 0}}) {
        EXPECT_STREQ(MMVolumeDB::getStatusString(static_cast<VolumeFlags>(c.flag)), c.text) << c.flag;
        EXPECT_EQ(MMVolumeDB::getStatusEvEventCode(static_cast<VolumeFlags>(c.flag)), c.code) << c.flag;
    }
    MMVolume_t row;
    // idle starts true, so the first call must write false.
    bool idle = true;
    row.VolumeFlags = VOLUME_FLAG_APPENDABLE;
    volumes.isVolumeIdle(row, idle);
    EXPECT_FALSE(idle);
    row.VolumeFlags = VOLUME_FLAG_IDLE;
    volumes.isVolumeIdle(row, idle);
    EXPECT_TRUE(idle);
}

TEST_F(VolumeRecord, OneColumnUpdatesWriteTheirColumn) {
    const int id = addVolumeRow("MediaId = 3, MediaGroupId = 8");
    const int other = addVolumeRow("MediaId = 3, MediaGroupId = 0");
    ASSERT_EQ(volumes.setVolumeInitialized(id, nullptr), 0);
    ASSERT_EQ(volumes.setVolumeState(id, VOLUME_STATE_IN_DRIVE, nullptr), 0);
    ASSERT_EQ(volumes.setVolumeBlockSize(id, 256, nullptr), 0);
    ASSERT_EQ(volumes.setOrigTarrovinId(id, 9, nullptr), 0);
    ASSERT_EQ(volumes.setOrigVolumeId(id, 77, nullptr), 0);
    ASSERT_EQ(volumes.setErrorCode(id, 5, nullptr), 0);
    MMVolume_t row = volume(id);
    EXPECT_EQ(row.VolumeInitialized, 1);
    EXPECT_EQ(row.VolumeState, 1);
    EXPECT_EQ(row.FlushBlockSizeKB, 256);
    EXPECT_EQ(row.origTRtarrovinID, 9);
    EXPECT_EQ(row.origTRvolumeID, 77);
    EXPECT_EQ(row.FailureErrorCode, 5);
    MMVolume_t found;
    ASSERT_EQ(volumes.getInfoByOrigVolAndTRId(77, 9, found, nullptr), 0);
    EXPECT_EQ(found.VolumeId, id);

    // With the last argument false, only media 3's volume whose group is 0 changes: id keeps 8 and
    // other gets 12. The call with true overwrites every volume of media 3 to 13.
    ASSERT_EQ(volumes.setMediaGroupIdByMid(3, 12, false, nullptr), 0);
    EXPECT_EQ(volume(id).MediaGroupId, 8);
    EXPECT_EQ(volume(other).MediaGroupId, 12);
    ASSERT_EQ(volumes.setMediaGroupIdByMid(3, 13, true, nullptr), 0);
    EXPECT_EQ(volume(id).MediaGroupId, 13);
    // other reaches 14 here, which shows the call with true had moved it to 13 as well.
    ASSERT_EQ(volumes.changeMediaGroup(13, 14, nullptr), 0);
    EXPECT_EQ(volume(other).MediaGroupId, 14);
    ASSERT_EQ(volumes.setVolumeFlagsByMediaId(3, VOLUME_FLAG_BAD, nullptr), 0);
    EXPECT_EQ(volume(other).VolumeFlags, VOLUME_FLAG_BAD);
    EXPECT_EQ(volumes.setMediaGroup(id + 100, 1, nullptr), 0);  // no row matched: success
}

TEST_F(VolumeRecord, ClipIdIsStoredAsDataAndRefusedWhenNullOrTooLong) {
    const int id = addVolumeRow();
    const char* clip = "it's 100% a clip";
    // The quote and percent sign are stored verbatim, so the text goes in as data.
    ASSERT_EQ(volumes.setVolumeCClip(id, clip, nullptr), 0);
    EXPECT_STREQ(volume(id).VolumeName, clip);
    EXPECT_EQ(volumes.setVolumeCClip(id, nullptr, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    // The limit is 112 characters: 113 is refused, and 112 is stored whole.
    EXPECT_EQ(volumes.setVolumeCClip(id, std::string(113, 'c').c_str(), nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    ASSERT_EQ(volumes.setVolumeCClip(id, std::string(112, 'c').c_str(), nullptr), 0);
    EXPECT_EQ(std::strlen(volume(id).VolumeName), 112u);
}

TEST_F(VolumeRecord, AttributeBitsChangeInTheDatabase) {
    const int id = addVolumeRow("Attributes = 7");
    // Reset replaces the whole column, so 7 becomes 4, not 7 & ~4 = 3. Set then ORs its bit in,
    // giving 4 | 1 = 5.
    ASSERT_EQ(volumes.resetVolumeAttribute(id, 4, nullptr), 0);
    EXPECT_EQ(volume(id).Attributes, 4);
    ASSERT_EQ(volumes.setVolumeAttribute(id, 1, nullptr), 0);
    EXPECT_EQ(volume(id).Attributes, 5);
    EXPECT_EQ(volumes.setVolumeAttribute(id + 9, 1, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // A bit another writer set inside the caller's transaction, after the read, is kept.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    sql("UPDATE MMVolume SET Attributes = Attributes | 64 WHERE VolumeId = " + std::to_string(id));
    // Inside the transaction the write combines with the 64 written earlier in it, giving 4 | 1 |
    // 64 | 2 = 71 after commit.
    ASSERT_EQ(volumes.setVolumeAttribute(id, 2, &tran), 0);
    ASSERT_EQ(tran.commitTran(false), 0);
    EXPECT_EQ(volume(id).Attributes, 4 | 1 | 64 | 2);
}

TEST_F(VolumeRecord, AttributesOfSeveralMediaSetOnlyFullVolumesForBit8AndClearOnAll) {
    // Media 1 and 3 each carry a flags-2 volume and media 2 a flags-1 volume, but only media 1 and
    // 2 are passed.
    const int full = addVolumeRow("MediaId = 1, VolumeFlags = 2");
    const int active = addVolumeRow("MediaId = 2, VolumeFlags = 1");
    const int elsewhere = addVolumeRow("MediaId = 3, VolumeFlags = 2");
    std::vector<unsigned long> media{1, 2};
    // Bit 8 reaches only the flags-2 volume among the listed media, whereas bit 16 below also
    // reaches the flags-1 volume.
    ASSERT_EQ(volumes.setOrResetVolumeAttributes(media, 8, true, nullptr), 0);
    EXPECT_EQ(volume(full).Attributes, 8);
    EXPECT_EQ(volume(active).Attributes, 0);
    EXPECT_EQ(volume(elsewhere).Attributes, 0);
    ASSERT_EQ(volumes.setOrResetVolumeAttributes(media, 16, true, nullptr), 0);
    EXPECT_EQ(volume(active).Attributes, 16);
    // Clearing touches every listed volume, whatever its flags.
    ASSERT_EQ(volumes.setOrResetVolumeAttributes(media, 8 | 16, false, nullptr), 0);
    EXPECT_EQ(volume(full).Attributes, 0);
    EXPECT_EQ(volume(active).Attributes, 0);

    std::vector<unsigned long> none;
    // An empty media list is success.
    EXPECT_EQ(volumes.setOrResetVolumeAttributes(none, 8, true, nullptr), 0);

    // A long list is never cut: the last media's volume is reached.
    std::vector<unsigned long> many;
    // Five hundred unmatched ids come first, so media 3 sits at the very end of the list.
    for (unsigned long m = 1000; m < 1500; ++m) many.push_back(m);
    many.push_back(3);
    ASSERT_EQ(volumes.setOrResetVolumeAttributes(many, 8, true, nullptr), 0);
    EXPECT_EQ(volume(elsewhere).Attributes, 8);
}

TEST_F(VolumeRecord, NextSuffixComesFromTheNewestVolumeName) {
    struct Case {
        const char* name;
        int suffix;
    };
    int side = 100;
    // Each case gets its own side, holding an older volume named old_V3 and a newer one. The
    // suffix follows the newer name: the digits after the underscore, with an optional V, plus
    // one, so V_17 gives 18 and A_V999999 gives 1000000. No underscore, no digits, or another
    // letter before the digits gives 1.
    for (const Case& c : {Case{"V_17", 18}, Case{"A_V999999", 1000000}, Case{"A_12", 13}, Case{"NOSEPARATOR", 1},
                          Case{"A_V", 1}, Case{"A_X5", 1}}) {
        ++side;
        addVolumeRow("MediaSideId = " + std::to_string(side) + ", VolumeName = 'old_V3'");
        addVolumeRow("MediaSideId = " + std::to_string(side) + ", VolumeName = '" + c.name + "'");
        // 555 is preset so the check shows the call writes the suffix.
        int suffix = 555;
        ASSERT_EQ(volumes.getNextVolSuffix(side, suffix, nullptr), 0) << c.name;
        EXPECT_EQ(suffix, c.suffix) << c.name;
    }
    int suffix = 555;
    // A side with no volumes also gives 1.
    ASSERT_EQ(volumes.getNextVolSuffix(999, suffix, nullptr), 0);
    EXPECT_EQ(suffix, 1);
}

TEST_F(VolumeRecord, SetVolFullNoEventPassesTheJobHalvesAndAnswersTheEventFlag) {
    const int id = addVolumeRow();
    std::vector<db::SqlValue> seen;
    // The registered procedure records its inputs and answers one row of two zeros.
    db::registerProcedure("MMS2SetVolumeFull", [&](db::ProcedureCall& call) {
        seen = call.inputs();
        return answer({{std::int64_t{0}, std::int64_t{0}}});
    });
    bool logEvent = true;
    // The job id (1 << 32) | 2 is passed as two halves: low 2 at input 3 and high 1 at input 4.
    // The volume id is input 0, and the reason 42003 is input 2.
    ASSERT_EQ(volumes.setVolFullNoEvent(id, logEvent, 42003, (1LL << 32) | 2, nullptr), 0);
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(db::asInt(seen[0]), id);
    EXPECT_EQ(db::asInt(seen[1]), 1);
    EXPECT_EQ(db::asInt(seen[2]), 42003);
    EXPECT_EQ(db::asInt(seen[3]), 2);
    EXPECT_EQ(db::asInt(seen[4]), 1);
    EXPECT_EQ(db::asInt(seen[5]), 1);
    // The answer row of zeros clears logEvent.
    EXPECT_FALSE(logEvent);

    db::registerProcedure("MMS2SetVolumeFull", [](db::ProcedureCall&) {
        return answer({{std::int64_t{3}, std::int64_t{1}}});
    });
    logEvent = true;
    // A row of 3 and 1 fails the call with FETCH_FAILED and leaves logEvent at true.
    EXPECT_EQ(volumes.setVolFullNoEvent(id, logEvent, 42003, 0, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_TRUE(logEvent);
    // Puts the shipped procedures back for the next test.
    db::installBuiltIns();
}

// The shipped procedure sets the full flag, the reason and kNow as the full time. It also joins
// the halves back into the job id (5 << 32) | 6.
TEST_F(VolumeRecord, ShippedFullProcedureMarksTheVolumeFull) {
    const int id = addVolumeRow();
    bool logEvent = false;
    ASSERT_EQ(volumes.setVolFullNoEvent(id, logEvent, 42010, (5LL << 32) | 6, nullptr), 0);
    const MMVolume_t row = volume(id);
    EXPECT_EQ(row.VolumeFlags, VOLUME_FLAG_FULL);
    EXPECT_EQ(row.VolumeFullReason, 42010);
    EXPECT_EQ(row.VolumeFullTime, static_cast<int>(kNow));
    EXPECT_EQ(row.VolumeFullJobId, (5LL << 32) | 6);
}

}  // namespace
}  // namespace mmdb::test
