// Snaps and their mounts: look-ups by text, setters, own transactions, id 0 and the clean-up.
#include <cstdio>
#include <string>

#include "HistoryDB/Tbl/SMSnapDeleted.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/SMSnapDB.h"
#include "MediaManager/DBInterface/SMVolSnapMapDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace mmdb::test {
namespace {

// Tests SMSnapDB on the SMSnap and SMMountSnap tables and its read of deleted-snap history rows.
// Snaps adds snap rows through addSnap and reads columns back with plain SQL, so stored values are
// checked apart from the class's own reads. Other steps map a snap through SMVolSnapMapDB, fail
// updates through a failure seam, and watch statements to show that refusals run no SQL. kNow is
// the fixture clock value that default times are compared against.
class Snaps : public CatalogueTest {
protected:
    // Adds a snap with engine 3 and the given device, and returns the new id. A creation time of 0
    // lets addSnap fill in kNow.
    int add(const char* device = "/dev/sdb", long long created = 0) {
        SMSnap_t row;
        row.SnapShotEngineId = 3;
        row.CreationTime = created;
        std::snprintf(row.SnapSourceDevice, sizeof row.SnapSourceDevice, "%s", device);
        int id = 0;
        EXPECT_EQ(snaps.addSnap(row, id, nullptr), 0) << snaps.getErrorCode();
        return id;
    }
    // The column names are spliced into the SELECT text while the id is bound. Returns the row's
    // text, or "none" unless exactly one row matches.
    std::string columns(int id, const std::string& names) {
        const auto found = queryRows("SELECT " + names + " FROM SMSnap WHERE SMSnapId = ?", {std::int64_t{id}});
        return found.size() == 1 ? rowText(found[0]) : "none";
    }

