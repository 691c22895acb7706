// Spare pools: creation defaults by type, watermarks, media types, the Default swap, removal with
// its checks, alert and event; and the barcode-pattern links they drop.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMSpareGroup.h"
#include "Db/Tbl/MMSpareGroupToPatterns.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/MMSpareGroupToPatternsDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/mediagroups/MediaGroupFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ListedValues.h"
#include "tests/support/TextWidthCases.h"

namespace mmdb::test {
namespace {

// Fixture for the spare-pool tests, with library 1, a pool-table object and a pattern-link object.
// The helpers build rows, read pools back and create pools of each type.
class SparePools : public MediaGroupFixture {
protected:
    void SetUp() override {
        MediaGroupFixture::SetUp();
        addLibrary(1);
    }

    // The name is copied with snprintf bounded by the field, so a long name is cut and still
    // terminated.
    MMSpareGroup_t newRow(const std::string& name, int library = 1) {
        MMSpareGroup_t row;
        std::snprintf(row.SpareGroupName, sizeof row.SpareGroupName, "%s", name.c_str());
        row.LibraryId = library;
        return row;
    }

    // A failed read is recorded as a test failure tagged with the id, and the row is returned
    // anyway.
    MMSpareGroup_t pool(int id) {
        MMSpareGroup_t row;
        EXPECT_EQ(pools.getInfo(id, row, nullptr), 0) << "pool " << id;
        return row;
    }

    // The Default pool gets a GUID, because regular pools made without one copy the Default's
    // GUID.
    int createDefault(const std::string& guid = "GUID-1") {
        MMSpareGroup_t row = newRow("Default");
        std::snprintf(row.ExternalGUID, sizeof row.ExternalGUID, "%s", guid.c_str());
        int id = 0;
        EXPECT_EQ(pools.createDefaultSpareGrp(row, id, nullptr), 0);
        return id;
    }

    // Maps a type number to its creation method; type 2, the Default, is made by createDefault. A
    // number not listed leaves answer at -1, so the expectation fails.
    int create(int type, const std::string& name) {
        MMSpareGroup_t row = newRow(name);
        int id = 0;
        MmStatus answer = -1;
        switch (type) {
            case 1: answer = pools.createRegularSpareGrp(row, id, nullptr); break;
            case 4: answer = pools.createUnidentifiedGrp(row, id, nullptr); break;
            case 8: answer = pools.createDeprecatedGrp(row, id, nullptr); break;
            case 16: answer = pools.createForeignGrp(row, id, nullptr); break;
            case 32: answer = pools.createCleaningGrp(row, id, nullptr); break;
            case 64: answer = pools.createAgedGrp(row, id, nullptr); break;
            case 128: answer = pools.createCatalogGrp(row, id, nullptr); break;
        }
        EXPECT_EQ(answer, 0) << type << " " << pools.getErrorCode();
        return id;
    }

