// Storage provisioning: the value checks of the ten classes, updateLUN's rewrite or insert, the
// expiration date, the removal of a LUN, end points per user, single-column updates and lists.
#include <array>
#include <functional>
#include <string>

#include "Db/Tbl/SMArrayVolume.h"
#include "Db/Tbl/SMLUN.h"
#include "Db/Tbl/SProvMountLUN.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/SProvActionDB.h"
#include "MediaManager/DBInterface/SProvArrayCapabilitiesDB.h"
#include "MediaManager/DBInterface/SProvArrayDB.h"
#include "MediaManager/DBInterface/SProvArrayVolumeDB.h"
#include "MediaManager/DBInterface/SProvCriteriaDB.h"
#include "MediaManager/DBInterface/SProvEndPointDB.h"
#include "MediaManager/DBInterface/SProvHostDB.h"
#include "MediaManager/DBInterface/SProvLUNDB.h"
#include "MediaManager/DBInterface/SProvProtocolDB.h"
#include "MediaManager/DBInterface/SProvStoragePoolDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/catalogue/CatalogueFixture.h"

namespace mmdb::test {
namespace {

// Drives the storage provisioning DB classes against the catalogue database and checks their
// return values, error codes, log lines and table contents. Each test builds rows, calls the add,
// update, list or delete methods, then reads the tables back with the fixture's helpers such as
// rows, queryRows, linesOf, expectLists and expectDeletes. The luns member is shared by every test
// in the fixture, while the other DB objects are built inside the test that needs them. Failures
// are forced with db::injectFailure on one table and operation, and lifted with
// db::clearInjectedFailures before later calls in the same test.
class Provisioning : public CatalogueTest {
protected:
    // Every key is nonzero, so the row passes SProvLUNDB's check. Volume 21, pool 11 and array 1
    // match the volume that RemovingALun adds. Callers pass a negative id such as -31 to show that
    // only zero is refused.
    static SProvLUN_t lun(int id = 31) {
        SProvLUN_t row;
        row.LUNId = id;
        row.VolumeId = 21;
        row.StoragePoolId = 11;
        row.ArrayNum = 1;
        return row;
    }
    // Returns "none" when the id matches zero or several rows. That keeps a missing LUN apart from
    // a stored row without a date, which the tests expect to read as "NULL".
    std::string expiration(int id) {
        const auto found = queryRows("SELECT ExpirationDate FROM SProvLUN WHERE LUNId = ?", {std::int64_t{id}});
        return found.size() == 1 ? rowText(found[0]) : "none";
    }
    // Writes a raw row into SMLUN or SProvMountLUN through luns's generic baseRowInsert. The null
    // pointer's type chooses the table, and if constexpr instantiates one branch per Record, so
    // any type other than SMLUN_t takes the mount branch. A failed ASSERT here returns from the
    // helper only, not from the calling test.
    template <class Record>
    void insertInventory(Record& row) {
        int rc = 0;
        if constexpr (std::is_same_v<Record, SMLUN_t>) {
            SMLUN* selector = nullptr;
            ASSERT_EQ(luns.baseRowInsert(selector, row, rc, nullptr), 0);
        } else {
            SProvMountLUN* selector = nullptr;
            ASSERT_EQ(luns.baseRowInsert(selector, row, rc, nullptr), 0);
        }
    }