    SMSnapDB snaps{logger};
};

TEST_F(Snaps, AddChecksAndDefaultsOnlyTheCreationTime) {
    const int id = add();
    // A creation time of 0 becomes kNow, while the explicit 9 below is kept.
    EXPECT_EQ(columns(id, "CreationTime"), std::to_string(kNow));
    EXPECT_EQ(columns(add("/dev/sdc", 9), "CreationTime"), "9");

    SMSnap_t row;
    // The row has engine -1 and no device. Only the missing device is logged, so the engine value
    // passes the check.
    row.SnapShotEngineId = -1;
    int newId = -7;
    EXPECT_EQ(snaps.addSnap(row, newId, nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(linesOf("SMSnapDB::checkValues", "SnapSourceDevice is not set.").size(), 1u);
    // The refused add leaves newId alone. It still writes kNow into the caller's CreationTime, and
    // the table keeps its two earlier rows.
    EXPECT_EQ(newId, -7);
    EXPECT_EQ(row.CreationTime, kNow);
    EXPECT_EQ(rows("SMSnap"), 2u);
}

TEST_F(Snaps, TextsWithQuotesAndPercentAreStoredAndFound) {
    const int id = add("dev'1%");
    SMSnap_t row;
    // The quote and the percent sign are stored and matched literally; "dev'1" does not match
    // "dev'1%", so % is not a wildcard.
    ASSERT_EQ(snaps.getInfoBySnapSourceDevice("dev'1%", row, nullptr), 0);
    EXPECT_EQ(row.SMSnapId, id);
    EXPECT_EQ(snaps.getInfoBySnapSourceDevice("dev'1", row, nullptr), -1);

    // 4096 characters is the longest UniqueIdentifier accepted and 160 the longest ShadowCopyId.
    // One more character gives MM_STATUS_STRING_TOO_LONG and leaves the stored value at 160.
    const std::string longest(4096, 'u');
    ASSERT_EQ(snaps.setUniqueIdentifier(id, longest.c_str(), nullptr), 0);
    ASSERT_EQ(snaps.setSnapDevice(id, "sd'x%d", nullptr), 0);
    ASSERT_EQ(snaps.setShadowCopyId(id, std::string(160, 's').c_str(), nullptr), 0);
    ASSERT_EQ(snaps.getInfoByUniqueID(longest.c_str(), row, nullptr), 0);
    EXPECT_EQ(row.SMSnapId, id);
    ASSERT_EQ(snaps.getInfoBySnapDevice("sd'x%d", row, nullptr), 0);
    ASSERT_EQ(snaps.getInfoByShadowCopyId(std::string(160, 's').c_str(), row, nullptr), 0);

    EXPECT_EQ(snaps.setShadowCopyId(id, std::string(161, 't').c_str(), nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    EXPECT_EQ(snaps.setUniqueIdentifier(id, std::string(4097, 'v').c_str(), nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    // A null text gives MM_STATUS_NULL_ARGUMENT for both the setter and the look-up.
    EXPECT_EQ(snaps.setSnapDevice(id, nullptr, nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(snaps.getInfoByUniqueID(nullptr, row, nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    EXPECT_EQ(columns(id, "length(ShadowCopyId)"), "160");
}

TEST_F(Snaps, StatusAndUpdateRunInTheirOwnTransaction) {
    const int id = add();
    ASSERT_EQ(snaps.setSnapStatus(id, 4, nullptr), 0);
    // setSnapStatus writes the status together with SnapStatusUpdateTime set to kNow. An unknown
    // id still returns 0.
    EXPECT_EQ(columns(id, "SnapStatus, SnapStatusUpdateTime"), "4," + std::to_string(kNow));
    EXPECT_EQ(snaps.setSnapStatus(id + 5, 4, nullptr), 0);

    // The first update passes and the second fails. The status still reads 4, so both writes of
    // setSnapStatus are undone together.
    db::injectFailure("SMSnap", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(snaps.setSnapStatus(id, 6, nullptr), -1);
    EXPECT_EQ(columns(id, "SnapStatus"), "4");
    db::clearInjectedFailures();

    SMSnap_t row;
    ASSERT_EQ(snaps.getInfo(id, row, nullptr), 0);
    row.SnapType = 8;
    ASSERT_EQ(snaps.updateSnap(row, nullptr), 0);
    EXPECT_EQ(columns(id, "SnapType"), "8");

    // Updating a missing id fails with MM_STATUS_UPDATE_FAILED, keeps the earlier error text, and
    // inserts no row.
    snaps.setErrorText("earlier");
    row.SMSnapId = id + 5;
    EXPECT_EQ(snaps.updateSnap(row, nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_STREQ(snaps.getLastErrorText(), "earlier");
    EXPECT_EQ(rows("SMSnap"), 1u);
}

TEST_F(Snaps, RetryCountHasNoColumnAndIsRefusedBeforeAnyStatement) {
    const int id = add();
    // Statements are recorded until watching is turned off. An empty record shows that the refusal
    // came before any SQL ran.
    db::watchStatements(true);
    EXPECT_EQ(snaps.setRetryCount(id, 3, nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_NE(std::string(snaps.getLastErrorText()).find("RetryCount"), std::string::npos);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);
    // The refused setter also left the update time at 0.
    EXPECT_EQ(columns(id, "SnapStatusUpdateTime"), "0");
}

TEST_F(Snaps, SnapZeroAndMappedSnapsSurviveDeletesAndTheCleanUp) {
    // An INSERT run through queryRows returns no rows. Snap id 0 is created directly because
    // addSnap assigns its own ids.
    ASSERT_EQ(queryRows("INSERT INTO SMSnap (SMSnapId, SnapShotEngineId, SnapSourceDevice) VALUES (0, 1, 'z')").size(),
              0u);
    const int mapped = add();
    const int loose = add();
    SMVolSnapMapDB maps(logger);
    SMVolSnapMap_t map;
    map.SMSnapId = mapped;
    int mapId = 0;
    ASSERT_EQ(maps.addVolSnapMap(map, mapId, nullptr), 0);

    // Deleting snap 0 returns 0 but the row stays. cleanSnap then removes only the unmapped snap,
    // keeping snap 0 and the mapped one.
    EXPECT_EQ(snaps.deleteSnap(0, nullptr), 0);
    ASSERT_EQ(snaps.cleanSnap(nullptr), 0);
    EXPECT_EQ(columns(0, "SMSnapId"), "0");
    EXPECT_EQ(columns(mapped, "SMSnapId"), std::to_string(mapped));
    EXPECT_EQ(columns(loose, "SMSnapId"), "none");
    // An explicit delete removes the mapped snap even though its map row is still there.
    ASSERT_EQ(snaps.deleteSnap(mapped, nullptr), 0);
    EXPECT_EQ(rows("SMSnap"), 1u);
}

TEST_F(Snaps, MountsAreKeyedToTheirJobByReserveField4) {
    const int snap = add();
    SMMountSnap_t mount;
    mount.SMSnapId = snap;
    // ReserveField4 holds the job id the mount is filed under. addMountSnap writes the new Id
    // back, and a negative SMSnapId is still accepted.
    mount.ReserveField4 = 70;
    ASSERT_EQ(snaps.addMountSnap(mount, nullptr), 0);
    EXPECT_GT(mount.Id, 0);
    SMMountSnap_t other;
    other.SMSnapId = -5;
    other.ReserveField4 = 71;
    ASSERT_EQ(snaps.addMountSnap(other, nullptr), 0);

    SMMountSnap_t row;
    // The job comes first and the snap second; swapped, the same numbers find nothing.
    ASSERT_EQ(snaps.getMountSnapInfo(70, snap, row, nullptr), 0);
    EXPECT_EQ(row.Id, mount.Id);
    EXPECT_EQ(snaps.getMountSnapInfo(snap, 70, row, nullptr), -1);
    SMMountSnap_t* list = nullptr;
    int count = 0;
    // Lists only job 71's mount; the caller frees the list with DeleteList.
    ASSERT_EQ(snaps.getMountSnapList(71, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].Id, other.Id);
    snaps.DeleteList(list, __FILE__, __LINE__);

    SMMountSnap_t none;
    // A default mount with no SMSnapId fails the value check and logs one line. The update below
    // refuses it with MM_STATUS_INVALID_ARGUMENT before any statement runs.
    EXPECT_EQ(snaps.addMountSnap(none, nullptr), -1);
    EXPECT_EQ(linesOf("SMSnapDB::checkValues", "SMSnapId is not set.").size(), 1u);
    db::watchStatements(true);
    EXPECT_EQ(snaps.updateMountSnap(none, nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);

    mount.Id += 100;
    // An Id with no row fails with MM_STATUS_UPDATE_FAILED and logs the result code 100.
    EXPECT_EQ(snaps.updateMountSnap(mount, nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(linesOf("SMSnapDB::updateMountSnap", "Failed with error [100]").size(), 1u);

    // Removes job 70's mount and keeps job 71's, and the snap rows are not touched.
    ASSERT_EQ(snaps.deleteMountSnaps(70, nullptr), 0);
    EXPECT_EQ(rows("SMMountSnap"), 1u);
    EXPECT_EQ(rows("SMSnap"), 1u);
}

TEST_F(Snaps, ListsSelectTheirSnapsAndTheTypeSetterWritesOneRow) {
    // addSnapRow writes the new SMSnapId back. Rows a, b and c differ in engine, host, type and
    // status so that each list filter picks a different pair.
    auto with = [&](int engine, int host, int type, int status) {
        SMSnap_t row;
        row.SnapShotEngineId = engine;
        row.ControlHostId = host;
        row.SnapType = type;
        row.SnapStatus = status;
        std::snprintf(row.SnapSourceDevice, sizeof row.SnapSourceDevice, "/dev/sdb");
        EXPECT_EQ(snaps.addSnapRow(row, nullptr), 0);
        return row.SMSnapId;
    };
    const int a = with(3, 5, 1, 0);
    const int b = with(4, 5, 2, 7);
    const int c = with(3, 6, 2, 7);
    using L = SMSnap_t*&;
    expectLists<SMSnapDB, SMSnap_t>(
        snaps, &SMSnap_t::SMSnapId,
        {
            {"all", [&](L l, int& n) { return snaps.getList(l, n, nullptr); }, {a, b, c}},
            {"engine", [&](L l, int& n) { return snaps.getListBySnapEngineId(3, l, n, nullptr); }, {a, c}},
            {"control host", [&](L l, int& n) { return snaps.getListByControlHostId(5, l, n, nullptr); }, {a, b}},
            {"type", [&](L l, int& n) { return snaps.getListBySnapType(2, l, n, nullptr); }, {b, c}},
            {"status", [&](L l, int& n) { return snaps.getListBySnapStatus(7, l, n, nullptr); }, {b, c}},
            {"no match", [&](L l, int& n) { return snaps.getListBySnapStatus(8, l, n, nullptr); }, {}},
        });

    ASSERT_EQ(snaps.setSnapType(b, 9, nullptr), 0);
    // Only b changes, so the types of a, b and c read 1, 9 and 2.
    EXPECT_EQ(columns(a, "SnapType") + columns(b, "SnapType") + columns(c, "SnapType"), "192");
    // An unknown id returns 0 and changes nothing.
    EXPECT_EQ(snaps.setSnapType(c + 50, 9, nullptr), 0);
    EXPECT_EQ(rows("SMSnap", "SnapType = 9"), 1u);
}

TEST_F(Snaps, MountDeletesTakeTheJobFromReserveField4) {
    const int snap = add();
    const int other = add();
    auto mount = [&](int snapId, int jobId, int tag) {
        SMMountSnap_t row;
        row.SMSnapId = snapId;
        row.ReserveField4 = jobId;
        row.ReserveField1 = tag;
        EXPECT_EQ(snaps.addMountSnap(row, nullptr), 0);
        return row.Id;
    };
    auto seed = [&] {
        mount(snap, 70, 1);
        mount(other, 70, 2);
        mount(snap, 71, 3);
    };
    // Ids change each time the rows are seeded, so the id is looked up again by its tag.
    auto idOf = [](int tag) {
        return static_cast<int>(
            db::asInt(queryRows("SELECT Id FROM SMMountSnap WHERE ReserveField1 = ?", {std::int64_t{tag}})[0][0]));
    };
    expectDeletes("SMMountSnap", "ReserveField1", seed,
                  {
                      {"job and snap", [&] { return snaps.deleteMountSnap(70, snap, nullptr); }, {2, 3}},
                      // The job comes first: the same numbers the other way round match nothing.
                      {"snap and job swapped", [&] { return snaps.deleteMountSnap(snap, 70, nullptr); }, {1, 2, 3}},
                      {"id", [&] { return snaps.deleteBySMMountSnapId(idOf(3), nullptr); }, {1, 2}},
                      {"missing id", [&] { return snaps.deleteBySMMountSnapId(9999, nullptr); }, {1, 2, 3}},
                  });
    // Deleting mounts never removes the snaps they point at.
    EXPECT_EQ(rows("SMSnap"), 2u);
}

TEST_F(Snaps, TheDeletedCopyIsReadOrTheRecordStaysZero) {
    SMSnapDeleted_t history;
    history.SMSnapId = 12;
    history.SnapType = 4;
    std::snprintf(history.SnapDevice, sizeof history.SnapDevice, "dev'x");
    history.DeleteTime.year = 2026;
    history.DeleteTime.month = 1;
    history.DeleteTime.day = 2;
    SMSnapDeleted* selector = nullptr;
    int rc = 0;
    ASSERT_EQ(snaps.baseRowInsert(selector, history, rc, nullptr), 0);
    SMSnapDeleted_t row;
    // The history row is read by SMSnapId, and the device text with its quote comes back intact.
    ASSERT_EQ(snaps.getDeletedInfo(12, row, nullptr), 0);
    EXPECT_EQ(row.SnapType, 4);
    EXPECT_STREQ(row.SnapDevice, "dev'x");
    EXPECT_EQ(row.DeleteTime.year, 2026);

    row.SnapShotEngineId = 8;
    // SnapShotEngineId is set before a miss so the test shows a missing id zeroes the whole output
    // record and sets MM_STATUS_ROW_NOT_FOUND.
    EXPECT_EQ(snaps.getDeletedInfo(13, row, nullptr), -1);
    EXPECT_EQ(snaps.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(row.SnapShotEngineId, 0);
    EXPECT_EQ(row.DeleteTime.year, 0);
}

}  // namespace
}  // namespace mmdb::test
