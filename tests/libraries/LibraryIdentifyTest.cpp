// New-media identification: which new-media slots become media, with which recording format, and
// the redistribution after; shelf media from a list or a pattern; the in-library test by type.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "Db/Tbl/MMMedia.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/StandIns.h"
#include "tests/libraries/LibraryFixture.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

// The fixture builds one library with media type 3, a scratch pool 40 and a user pool 41, three
// recording formats linked to media type 3 and drive type 1, and one drive of drive type 1 in the
// library's master pool. It then wraps two stored procedures so that tests can see what
// identification passed to them.
class LibraryIdentify : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        // Media type 3 is the type that params() asks for, and the spare pools, the format links
        // and the identified media all hang off it.
        sql("INSERT INTO MMMediaType (MediaTypeId, MediaTypeName, NumberOfSides) VALUES (3, 'LTO3', 1)");
        lib = library("L");
        // Pool 40 has SpareGroupType 2. Shelf creation with spare pool 0 places media here, as
        // ShelfMediaFromAListOrAPattern expects 40.
        sql("INSERT INTO MMSpareGroup (SpareGroupId, SpareGroupName, LibraryId, SpareGroupType, MediaTypeId) VALUES "
            "(40, 'Default Scratch', " + std::to_string(lib) + ", 2, 3)");
        // Pool 41 has SpareGroupType 1 and is the pool that params() names, so identified media
        // land in it.
        sql("INSERT INTO MMSpareGroup (SpareGroupId, SpareGroupName, LibraryId, SpareGroupType, MediaTypeId) VALUES "
            "(41, 'Mine', " + std::to_string(lib) + ", 1, 3)");
        // The formats are inserted in the order 11, 14, 12, yet the media procedure receives 14.
        // That is the largest id, not the first or the last inserted.
        for (int format : {11, 14, 12}) {
            sql("INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) VALUES (" +
                std::to_string(format) + ", 'F" + std::to_string(format) + "')");
            sql("INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, DriveTypeId) VALUES (" +
                std::to_string(format) + ", 3, 1)");
        }
        // The drive gives the master pool drive type 1, the drive type that the format links above
        // name, so the pool can offer formats 11, 12 and 14.
        MMDrive_t d;
        d.MasterPoolId = masterPool(lib);
        d.DriveTypeId = 1;
        put<MMDrive>(d);
        bayId = bay(lib);
        sql("INSERT INTO APP_Client (id, name) VALUES (5, 'central')");
        sql("INSERT INTO APP_Tarrovin (id, number, clientId, type) VALUES (2, 2, 5, 1)");
        // Overrides stay in force beyond this test unless they are cleared, which is why TearDown
        // calls config::clearOverrides first.
        config::setOverride("Quenwold", "HostName", "central.example");
        config::setOverride("Quenwold", "ClientName", "central");
        // Watch the formats given to the media procedure and count the redistributions.
        const db::ProcedureBody add = db::registeredProcedure("MMS2AddMedia");
        // The wrapper keeps the previously registered body by value and forwards the call to it,
        // so media are still created. Input 3 is recorded as the recording format, in call order.
        db::registerProcedure("MMS2AddMedia", [this, add](db::ProcedureCall& call) {
            formats.push_back(static_cast<int>(db::asInt(call.input(3))));
            return add(call);
        });
        const db::ProcedureBody redistribute = db::registeredProcedure("MMS2RunBarcodePattern");
        // The counter shows how often a call ran the barcode-pattern redistribution:
        // identifyNewMedia runs it once per call, and the by-slot-id variant does not run it.
        db::registerProcedure("MMS2RunBarcodePattern", [this, redistribute](db::ProcedureCall& call) {
            ++redistributions;
            return redistribute(call);
        });
    }
    // Failures and overrides are cleared before the built-in procedures are reinstalled in place
    // of SetUp's wrappers, which capture this fixture. Only then does the base teardown run.
    void TearDown() override {
        config::clearOverrides();
        db::clearInjectedFailures();
        db::installBuiltIns();
        LibraryTest::TearDown();
    }
    // An ASSERT inside a void helper only returns from the helper, so the test goes on. The
    // streamed text names the statement that failed.
    void sql(const std::string& text) { ASSERT_EQ(db::executeSql(text), 0) << text; }
    // A slot holding a new media of this system with the barcode.
    int newSlot(const char* barcode) {
        // Setting both occupied and zorvak to 1 is what makes the slot a new-media slot; a slot
        // with zorvak 0 is not picked up (see BySlotIdEveryGivenIdIsExamined).
        return slot(bayId, {.occupied = 1, .zorvak = 1, .barcode = barcode});
    }
    // A MediaId of 0 on the read-back slot means that no media was attached to it.
    int mediaOfSlot(int slotId) {
        MMSlot_t row;
        std::string where = "SlotId = " + std::to_string(slotId);
        EXPECT_EQ(rows.rowForQuery<MMSlot>(where.data(), row, nullptr), 0);
        return row.MediaId;
    }
    // The fields are the library, media type 3 and spare pool 41, in that order.
    IdentifyMedParams params() const { return {lib, 3, 41}; }
    MMLibraryDB libraries{logger};
    int lib = 0;
    int bayId = 0;
    // This holds the recording format id of each MMS2AddMedia call, in call order.
    std::vector<int> formats;
    int redistributions = 0;
};