    // Shared by every test in the fixture and built with the fixture's logger, so its log lines
    // are what linesOf searches.
    SProvLUNDB luns{logger};
};

// Each class's add with each required key 0 in turn.
TEST_F(Provisioning, EachValueCheckRefusesAZeroKeyWithItsMessage) {
    SProvArrayDB arrays(logger);
    SProvStoragePoolDB pools(logger);
    SProvArrayVolumeDB volumes(logger);
    SProvEndPointDB endPoints(logger);
    SProvHostDB hosts(logger);
    SProvActionDB actions(logger);
    SProvCriteriaDB criteria(logger);
    SProvProtocolDB protocols(logger);
    SProvArrayCapabilitiesDB capabilities(logger);
    // what labels failures, label and message are the log source and text the refusal must write,
    // db is the object whose error state is read afterwards, and add performs the refused call.
    struct Case {
        const char* what;
        const char* label;
        const char* message;
        MMBaseDB* db;
        std::function<int()> add;
    };
    // Starts at -7 so the check after the loop can show that no refused add wrote its out id.
    int id = -7;
    // Wraps a LUN row from lun(-31) with one key zeroed by spoil. spoil is copied into the closure
    // because the lambdas passed in are temporaries that die once the vector is built, while luns
    // and id are captured by reference.
    auto lunWith = [&](auto spoil) {
        return [&, spoil] {
            SProvLUN_t row = lun(-31);
            spoil(row);
            return luns.addLUN(row, id, nullptr);
        };
    };
    // All four LUN keys share this one message, so whichever key is zero, the same check must
    // report it.
    const char* lunMessage = "ArrayNum or StoragePoolId or VolumeId or LUNId is not set.";
    // Each case leaves one required key zero. The array, criteria and protocol cases leave a
    // default-built row untouched, so they rely on a fresh row having zero keys.
    const std::vector<Case> cases = {
        {"lun id", "SProvLUNDB::checkValues", lunMessage, &luns, lunWith([](SProvLUN_t& r) { r.LUNId = 0; })},
        {"lun volume", "SProvLUNDB::checkValues", lunMessage, &luns, lunWith([](SProvLUN_t& r) { r.VolumeId = 0; })},
        {"lun pool", "SProvLUNDB::checkValues", lunMessage, &luns,
         lunWith([](SProvLUN_t& r) { r.StoragePoolId = 0; })},
        {"lun array", "SProvLUNDB::checkValues", lunMessage, &luns, lunWith([](SProvLUN_t& r) { r.ArrayNum = 0; })},
        {"array", "SProvArrayDB::checkValues", "ArrayNum is not set.", &arrays,
         [&] {
             SProvArray_t row;
             return arrays.addArray(row, nullptr);
         }},
        {"pool array", "SProvStoragePoolDB::checkValues", "ArrayNum or StoragePoolId is not set.", &pools,
         [&] {
             SProvStoragePool_t row;
             row.StoragePoolId = 11;
             return pools.addStoragePool(row, nullptr);
         }},
        {"pool id", "SProvStoragePoolDB::checkValues", "ArrayNum or StoragePoolId is not set.", &pools,
         [&] {
             SProvStoragePool_t row;
             row.ArrayNum = 1;
             return pools.addStoragePool(row, nullptr);
         }},
        {"volume", "SProvArrayVolumeDB::checkValues", "ArrayNum or StoragePoolId or VolumeId is not set.", &volumes,
         [&] {
             SProvArrayVolume_t row;
             // Pool and array are set to 1 and VolumeId stays 0, so only the volume key trips the
             // check.
             row.StoragePoolId = row.ArrayNum = 1;
             return volumes.addVolume(row, nullptr);
         }},
        {"end point", "SProvEndPointDB::checkValues", "ClientId or endPointId is not set.", &endPoints,
         [&] {
             SProvEndPoint_t row;
             row.ClientId = 2;
             return endPoints.addEndPoint(row, id, nullptr);
         }},
        {"end point client", "SProvEndPointDB::checkValues", "ClientId or endPointId is not set.", &endPoints,
         [&] {
             SProvEndPoint_t row;
             row.EndPointId = 5;
             return endPoints.addEndPoint(row, id, nullptr);
         }},
        {"host without user or group", "SProvHostDB::checkValues", "ClientId or UserId/GroupId is not set.", &hosts,
         [&] {
             // Neither UserId nor GroupId is set. The host check needs ClientId plus at least one
             // of the two.
             SProvHost_t row;
             row.ClientId = 2;
             return hosts.addHost(row, id, nullptr);
         }},
        {"action", "SProvActionDB::checkValues", "LUNId or UserId or HostId is not set.", &actions,
         [&] {
             SProvAction_t row;
             // LUNId and HostId are 3 and UserId stays 0.
             row.LUNId = row.HostId = 3;
             return actions.addAction(row, id, nullptr);
         }},
        {"criteria", "SProvCriteriaDB::checkValues", "criteriaId is not set.", &criteria,
         [&] {
             SProvCriteria_t row;
             return criteria.addCriteria(row, id, nullptr);
         }},
        {"protocol", "SProvProtocolDB::checkValues", "protocolId is not set.", &protocols,
         [&] {
             SProvProtocol_t row;
             return protocols.addProtocol(row, id, nullptr);
         }},
        {"capability", "SProvArrayCapabilitiesDB::checkValues", "ArrayNum or Critieria or ProtocolId is not set.",
         &capabilities,
         [&] {
             SProvArrayCapabilities_t row;
             // ArrayNum and ProtocolId are 1 and Critieria stays 0.
             row.ArrayNum = row.ProtocolId = 1;
             return capabilities.addArrayCapabilities(row, id, nullptr);
         }},
    };
    // The log is cleared before each case so linesOf sees only that case's output. The error text
    // is preset so the loop can show that a refused add sets MM_STATUS_INVALID_ARGUMENT but leaves
    // the last error text unchanged. It must also write exactly one matching line at level 3.
    for (const Case& c : cases) {
        log.clear();
        c.db->setErrorText("earlier");
        EXPECT_EQ(c.add(), -1) << c.what;
        EXPECT_EQ(c.db->getErrorCode(), MM_STATUS_INVALID_ARGUMENT) << c.what;
        EXPECT_STREQ(c.db->getLastErrorText(), "earlier") << c.what;
        const auto lines = linesOf(c.label, c.message);
        ASSERT_EQ(lines.size(), 1u) << c.what;
        EXPECT_EQ(lines[0].level, 3);
    }
    // Still -7, so no refused add wrote its out id.
    EXPECT_EQ(id, -7);
    // No table gained a row, so every check refuses before any statement reaches the database.
    for (const char* table : {"SProvLUN", "SProvArray", "SProvStoragePool", "SProvArrayVolume", "SProvEndPoint",
                              "SProvHost", "SProvAction", "SProvCriteria", "SProvProtocol", "SProvArrayCapabilities"})
        EXPECT_EQ(rows(table), 0u) << table;

    // Negative keys pass; a host with only a group passes.
    SProvLUN_t negative = lun(-31);
    // -1 passes because the check refuses zero only. addLUN then reports the row's own LUNId, -31,
    // through id.
    negative.ArrayNum = -1;
    ASSERT_EQ(luns.addLUN(negative, id, nullptr), 0);
    EXPECT_EQ(id, -31);
    // A host with a GroupId but no UserId passes the either-or rule. After the add, id must equal
    // the SProvHostId that the row holds.
    SProvHost_t grouped;
    grouped.ClientId = 2;
    grouped.GroupId = 4;
    ASSERT_EQ(hosts.addHost(grouped, id, nullptr), 0);
    EXPECT_EQ(id, grouped.SProvHostId);
}

TEST_F(Provisioning, UpdateLUNRewritesOrInserts) {
    // No LUN 31 exists yet, so this updateLUN call inserts the row.
    SProvLUN_t row = lun();
    row.Status = 4;
    ASSERT_EQ(luns.updateLUN(row, nullptr), 0);
    EXPECT_EQ(rows("SProvLUN", "LUNId = 31 AND Status = 4"), 1u);
    row.Status = 5;
    row.Flags = 2;
    // Same LUNId, so the row is rewritten in place: the count stays 1 and both Status and Flags
    // take the new values.
    ASSERT_EQ(luns.updateLUN(row, nullptr), 0);
    EXPECT_EQ(rows("SProvLUN"), 1u);
    EXPECT_EQ(rows("SProvLUN", "Status = 5 AND Flags = 2"), 1u);

    SProvLUN_t unset = lun();
    unset.StoragePoolId = 0;
    // The statement watch stays empty, so the check refuses the unset pool before any SQL is
    // issued.
    db::watchStatements(true);
    EXPECT_EQ(luns.updateLUN(unset, nullptr), -1);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);

