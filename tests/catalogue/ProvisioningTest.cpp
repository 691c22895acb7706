// Storage provisioning: the value checks of the ten classes, updateLUN's rewrite or insert, the
// expiration date, the removal of a LUN, end points per user, single-column updates and lists.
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

class Provisioning : public CatalogueTest {
protected:
    static SProvLUN_t lun(int id = 31) {
        SProvLUN_t row;
        row.LUNId = id;
        row.VolumeId = 21;
        row.StoragePoolId = 11;
        row.ArrayNum = 1;
        return row;
    }
    std::string expiration(int id) {
        const auto found = queryRows("SELECT ExpirationDate FROM SProvLUN WHERE LUNId = ?", {std::int64_t{id}});
        return found.size() == 1 ? rowText(found[0]) : "none";
    }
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
    struct Case {
        const char* what;
        const char* label;
        const char* message;
        MMBaseDB* db;
        std::function<int()> add;
    };
    int id = -7;
    auto lunWith = [&](auto spoil) {
        return [&, spoil] {
            SProvLUN_t row = lun(-31);
            spoil(row);
            return luns.addLUN(row, id, nullptr);
        };
    };
    const char* lunMessage = "ArrayNum or StoragePoolId or VolumeId or LUNId is not set.";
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
             SProvHost_t row;
             row.ClientId = 2;
             return hosts.addHost(row, id, nullptr);
         }},
        {"action", "SProvActionDB::checkValues", "LUNId or UserId or HostId is not set.", &actions,
         [&] {
             SProvAction_t row;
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
             row.ArrayNum = row.ProtocolId = 1;
             return capabilities.addArrayCapabilities(row, id, nullptr);
         }},
    };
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
    EXPECT_EQ(id, -7);
    for (const char* table : {"SProvLUN", "SProvArray", "SProvStoragePool", "SProvArrayVolume", "SProvEndPoint",
                              "SProvHost", "SProvAction", "SProvCriteria", "SProvProtocol", "SProvArrayCapabilities"})
        EXPECT_EQ(rows(table), 0u) << table;

    // Negative keys pass; a host with only a group passes.
    SProvLUN_t negative = lun(-31);
    negative.ArrayNum = -1;
    ASSERT_EQ(luns.addLUN(negative, id, nullptr), 0);
    EXPECT_EQ(id, -31);
    SProvHost_t grouped;
    grouped.ClientId = 2;
    grouped.GroupId = 4;
    ASSERT_EQ(hosts.addHost(grouped, id, nullptr), 0);
    EXPECT_EQ(id, grouped.SProvHostId);
}

TEST_F(Provisioning, UpdateLUNRewritesOrInserts) {
    SProvLUN_t row = lun();
    row.Status = 4;
    ASSERT_EQ(luns.updateLUN(row, nullptr), 0);
    EXPECT_EQ(rows("SProvLUN", "LUNId = 31 AND Status = 4"), 1u);
    row.Status = 5;
    row.Flags = 2;
    ASSERT_EQ(luns.updateLUN(row, nullptr), 0);
    EXPECT_EQ(rows("SProvLUN"), 1u);
    EXPECT_EQ(rows("SProvLUN", "Status = 5 AND Flags = 2"), 1u);

    SProvLUN_t unset = lun();
    unset.StoragePoolId = 0;
    db::watchStatements(true);
    EXPECT_EQ(luns.updateLUN(unset, nullptr), -1);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);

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
    db::injectFailure("SProvLUN", 100, {.operations = db::Op::Update});
    EXPECT_EQ(luns.updateLUN(row, nullptr), -1);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    EXPECT_EQ(rows("SProvLUN"), 1u);
}