    // Both objects are built on the fixture's logger.
    MMSpareGroupDB pools{logger};
    MMSpareGroupToPatternsDB links{logger};
};

// The caller's row gets type 2 and LastUpdateTime kNow but keeps Attributes 1 and HighWaterMark 9.
// The stored row has Attributes 21 and zero HighWaterMark and UsableSpareCountInLib, so these
// fields are written without reading the caller's values.
TEST_F(SparePools, CreationWritesEachTypesDefaults) {
    MMSpareGroup_t row = newRow("Default");
    row.Attributes = 1;
    row.HighWaterMark = 9;
    row.UsableSpareCountInLib = 5;
    int defaultId = 0;
    ASSERT_EQ(pools.createDefaultSpareGrp(row, defaultId, nullptr), 0);
    EXPECT_EQ(row.Attributes, 1);
    EXPECT_EQ(row.HighWaterMark, 9);
    EXPECT_EQ(row.SpareGroupType, 2);
    EXPECT_EQ(row.LastUpdateTime, kNow);
    const MMSpareGroup_t stored = pool(defaultId);
    EXPECT_EQ(stored.Attributes, 21);
    EXPECT_EQ(stored.HighWaterMark, 0);
    EXPECT_EQ(stored.UsableSpareCountInLib, 0);

    struct Case {
        int type, lowWaterMark, attributes;
    };
    // Only the Cleaning type (32) gets low watermark 0 and attributes 12; every other type gets -1
    // and 0.
    for (const Case& c : {Case{4, -1, 0}, Case{8, -1, 0}, Case{16, -1, 0}, Case{32, 0, 12}, Case{64, -1, 0},
                          Case{128, -1, 0}}) {
        const MMSpareGroup_t made = pool(create(c.type, "P" + str(c.type)));
        EXPECT_EQ(made.SpareGroupType, c.type);
        EXPECT_EQ(made.LowWaterMark, c.lowWaterMark) << c.type;
        EXPECT_EQ(made.Attributes, c.attributes) << c.type;
    }
}

// With no Default pool, a regular pool is refused with ROW_NOT_FOUND, its type stays 0 and no row
// is written.
TEST_F(SparePools, RegularPoolTakesTheDefaultsGuidAndNeedsADefault) {
    MMSpareGroup_t row = newRow("Regular");
    int id = 0;
    EXPECT_EQ(pools.createRegularSpareGrp(row, id, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(row.SpareGroupType, 0);
    EXPECT_EQ(rows<MMSpareGroup>(), 0);

    createDefault("DEF-GUID");
    // The row's GUID is empty here, so the Default's GUID is stored; "Own" gives its own GUID,
    // which is kept.
    ASSERT_EQ(pools.createRegularSpareGrp(row, id, nullptr), 0);
    EXPECT_STREQ(pool(id).ExternalGUID, "DEF-GUID");
    MMSpareGroup_t own = newRow("Own");
    std::snprintf(own.ExternalGUID, sizeof own.ExternalGUID, "MINE");
    ASSERT_EQ(pools.createRegularSpareGrp(own, id, nullptr), 0);
    EXPECT_STREQ(pool(id).ExternalGUID, "MINE");
}

// An empty name gets MM_STATUS_EMPTY_STRING and library 0 gets MM_STATUS_INVALID_ARGUMENT; neither
// writes a row. A 769-character rename gets MM_STATUS_STRING_TOO_LONG.
TEST_F(SparePools, InsertChecks) {
    MMSpareGroup_t row = newRow("");
    int id = 0;
    EXPECT_EQ(pools.addSpareGroup(row, id, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_EMPTY_STRING);
    row = newRow("x", 0);
    EXPECT_EQ(pools.addSpareGroup(row, id, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(rows<MMSpareGroup>(), 0);
    EXPECT_EQ(pools.renameSpareGroup(1, std::string(769, 'n').c_str(), nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
}

// Quotes, a percent sign and non-ASCII bytes in the name, and a quote with %d in the GUID, are
// stored and matched as data. Each round trip finds the same pool id.
TEST_F(SparePools, NamesAndGuidsAreData) {
    const int id = createDefault();
    const std::string hostile = "it's 100% \"ours\" \xC3\xA9";
    ASSERT_EQ(pools.renameSpareGroup(id, hostile.c_str(), nullptr), 0);
    MMSpareGroup_t row;
    ASSERT_EQ(pools.getInfo(hostile.c_str(), 1, row, nullptr), 0);
    EXPECT_EQ(row.SpareGroupId, id);
    ASSERT_EQ(pools.setExternalGUID(id, "g'%d", nullptr), 0);
    ASSERT_EQ(pools.getInfoByGUID("g'%d", row, nullptr), 0);
    EXPECT_EQ(row.SpareGroupId, id);
    // Null text is refused with MM_STATUS_NULL_ARGUMENT, and an unknown pool with ROW_NOT_FOUND.
    EXPECT_EQ(pools.setExternalGUID(id, nullptr, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(pools.setSpareGroupName(id, nullptr, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(pools.setSpareGroupName(999, "x", nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(SparePools, UncheckedNameAndGuidWiderThanTheirColumnAreRefusedWithTheUpdateStatus) {
    const int id = createDefault();
    const std::string row = " FROM MMSpareGroup WHERE SpareGroupId = " + str(id);
    // Each case gives the label, the object to read the code from, the setter, the width (768 for
    // the name, 33 for the GUID), the query that reads the stored value back and the status
    // expected for text too wide: MM_STATUS_UPDATE_FAILED for both.
    checkTextWidths({
        {"name", pools, [&](const std::string& text) { return pools.setSpareGroupName(id, text.c_str(), nullptr); },
         768, "SELECT SpareGroupName" + row, MM_STATUS_UPDATE_FAILED},
        {"GUID", pools, [&](const std::string& text) { return pools.setExternalGUID(id, text.c_str(), nullptr); }, 33,
         "SELECT ExternalGUID" + row, MM_STATUS_UPDATE_FAILED},
    });
}

TEST_F(SparePools, Watermarks) {
    const int regular = createDefault();
    const int cleaning = create(32, "Clean");
    const int unidentified = create(4, "Unknown");

    // A low watermark of -1 is refused before any statement runs.
    db::watchStatements(true);
    EXPECT_EQ(pools.setLowWaterMark(regular, -1, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);

    // The Unidentified pool gets 267 for a low watermark.
    EXPECT_EQ(pools.setLowWaterMark(unidentified, 3, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), 267);
    // Moving the fixture clock 60 s ahead shows that LastUpdateTime is taken from the clock when
    // the watermark is written.
    clock.set(std::chrono::system_clock::from_time_t(kNow + 60));
    ASSERT_EQ(pools.setLowWaterMark(cleaning, 4, nullptr), 0);
    EXPECT_EQ(pool(cleaning).LowWaterMark, 4);
    EXPECT_EQ(pool(cleaning).LastUpdateTime, kNow + 60);
    ASSERT_EQ(pools.setLowWaterMark(regular, 0, nullptr), 0) << "zero is a watermark";
    EXPECT_EQ(pool(regular).LowWaterMark, 0);

    // The cleaning pool's low watermark is 4, so a high watermark of 4 is refused and 5 is
    // accepted. The Unidentified pool's high watermark of 0 is accepted over its low of -1.
    EXPECT_EQ(pools.setHighWaterMark(cleaning, 4, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    ASSERT_EQ(pools.setHighWaterMark(cleaning, 5, nullptr), 0);
    ASSERT_EQ(pools.setHighWaterMark(unidentified, 0, nullptr), 0);
    EXPECT_EQ(pool(cleaning).HighWaterMark, 5);

    // Setting the flag stamps LowWaterMarkTime with the clock (kNow + 60). Clearing it at kNow +
    // 120 leaves that time as it was. An unknown pool id still answers 0.
    ASSERT_EQ(pools.setIsLowWaterMark(regular, true, nullptr), 0);
    EXPECT_EQ(pool(regular).IsLowWaterMark, 1);
    EXPECT_EQ(pool(regular).LowWaterMarkTime, kNow + 60);
    clock.set(std::chrono::system_clock::from_time_t(kNow + 120));
    ASSERT_EQ(pools.setIsLowWaterMark(regular, false, nullptr), 0);
    EXPECT_EQ(pool(regular).IsLowWaterMark, 0);
    EXPECT_EQ(pool(regular).LowWaterMarkTime, kNow + 60);
    EXPECT_EQ(pools.setIsLowWaterMark(999, true, nullptr), 0);
}

// Drive types 5 and 6 both default to media type 3, but only type 5 has format rows, with cleaning
// types 7 and 8.
TEST_F(SparePools, MediaTypesFollowTheDriveTypeAndReachTheLibrary) {
    sql("INSERT INTO MMMediaType (MediaTypeId, MediaTypeName) VALUES (3, 'T3'), (7, 'C7'), (8, 'C8')");
    sql("INSERT INTO MMDriveType (DriveTypeId, DriveTypeName, DefaultMediaTypeId) VALUES (5, 'D5', 3), (6, 'D6', 3)");
    sql("INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, CleaningMediaTypeId, DriveTypeId) VALUES "
        "(1, 3, 7, 5), (2, 3, 8, 5)");
    const int defaultPool = createDefault();
    const int cleaning = create(32, "Clean");
    const int foreign = create(16, "Foreign");
    const int catalog = create(128, "Catalog");
    MMSpareGroup_t typed = newRow("Typed");
    typed.MediaTypeId = 9;
    int typedId = 0;
    ASSERT_EQ(pools.createRegularSpareGrp(typed, typedId, nullptr), 0);

    // A drive type without a cleaning type leaves the Cleaning pool and goes on.
    ASSERT_EQ(pools.setMediaTypeByDriveType(1, 6, nullptr), 0) << pools.getErrorCode();
    EXPECT_EQ(pool(cleaning).MediaTypeId, 0);
    EXPECT_EQ(pool(foreign).MediaTypeId, 3);
    EXPECT_EQ(pool(defaultPool).MediaTypeId, 3);
    EXPECT_EQ(pool(catalog).MediaTypeId, 0);
    EXPECT_EQ(pool(typedId).MediaTypeId, 9);
    EXPECT_EQ(ivalue("SELECT DefaultMediaTypeId FROM MMLibrary WHERE LibraryId = 1"), 3);

    // With drive type 5 the cleaning pool gets 8 out of the two rows' 7 and 8.
    ASSERT_EQ(pools.setMediaTypeByDriveType(1, 5, nullptr), 0);
    EXPECT_EQ(pool(cleaning).MediaTypeId, 8);

    // Setting the Default pool's media type also sets the library's DefaultMediaTypeId; setting
    // Foreign's leaves it at 7.
    ASSERT_EQ(pools.setMediaType(defaultPool, 7, nullptr), 0);
    EXPECT_EQ(ivalue("SELECT DefaultMediaTypeId FROM MMLibrary WHERE LibraryId = 1"), 7);
    ASSERT_EQ(pools.setMediaType(foreign, 8, nullptr), 0);
    EXPECT_EQ(ivalue("SELECT DefaultMediaTypeId FROM MMLibrary WHERE LibraryId = 1"), 7);
}

TEST_F(SparePools, ListsByMediaTypeFallBackOnlyForRegularAndDefault) {
    const int defaultPool = createDefault();
    ASSERT_EQ(pools.setMediaType(defaultPool, 3, nullptr), 0);
    const int cleaning = create(32, "Clean");
    MMSpareGroup_t* list = nullptr;
    int count = -1;
    // Asking for regular pools (type 1) of media type 3 returns the Default pool. Asking for
    // Cleaning (32) returns nothing, with count 0 and a null list, because the cleaning pool has
    // no media type.
    ASSERT_EQ(pools.getGrpListByMediaType(1, 3, 1, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].SpareGroupId, defaultPool);
    pools.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(pools.getGrpListByMediaType(1, 3, 32, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    // getCleaningGrpList takes no media type and finds the cleaning pool.
    ASSERT_EQ(pools.getCleaningGrpList(1, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].SpareGroupId, cleaning);
    pools.DeleteList(list, __FILE__, __LINE__);
    MMSpareGroup_t row;
    // The Default pool is found through drive pool 100.
    ASSERT_EQ(pools.getDefaultSpareGrpByDrivePoolId(100, row, nullptr), 0);
    EXPECT_EQ(row.SpareGroupId, defaultPool);
}

TEST_F(SparePools, ListsByTypeAndMediaTypeSelectTheirPools) {
    const int def = createDefault();
    const int reg3 = create(1, "R3");
    const int reg4 = create(1, "R4");
    const int unidentified = create(4, "U");
    const int foreign = create(16, "F3");
    const int cleaning = create(32, "C3");
    // Media types are written by SQL: reg4 gets 4, and every other pool except Unidentified gets
    // 3.
    for (const auto& [id, type] : {std::pair{def, 3}, {reg3, 3}, {reg4, 4}, {foreign, 3}, {cleaning, 3}})
        sql("UPDATE MMSpareGroup SET MediaTypeId = " + std::to_string(type) + " WHERE SpareGroupId = " +
            std::to_string(id));
    // Pools of every type in another library are never selected.
    for (int type : {1, 2, 4, 16, 32})
        sql("INSERT INTO MMSpareGroup (SpareGroupName, LibraryId, SpareGroupType, MediaTypeId) VALUES ('L2-" +
            std::to_string(type) + "', 2, " + std::to_string(type) + ", 3)");
    using Ids = std::vector<int>;
    using Lister = std::function<MmStatus(MMSpareGroup_t*&, int&)>;
    auto& p = pools;
    // Each case pairs a list call on library 1 with the ids it must return, in id order. The
    // regular list leaves out the Default, and the lists by type match the media type exactly.
    const struct {
        const char* name;
        Lister list;
        Ids expected;
    } cases[] = {
        {"regular", [&](auto& l, int& c) { return p.getRegSpareList(1, l, c, nullptr); }, {reg3, reg4}},
        {"regular and default", [&](auto& l, int& c) { return p.getRegAndDefSpareList(1, l, c, nullptr); },
         {def, reg3, reg4}},
        {"foreign", [&](auto& l, int& c) { return p.getForeignGrpList(1, l, c, nullptr); }, {foreign}},
        {"regular of type 3", [&](auto& l, int& c) { return p.getRegSpareListByType(1, 3, l, c, nullptr); }, {reg3}},
        {"regular of type 5", [&](auto& l, int& c) { return p.getRegSpareListByType(1, 5, l, c, nullptr); }, {}},
        {"cleaning of type 3", [&](auto& l, int& c) { return p.getCleanGrpListByType(1, 3, l, c, nullptr); },
         {cleaning}},
        {"cleaning of type 4", [&](auto& l, int& c) { return p.getCleanGrpListByType(1, 4, l, c, nullptr); }, {}},
        {"foreign of type 3", [&](auto& l, int& c) { return p.getFrgnGrpListByType(1, 3, l, c, nullptr); }, {foreign}},
        {"foreign of type 4", [&](auto& l, int& c) { return p.getFrgnGrpListByType(1, 4, l, c, nullptr); }, {}},
    };
    for (const auto& test : cases) {
        // SCOPED_TRACE names the case in any failure inside this iteration.
        SCOPED_TRACE(test.name);
        MMSpareGroup_t* list = nullptr;
        int count = -1;
        ASSERT_EQ(test.list(list, count), 0);
        Ids got = listed(pools, list, count, &MMSpareGroup_t::SpareGroupId);
        EXPECT_EQ(got, test.expected);
    }
    MMSpareGroup_t row;
    // Library 1 has an Unidentified pool; library 3 has none, so that look-up gets ROW_NOT_FOUND.
    ASSERT_EQ(pools.getUnidentifiedGrp(1, row, nullptr), 0);
    EXPECT_EQ(row.SpareGroupId, unidentified);
    EXPECT_EQ(pools.getUnidentifiedGrp(3, row, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(SparePools, AttributesAndUpdateTimeAreWrittenForAnExistingPool) {
    const int def = createDefault();
    const int other = create(1, "R");
    // Every pool starts with Attributes 16 and time 0, so any write to the wrong pool would show.
    sql("UPDATE MMSpareGroup SET Attributes = 16, LastUpdateTime = 0");
    ASSERT_EQ(pools.setAttributes(def, 5, nullptr), 0);
    EXPECT_EQ(pool(def).Attributes, 5) << "the whole value is replaced";
    EXPECT_EQ(pool(other).Attributes, 16);
    EXPECT_EQ(pools.setAttributes(9999, 5, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // The local time source shadows the fixture's clock, and the setter stamps its 1 800 000 000.
    // The other pool keeps 0.
    FakeTimeSource clock(1'800'000'000);
    ASSERT_EQ(pools.setLastUpdateTime(def, nullptr), 0);
    EXPECT_EQ(pool(def).LastUpdateTime, 1'800'000'000);
    EXPECT_EQ(pool(other).LastUpdateTime, 0);
}

TEST_F(SparePools, DefaultSwapDropsTheNewDefaultsLinksAndRollsBackOnFailure) {
    const int oldDefault = createDefault();
    const int regular = create(1, "Regular");
    ASSERT_EQ(links.addSpareGroupToPatterns(regular, 5, nullptr), 0);
    ASSERT_EQ(links.addSpareGroupToPatterns(oldDefault, 6, nullptr), 0);

    // The pool that is already the Default is refused with 267.
    EXPECT_EQ(pools.setAsDefaultSpare(oldDefault, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), 267);

    // With every link delete failing, the swap changes neither pool's type and keeps both links,
    // so the type changes and the link delete share one transaction.
    db::injectFailure("MMSpareGroupToPatterns", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(pools.setAsDefaultSpare(regular, nullptr), -1);
    EXPECT_EQ(pool(regular).SpareGroupType, 1);
    EXPECT_EQ(pool(oldDefault).SpareGroupType, 2);
    EXPECT_EQ(rows<MMSpareGroupToPatterns>(), 2);

    // After the swap the regular pool is type 2 and loses its link, while the old Default becomes
    // type 1 and keeps its link.
    ASSERT_EQ(pools.setAsDefaultSpare(regular, nullptr), 0);
    EXPECT_EQ(pool(regular).SpareGroupType, 2);
    EXPECT_EQ(pool(oldDefault).SpareGroupType, 1);
    EXPECT_EQ(rows<MMSpareGroupToPatterns>("SpareGroupId = " + str(regular)), 0);
    EXPECT_EQ(rows<MMSpareGroupToPatterns>("SpareGroupId = " + str(oldDefault)), 1);
}

TEST_F(SparePools, RemovalIsRefusedWhileADataPathUsesThePoolAndAlertsOtherwise) {
    const int used = create(16, "Used");
    ASSERT_EQ(links.addSpareGroupToPatterns(used, 5, nullptr), 0);
    // A data path now refers to the pool, which blocks its removal.
    addDataPath(1, 100, used);
    CaptureEvents captured;
    // The refusal is 445 with error text. The row and link stay and no alert is raised.
    EXPECT_EQ(pools.removeSpareGroup(used, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), 445);
    EXPECT_NE(std::string(pools.getLastErrorText()), "");
    EXPECT_EQ(rows<MMSpareGroup>("SpareGroupId = " + str(used)), 1);
    EXPECT_EQ(rows<MMSpareGroupToPatterns>(), 1);
    EXPECT_TRUE(captured.alerts().empty());

    sql("DELETE FROM MMDataPath");
    // With no path left, the row and its link are both deleted.
    ASSERT_EQ(pools.removeSpareGroup(used, nullptr), 0);
    EXPECT_EQ(rows<MMSpareGroup>("SpareGroupId = " + str(used)), 0);
    EXPECT_EQ(rows<MMSpareGroupToPatterns>(), 0);
    // A pool without a row is removed all the same, alert included.
    ASSERT_EQ(pools.removeSpareGroup(999, nullptr), 0);
    const auto alerts = captured.alerts();
    // Each successful removal raises one alert, the one for id 999 included. The first alert
    // carries alertId 2001, condition 2010, a clear flag and the removed pool's id.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].fields.alertId.value_or(0), 2001);
    EXPECT_EQ(alerts[0].fields.condition.value_or(0), 2010);
    EXPECT_EQ(alerts[0].fields.clearCondition.value_or(false), true);
    EXPECT_EQ(alerts[0].fields.sparePoolId.value_or(0), static_cast<unsigned long>(used));
}

TEST_F(SparePools, DeletionMovesMediaByTypeAndPostsTheEvent) {
    const int defaultPool = createDefault();
    const int regular = create(1, "Regular");
    const int deprecated = create(8, "Deprecated");
    const int fromRegular = addMedia("R1", 1, 3, 0, regular);
    const int fromDeprecated = addMedia("X1", 1, 3, 0, deprecated);
    const int fromDefault = addMedia("D1", 1, 3, 0, defaultPool);
    auto poolOf = [&](int media) { return ivalue("SELECT SpareGroupId FROM MMMedia WHERE MediaId = " + str(media)); };

    // The Default pool is refused with 267 unless forced.
    EXPECT_EQ(pools.deleteSpareGroup(defaultPool, false, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), 267);

    CaptureEvents captured;
    ASSERT_EQ(pools.deleteSpareGroup(regular, false, nullptr), 0);
    // Media of a deleted Regular pool move to the Default pool, while media of the Deprecated pool
    // keep its id. Each deletion posts one event with message 0x20000057 and library 1.
    EXPECT_EQ(poolOf(fromRegular), defaultPool);
    ASSERT_EQ(pools.deleteSpareGroup(deprecated, false, nullptr), 0);
    EXPECT_EQ(poolOf(fromDeprecated), deprecated);
    const auto events = captured.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].messageId, 0x20000057);
    EXPECT_EQ(events[0].libraryId.value_or(0), 1);

    // The only Default pool, forced: its media stay with the id of the pool they were in.
    ASSERT_EQ(pools.deleteSpareGroup(defaultPool, true, nullptr), 0);
    EXPECT_EQ(poolOf(fromDefault), defaultPool);
    EXPECT_EQ(rows<MMSpareGroup>(), 0);
}

TEST_F(SparePools, RemoveAllSparesDeletesFreeMediaAndStopsAtAUsedPool) {
    const int defaultPool = createDefault();
    const int foreign = create(16, "Foreign");
    const int free = addMedia("F1", 1, 3, 0, foreign);
    const int grouped = addMedia("G1", 1, 3, 1, foreign);
    addDataPath(1, 100, foreign);
    // The data path on the Foreign pool stops the whole call with 445; both pools and both media
    // remain.
    EXPECT_EQ(pools.removeAllSpares(1, nullptr), -1);
    EXPECT_EQ(pools.getErrorCode(), 445);
    EXPECT_EQ(rows<MMSpareGroup>(), 2);
    EXPECT_EQ(rows<MMMedia>(), 2);

    sql("DELETE FROM MMDataPath");
    // With no path, every pool of library 1 is deleted and the free media with them. The grouped
    // media survive, still holding the Foreign pool's id.
    ASSERT_EQ(pools.removeAllSpares(1, nullptr), 0) << pools.getErrorCode();
    EXPECT_EQ(rows<MMSpareGroup>(), 0);
    EXPECT_EQ(rows<MMMedia>("MediaId = " + str(free)), 0);
    EXPECT_EQ(ivalue("SELECT SpareGroupId FROM MMMedia WHERE MediaId = " + str(grouped)), foreign);
    (void)defaultPool;
}

TEST_F(SparePools, RetiredPoolsAreRenamed) {
    // With no pools the call still answers 0; once a Deprecated pool exists, its name becomes
    // "Retired Media".
    ASSERT_EQ(pools.updateExpiredPoolName(nullptr), 0);
    const int deprecated = create(8, "Old");
    ASSERT_EQ(pools.updateExpiredPoolName(nullptr), 0);
    EXPECT_STREQ(pool(deprecated).SpareGroupName, "Retired Media");
}

TEST_F(SparePools, PatternLinks) {
    // A second (3, 7) link is refused with MM_STATUS_DUPLICATE_ROW.
    ASSERT_EQ(links.addSpareGroupToPatterns(3, 9, nullptr), 0);
    ASSERT_EQ(links.addSpareGroupToPatterns(3, 7, nullptr), 0);
    ASSERT_EQ(links.addSpareGroupToPatterns(7, 3, nullptr), 0);
    EXPECT_EQ(links.addSpareGroupToPatterns(3, 7, nullptr), -1);
    EXPECT_EQ(links.getErrorCode(), MM_STATUS_DUPLICATE_ROW);

    MMSpareGroupToPatterns_t* list = nullptr;
    int count = -1;
    // The patterns come back in ascending order (7, 9) although 9 was linked first.
    // getSpareGroups(3) looks up by pattern and finds pool 7.
    ASSERT_EQ(links.getPatterns(3, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].PatternId, 7);
    EXPECT_EQ(list[1].PatternId, 9);
    links.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(links.getSpareGroups(3, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].SpareGroupId, 7);
    links.DeleteList(list, __FILE__, __LINE__);
    // A pattern with no links answers 0 with count 0 and a null list.
    ASSERT_EQ(links.getSpareGroups(8, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    // Pattern first, pool second.
    ASSERT_EQ(links.deleteSpareGroupToPattern(7, 3, nullptr), 0);
    EXPECT_EQ(rows<MMSpareGroupToPatterns>("SpareGroupId = 3 AND PatternId = 7"), 0);
    // Only pool 3's link to pattern 7 goes; pool 7's link to pattern 3 stays.
    EXPECT_EQ(rows<MMSpareGroupToPatterns>("SpareGroupId = 7 AND PatternId = 3"), 1);

    // Without a caller's transaction the delete is refused with MM_STATUS_NULL_ARGUMENT and
    // removes nothing.
    EXPECT_EQ(links.deleteBySpareGroupId(3, nullptr), -1);
    EXPECT_EQ(links.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(rows<MMSpareGroupToPatterns>(), 2);
    // Inside the caller's transaction, deleting by pool 3 and by pattern 3 removes both remaining
    // links. Pool 55 matches no row and still answers 0, and the commit makes the deletes stick.
    DBtran tran(false);
    int rc = 0;
    ASSERT_EQ(links.startTransaction(&tran, rc), 0);
    ASSERT_EQ(links.deleteBySpareGroupId(3, &tran), 0);
    ASSERT_EQ(links.deleteByPatternId(3, &tran), 0);
    ASSERT_EQ(links.deleteBySpareGroupId(55, &tran), 0);
    ASSERT_EQ(links.commitTransaction(&tran, rc), 0);
    EXPECT_EQ(rows<MMSpareGroupToPatterns>(), 0);
}

}  // namespace
}  // namespace mmdb::test