    // With code 1105 forced on updates, the call returns -1 and sets MM_STATUS_UPDATE_FAILED. The
    // preset error flag and text stay as they were, and the code appears once in the log.
    luns.setErrorText("earlier");
    luns.setErrorFlag(false);
    db::injectFailure("SProvLUN", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(luns.updateLUN(row, nullptr), -1);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_FALSE(luns.getErrorFlag());
    EXPECT_STREQ(luns.getLastErrorText(), "earlier");
    EXPECT_EQ(linesOf("SProvLUNDB::updateLUN", "Failed with error [1105]").size(), 1u);

    // Another writer stores the row between the rewrite that finds none and the insert.
    db::clearInjectedFailures();
    // Code 100 on the rewrite makes updateLUN act as if no row was found, so it goes on to insert.
    // LUN 31 is already stored, so the insert ends in MM_STATUS_DUPLICATE_ROW and the table still
    // holds one row.
    db::injectFailure("SProvLUN", 100, {.operations = db::Op::Update});
    EXPECT_EQ(luns.updateLUN(row, nullptr), -1);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    EXPECT_EQ(rows("SProvLUN"), 1u);
}

TEST_F(Provisioning, ExpirationDatesRoundTripAndIntegersCountDaysFrom1900) {
    // A full date and hour go in through addLUN and must come back from getInfo field by field.
    SProvLUN_t dated = lun(31);
    dated.ExpirationDate.year = 2027;
    dated.ExpirationDate.month = 3;
    dated.ExpirationDate.day = 4;
    dated.ExpirationDate.hour = 5;
    int id = 0;
    ASSERT_EQ(luns.addLUN(dated, id, nullptr), 0);
    // No date is set, so the column is stored as NULL.
    SProvLUN_t cleared = lun(32);
    ASSERT_EQ(luns.addLUN(cleared, id, nullptr), 0);
    EXPECT_EQ(expiration(32), "NULL");

    // The year is preset to 1999 so the check below shows that getInfo clears the date of a NULL
    // row to 0 instead of keeping the old value.
    SProvLUN_t read = lun(0);
    read.ExpirationDate.year = 1999;
    ASSERT_EQ(luns.getInfo(32, read, nullptr), 0);
    EXPECT_EQ(read.ExpirationDate.year, 0);
    ASSERT_EQ(luns.getInfo(31, read, nullptr), 0);
    EXPECT_EQ(read.ExpirationDate.year, 2027);
    EXPECT_EQ(read.ExpirationDate.day, 4);
    EXPECT_EQ(read.ExpirationDate.hour, 5);

    // One dated and one undated action share LUN 3. The list returns both in add order, with the
    // date 2030 and then 0, and the caller frees the array with DeleteList.
    SProvActionDB actions(logger);
    SProvAction_t action;
    action.LUNId = action.HostId = action.UserId = 3;
    action.ExpirationDate.year = 2030;
    action.ExpirationDate.month = 1;
    action.ExpirationDate.day = 1;
    ASSERT_EQ(actions.addAction(action, id, nullptr), 0);
    SProvAction_t plain;
    plain.LUNId = plain.HostId = plain.UserId = 3;
    int plainId = 0;
    ASSERT_EQ(actions.addAction(plain, plainId, nullptr), 0);
    SProvAction_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(actions.getListByLUNId(3, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].ExpirationDate.year, 2030);
    EXPECT_EQ(list[1].ExpirationDate.year, 0);
    actions.DeleteList(list, __FILE__, __LINE__);

    // Integers count days from 1900-01-01: 0 stores 1900-01-01, 1 stores the next day and -1
    // stores 1899-12-31, each with a .000 millisecond part.
    struct Case {
        int value;
        const char* stored;
    };
    for (const Case& c : {Case{0, "1900-01-01 00:00:00.000"}, Case{1, "1900-01-02 00:00:00.000"},
                          Case{-1, "1899-12-31 00:00:00.000"}}) {
        ASSERT_EQ(luns.updateExpirationDate(31, c.value, nullptr), 0) << c.value;
        EXPECT_EQ(expiration(31), c.stored);
    }
    // Reading back the -1 date gives year 1899 and day 31 through the same conversion as addLUN's
    // dates.
    ASSERT_EQ(luns.getInfo(31, read, nullptr), 0);
    EXPECT_EQ(read.ExpirationDate.year, 1899);
    EXPECT_EQ(read.ExpirationDate.day, 31);

    // 3,000,000 days is about 8,213 years, so near year 10113. The call is refused with the
    // layer's own code, which is neither 0, -1 nor 100. The error code becomes
    // MM_STATUS_UPDATE_FAILED and the stored date stays at 1899-12-31.
    const int refused = luns.updateExpirationDate(31, 3'000'000, nullptr);
    EXPECT_NE(refused, 0);
    EXPECT_NE(refused, -1);
    EXPECT_NE(refused, 100);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(expiration(31), "1899-12-31 00:00:00.000");
    // An update that matches no LUN still returns 0.
    EXPECT_EQ(luns.updateExpirationDate(99, 1, nullptr), 0);
}

TEST_F(Provisioning, RemovingALunTouchesOneTableAtATime) {
    SProvLUN_t row = lun();
    int id = 0;
    ASSERT_EQ(luns.addLUN(row, id, nullptr), 0);
    // The insert fills inventory.Id, which the deletes below use.
    SMLUN_t inventory;
    insertInventory(inventory);
    SProvMountLUN_t mount;
    mount.LUNId = 31;
    mount.MountLunId = 7;
    insertInventory(mount);
    const std::string inventoryId = std::to_string(inventory.Id);

    // A missing row is reported in different ways. deleteLUN returns 0 but sets
    // MM_STATUS_DELETE_FAILED, while deleteSMLUN and both mount deletes return -1.
    EXPECT_EQ(luns.deleteLUN(99, nullptr), 0);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_EQ(luns.deleteSMLUN(inventory.Id + 50, nullptr), -1);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_EQ(luns.deleteMountLUNByLUNId(99, nullptr), -1);
    EXPECT_EQ(luns.deleteMountLUNByMountLUNId(99, nullptr), -1);

    {
        // Inside one transaction each delete touches only its own table: the mount delete leaves
        // SProvLUN at one row. The rollback then restores all three tables to one row each.
        DBtran tran;
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(luns.deleteMountLUNByLUNId(31, &tran), 0);
        EXPECT_EQ(rows("SProvLUN"), 1u);
        ASSERT_EQ(luns.deleteLUN(31, &tran), 0);
        ASSERT_EQ(luns.deleteSMLUN(inventory.Id, &tran), 0);
        tran.rollbackTran();
    }
    EXPECT_EQ(rows("SProvLUN"), 1u);
    EXPECT_EQ(rows("SProvMountLUN"), 1u);
    EXPECT_EQ(rows("SMLUN"), 1u);

    // Outside a transaction, removing the SMLUN row leaves the LUN row and the mount row, 2 in
    // all.
    ASSERT_EQ(luns.deleteSMLUN(inventory.Id, nullptr), 0);
    EXPECT_EQ(rows("SProvLUN") + rows("SProvMountLUN"), 2u);
    // The mount row is found by MountLunId 7, and the LUN row stays.
    ASSERT_EQ(luns.deleteMountLUNByMountLUNId(7, nullptr), 0);
    EXPECT_EQ(rows("SProvLUN"), 1u);

    // The volume side follows the same rules. A missing volume returns -1 with
    // MM_STATUS_DELETE_FAILED, a pool delete that matches nothing returns 0, and deleteVolume
    // leaves the SMArrayVolume row and LUN 31 on volume 21. A second SMArrayVolume delete finds
    // nothing and returns -1.
    SProvArrayVolumeDB volumes(logger);
    SProvArrayVolume_t volume;
    volume.VolumeId = 21;
    volume.StoragePoolId = 11;
    volume.ArrayNum = 1;
    ASSERT_EQ(volumes.addVolume(volume, nullptr), 0);
    SMArrayVolume_t arrayVolume;
    SMArrayVolume* selector = nullptr;
    int rc = 0;
    ASSERT_EQ(volumes.baseRowInsert(selector, arrayVolume, rc, nullptr), 0);
    EXPECT_EQ(volumes.deleteVolume(22, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_EQ(volumes.deleteByStoragePoolId(12, nullptr), 0);
    ASSERT_EQ(volumes.deleteVolume(21, nullptr), 0);
    EXPECT_EQ(rows("SMArrayVolume"), 1u);
    EXPECT_EQ(rows("SProvLUN"), 1u);
    ASSERT_EQ(volumes.deleteSMArrayVolume(arrayVolume.Id, nullptr), 0);
    EXPECT_EQ(volumes.deleteSMArrayVolume(arrayVolume.Id, nullptr), -1);
}

// End point 5 is added for users 9 and 3, giving two rows, and id reports EndPointId 5. A third
// add for the same pair is refused with MM_STATUS_DUPLICATE_ROW, and the preset error text stays.
TEST_F(Provisioning, AnEndPointHasOneRowPerUser) {
    SProvEndPointDB endPoints(logger);
    SProvEndPoint_t row;
    row.EndPointId = 5;
    row.ClientId = 2;
    row.UserId = 9;
    int id = 0;
    ASSERT_EQ(endPoints.addEndPoint(row, id, nullptr), 0);
    EXPECT_EQ(id, 5);
    row.UserId = 3;
    ASSERT_EQ(endPoints.addEndPoint(row, id, nullptr), 0);
    endPoints.setErrorText("earlier");
    EXPECT_EQ(endPoints.addEndPoint(row, id, nullptr), -1);
    EXPECT_EQ(endPoints.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    EXPECT_STREQ(endPoints.getLastErrorText(), "earlier");

    SProvEndPoint_t first;
    // getInfo by end point returns the row with the lower UserId, 3, although user 9 was added
    // first.
    ASSERT_EQ(endPoints.getInfo(5, first, nullptr), 0);
    EXPECT_EQ(first.UserId, 3);
    // Both the update and the delete by end point reach every user's row: both become Enabled,
    // then both go.
    ASSERT_EQ(endPoints.updateEnabled(5, 1, nullptr), 0);
    EXPECT_EQ(rows("SProvEndPoint", "Enabled = 1"), 2u);
    ASSERT_EQ(endPoints.deleteEndPoint(5, nullptr), 0);
    EXPECT_EQ(rows("SProvEndPoint"), 0u);
}

TEST_F(Provisioning, SingleColumnUpdatesAnswerTheLayersCode) {
    SProvArrayCapabilitiesDB capabilities(logger);
    SProvArrayCapabilities_t row;
    row.ArrayNum = row.Critieria = row.ProtocolId = 1;
    row.Flags = 7;
    int id = 0;
    ASSERT_EQ(capabilities.addArrayCapabilities(row, id, nullptr), 0);
    // The single-column updates accept 0 because the nonzero key check runs only on adds.
    ASSERT_EQ(capabilities.updateFlags(id, 0, nullptr), 0);
    ASSERT_EQ(capabilities.updateCritieria(id, 0, nullptr), 0);
    ASSERT_EQ(capabilities.updatePriority(id, 6, nullptr), 0);
    SProvArrayCapabilities_t read;
    ASSERT_EQ(capabilities.getInfo(id, read, nullptr), 0);
    EXPECT_EQ(read.Flags, 0);
    EXPECT_EQ(read.Critieria, 0);
    EXPECT_EQ(read.Priority, 6);
    // An update that matches no capability returns 0.
    EXPECT_EQ(capabilities.updateEnabled(id + 1, 1, nullptr), 0);

    // failCount 2 fails the next two updates. updateEnabled passes the layer's 1105 back and sets
    // MM_STATUS_UPDATE_FAILED, while setIntValueForField, hit by the second failure, returns -1.
    db::injectFailure("SProvArrayCapabilities", 1105, {.operations = db::Op::Update, .failCount = 2});
    EXPECT_EQ(capabilities.updateEnabled(id, 1, nullptr), 1105);
    EXPECT_EQ(capabilities.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(capabilities.setIntValueForField(id, "Enabled", 1, nullptr), -1);
    db::clearInjectedFailures();

    SProvActionDB actions(logger);
    db::injectFailure("SProvAction", 1105, {.operations = db::Op::Update});
    // The forced failure hits every update on SProvAction, so updateStatus returns 1105 even
    // though no action 1 exists.
    EXPECT_EQ(actions.updateStatus(1, 2, nullptr), 1105);
}

TEST_F(Provisioning, ListsComeInKeyOrder) {
    SProvProtocolDB protocols(logger);
    SProvProtocol_t protocol;
    protocol.ProtocolId = 1;
    int protocolId = 0;
    ASSERT_EQ(protocols.addProtocol(protocol, protocolId, nullptr), 0);
    SProvArrayCapabilitiesDB capabilities(logger);
    // Arrays 1, 2 and 1 with falling priorities 9, 5 and 1. Listing array 1 must give ids[0]
    // before ids[2], so the order follows the key and not the priority, which would put ids[2]
    // first.
    int ids[3] = {};
    const int arrays[3] = {1, 2, 1};
    const int priorities[3] = {9, 5, 1};
    for (int i = 0; i < 3; ++i) {
        SProvArrayCapabilities_t row;
        row.ArrayNum = arrays[i];
        row.Critieria = 1;
        row.ProtocolId = protocolId;
        row.Priority = priorities[i];
        ASSERT_EQ(capabilities.addArrayCapabilities(row, ids[i], nullptr), 0);
    }
    SProvArrayCapabilities_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(capabilities.getListByArrayNum(1, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].CapabilityId, ids[0]);
    EXPECT_EQ(list[1].CapabilityId, ids[2]);
    capabilities.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(capabilities.getListByProtocolId(protocolId, list, count, nullptr), 0);
    EXPECT_EQ(count, 3);
    capabilities.DeleteList(list, __FILE__, __LINE__);
    // Deleting array 1 removes two capabilities and leaves the array 2 row.
    ASSERT_EQ(capabilities.deleteByArrayNum(1, nullptr), 0);
    EXPECT_EQ(rows("SProvArrayCapabilities"), 1u);

    SProvStoragePoolDB pools(logger);
    // Pools are added as 12, 11, 13, yet the array 1 list starts with 11, the lowest key. Pool 13
    // belongs to array 2 and is left out.
    for (int pool : {12, 11, 13}) {
        SProvStoragePool_t row;
        row.StoragePoolId = pool;
        row.ArrayNum = pool == 13 ? 2 : 1;
        ASSERT_EQ(pools.addStoragePool(row, nullptr), 0);
    }
    SProvStoragePool_t* poolList = nullptr;
    ASSERT_EQ(pools.getListByArrayNum(1, poolList, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(poolList[0].StoragePoolId, 11);
    pools.DeleteList(poolList, __FILE__, __LINE__);

    SProvHostDB hosts(logger);
    // The host with a description must read it back, and the host without one must read back a
    // null pointer, not an empty string.
    SProvHost_t described;
    described.ClientId = 2;
    described.UserId = 9;
    described.Description = mmdb::rowmodel::duplicateText("first host");
    int hostId = 0;
    ASSERT_EQ(hosts.addHost(described, hostId, nullptr), 0);
    SProvHost_t bare;
    bare.ClientId = 2;
    bare.UserId = 9;
    ASSERT_EQ(hosts.addHost(bare, hostId, nullptr), 0);
    SProvHost_t* hostList = nullptr;
    ASSERT_EQ(hosts.getListByClientId(2, hostList, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(hostList[0].Description, "first host");
    EXPECT_EQ(hostList[1].Description, nullptr);
    hosts.DeleteList(hostList, __FILE__, __LINE__);
}

TEST_F(Provisioning, ListsByArrayPoolVolumeClientUserAndHostSelectTheirRows) {
    int id = 0;
    // LUN: id, volume, pool, array; added out of key order.
    for (auto [lunId, volumeId, poolId, arrayNum] : {std::array{33, 21, 11, 1}, {31, 22, 12, 1}, {32, 21, 11, 2}}) {
        // LUNs are added as 33, 31, 32 so that each list below must sort them by LUNId.
        SProvLUN_t row = lun(lunId);
        row.VolumeId = volumeId;
        row.StoragePoolId = poolId;
        row.ArrayNum = arrayNum;
        ASSERT_EQ(luns.addLUN(row, id, nullptr), 0);
    }
    SProvArrayVolumeDB volumes(logger);
    for (auto [volumeId, poolId, arrayNum] : {std::array{23, 11, 1}, {21, 12, 1}, {22, 11, 2}}) {
        SProvArrayVolume_t row;
        row.VolumeId = volumeId;
        row.StoragePoolId = poolId;
        row.ArrayNum = arrayNum;
        ASSERT_EQ(volumes.addVolume(row, nullptr), 0);
    }
    SProvStoragePoolDB pools(logger);
    for (int poolId : {12, 11}) {
        SProvStoragePool_t row;
        row.StoragePoolId = poolId;
        row.ArrayNum = 1;
        ASSERT_EQ(pools.addStoragePool(row, nullptr), 0);
    }
    SProvEndPointDB endPoints(logger);
    for (auto [endPointId, clientId, userId] : {std::array{6, 2, 1}, {5, 2, 9}, {5, 2, 3}, {7, 3, 1}}) {
        SProvEndPoint_t row;
        row.EndPointId = endPointId;
        row.ClientId = clientId;
        row.UserId = userId;
        ASSERT_EQ(endPoints.addEndPoint(row, id, nullptr), 0);
    }
    SProvHostDB hosts(logger);
    int hostIds[3] = {};
    for (int i = 0; i < 3; ++i) {
        SProvHost_t row;
        row.ClientId = 2;
        row.UserId = i == 1 ? 8 : 9;
        ASSERT_EQ(hosts.addHost(row, hostIds[i], nullptr), 0);
    }
    SProvActionDB actions(logger);
    int actionIds[3] = {};
    for (int i = 0; i < 3; ++i) {
        SProvAction_t row;
        row.LUNId = 31;
        row.UserId = i == 2 ? 8 : 9;
        row.HostId = i == 0 ? 4 : 5;
        ASSERT_EQ(actions.addAction(row, actionIds[i], nullptr), 0);
    }

    using LL = SProvLUN_t*&;
    // Each case lists rows and compares their LUNIds with the expected keys. Array 1 holds 31 and
    // 33, pool 11 holds 32 and 33, volume 21 holds 32 and 33, and volume 29 has none.
    expectLists<SProvLUNDB, SProvLUN_t>(
        luns, &SProvLUN_t::LUNId,
        {
            {"lun array", [&](LL l, int& n) { return luns.getListByArrayNum(1, l, n, nullptr); }, {31, 33}},
            {"lun pool", [&](LL l, int& n) { return luns.getListByStoragePoolId(11, l, n, nullptr); }, {32, 33}},
            {"lun volume", [&](LL l, int& n) { return luns.getListByVolumeId(21, l, n, nullptr); }, {32, 33}},
            {"lun volume without luns", [&](LL l, int& n) { return luns.getListByVolumeId(29, l, n, nullptr); }, {}},
        });
    using VL = SProvArrayVolume_t*&;
    // Volumes 23, 21 and 22: array 1 gives 21 and 23, and pool 11 gives 22 and 23.
    expectLists<SProvArrayVolumeDB, SProvArrayVolume_t>(
        volumes, &SProvArrayVolume_t::VolumeId,
        {
            {"volume array", [&](VL l, int& n) { return volumes.getListByArrayNum(1, l, n, nullptr); }, {21, 23}},
            {"volume pool", [&](VL l, int& n) { return volumes.getListByStoragePoolId(11, l, n, nullptr); },
             {22, 23}},
        });
    using PL = SProvStoragePool_t*&;
    // Pool 12 gives one row, and the absent pool 13 gives an empty list rather than a failure.
    expectLists<SProvStoragePoolDB, SProvStoragePool_t>(
        pools, &SProvStoragePool_t::StoragePoolId,
        {
            {"pool id", [&](PL l, int& n) { return pools.getListByStoragePoolId(12, l, n, nullptr); }, {12}},
            {"missing pool id", [&](PL l, int& n) { return pools.getListByStoragePoolId(13, l, n, nullptr); }, {}},
        });
    // End points come by end point, then user.
    using EL = SProvEndPoint_t*&;
    // Client 2 has (end point 6, user 1), (5, 9) and (5, 3). Sorted by end point and then user,
    // they read (5, 3), (5, 9), (6, 1), hence users 3, 9, 1. Client 3's row is excluded.
    expectLists<SProvEndPointDB, SProvEndPoint_t>(
        endPoints, &SProvEndPoint_t::UserId,
        {{"end point client", [&](EL l, int& n) { return endPoints.getListByClientId(2, l, n, nullptr); },
          {3, 9, 1}}});
    using HL = SProvHost_t*&;
    // Hosts 0 and 2 have user 9, and host 1 has user 8.
    expectLists<SProvHostDB, SProvHost_t>(
        hosts, &SProvHost_t::SProvHostId,
        {{"host user", [&](HL l, int& n) { return hosts.getListByUserId(9, l, n, nullptr); },
          {hostIds[0], hostIds[2]}}});
    using AL = SProvAction_t*&;
    // User 9 owns actions 0 and 1, and host 5 owns actions 1 and 2.
    expectLists<SProvActionDB, SProvAction_t>(
        actions, &SProvAction_t::ActionId,
        {
            {"action user", [&](AL l, int& n) { return actions.getListByUserId(9, l, n, nullptr); },
             {actionIds[0], actionIds[1]}},
            {"action host", [&](AL l, int& n) { return actions.getListByHostId(5, l, n, nullptr); },
             {actionIds[1], actionIds[2]}},
        });
}

// Each delete removes its selection from its own table only; the rows are tagged by their key,
// or by ReserveField1 where the key is a serial number.
TEST_F(Provisioning, DeletesByKeyArrayPoolVolumeClientUserGroupAndHostRemoveTheirSelection) {
    // Runs raw SQL to seed tables directly and discards any result.
    auto sql = [](const std::string& text) { queryRows(text); };
    auto seedLuns = [&] {
        sql("INSERT INTO SProvLUN (LUNId, VolumeId, StoragePoolId, ArrayNum) VALUES (31, 21, 11, 1), "
            "(32, 22, 11, 2), (33, 21, 12, 1)");
    };
    // Each case starts from a fresh seed: after the array delete leaves {32}, the pool case still
    // expects {33}. Array 1 removes 31 and 33, pool 11 removes 31 and 32, volume 21 removes 31 and
    // 33, and volume 29 removes nothing.
    expectDeletes("SProvLUN", "LUNId", seedLuns,
                  {
                      {"lun array", [&] { return luns.deleteByArrayNum(1, nullptr); }, {32}},
                      {"lun pool", [&] { return luns.deleteByStoragePoolId(11, nullptr); }, {33}},
                      {"lun volume", [&] { return luns.deleteByVolumeId(21, nullptr); }, {32}},
                      {"lun volume without luns", [&] { return luns.deleteByVolumeId(29, nullptr); }, {31, 32, 33}},
                  });

    SProvArrayVolumeDB volumes(logger);
    // Array 1 owns volume 21 only, leaving 22.
    expectDeletes(
        "SProvArrayVolume", "VolumeId",
        [&] { sql("INSERT INTO SProvArrayVolume (VolumeId, StoragePoolId, ArrayNum) VALUES (21, 11, 1), (22, 12, 2)"); },
        {{"volume array", [&] { return volumes.deleteByArrayNum(1, nullptr); }, {22}}});

    SProvStoragePoolDB pools(logger);
    SProvArrayDB arrays(logger);
    auto seedPools = [&] {
        sql("INSERT INTO SProvStoragePool (StoragePoolId, ArrayNum) VALUES (11, 1), (12, 1), (13, 2)");
    };
    // Pool 12 goes alone, array 1 removes pools 11 and 12, and deleteArray leaves every pool.
    expectDeletes("SProvStoragePool", "StoragePoolId", seedPools,
                  {
                      {"pool", [&] { return pools.deleteStoragePool(12, nullptr); }, {11, 13}},
                      {"pool array", [&] { return pools.deleteByArrayNum(1, nullptr); }, {13}},
                      // An array's row goes alone: its pools stay.
                      {"array", [&] { return arrays.deleteArray(1, nullptr); }, {11, 12, 13}},
                  });
    // Deleting array 1 leaves array 2, and a missing array 3 leaves both.
    expectDeletes("SProvArray", "ArrayNum", [&] { sql("INSERT INTO SProvArray (ArrayNum) VALUES (1), (2)"); },
                  {{"array", [&] { return arrays.deleteArray(1, nullptr); }, {2}},
                   {"missing array", [&] { return arrays.deleteArray(3, nullptr); }, {1, 2}}});

    SProvEndPointDB endPoints(logger);
    // Two rows share EndPointId 5, so rows are told apart by ReserveField1. Client 2 owns tags 1
    // and 2, leaving 3.
    expectDeletes("SProvEndPoint", "ReserveField1",
                  [&] {
                      sql("INSERT INTO SProvEndPoint (EndPointId, ClientId, UserId, ReserveField1) VALUES "
                          "(5, 2, 1, 1), (5, 2, 3, 2), (6, 3, 1, 3)");
                  },
                  {{"end point client", [&] { return endPoints.deleteByClientId(2, nullptr); }, {3}}});

    SProvHostDB hosts(logger);
    auto seedHosts = [&] {
        sql("INSERT INTO SProvHost (ClientId, UserId, GroupId, ReserveField1) VALUES (2, 9, 0, 1), (2, 8, 4, 2), "
            "(3, 9, 4, 3)");
    };
    // Looks up the serial SProvHostId of the host seeded with a given tag, so deleteHost can
    // target one row.
    auto hostTagged = [](int tag) {
        return static_cast<int>(db::asInt(
            queryRows("SELECT SProvHostId FROM SProvHost WHERE ReserveField1 = ?", {std::int64_t{tag}})[0][0]));
    };
    // Tag 2 goes alone, user 9 removes tags 1 and 3, client 2 removes 1 and 2, and group 4 removes
    // 2 and 3. The group 0 row stays.
    expectDeletes("SProvHost", "ReserveField1", seedHosts,
                  {
                      {"host", [&] { return hosts.deleteHost(hostTagged(2), nullptr); }, {1, 3}},
                      {"host user", [&] { return hosts.deleteByUserId(9, nullptr); }, {2}},
                      {"host client", [&] { return hosts.deleteByClientId(2, nullptr); }, {3}},
                      {"host group", [&] { return hosts.deleteByGroupId(4, nullptr); }, {1}},
                  });

    SProvActionDB actions(logger);
    auto seedActions = [&] {
        sql("INSERT INTO SProvAction (LUNId, UserId, HostId, ReserveField1) VALUES (31, 9, 4, 1), (31, 9, 5, 2), "
            "(32, 8, 5, 3)");
    };
    // Looks up the serial ActionId of the action seeded with a given tag.
    auto actionTagged = [](int tag) {
        return static_cast<int>(db::asInt(
            queryRows("SELECT ActionId FROM SProvAction WHERE ReserveField1 = ?", {std::int64_t{tag}})[0][0]));
    };
    // Tag 3 goes alone, user 9 removes tags 1 and 2, and host 5 removes 2 and 3.
    expectDeletes("SProvAction", "ReserveField1", seedActions,
                  {
                      {"action", [&] { return actions.deleteAction(actionTagged(3), nullptr); }, {1, 2}},
                      {"action user", [&] { return actions.deleteByUserId(9, nullptr); }, {3}},
                      {"action host", [&] { return actions.deleteByHostId(5, nullptr); }, {1}},
                  });

    SProvCriteriaDB criteria(logger);
    // Deleting criteria 2 leaves 1, and deleting protocol 1 below leaves 2.
    expectDeletes("SProvCriteria", "CriteriaId",
                  [&] { sql("INSERT INTO SProvCriteria (CriteriaId) VALUES (1), (2)"); },
                  {{"criteria", [&] { return criteria.deleteCriteria(2, nullptr); }, {1}}});
    SProvProtocolDB protocols(logger);
    expectDeletes("SProvProtocol", "ProtocolId",
                  [&] { sql("INSERT INTO SProvProtocol (ProtocolId) VALUES (1), (2)"); },
                  {{"protocol", [&] { return protocols.deleteProtocol(1, nullptr); }, {2}}});
    SProvArrayCapabilitiesDB capabilities(logger);
    expectDeletes("SProvArrayCapabilities", "ReserveField1",
                  [&] {
                      sql("INSERT INTO SProvArrayCapabilities (ArrayNum, ProtocolId, ReserveField1) VALUES "
                          "(1, 1, 1), (1, 2, 2)");
                  },
                  {{"capability",
                    [&] {
                        // The lookup runs inside the case, after the fresh seed, so it finds the
                        // serial id that this seeding assigned to tag 1.
                        const auto found = queryRows("SELECT CapabilityId FROM SProvArrayCapabilities WHERE "
                                                     "ReserveField1 = 1");
                        return capabilities.deleteArrayCapabilities(static_cast<int>(db::asInt(found[0][0])),
                                                                    nullptr);
                    },
                    {2}}});
}

}  // namespace
}  // namespace mmdb::test