TEST_F(Provisioning, ExpirationDatesRoundTripAndIntegersCountDaysFrom1900) {
    SProvLUN_t dated = lun(31);
    dated.ExpirationDate.year = 2027;
    dated.ExpirationDate.month = 3;
    dated.ExpirationDate.day = 4;
    dated.ExpirationDate.hour = 5;
    int id = 0;
    ASSERT_EQ(luns.addLUN(dated, id, nullptr), 0);
    SProvLUN_t cleared = lun(32);
    ASSERT_EQ(luns.addLUN(cleared, id, nullptr), 0);
    EXPECT_EQ(expiration(32), "NULL");

    SProvLUN_t read = lun(0);
    read.ExpirationDate.year = 1999;
    ASSERT_EQ(luns.getInfo(32, read, nullptr), 0);
    EXPECT_EQ(read.ExpirationDate.year, 0);
    ASSERT_EQ(luns.getInfo(31, read, nullptr), 0);
    EXPECT_EQ(read.ExpirationDate.year, 2027);
    EXPECT_EQ(read.ExpirationDate.day, 4);
    EXPECT_EQ(read.ExpirationDate.hour, 5);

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

    struct Case {
        int value;
        const char* stored;
    };
    for (const Case& c : {Case{0, "1900-01-01 00:00:00.000"}, Case{1, "1900-01-02 00:00:00.000"},
                          Case{-1, "1899-12-31 00:00:00.000"}}) {
        ASSERT_EQ(luns.updateExpirationDate(31, c.value, nullptr), 0) << c.value;
        EXPECT_EQ(expiration(31), c.stored);
    }
    ASSERT_EQ(luns.getInfo(31, read, nullptr), 0);
    EXPECT_EQ(read.ExpirationDate.year, 1899);
    EXPECT_EQ(read.ExpirationDate.day, 31);

    const int refused = luns.updateExpirationDate(31, 3'000'000, nullptr);
    EXPECT_NE(refused, 0);
    EXPECT_NE(refused, -1);
    EXPECT_NE(refused, 100);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(expiration(31), "1899-12-31 00:00:00.000");
    EXPECT_EQ(luns.updateExpirationDate(99, 1, nullptr), 0);
}

TEST_F(Provisioning, RemovingALunTouchesOneTableAtATime) {
    SProvLUN_t row = lun();
    int id = 0;
    ASSERT_EQ(luns.addLUN(row, id, nullptr), 0);
    SMLUN_t inventory;
    insertInventory(inventory);
    SProvMountLUN_t mount;
    mount.LUNId = 31;
    mount.MountLunId = 7;
    insertInventory(mount);
    const std::string inventoryId = std::to_string(inventory.Id);

    EXPECT_EQ(luns.deleteLUN(99, nullptr), 0);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_EQ(luns.deleteSMLUN(inventory.Id + 50, nullptr), -1);
    EXPECT_EQ(luns.getErrorCode(), MM_STATUS_DELETE_FAILED);
    EXPECT_EQ(luns.deleteMountLUNByLUNId(99, nullptr), -1);
    EXPECT_EQ(luns.deleteMountLUNByMountLUNId(99, nullptr), -1);

    {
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

    ASSERT_EQ(luns.deleteSMLUN(inventory.Id, nullptr), 0);
    EXPECT_EQ(rows("SProvLUN") + rows("SProvMountLUN"), 2u);
    ASSERT_EQ(luns.deleteMountLUNByMountLUNId(7, nullptr), 0);
    EXPECT_EQ(rows("SProvLUN"), 1u);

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
    ASSERT_EQ(endPoints.getInfo(5, first, nullptr), 0);
    EXPECT_EQ(first.UserId, 3);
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
    ASSERT_EQ(capabilities.updateFlags(id, 0, nullptr), 0);
    ASSERT_EQ(capabilities.updateCritieria(id, 0, nullptr), 0);
    ASSERT_EQ(capabilities.updatePriority(id, 6, nullptr), 0);
    SProvArrayCapabilities_t read;
    ASSERT_EQ(capabilities.getInfo(id, read, nullptr), 0);
    EXPECT_EQ(read.Flags, 0);
    EXPECT_EQ(read.Critieria, 0);
    EXPECT_EQ(read.Priority, 6);
    EXPECT_EQ(capabilities.updateEnabled(id + 1, 1, nullptr), 0);

    db::injectFailure("SProvArrayCapabilities", 1105, {.operations = db::Op::Update, .failCount = 2});
    EXPECT_EQ(capabilities.updateEnabled(id, 1, nullptr), 1105);
    EXPECT_EQ(capabilities.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(capabilities.setIntValueForField(id, "Enabled", 1, nullptr), -1);
    db::clearInjectedFailures();

    SProvActionDB actions(logger);
    db::injectFailure("SProvAction", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(actions.updateStatus(1, 2, nullptr), 1105);
}

TEST_F(Provisioning, ListsComeInKeyOrder) {
    SProvProtocolDB protocols(logger);
    SProvProtocol_t protocol;
    protocol.ProtocolId = 1;
    int protocolId = 0;
    ASSERT_EQ(protocols.addProtocol(protocol, protocolId, nullptr), 0);
    SProvArrayCapabilitiesDB capabilities(logger);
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
    ASSERT_EQ(capabilities.deleteByArrayNum(1, nullptr), 0);
    EXPECT_EQ(rows("SProvArrayCapabilities"), 1u);

    SProvStoragePoolDB pools(logger);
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

}  // namespace
}  // namespace mmdb::test