// New slots in order: A00001, the marked one, TWICE, KNOWN, B00001 and B00002. With a count of 5,
// the first five are examined: the mark, a second slot holding TWICE and the existing KNOWN media
// each skip their slot, which leaves two media.
TEST_F(LibraryIdentify, NewSlotsBecomeMediaUnlessTheirBarcodeIsMarkedOrTaken) {
    const int plain = newSlot("A00001");
    const int marked = newSlot("A00002_DUPLICATE_LS");
    const int twiceA = newSlot("TWICE");
    // This unoccupied second slot, which is not new, is enough to make TWICE count as taken.
    slot(bayId, {.occupied = 0, .barcode = "TWICE"});
    const int known = newSlot("KNOWN");
    MMMedia_t m;
    // A media row with this barcode in the library makes the KNOWN slot's barcode taken.
    std::snprintf(m.BarCode, sizeof m.BarCode, "%s", "KNOWN");
    m.LibraryId = lib;
    put<MMMedia>(m);
    newSlot("B00001");
    const int beyond = newSlot("B00002");

    // The count starts at -1 so that the assertion shows the call wrote it.
    int identified = -1;
    ASSERT_EQ(libraries.identifyNewMedia(params(), nullptr, 5, identified, nullptr), 0)
        << libraries.getErrorCode() << " " << libraries.getLastErrorText();
    EXPECT_EQ(identified, 2);  // A00001 and B00001, the fifth slot; B00002, the sixth, is beyond count
    EXPECT_NE(mediaOfSlot(plain), 0);
    for (int untouched : {marked, twiceA, known, beyond}) EXPECT_EQ(mediaOfSlot(untouched), 0) << untouched;
    // Both created media received format 14, the highest linked format id.
    EXPECT_EQ(formats, (std::vector<int>{14, 14}));
    EXPECT_EQ(redistributions, 1);  // once per call
    MMMedia_t made;
    std::string where = "BarCode = 'A00001'";
    ASSERT_EQ(rows.rowForQuery<MMMedia>(where.data(), made, nullptr), 0);
    EXPECT_EQ(made.SpareGroupId, 41);
    EXPECT_EQ(made.IsOMLWritten, 2);

    // The three skipped slots come first now; B00002 is the fourth.
    ASSERT_EQ(libraries.identifyNewMedia(params(), nullptr, 3, identified, nullptr), 0);
    // The count of 3 covers only the three skipped slots, which are examined before B00002 and are
    // skipped again.
    EXPECT_EQ(identified, 0);
    ASSERT_EQ(libraries.identifyNewMedia(params(), nullptr, 4, identified, nullptr), 0);
    EXPECT_NE(mediaOfSlot(beyond), 0);
    // Three calls give three redistributions, including the call that identified nothing.
    EXPECT_EQ(redistributions, 3);
}

