// Moves between spare pools and media groups: the bulk move's counts, the Deprecated pool in and
// out, the type change, the pool types that refuse, cleaning pools, the WORM map and the pool
// procedures.
#include <string>
#include <vector>

#include "Db/Tbl/MMDeletedAF.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/media/MediaFixture.h"

namespace mmdb::test {
namespace {

// Fixture for the move tests: one library, three media types and eleven pools whose ids the tests
// use directly. Each test adds its own media, so tests share nothing beyond this set-up.
class MediaMove : public MediaFixture {
protected:
    // The second argument of addPool is the library, 1 throughout. The third is the pool kind the
    // trailing comments name (1 Regular, 2 Default, 8 Deprecated, 16 Foreign, 32 Cleaning, 64
    // Aged), and the fourth is its media type, with 0 for none.
    void SetUp() override {
        MediaFixture::SetUp();
        addType(3, "LTO3");
        addType(7, "LTO7");
        // Type 9 is the type of Cleaning pool 32 and also the cleaning type that the cleaning-pool
        // test maps media type 3 to, so a media moved there ends with type 9.
        addType(9, "CLEAN");
        addLibrary(1, "Main", 3);
        addPool(1, 1, 1, 3);   // Regular, type 3
        addPool(2, 1, 2, 3);   // Default, type 3
        addPool(4, 1, 1, 7);   // Regular, type 7
        // Pool 5 carries no type, which lets the type test show that moving into it leaves a
        // media's type 3 in place.
        addPool(5, 1, 1, 0);   // Regular, no type
        addPool(8, 1, 8, 0);   // Deprecated
        addPool(16, 1, 16, 3); // Foreign
        addPool(32, 1, 32, 9); // Cleaning
        // Pools 6, 7, 64 and 65 are targets for the pool-setter table: a Default pool of type 7, a
        // second Regular pool of type 3, and an Aged pool of each type.
        addPool(6, 1, 2, 7);   // Default, type 7
        addPool(7, 1, 1, 3);   // Regular, type 3
        addPool(64, 1, 64, 3); // Aged, type 3
        addPool(65, 1, 64, 7); // Aged, type 7
    }
    // Reads the VolumeFlags of the volume row whose MediaId matches; the tests that call it give
    // that media exactly one volume. Any nonzero answer of getOneRow becomes -1, so a media
    // without a volume makes the comparison fail.
    int volumeFlags(int mediaId) {
        MMVolume binding(nullptr);
        binding.setWhere(("MediaId = " + std::to_string(mediaId)).c_str());
        return getOneRow(binding, false, -1, 0) == 0 ? binding.getDataPtr()->VolumeFlags : -1;
    }
};

// Traced: pool 1 holds A, B, C and the grouped G. Asking for 4 is refused with 275 and moves
// nothing, since only the three spare media count. A count of 0 moves none and 2 moves two,
// leaving one spare. A count of -1 moves all that remain, so pool 2 ends with 3 media and pool 1
// with G alone.
TEST_F(MediaMove, BulkMoveTakesAllNoneOrRefusesTooMany) {
    for (const char* code : {"A", "B", "C"}) addMedia({.barCode = code, .pool = 1});
    addMedia({.barCode = "G", .pool = 1, .inGroup = 1});
    EXPECT_EQ(media.moveBetWeenSpares(4, 1, 2, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 275);
    EXPECT_EQ(rows<MMMedia>("SpareGroupId = 2"), 0);
    ASSERT_EQ(media.moveBetWeenSpares(0, 1, 2, nullptr), 0);
    EXPECT_EQ(rows<MMMedia>("SpareGroupId = 2"), 0);
    ASSERT_EQ(media.moveBetWeenSpares(2, 1, 2, nullptr), 0);
    EXPECT_EQ(rows<MMMedia>("SpareGroupId = 2"), 2);
    ASSERT_EQ(media.moveBetWeenSpares(-1, 1, 2, nullptr), 0);
    EXPECT_EQ(rows<MMMedia>("SpareGroupId = 2"), 3);
    EXPECT_EQ(rows<MMMedia>("SpareGroupId = 1"), 1);  // the media in a group stays
}

// The second and third arguments are the source and target pool. Pool 5 has no type, so the first
// move keeps type 3. Pool 4 is of type 7, which differs, so the second move writes 7.
TEST_F(MediaMove, TheTargetPoolsTypeIsTakenOnlyWhenSetAndDifferent) {
    const int id = addMedia({.pool = 1});
    ASSERT_EQ(media.moveFromSpareGrpToSpareGrp(id, 1, 5, true, nullptr), 0);
    EXPECT_EQ(read(id).MediaTypeId, 3);
    ASSERT_EQ(media.moveFromSpareGrpToSpareGrp(id, 5, 4, true, nullptr), 0);
    EXPECT_EQ(read(id).MediaTypeId, 7);
    // Not in the source pool: nothing moves, the type step still runs (kept as written).
    sql("UPDATE MMMedia SET MediaTypeId = 3 WHERE MediaId = " + std::to_string(id));
    ASSERT_EQ(media.moveFromSpareGrpToSpareGrp(id, 2, 4, true, nullptr), 0);
    EXPECT_EQ(read(id).SpareGroupId, 4);
    // The type 3 written just above is what lets this 7 show that the type of pool 4 was written
    // again by this call.
    EXPECT_EQ(read(id).MediaTypeId, 7);
}

// Traced: moving the good media into Deprecated pool 8 sets MediaFlags 3, reason 6 and its
// volume's flags 4. Moving it back to pool 1 sets flags 1, reason 0 and volume flags 5. A media
// with flags 2 keeps its stored reason 1 on the way in.
TEST_F(MediaMove, IntoTheDeprecatedPoolRetiresAndOutOfItRestores) {
    const int good = addMedia({.pool = 1});
    // The third argument of addVolume is the volume's starting VolumeFlags, here 1, which
    // volumeFlags later reads back changed.
    addVolume(good, addSide(good), 1);
    // A good media's stored reason is not its reason for retiring.
    sql("UPDATE MMMedia SET MediaStatusReason = 1 WHERE MediaId = " + std::to_string(good));
    ASSERT_EQ(media.moveFromSpareGrpToSpareGrp(good, 1, 8, true, nullptr), 0);
    MMMedia_t row = read(good);
    EXPECT_EQ(row.MediaFlags, 3);
    EXPECT_EQ(row.MediaStatusReason, 6);
    EXPECT_EQ(volumeFlags(good), 4);

    // With MediaFlags 2 the same move into pool 8 writes no reason of its own, so the reason 1 set
    // below survives.
    const int bad = addMedia({.pool = 1, .flags = 2});
    sql("UPDATE MMMedia SET MediaStatusReason = 1 WHERE MediaId = " + std::to_string(bad));
    ASSERT_EQ(media.moveFromSpareGrpToSpareGrp(bad, 1, 8, true, nullptr), 0);
    EXPECT_EQ(read(bad).MediaStatusReason, 1);

    ASSERT_EQ(media.moveFromSpareGrpToSpareGrp(good, 8, 1, true, nullptr), 0);
    row = read(good);
    EXPECT_EQ(row.MediaFlags, 1);
    EXPECT_EQ(row.MediaStatusReason, 0);
    EXPECT_EQ(volumeFlags(good), 5);  // not in a group: Idle

    // This media starts retired (flags 3) in pool 8, inside a media group, with volume flags 4.
    // Moving it out with the fourth argument false still rewrites its volume flags, to 2.
    const int grouped = addMedia({.pool = 8, .flags = 3, .inGroup = 1});
    addVolume(grouped, addSide(grouped), 4);
    ASSERT_EQ(media.moveFromSpareGrpToSpareGrp(grouped, 8, 1, false, nullptr), 0);
    EXPECT_EQ(volumeFlags(grouped), 2);  // in a group: Full
}

// Both refused pools are of a kind whose bit lies in 60 = 4 + 8 + 16 + 32. Foreign pool 16 is the
// target of the move out of a group, and Deprecated pool 8 is the pool given to the move into one.
// Each refusal answers -1 with code 267.
TEST_F(MediaMove, MediaGroupMovesRefusePoolsOfMask60) {
    const int id = addMedia({.pool = 16, .inGroup = 1});
    EXPECT_EQ(media.moveFromMedGrpToSpareGrp(id, 0, 16, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 267);
    EXPECT_EQ(media.moveFromSpareGrpToMedGrp(id, 8, 3, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 267);
    // IsAged is set only so that the next move can be seen clearing it along with IsInMediaGroup.
    sql("UPDATE MMMedia SET IsAged = 1 WHERE MediaId = " + std::to_string(id));
    ASSERT_EQ(media.moveFromMedGrpToSpareGrp(id, 0, 1, nullptr), 0);
    MMMedia_t row = read(id);
    EXPECT_EQ(row.SpareGroupId, 1);
    EXPECT_EQ(row.IsInMediaGroup, 0);
    EXPECT_EQ(row.IsAged, 0);
    ASSERT_EQ(media.moveFromMedGrpToSpareGrp(id, 0, 2, nullptr), 0);  // not in a group: unchanged
    EXPECT_EQ(read(id).SpareGroupId, 1);

    // The media gets one volume before joining group 33, so counting volumes with MediaGroupId 33
    // shows that the move stamps the group on the media's volumes.
    addVolume(id, addSide(id), 5);
    ASSERT_EQ(media.moveFromSpareGrpToMedGrp(id, 1, 33, nullptr), 0);
    EXPECT_EQ(read(id).IsInMediaGroup, 1);
    EXPECT_EQ(rows<MMVolume>("MediaGroupId = 33"), 1);
}

// Traced: a non-Cleaning target (Default pool 2) is refused with 267. Cleaning pool 32 is refused
// with 299 before any drive rows exist. Once a drive and a format row give type 9 for media type
// 3, the move succeeds, writes type 9 and changes the volume flags from 1 to 5.
TEST_F(MediaMove, CleaningPoolMoveChecksThePoolAndTheLibrarysCleaningTypes) {
    const int id = addMedia({.pool = 1});
    addVolume(id, addSide(id), 1);
    EXPECT_EQ(media.moveToCleaningGrp(id, 1, 2, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 267);
    EXPECT_EQ(media.moveToCleaningGrp(id, 1, 32, nullptr), -1);  // no drive offers a cleaning type
    EXPECT_EQ(media.getErrorCode(), 299);
    EXPECT_EQ(read(id).SpareGroupId, 1);

    // The three rows link library 1 to master pool 10, that pool to drive 1 of drive type 100, and
    // drive type 100 with media type 3 to cleaning type 9. With them present, the same move
    // succeeds.
    sql("INSERT INTO MMMasterPool (MasterPoolId, LibraryId) VALUES (10, 1)");
    sql("INSERT INTO MMDrive (DriveId, DriveTypeId, MasterPoolId) VALUES (1, 100, 10)");
    sql("INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, CleaningMediaTypeId, DriveTypeId) VALUES (1, 3, "
        "9, 100)");
    ASSERT_EQ(media.moveToCleaningGrp(id, 1, 32, nullptr), 0);
    const MMMedia_t row = read(id);
    EXPECT_EQ(row.SpareGroupId, 32);
    EXPECT_EQ(row.MediaTypeId, 9);
    EXPECT_EQ(volumeFlags(id), 5);

    // A media of a media group has its volumes marked full (reason 42027) and recycled on the way:
    // a volume still holding a chunk keeps its recycling marker.
    const int grouped = addMedia({.barCode = "G", .pool = 1, .inGroup = 1});
    // The fourth argument of addVolume is the media group id the volume carries, 41 here; the
    // chunk row inserted next points at this volume.
    const int volume = addVolume(grouped, addSide(grouped), 1, 41);
    sql("INSERT INTO archChunk (id, tarrovinId, volumeId, physicalSize, logicalSize, flags) VALUES (1, 2, " +
        std::to_string(volume) + ", 10, 10, 0)");
    // Streaming the error code into the assertion puts it in the failure message if the move
    // answers nonzero.
    ASSERT_EQ(media.moveToCleaningGrp(grouped, 1, 32, nullptr), 0) << media.getErrorCode();
    const std::string mine = "VolumeId = " + std::to_string(volume);
    EXPECT_EQ(rows<MMVolume>(mine + " AND VolumeFullReason = 42027"), 1);
    EXPECT_EQ(rows<MMDeletedAF>(mine + " AND archFileId = 0"), 1);
}

// Each case is a starting type, the type asked for (-1 for the WORM counterpart) and the type
// expected. Type 21 gives 25, 20003 gives 20008 and 143 gives 145, while 25 and 3 stay as they
// are. An explicit 7 is taken over 21's counterpart.
TEST_F(MediaMove, WormCounterpartsAndTypeChanges) {
    struct Case {
        int from;
        int asked;
        int to;
    };
    for (const Case& c : {Case{21, -1, 25}, Case{25, -1, 25}, Case{20003, -1, 20008}, Case{143, -1, 145},
                          Case{3, -1, 3}, Case{21, 7, 7}}) {
        const int id = addMedia({.type = c.from});
        ASSERT_EQ(media.setMediaTypeAsWORM(id, c.asked, nullptr), 0);
        EXPECT_EQ(read(id).MediaTypeId, c.to) << c.from;
    }
    EXPECT_EQ(media.changeMediaTypeForMedia(0, 1, 1, 7, nullptr), 0);
    const int id = addMedia({});
    // An unknown type id is refused with MM_STATUS_UPDATE_FAILED, and the media keeps the type 3
    // it was created with.
    EXPECT_EQ(media.changeMediaTypeForMedia(id, 1, 1, 12345, nullptr), -1);  // unknown type
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(read(id).MediaTypeId, 3);
}

// getCountersInSpare gives two counts for a pool: media outside (OUT1 at location 3) and media
// held in a drive (HELD, named by an MMDrive row). Both come out 1 for pool 1. For pool 99, which
// has no media, both are written as 0.
TEST_F(MediaMove, PoolCountersAndBarcodePatterns) {
    const int outside = addMedia({.barCode = "OUT1", .pool = 1, .location = 3});
    (void)outside;
    const int held = addMedia({.barCode = "HELD", .pool = 1});
    sql("INSERT INTO MMDrive (DriveId, MediaId) VALUES (3, " + std::to_string(held) + ")");
    int out = -1;
    int stuck = -1;
    ASSERT_EQ(media.getCountersInSpare(1, out, stuck, nullptr), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(stuck, 1);
    ASSERT_EQ(media.getCountersInSpare(99, out, stuck, nullptr), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(stuck, 0);

    // Pattern 1 holds the single condition 'CLN*' and is bound to Cleaning pool 32.
    sql("INSERT INTO MMBarCodePatterns (PatternId, Name) VALUES (1, 'Cleaners')");
    sql("INSERT INTO MMBarCodePatternConditions (PatternId, Pattern) VALUES (1, 'CLN*')");
    sql("INSERT INTO MMSpareGroupToPatterns (SpareGroupId, PatternId) VALUES (32, 1)");
    const int cleaner = addMedia({.barCode = "CLN001", .pool = 1});
    // CLN001 matches and moves to pool 32; HELD does not match, so it stays in pool 1.
    ASSERT_EQ(media.distributeMediaOnBarcodePatterns(1, nullptr), 0);
    EXPECT_EQ(read(cleaner).SpareGroupId, 32);
    EXPECT_EQ(read(held).SpareGroupId, 1);

    // The media of media groups go by the other procedure, and only they.
    const int assigned = addMedia({.barCode = "CLN002", .pool = 1, .inGroup = 1});
    ASSERT_EQ(media.distributeMediaOnBarcodePatterns(1, nullptr), 0);
    EXPECT_EQ(read(assigned).SpareGroupId, 1);
    // Putting CLN001 back in pool 1 lets the next call show that the non-spare procedure moves
    // only the grouped media, not the spare one that also matches.
    sql("UPDATE MMMedia SET SpareGroupId = 1 WHERE MediaId = " + std::to_string(cleaner));
    ASSERT_EQ(media.distributeNonSpareMediaOnBarcodePatterns(1, nullptr), 0);
    EXPECT_EQ(read(assigned).SpareGroupId, 32);
    EXPECT_EQ(read(cleaner).SpareGroupId, 1);

    // Each distribute method goes through its own stored procedure; making that call fail with
    // 1105 turns the method's answer into -1.
    db::injectFailure("MMS2RunBarcodePattern", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(media.distributeMediaOnBarcodePatterns(1, nullptr), -1);
    db::injectFailure("MMS2RunBarcodePatternForNonSpareMedia", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(media.distributeNonSpareMediaOnBarcodePatterns(1, nullptr), -1);
}

// Pattern 1 holds 'cln*' and 'X?Z' for pool 32, pattern 2 holds '*9' for pools 7 and 5, and
// pattern 3 holds '*' for pool 40. Every media starts in pool 1, and a barcode that matches
// nothing stays there, as A99B does because it ends in B rather than 9.
TEST_F(MediaMove, BarcodePatternsMatchWildcardsWithoutRegardToCaseAndTheLowestPoolWins) {
    addLibrary(2, "Other", 3);
    addPool(40, 2, 1, 3);
    sql("INSERT INTO MMBarCodePatterns (PatternId, Name) VALUES (1, 'Cleaners'), (2, 'Nines'), (3, 'Elsewhere')");
    sql("INSERT INTO MMBarCodePatternConditions (PatternId, Pattern) VALUES (1, 'cln*'), (1, 'X?Z'), (2, '*9'), "
        "(3, '*')");
    // Pool 40 matches every barcode, but lies in another library.
    sql("INSERT INTO MMSpareGroupToPatterns (SpareGroupId, PatternId) VALUES (32, 1), (7, 2), (5, 2), (40, 3)");
    struct Case {
        const char* barCode;
        int pool;  // afterwards
    };
    const Case cases[] = {
        {"CLN001", 32},
        {"CLN", 32},           // '*' takes no character too
        {"XYZ", 32},           // '?' one character...
        {"X\xC3\x84Z", 32},    // ...of however many bytes
        {"XZ", 1},             // ...not none
        {"XYYZ", 1},           // ...nor two
        {"A9", 5},             // two pools: the lower id
        {"CLN9", 5},           // two patterns: the lowest pool of either
        {"9X9", 5},            // '*' takes "9X"
        {"A99B", 1},
    };
    std::vector<int> ids;
    for (const Case& c : cases) ids.push_back(addMedia({.barCode = c.barCode, .pool = 1}));
    ASSERT_EQ(media.distributeMediaOnBarcodePatterns(1, nullptr), 0);
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(read(ids[i]).SpareGroupId, cases[i].pool) << cases[i].barCode;
}

// Each row names a setter, which media it is given (spare S or grouped G), the target pool, and
// the expected pool and origSpareGroupId. Every call answers 0 even when its condition refuses the
// media; a refusal just leaves the media in pool 1. Only the accepted reuse guard records the old
// pool 1.
TEST_F(MediaMove, PoolSettersMoveOnlyTheMediaTheirConditionAdmits) {
    const int spare = addMedia({.barCode = "S", .pool = 1});
    const int assigned = addMedia({.barCode = "G", .pool = 1, .inGroup = 1});
    using Setter = MmStatus (MMMediaDB::*)(int, int, DBtran*);
    struct Case {
        const char* what;
        Setter setter;
        bool inGroup;  // which media it is given
        int pool;
        int after;       // its pool afterwards
        int remembered;  // its origSpareGroupId afterwards
    };
    // Traced from the rows: recycling accepts Regular pool 7 of the media's type 3 and Default
    // pool 6 of type 7, but not Regular pool 4 of type 7 or Cleaning pool 32. The reuse guard
    // accepts only Aged pool 64 of type 3, and there only for the grouped media.
    const Case cases[] = {
        {"spare by spare setter", &MMMediaDB::setSpareGroupId, false, 5, 5, 0},
        {"assigned by spare setter", &MMMediaDB::setSpareGroupId, true, 5, 1, 0},
        {"assigned by assigned setter", &MMMediaDB::setSpareGroupIdForAssignedMedia, true, 5, 5, 0},
        {"spare by assigned setter", &MMMediaDB::setSpareGroupIdForAssignedMedia, false, 5, 1, 0},
        {"recycle into Regular of its type", &MMMediaDB::setRecycleSpareGroup, false, 7, 7, 0},
        {"recycle into Default of another type", &MMMediaDB::setRecycleSpareGroup, true, 6, 6, 0},
        {"recycle into Regular of another type", &MMMediaDB::setRecycleSpareGroup, false, 4, 1, 0},
        {"recycle into Cleaning", &MMMediaDB::setRecycleSpareGroup, false, 32, 1, 0},
        {"reuse guard on assigned media", &MMMediaDB::preventMediaReuse, true, 64, 64, 1},
        {"reuse guard on spare media", &MMMediaDB::preventMediaReuse, false, 64, 1, 0},
        {"reuse guard into Aged of another type", &MMMediaDB::preventMediaReuse, true, 65, 1, 0},
        {"reuse guard into a Regular pool", &MMMediaDB::preventMediaReuse, true, 7, 1, 0},
    };
    for (const Case& c : cases) {
        sql("UPDATE MMMedia SET SpareGroupId = 1, origSpareGroupId = 0");
        const int id = c.inGroup ? assigned : spare;
        ASSERT_EQ((media.*c.setter)(id, c.pool, nullptr), 0) << c.what;
        EXPECT_EQ(read(id).SpareGroupId, c.after) << c.what;
        EXPECT_EQ(read(id).origSpareGroupId, c.remembered) << c.what;
        EXPECT_EQ(read(c.inGroup ? spare : assigned).SpareGroupId, 1) << c.what;
    }

    // A pool remembered already is kept.
    sql("UPDATE MMMedia SET SpareGroupId = 1, origSpareGroupId = 9");
    ASSERT_EQ(media.preventMediaReuse(assigned, 64, nullptr), 0);
    EXPECT_EQ(read(assigned).SpareGroupId, 64);
    EXPECT_EQ(read(assigned).origSpareGroupId, 9);
}

// With nullptr, recordOldSpareGroup opens its own transaction. When that commit is made to fail,
// it answers -1 and origSpareGroupId stays 0. On success it writes 4 there and leaves SpareGroupId
// at 1.
TEST_F(MediaMove, RecordingTheOldPoolRunsInItsOwnTransaction) {
    const int id = addMedia({.pool = 1});
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(media.recordOldSpareGroup(id, 4, nullptr), -1);
    db::clearInjectedFailures();
    EXPECT_EQ(read(id).origSpareGroupId, 0);
    ASSERT_EQ(media.recordOldSpareGroup(id, 4, nullptr), 0);
    EXPECT_EQ(read(id).origSpareGroupId, 4);
    EXPECT_EQ(read(id).SpareGroupId, 1);
}

}  // namespace
}  // namespace mmdb::test
