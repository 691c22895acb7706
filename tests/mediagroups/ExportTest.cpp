// Where exported media go: export locations (one row per normalised name, deletion through the
// database's procedure), containers (unique names, capacity, flags, moves) and the export
// requests (insert checks, completion, the procedure's rows).
#include <string>
#include <vector>

#include "Db/Tbl/MMContainer.h"
#include "Db/Tbl/MMExportLocation.h"
#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMMediaExport.h"
#include "MediaManager/DBInterface/MMContainerDB.h"
#include "MediaManager/DBInterface/MMExportLocationDB.h"
#include "MediaManager/DBInterface/MMMediaExportDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/mediagroups/MediaGroupFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Fixture for MMExportLocationDB. The locations member is built after the base class, so the
// inherited logger it is bound to already exists.
class ExportLocations : public MediaGroupFixture {
protected:
    // Reads a row back by id. On failure it records the id and still returns the unfilled row, so
    // the checks that follow also fail.
    MMExportLocation_t location(int id) {
        MMExportLocation_t row;
        EXPECT_EQ(locations.getInfo(id, row, nullptr), 0) << id;
        return row;
    }
    MMExportLocationDB locations{logger};
};

// Tests that a null name, an empty name and "Not Available" all resolve to one row stored as "Not
// Available", and that longer names are cut to 63 bytes. That leaves three rows in all: "Not
// Available", the 63 'v' row and the 62 'w' row.
TEST_F(ExportLocations, MissingNamesAreNotAvailableAndLongNamesAreCut) {
    int first = 0;
    int second = 0;
    int third = 0;
    ASSERT_EQ(locations.addExportLocation(nullptr, first, nullptr), 0);
    ASSERT_EQ(locations.addExportLocation("", second, nullptr), 0);
    ASSERT_EQ(locations.addExportLocation("Not Available", third, nullptr), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, third);
    EXPECT_STREQ(location(first).ExportLocation, "Not Available");

    // The two names are 70 and 66 bytes long and differ only after the 63rd byte, so once both are
    // cut to 63 bytes they name one row.
    const std::string shared(63, 'v');
    ASSERT_EQ(locations.addExportLocation((shared + "1234567").c_str(), first, nullptr), 0);
    ASSERT_EQ(locations.addExportLocation((shared + "xyz").c_str(), second, nullptr), 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(std::string(location(first).ExportLocation), shared);
    // A cut never splits a character: 62 letters and a two-byte character keep 62 bytes.
    ASSERT_EQ(locations.addExportLocation((std::string(62, 'w') + "\xC3\xA9").c_str(), third, nullptr), 0);
    EXPECT_EQ(std::string(location(third).ExportLocation), std::string(62, 'w'));
    EXPECT_EQ(rows<MMExportLocation>(), 3);
}

// Tests that a repeat add with the same name, type and description returns the existing id, and
// that the quote and percent characters pass through as data.
TEST_F(ExportLocations, FindOrAddMatchesTypeAndDescription) {
    int id = 0;
    ASSERT_EQ(locations.addExportLocation("Vault 'A' 100%", id, 2, "off-site", nullptr), 0);
    EXPECT_EQ(location(id).origTRId, 2);
    EXPECT_EQ(location(id).ModifiedTime, kNow);
    // After the clock moves 10 seconds, the repeat find still leaves ModifiedTime at kNow, so
    // finding a row does not rewrite it.
    clock.advance(std::chrono::seconds(10));
    int again = 0;
    ASSERT_EQ(locations.addExportLocation("Vault 'A' 100%", again, 2, "off-site", nullptr), 0);
    EXPECT_EQ(again, id);
    EXPECT_EQ(location(id).ModifiedTime, kNow);
    // The same name with type 3 instead of 2 is refused with error 115, and no second row is
    // added.
    EXPECT_EQ(locations.addExportLocation("Vault 'A' 100%", again, 3, "off-site", nullptr), -1);
    EXPECT_EQ(locations.getErrorCode(), 115);
    EXPECT_EQ(rows<MMExportLocation>(), 1);
    // By name alone any stored type does.
    ASSERT_EQ(locations.addExportLocation("Vault 'A' 100%", again, nullptr), 0);
    EXPECT_EQ(again, id);
}

// Tests that a rename onto another row's name fails with 115 and leaves the name unchanged.
// Updating an unknown id gives ROW_NOT_FOUND, and later updates keep the fields they are not
// given.
TEST_F(ExportLocations, RenameChecksTheNewNameAndKeepsLongDescriptions) {
    int vault = 0;
    int shelf = 0;
    // The 1000-character description must still read back whole after both updates.
    const std::string longDescription(1000, 'd');
    ASSERT_EQ(locations.addExportLocation("Vault", vault, 4, longDescription.c_str(), nullptr), 0);
    ASSERT_EQ(locations.addExportLocation("Shelf", shelf, nullptr), 0);

    EXPECT_EQ(locations.updateExportLocation(vault, "Shelf", nullptr), -1);
    EXPECT_EQ(locations.getErrorCode(), 115);
    EXPECT_STREQ(location(vault).ExportLocation, "Vault");
    EXPECT_EQ(locations.updateExportLocation(999, "X", nullptr), -1);
    EXPECT_EQ(locations.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    clock.advance(std::chrono::seconds(30));
    // A null description leaves the stored one in place. The type changes to 5, and ModifiedTime
    // moves to kNow + 30.
    ASSERT_EQ(locations.updateExportLocation(vault, "Vault", 5, nullptr, nullptr), 0);
    EXPECT_EQ(location(vault).Type, 5);
    EXPECT_EQ(location(vault).ModifiedTime, kNow + 30);
    // The three-argument rename changes only the name, so the type stays 5.
    ASSERT_EQ(locations.updateExportLocation(vault, "Bunker", nullptr), 0);
    EXPECT_STREQ(location(vault).ExportLocation, "Bunker");
    EXPECT_EQ(location(vault).Type, 5);
    EXPECT_EQ(std::string(location(vault).Descript), longDescription);
}

// Tests that removing dangling locations deletes only the unreferenced null-name row. The row used
// by media M1 and the id-0 row survive, and getList then lists only "Kept".
TEST_F(ExportLocations, DeletionOutcomesAndDanglingLocations) {
    int kept = 0;
    int dangling = 0;
    ASSERT_EQ(locations.addExportLocation("Kept", kept, nullptr), 0);
    ASSERT_EQ(locations.addExportLocation(nullptr, dangling, nullptr), 0);
    sql("INSERT INTO MMMedia (BarCode, ExportLocationId) VALUES ('M1', " + str(kept) + ")");
    // A row with id 0, inserted directly, is not removed as dangling and does not appear in
    // getList either.
    sql("INSERT INTO MMExportLocation (ExportLocationId, ExportLocation) VALUES (0, 'Zero')");
    ASSERT_EQ(locations.removeDanglingExportLocation(nullptr), 0);
    EXPECT_EQ(rows<MMExportLocation>(), 2);
    EXPECT_EQ(rows<MMExportLocation>("ExportLocationId = " + str(dangling)), 0);

    // getList allocates the array, which the caller owns and frees with DeleteList, passing the
    // file and line.
    MMExportLocation_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(locations.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].ExportLocationId, kept);
    locations.DeleteList(list, __FILE__, __LINE__);

    EXPECT_EQ(locations.removeExportLocation("Nowhere", nullptr), -1);
    EXPECT_EQ(locations.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // The procedure's outcomes: a row with 0 or 100, no row, or a failure with its own text.
    ASSERT_EQ(locations.removeExportLocationById(kept, nullptr), 0);
    EXPECT_EQ(rows<MMExportLocation>("ExportLocationId = " + str(kept)), 0);
    // Removing an id that is already gone still answers 0.
    ASSERT_EQ(locations.removeExportLocationById(kept, nullptr), 0);
    // The registered procedure is saved so it can be put back at the end, and later tests then see
    // the original.
    const auto shipped = db::registeredProcedure("DeleteExportLocation");
    // A replacement that returns no rows: removal answers 0.
    db::registerProcedure("DeleteExportLocation", [](db::ProcedureCall&) { return db::ProcedureResult{}; });
    EXPECT_EQ(locations.removeExportLocationById(5, nullptr), 0);
    // The row's first column (7) is reported as DBErr and its second as the error text, while the
    // removal itself fails with error 116.
    db::registerProcedure("DeleteExportLocation", [](db::ProcedureCall&) {
        db::ProcedureResult result;
        result.rows.push_back({std::int64_t{7}, std::string("location in use")});
        return result;
    });
    // Captures log output from here on, so the failure message can be checked word for word.
    CaptureLog log;
    EXPECT_EQ(locations.removeExportLocationById(5, nullptr), -1);
    EXPECT_EQ(locations.getErrorCode(), 116);
    EXPECT_STREQ(locations.getLastErrorText(), "location in use");
    EXPECT_TRUE(log.contains("Failed to delete export location [5]. DBErr[7] Error[116] [location in use]."));
    db::registerProcedure("DeleteExportLocation", shipped);
}

// Fixture for MMContainerDB. Its addContainer always passes media type 3, description "box" and
// tracking id "T-1", and the update test relies on those values.
class Containers : public MediaGroupFixture {
protected:
    // The argument order is flag then capacity. On failure the error code is printed, and 0 is
    // returned as the id.
    int addContainer(const char* name, int capacity, int flag = 0) {
        int id = 0;
        EXPECT_EQ(containers.addContainer(id, name, flag, capacity, 3, "box", "T-1", nullptr), 0)
            << containers.getErrorCode();
        return id;
    }
    // Bar codes are C<container>_<index>, so they stay unique across containers: putMedia(5, 2)
    // inserts C5_0 and C5_1.
    void putMedia(int containerId, int count) {
        for (int i = 0; i < count; ++i)
            sql("INSERT INTO MMMedia (BarCode, ContainerId) VALUES ('C" + str(containerId) + "_" + str(i) + "', " +
                str(containerId) + ")");
    }
    MMContainer_t container(int id) {
        MMContainer_t row;
        EXPECT_EQ(containers.getInfo(id, row, nullptr), 0) << id;
        return row;
    }
    MMContainerDB containers{logger};
};

// Tests that a new container starts empty with SIDBStoreId 0 and both times at kNow, and that a
// duplicate name (327) or a null name (INVALID_ARGUMENT) adds no row.
TEST_F(Containers, AddingChecksTheNameAndCutsLongTexts) {
    const int id = addContainer("Box 'one' 100%", 5);
    const MMContainer_t row = container(id);
    EXPECT_EQ(row.IsEmpty, 1);
    EXPECT_EQ(row.SIDBStoreId, 0);
    EXPECT_EQ(row.CreationTime, kNow);
    EXPECT_EQ(row.ContainerEmptyTime, kNow);
    int other = 0;
    EXPECT_EQ(containers.addContainer(other, "Box 'one' 100%", 0, 1, 3, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), 327);
    EXPECT_EQ(containers.addContainer(other, nullptr, 0, 1, 3, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(rows<MMContainer>(), 1);

    // These lengths exceed what the row keeps: names and tracking ids are cut to 1024 characters
    // and descriptions to 12288, and the add still succeeds.
    const std::string longName(1100, 'n');
    const std::string longDescription(13000, 'd');
    ASSERT_EQ(containers.addContainer(other, longName.c_str(), 0, 1, 3, longDescription.c_str(), longName.c_str(),
                                      nullptr),
              0);
    EXPECT_EQ(std::string(container(other).ContainerName), std::string(1024, 'n'));
    EXPECT_EQ(std::string(container(other).TrackingId), std::string(1024, 'n'));
    EXPECT_EQ(std::string(container(other).Descript), std::string(12288, 'd'));
}

// Container A holds three media before any update is tried.
TEST_F(Containers, UpdatesKeepWhatIsNotGivenAndHonourCapacityAndNames) {
    const int id = addContainer("A", 5);
    addContainer("B", 5);
    putMedia(id, 3);
    // Renaming onto "B" fails with 327.
    EXPECT_EQ(containers.updateContainer(id, "B", 0, 5, 3, nullptr, "", nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), 327);
    // Capacity 2 with three media inside fails with 117, and Capacity stays 5.
    EXPECT_EQ(containers.updateContainer(id, nullptr, 0, 2, 3, nullptr, "", nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), 117);
    EXPECT_EQ(container(id).Capacity, 5);
    // Capacity 3 equals the three media held and is accepted. A null description and an empty
    // tracking id keep "box" and "T-1".
    ASSERT_EQ(containers.updateContainer(id, "A", 9, 3, 4, nullptr, "", nullptr), 0);
    MMContainer_t row = container(id);
    EXPECT_STREQ(row.ContainerName, "A");
    EXPECT_STREQ(row.Descript, "box");
    EXPECT_STREQ(row.TrackingId, "T-1");
    EXPECT_EQ(row.Capacity, 3);
    EXPECT_EQ(row.Flag, 9);
    EXPECT_EQ(row.MediaType, 4);

    // A description as long as the column holds is written whole, and so is every later update.
    const std::string longDescription(12288, 'x');
    ASSERT_EQ(containers.updateContainer(id, nullptr, 9, 3, 4, longDescription.c_str(), "", nullptr), 0);
    ASSERT_EQ(containers.updateContainer(id, "A 'renamed'", 9, 3, 4, nullptr, "T-2", nullptr), 0);
    row = container(id);
    EXPECT_EQ(std::string(row.Descript), longDescription);
    EXPECT_STREQ(row.ContainerName, "A 'renamed'");
    // Updating unknown id 999 gives ROW_NOT_FOUND.
    EXPECT_EQ(containers.updateContainer(999, nullptr, 0, 1, 1, nullptr, "", nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// Full holds two media in a capacity of two, and Policy is named by a KQPolicy row.
TEST_F(Containers, DeletionAndMoves) {
    const int full = addContainer("Full", 2);
    const int small = addContainer("Small", 1);
    const int roomy = addContainer("Roomy", 5);
    const int policy = addContainer("Policy", 5);
    putMedia(full, 2);
    sql("INSERT INTO KQPolicy (PolicyName, ContainerId) VALUES ('P', " + str(policy) + ")");

    // Deleting id 0 answers 0 without touching any row.
    EXPECT_EQ(containers.deleteContainer(0, nullptr), 0);
    // A container that holds media is refused with 1038, and one named by a policy with 1039.
    EXPECT_EQ(containers.deleteContainer(full, nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), 1038);
    EXPECT_EQ(containers.deleteContainer(policy, nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), 1039);

    int freePlaces = -1;
    // Container 0 reports 0 free places, while an unknown id fails.
    ASSERT_EQ(containers.getContainerRemainingCapacity(0, freePlaces, nullptr), 0);
    EXPECT_EQ(freePlaces, 0);
    EXPECT_EQ(containers.getContainerRemainingCapacity(999, freePlaces, nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // Full's two media do not fit Small's capacity of one, so the move gives 117. Moving Full's
    // media into container 0 also fails with 117.
    EXPECT_EQ(containers.moveMediaBetweenContainers(full, small, nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), 117);
    EXPECT_EQ(containers.moveMediaBetweenContainers(full, 0, nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), 117);
    // Small is empty, so moving its contents into container 0 succeeds.
    ASSERT_EQ(containers.moveMediaBetweenContainers(small, 0, nullptr), 0);
    ASSERT_EQ(containers.moveMediaBetweenContainers(full, roomy, nullptr), 0);
    EXPECT_EQ(rows<MMMedia>("ContainerId = " + str(roomy)), 2);
    // The smallest MediaId is one of the two media put into Full, and both now sit in Roomy.
    const int mediaId = static_cast<int>(value("SELECT MIN(MediaId) FROM MMMedia"));
    MMContainer_t holder;
    ASSERT_EQ(containers.getContainerForMedia(mediaId, holder, nullptr), 0);
    EXPECT_EQ(holder.ContainerId, roomy);
    EXPECT_EQ(containers.getContainerForMedia(mediaId + 999, holder, nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // Roomy has capacity 5 and holds 2 media, which leaves 3 free places.
    ASSERT_EQ(containers.getContainerRemainingCapacity(roomy, freePlaces, nullptr), 0);
    EXPECT_EQ(freePlaces, 3);
    // removeMediaFromContainer sets ContainerId to 0 on both media, and Full, already empty, can
    // then be deleted.
    ASSERT_EQ(containers.removeMediaFromContainer(roomy, nullptr), 0);
    EXPECT_EQ(rows<MMMedia>("ContainerId = 0"), 2);
    ASSERT_EQ(containers.deleteContainer(full, nullptr), 0);
    EXPECT_EQ(rows<MMContainer>("ContainerId = " + str(full)), 0);
}

// Bits are numbered 1 to 32: bit 3 is value 4 and bit 32 is 0x80000000. Setting a bit that is
// already set answers 1, changing the flag answers 0, and 0, 33 and -1 are rejected.
TEST_F(Containers, FlagBits) {
    const int four = addContainer("Four", 1, 4);
    const int zero = addContainer("Zero", 1, 0);
    EXPECT_EQ(containers.editContainerFlag(four, 3, 1, nullptr), 1);
    EXPECT_EQ(containers.editContainerFlag(zero, 3, 1, nullptr), 0);
    EXPECT_EQ(container(zero).Flag, 4);
    EXPECT_EQ(containers.editContainerFlag(four, 3, 0, nullptr), 0);
    EXPECT_EQ(container(four).Flag, 0);
    ASSERT_EQ(containers.editContainerFlag(zero, 32, 1, nullptr), 0);
    // The value is read as unsigned because bit 32 makes the signed Flag negative.
    EXPECT_EQ(static_cast<unsigned>(container(zero).Flag), 0x80000004u);
    // Value 7 counts as setting the bit, and bit 32 is already set here, so the call answers 1.
    EXPECT_EQ(containers.editContainerFlag(zero, 32, 7, nullptr), 1);
    for (int bit : {0, 33, -1}) {
        EXPECT_EQ(containers.editContainerFlag(zero, bit, 1, nullptr), -1) << bit;
        EXPECT_EQ(containers.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    }
    // Unknown id 999 gives ROW_NOT_FOUND.
    EXPECT_EQ(containers.editContainerFlag(999, 1, 1, nullptr), -1);
    EXPECT_EQ(containers.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// Fixture for MMMediaExportDB. request() derives the slot, bar code and source address from the
// media id, always uses client 2, and puts the row on controller 1 unless told otherwise.
class ExportRequests : public MediaGroupFixture {
protected:
    MMMediaExport_t request(int requestId, int mediaId, int phase, int controller = 1) {
        MMMediaExport_t row;
        row.MmRequestId = requestId;
        row.MediaId = mediaId;
        // snprintf is bounded by the field size, so the text is always NUL-terminated inside the
        // field.
        std::snprintf(row.SourceSlotName, sizeof row.SourceSlotName, "slot%d", mediaId);
        std::snprintf(row.BarCode, sizeof row.BarCode, "BC%d", mediaId);
        row.SourceElementAddress = mediaId;
        row.LibraryControllerId = controller;
        row.ClientId = 2;
        row.ExportPhase = phase;
        return row;
    }
    // add() returns void because gtest's ASSERT_* can only be used in a void function, and a
    // failure ends just this helper.
    void add(MMMediaExport_t row) { ASSERT_EQ(exports.addExport(row, nullptr), 0) << exports.getErrorCode(); }
    // A null value leaves the setting absent. Any other value is spliced into the SQL without
    // quotes.
    void unblock(const char* value) {
        if (value == nullptr) return;
        sql(std::string("INSERT INTO MMConfigs (name, value) VALUES ('MMCONFIG_MEDIA_EXPORT_REQUEST_UNBLOCK', ") +
            value + ")");
    }
    MMMediaExportDB exports{logger};
};

// Each case changes one field of a fresh request and gives the error code it expects, where 0
// means the row is accepted.
TEST_F(ExportRequests, InsertChecks) {
    struct Case {
        const char* what;
        void (*change)(MMMediaExport_t&);
        int status;
    };
    const Case cases[] = {
        {"source address 0", [](MMMediaExport_t& r) { r.SourceElementAddress = 0; }, 0},
        {"32-character slot", [](MMMediaExport_t& r) { std::memset(r.SourceSlotName, 's', 32);
             r.SourceSlotName[32] = '\0'; }, 0},
        {"source address -1", [](MMMediaExport_t& r) { r.SourceElementAddress = -1; }, 103},
        {"request 0", [](MMMediaExport_t& r) { r.MmRequestId = 0; }, 103},
        {"controller 0", [](MMMediaExport_t& r) { r.LibraryControllerId = 0; }, 103},
        {"host 0", [](MMMediaExport_t& r) { r.ClientId = 0; }, 103},
        {"empty slot", [](MMMediaExport_t& r) { r.SourceSlotName[0] = '\0'; }, 111},
    };
    // Each case gets its own media id, so the accepted rows never share media.
    int media = 1;
    for (const Case& c : cases) {
        MMMediaExport_t row = request(7, media++, 0);
        c.change(row);
        // Status 0 expects a return of 0, and any other status expects -1 with that code.
        EXPECT_EQ(exports.addExport(row, nullptr), c.status == 0 ? 0 : -1) << c.what;
        if (c.status != 0) {
            EXPECT_EQ(exports.getErrorCode(), c.status) << c.what;
        }
    }
    // Only the two accepted cases, address 0 and the 32-character slot, leave rows.
    EXPECT_EQ(rows<MMMediaExport>(), 2);
    // 33 characters against a limit of 32 fail with STRING_TOO_LONG.
    EXPECT_EQ(exports.checkString(std::string(33, 's').c_str(), 32), -1);
    EXPECT_EQ(exports.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
}

// The table shows that no row or phase 3 counts as complete, that phases 0 and 9 block even with
// the setting at 1, and that phase 10 blocks unless the setting is 1 or -1. The request-wide check
// and the per-controller check must agree.
TEST_F(ExportRequests, CompletionOverPhasesAndTheUnblockSetting) {
    struct Case {
        int phase;  // -1: the request has no row
        const char* setting;
        bool complete;
    };
    const Case cases[] = {
        {-1, nullptr, true}, {3, nullptr, true}, {0, "1", false},   {9, "1", false},   {10, nullptr, false},
        {10, "0", false},    {10, "1", true},    {10, "-1", true},  {3, "0", true},
    };
    for (const Case& c : cases) {
        // Both tables are cleared for each case, so no row or setting from an earlier case carries
        // over.
        sql("DELETE FROM MMMediaExport");
        sql("DELETE FROM MMConfigs");
        unblock(c.setting);
        if (c.phase >= 0) add(request(7, 1, c.phase));
        add(request(8, 2, 0));  // another request's blocking row never counts
        // Starting from the opposite answer shows the call really wrote the flag.
        bool complete = !c.complete;
        ASSERT_EQ(exports.isExportCompleteForRequest(7, complete, nullptr), 0);
        EXPECT_EQ(complete, c.complete) << c.phase << " " << (c.setting ? c.setting : "none");
        complete = !c.complete;
        ASSERT_EQ(exports.isExportCompleteForLibraryController(7, 1, complete, nullptr), 0);
        EXPECT_EQ(complete, c.complete) << c.phase;
    }
    // Opening MMMediaExport is made to fail with 1105. The check answers -1 and clears complete,
    // even though it started true.
    db::injectFailure("MMMediaExport", 1105, {.operations = db::Op::Open});
    bool complete = true;
    EXPECT_EQ(exports.isExportCompleteForRequest(7, complete, nullptr), -1);
    EXPECT_FALSE(complete);
}

// With no matching rows, the count is 0 and the list stays null, with nothing to free.
TEST_F(ExportRequests, ProcedureRowsCarryTheInputsAndAreCut) {
    MMMediaExport_t* list = nullptr;
    int count = -1;
    ASSERT_EQ(exports.getListByPhaseAndLibCtrl(3, 7, 2, 0, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);

    const auto shipped = db::registeredProcedure("MMGetMediaListForExportOperation");
    db::registerProcedure("MMGetMediaListForExportOperation", [](db::ProcedureCall&) {
        db::ProcedureResult result;
        // In column order: media 11, bar code, 40-character slot, source address 4, destination
        // slot, destination address 5, phase 2, error 6, client 9, request time 123, 300-character
        // location, KQ action 8 and flags 16.
        result.rows.push_back({std::int64_t{11}, std::string("BC11"), std::string(40, 's'), std::int64_t{4},
                               std::string("dest"), std::int64_t{5}, std::int64_t{2}, std::int64_t{6},
                               std::int64_t{9}, std::int64_t{123}, std::string(300, 'l'), std::int64_t{8},
                               std::int64_t{16}});
        return result;
    });
    ASSERT_EQ(exports.getListByPhaseAndLibCtrl(3, 7, 2, 0, list, count, nullptr), 0);
    // The original is put back before the checks, so any check that fails below still leaves it in
    // place.
    db::registerProcedure("MMGetMediaListForExportOperation", shipped);
    ASSERT_EQ(count, 1);
    const MMMediaExport_t& row = list[0];
    EXPECT_EQ(row.MediaId, 11);
    // The request id 7 and controller 3 come from the call's arguments, because the procedure's
    // row carries neither.
    EXPECT_EQ(row.MmRequestId, 7);
    EXPECT_EQ(row.LibraryControllerId, 3);
    // The slot is cut from 40 to 32 characters, and the location from 300 to 256.
    EXPECT_EQ(std::string(row.SourceSlotName), std::string(32, 's'));
    EXPECT_EQ(std::string(row.ExportLocation), std::string(256, 'l'));
    EXPECT_EQ(row.SourceElementAddress, 4);
    EXPECT_EQ(row.DestinationElementAddress, 5);
    EXPECT_EQ(row.ExportPhase, 2);
    EXPECT_EQ(row.ExportError, 6);
    EXPECT_EQ(row.ClientId, 9);
    EXPECT_EQ(row.RequestTime, 123);
    EXPECT_EQ(row.KQActionId, 8);
    EXPECT_EQ(row.Flags, 16);
    // The procedure's row has no last-update column, so LastUpdateTime stays 0.
    EXPECT_EQ(row.LastUpdateTime, 0);
    exports.DeleteList(list, __FILE__, __LINE__);

    // The shipped procedure: the controller's rows of the request in that phase.
    add(request(7, 1, 2, 3));
    // Media 2 is in phase 4, and media 3 is on controller 4, so neither matches and only media 1
    // comes back.
    add(request(7, 2, 4, 3));
    add(request(7, 3, 2, 4));
    ASSERT_EQ(exports.getListByPhaseAndLibCtrl(3, 7, 2, 0, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].MediaId, 1);
    exports.DeleteList(list, __FILE__, __LINE__);
}

// The rows are media 1 and 2 for request 7 on controller 1, media 3 for request 8 on controller 2,
// and media 4 for request 9 on controller 3. Only controllers 1 and 2 have a row, both in library
// 1.
TEST_F(ExportRequests, UpdatesRemovalsAndLookUps) {
    add(request(7, 1, 0, 1));
    add(request(7, 2, 9, 1));
    add(request(8, 3, 4, 2));
    add(request(9, 4, 0, 3));
    sql("INSERT INTO MMLibraryController (LibraryControllerId, LibraryId) VALUES (1, 1), (2, 1)");

    MMMediaExport_t* list = nullptr;
    int count = 0;
    // Request 7 has two rows, both on controller 1, and the call returns two entries.
    ASSERT_EQ(exports.getListOfLibCtrlsToBeExported(7, list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    exports.DeleteList(list, __FILE__, __LINE__);

    ASSERT_EQ(exports.setErrorCodeByRequestId(7, 55, nullptr), 0);
    clock.advance(std::chrono::seconds(5));
    // Only media 2 of request 7, which was in phase 9, moves to phase 12 with the error set and a
    // new update time, while media 1 stays in phase 0.
    ASSERT_EQ(exports.updatePhaseByRequestIdForVMS(7, 12, nullptr), 0);
    // Request 8 moves to phase 6, which the removals below depend on.
    ASSERT_EQ(exports.updatePhaseByRequestId(8, 6, nullptr), 0);
    MMMediaExport_t row;
    ASSERT_EQ(exports.getInfo(2, row, nullptr), 0);
    EXPECT_EQ(row.ExportPhase, 12);
    EXPECT_EQ(row.ExportError, 55);
    EXPECT_EQ(row.LastUpdateTime, kNow + 5);
    ASSERT_EQ(exports.getInfo(1, row, nullptr), 0);
    EXPECT_EQ(row.ExportPhase, 0);

    // Slot names are data.
    ASSERT_EQ(exports.updateSrcElAddress(1, 40, "it's 5%", nullptr), 0);
    // The same two values find the row again, and the slot with its quote and percent sign reads
    // back unchanged.
    ASSERT_EQ(exports.getInfoBySrcElAddress(1, 40, row, nullptr), 0);
    EXPECT_STREQ(row.SourceSlotName, "it's 5%");
    // A null slot name fails with NULL_ARGUMENT.
    EXPECT_EQ(exports.updateSrcElAddress(1, 40, nullptr, nullptr), -1);
    EXPECT_EQ(exports.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    row.DestinationSlotName[0] = '\0';
    // An empty destination slot fails with EMPTY_STRING.
    EXPECT_EQ(exports.updateRowByMediaId(row, nullptr), -1);
    EXPECT_EQ(exports.getErrorCode(), MM_STATUS_EMPTY_STRING);
    std::snprintf(row.DestinationSlotName, sizeof row.DestinationSlotName, "out'1");
    row.ExportPhase = 3;
    // The destination slot and phase 3 are written and then read back by media id 1.
    ASSERT_EQ(exports.updateRowBySourceAddress(row, nullptr), 0);
    ASSERT_EQ(exports.getInfo(1, row, nullptr), 0);
    EXPECT_STREQ(row.DestinationSlotName, "out'1");
    EXPECT_EQ(row.ExportPhase, 3);

    // A host id beyond 32 bits matches no row rather than another's.
    ASSERT_EQ(exports.getListByHostId((1ul << 32) + 2, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    // All four rows have client 2.
    ASSERT_EQ(exports.getListByHostId(2, list, count, nullptr), 0);
    EXPECT_EQ(count, 4);
    exports.DeleteList(list, __FILE__, __LINE__);

    ASSERT_EQ(exports.removeByExportPhase(4, 8, nullptr), 0);  // nothing: request 8 is in phase 6 now
    EXPECT_EQ(rows<MMMediaExport>(), 4);
    // This removes request 8's one row, now in phase 6.
    ASSERT_EQ(exports.removeByExportPhase(6, 8, nullptr), 0);
    EXPECT_EQ(rows<MMMediaExport>(), 3);
    // Controller 3 no longer exists: its rows go with library 1's.
    ASSERT_EQ(exports.removeByLibraryId(5, nullptr), 0);
    EXPECT_EQ(rows<MMMediaExport>(), 2);
    // Library 1 holds controllers 1 and 2, so request 7's last two rows go.
    ASSERT_EQ(exports.removeByLibraryId(1, nullptr), 0);
    EXPECT_EQ(rows<MMMediaExport>(), 0);
    // Removing by a media id that has no rows still answers 0.
    ASSERT_EQ(exports.removeByMediaId(77, nullptr), 0);
}

}  // namespace
}  // namespace mmdb::test