TEST_F(LibraryIdentify, TheDuplicateEndingAloneIsNoMark) {
    // Not skipped: it reaches the media procedure, which refuses the underscore.
    newSlot("_DUPLICATE_LS");
    int identified = -1;
    EXPECT_EQ(libraries.identifyNewMedia(params(), nullptr, 5, identified, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 1301);
    EXPECT_EQ(formats.size(), 1u);
}

// With GUID records, the new media takes the record's barcode and GUID and is attached to the
// first new slot. The check that would reject the slot's own taken barcode is not applied.
TEST_F(LibraryIdentify, GuidRecordsNameTheBarcodeAndSkipTheChecks) {
    const int first = newSlot("SLOTCODE");
    MMMedia_t m;
    std::snprintf(m.BarCode, sizeof m.BarCode, "%s", "SLOTCODE");
    m.LibraryId = lib;
    put<MMMedia>(m);  // would make the slot's own barcode taken
    IdentifyGUIDs guids[1] = {};
    std::snprintf(guids[0].barcode, sizeof guids[0].barcode, "%s", "FROMGUID");
    std::snprintf(guids[0].GUID, sizeof guids[0].GUID, "%s", "GUID-1");
    int identified = 0;
    ASSERT_EQ(libraries.identifyNewMedia(params(), guids, 1, identified, nullptr), 0);
    EXPECT_EQ(identified, 1);
    MMMedia_t made;
    std::string where = "BarCode = 'FROMGUID'";
    ASSERT_EQ(rows.rowForQuery<MMMedia>(where.data(), made, nullptr), 0);
    EXPECT_STREQ(made.ExternalGUID, "GUID-1");
    EXPECT_EQ(mediaOfSlot(first), made.MediaId);
}

TEST_F(LibraryIdentify, RefusalsAndAFailureLeaveNothing) {
    int identified = -1;
    // A count of 0 is refused with 335 before any slot is read, and identified is still reset to
    // 0.
    EXPECT_EQ(libraries.identifyNewMedia(params(), nullptr, 0, identified, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 335);
    EXPECT_EQ(identified, 0);
    newSlot("A1");
    const int second = newSlot("A2");
    // Media type 9 has no recording format link, so the call is refused with 281.
    EXPECT_EQ(libraries.identifyNewMedia({lib, 9, 41}, nullptr, 5, identified, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 281);

    // The first slot update passes and the second fails, so the first media had already been
    // created. The zero media rows and the untouched second slot show that the whole call is
    // undone.
    db::injectFailure("MMSlot", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(libraries.identifyNewMedia(params(), nullptr, 5, identified, nullptr), -1);
    EXPECT_EQ(countOf<MMMedia>(), 0);
    EXPECT_EQ(mediaOfSlot(second), 0);
}

TEST_F(LibraryIdentify, BySlotIdEveryGivenIdIsExamined) {
    const int a = newSlot("S1");
    const int b = newSlot("S2");
    const int notNew = slot(bayId, {.occupied = 1, .zorvak = 0, .barcode = "S3"});
    // Missing ids (999, 998) and a slot that is not new are passed over without failing the call,
    // and the ids are examined in any order.
    const int ids[] = {notNew, 999, 998, b, a};  // more ids than new-media slots: all examined
    int identified = 0;
    ASSERT_EQ(libraries.identifyNewMediaBySlotId(params(), ids, 5, identified, nullptr), 0);
    EXPECT_EQ(identified, 2);
    for (int s : {a, b}) EXPECT_NE(mediaOfSlot(s), 0);
    EXPECT_EQ(mediaOfSlot(notNew), 0);
    EXPECT_EQ(redistributions, 0);
    // A null id array is refused.
    EXPECT_EQ(libraries.identifyNewMediaBySlotId(params(), nullptr, 1, identified, nullptr), -1);
}

TEST_F(LibraryIdentify, PlaceholderMediaOfAStandAloneDrivePool) {
    config::setOverride("Locks", "Directory", (dir / "locks").string());
    // The first master pool row holds SetUp's drive of drive type 1, so a drive pool made in it
    // offers formats 11, 12 and 14.
    const int pool =
        drivePool(static_cast<int>(db::asInt(queryRows("SELECT MasterPoolId FROM MMMasterPool")[0][0])));
    auto media = [&](int mediaId) {
        MMMedia_t row;
        std::string where = "MediaId = " + std::to_string(mediaId);
        EXPECT_EQ(rows.rowForQuery<MMMedia>(where.data(), row, nullptr), 0);
        return row;
    };
    // The library's default media type, with the pool's newest recording format.
    sql("UPDATE MMLibrary SET DefaultMediaTypeId = 3");
    int mediaId = 0;
    ASSERT_EQ(libraries.identifyDummyMedia(lib, pool, 41, mediaId, nullptr), 0) << libraries.getLastErrorText();
    ASSERT_GT(mediaId, 0);
    EXPECT_EQ(formats.back(), 14);
    MMMedia_t row = media(mediaId);
    EXPECT_EQ(row.LibraryId, lib);
    EXPECT_EQ(row.MediaTypeId, 3);
    EXPECT_EQ(row.SpareGroupId, 41);
    EXPECT_EQ(row.MediaLocation, 3);
    // The placeholder's barcode is generated, so it is not the literal StdAln.
    EXPECT_STRNE(row.BarCode, "StdAln") << "a generated barcode";

    // Types with a fixed format take it whatever the pool offers.
    sql("INSERT INTO MMMediaType (MediaTypeId, MediaTypeName, NumberOfSides) VALUES (2008, 'T2008', 1)");
    sql("UPDATE MMLibrary SET DefaultMediaTypeId = 2008");
    ASSERT_EQ(libraries.identifyDummyMedia(lib, pool, 41, mediaId, nullptr), 0) << libraries.getLastErrorText();
    // Format 128 is not among the linked formats 11, 12 and 14, so it comes from media type 2008
    // and not from the pool.
    EXPECT_EQ(formats.back(), 128);

    // No library default: the default media type of the pool's drive type, else 390.
    sql("UPDATE MMLibrary SET DefaultMediaTypeId = 0");
    const std::size_t before = formats.size();
    EXPECT_EQ(libraries.identifyDummyMedia(lib, pool, 41, mediaId, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 390);
    // The unchanged size of formats shows that the refusal with 390 happens before the media
    // procedure is called.
    EXPECT_EQ(formats.size(), before);
    // A drive type row for drive type 1 whose default media type is 3 then lets the call succeed
    // with media type 3.
    sql("INSERT INTO MMDriveType (DriveTypeId, DriveTypeName, DefaultMediaTypeId) VALUES (1, 'D1', 3)");
    ASSERT_EQ(libraries.identifyDummyMedia(lib, pool, 41, mediaId, nullptr), 0) << libraries.getLastErrorText();
    EXPECT_EQ(media(mediaId).MediaTypeId, 3);

    // A pool whose drives write no known format.
    const int empty = drivePool(masterPool(lib));
    EXPECT_EQ(libraries.identifyDummyMedia(lib, empty, 41, mediaId, nullptr), -1);
    EXPECT_EQ(libraries.getErrorCode(), 281);
}

TEST_F(LibraryIdentify, ShelfMediaFromAListOrAPattern) {
    int created = 0;
    // The duplicate NEW1 is created only once, so two media result. With an explicit spare pool
    // the redistribution is not run.
    ASSERT_EQ(libraries.createMediaForShelf(lib, 41, std::list<std::string>{"NEW1", "NEW1", "NEW2"}, 7, created,
                                            nullptr),
              0);
    EXPECT_EQ(created, 2);
    EXPECT_EQ(redistributions, 0);
    MMMedia_t made;
    std::string where = "BarCode = 'NEW2'";
    ASSERT_EQ(rows.rowForQuery<MMMedia>(where.data(), made, nullptr), 0);
    EXPECT_EQ(made.MediaLocation, 3);
    // The export location comes straight from the argument 7, and the location is 3, as for
    // placeholder media.
    EXPECT_EQ(made.ExportLocationId, 7);
    EXPECT_EQ(made.SpareGroupId, 41);

    newSlot("INSLOT");
    // INSLOT is already in a slot and is skipped. Spare pool 0 falls back to scratch pool 40, and
    // this call runs the redistribution once.
    ASSERT_EQ(libraries.createMediaForShelf(lib, 0, std::list<std::string>{"INSLOT", "NEW3"}, 0, created, nullptr), 0);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(redistributions, 1);
    where = "BarCode = 'NEW3'";
    ASSERT_EQ(rows.rowForQuery<MMMedia>(where.data(), made, nullptr), 0);
    EXPECT_EQ(made.SpareGroupId, 40);

    // Pattern SH with a count of 3 creates three media.
    ASSERT_EQ(libraries.createMediaForShelf(lib, 0, "SH", 3, 0, created, nullptr), 0);
    EXPECT_EQ(created, 3);
    // Barcode generation fails after its first fetch. The call still answers 0 and reports the one
    // medium it made, so a partial pattern run is not rolled back.
    db::injectFailure("MMS2GenerateBarCode", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    ASSERT_EQ(libraries.createMediaForShelf(lib, 0, "PT", 3, 0, created, nullptr), 0);
    EXPECT_EQ(created, 1);

    // Spare pool 99 does not exist, so the call is refused.
    EXPECT_EQ(libraries.createMediaForShelf(lib, 99, std::list<std::string>{"X"}, 0, created, nullptr), -1);
}

TEST_F(LibraryIdentify, WhetherMediaStayInTheLibraryByType) {
    struct Case { int type; MmStatus answer; bool in; };
    // Types 1 and 3 stay in and types 4 and 5 do not. Type 9 is refused with -1.
    for (const Case c : {Case{1, 0, true}, Case{3, 0, true}, Case{4, 0, false}, Case{5, 0, false}, Case{9, -1, true}}) {
        // in starts true each round, so false for types 4 and 5 shows that the call wrote it.
        bool in = true;
        EXPECT_EQ(libraries.shouldMediaBeIn(c.type, in), c.answer) << c.type;
        EXPECT_EQ(in, c.in) << c.type;
    }
    // The error code comes from the last case, type 9.
    EXPECT_EQ(libraries.getErrorCode(), 265);
}

}  // namespace
}  // namespace mmdb::test
