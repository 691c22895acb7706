// DRUs, Centera clusters and access nodes, and the vendor catalogues: ready SQL values accepted
// only as one literal, 64-bit sizes in two halves, the cluster's generated name, catalogue order,
// duplicates and owned configuration texts.
#include <string>

#include "MediaManager/DBInterface/MMCenteraAccessNodeDB.h"
#include "MediaManager/DBInterface/MMCenteraInfoDB.h"
#include "MediaManager/DBInterface/MMCopyMgrVendorInfoDB.h"
#include "MediaManager/DBInterface/MMDRUInfoDB.h"
#include "MediaManager/DBInterface/MMDiskArrayVendorInfoDB.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/Util/LongSplit.h"
#include "tests/devices/DeviceFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/TextWidthCases.h"

namespace mmdb::test {
namespace {

// Fixture with no members of its own; each test builds the DB objects it needs on the shared
// logger.
class DruCentera : public DeviceTest {};

TEST_F(DruCentera, ReadyValuesAreOneLiteralWrittenAsItsValue) {
    MMDRUInfoDB units(logger);
    MMDRUInfo_t unit;
    int druId = 0;
    // addDRU writes the new id into both unit.DRUId and druId.
    ASSERT_EQ(units.addDRU(unit, druId, nullptr), 0);
    EXPECT_EQ(unit.DRUId, druId);

    // value is passed to setUserNameAndPassword as ready SQL. accepted says whether the call takes
    // it, and stored is what the column should hold afterwards, with "<null>" for a database null.
    struct Case {
        const char* value;
        bool accepted;
        const char* stored;
    };
    // Accepted: one quoted literal, with surrounding spaces, an N prefix or a doubled quote that
    // is stored as one, a bare number, or NULL. Refused: a column name, a second statement, two
    // literals, an expression and an unterminated literal.
    const Case cases[] = {
        {"'x'", true, "x"},
        {" 'it''s' ", true, "it's"},
        {"N'n%d'", true, "n%d"},
        {"5", true, "5"},
        {"NULL", true, "<null>"},
        {"DRUHostName", false, nullptr},
        {"1; DROP TABLE MMDevice", false, nullptr},
        {"'a' 'b'", false, nullptr},
        {"'a' + DRUHostName", false, nullptr},
        {"'open", false, nullptr},
    };
    CaptureLog log;
    for (const Case& c : cases) {
        // Resets the column each round, so a refused value is checked against "before" and not
        // against an earlier case's value.
        sql("UPDATE MMDRUInfo SET DRUUserName = 'before'");
        // Records the statements sent while the call runs. An empty record for a refused value
        // means the call stopped before any statement reached the database.
        db::watchStatements(true);
        const MmStatus answer = units.setUserNameAndPassword(druId, c.value, "'pw-secret'", nullptr);
        const bool ran = !db::watchedStatements().empty();
        db::watchStatements(false);
        if (c.accepted) {
            ASSERT_EQ(answer, 0) << c.value;
            const auto rows = queryRows("SELECT DRUUserName FROM MMDRUInfo WHERE DRUId = " + n(druId));
            // NULL is written as a database null, not as the text NULL.
            EXPECT_EQ(db::isNull(rows[0][0]) ? std::string("<null>") : db::asText(rows[0][0]), c.stored) << c.value;
        } else {
            // Each refusal returns -1 with 103, and the row keeps "before".
            EXPECT_EQ(answer, -1) << c.value;
            EXPECT_EQ(units.getErrorCode(), 103) << c.value;
            EXPECT_FALSE(ran) << c.value;
            EXPECT_EQ(text("SELECT DRUUserName FROM MMDRUInfo"), "before") << c.value;
        }
    }
    // The password literal is stored without its quotes, like the user names above.
    EXPECT_EQ(text("SELECT DRUPassword FROM MMDRUInfo"), "pw-secret");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDevice"), 0);
    // The password text must appear in no captured log line, even though every call in the loop
    // passed it.
    for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("pw-secret"), std::string::npos) << line.text;

    MMCenteraAccessNodeDB nodes(logger);
    MMCenteraAccessNode_t node;
    int nodeId = 0;
    ASSERT_EQ(nodes.addAccessNode(node, nodeId, nullptr), 0);
    // The access node's host name takes the same kind of literal, with its doubled quote stored as
    // one.
    ASSERT_EQ(nodes.setNetHostName(nodeId, "'host''s'", nullptr), 0);
    EXPECT_EQ(text("SELECT NetHostName FROM MMCenteraAccessNode"), "host's");
    // A null value fails with 103.
    EXPECT_EQ(nodes.setNetHostName(nodeId, nullptr, nullptr), -1);
    EXPECT_EQ(nodes.getErrorCode(), 103);
}

// Each ready-text setter is checked against its column width: 1024 for the DRU user name, 2048 for
// its password, 512 for the replication address and 1024 for the access node host name.
// MM_STATUS_UPDATE_FAILED is expected when the text is wider.
TEST_F(DruCentera, ReadyTextsWiderThanTheirColumnAreRefusedWithTheUpdateStatus) {
    MMDRUInfoDB units(logger);
    MMDRUInfo_t unit;
    int druId = 0;
    ASSERT_EQ(units.addDRU(unit, druId, nullptr), 0);
    MMCenteraInfoDB clusters(logger);
    MMCenteraInfo_t cluster;
    int clusterId = 0;
    ASSERT_EQ(clusters.addCenteraInfo(cluster, clusterId, nullptr), 0);
    MMCenteraAccessNodeDB nodes(logger);
    MMCenteraAccessNode_t node;
    int nodeId = 0;
    ASSERT_EQ(nodes.addAccessNode(node, nodeId, nullptr), 0);

    // Shared tail of the queries that read the DRU columns back.
    const std::string dru = " FROM MMDRUInfo WHERE DRUId = " + n(druId);
    const std::string user = quotedLiteral("user");
    const std::string password = quotedLiteral("pw");
    checkTextWidths({
        {"DRU user name", units,
         [&](const std::string& text) {
             return units.setUserNameAndPassword(druId, quotedLiteral(text).c_str(), password.c_str(), nullptr);
         },
         1024, "SELECT DRUUserName" + dru, MM_STATUS_UPDATE_FAILED},
        {"DRU password", units,
         [&](const std::string& text) {
             return units.setUserNameAndPassword(druId, user.c_str(), quotedLiteral(text).c_str(), nullptr);
         },
         2048, "SELECT DRUPassword" + dru, MM_STATUS_UPDATE_FAILED},
        {"replication address", clusters,
         [&](const std::string& text) {
             return clusters.setReplicateAddress(clusterId, quotedLiteral(text).c_str(), nullptr);
         },
         512, "SELECT ReplicateAddress FROM MMCenteraInfo WHERE CenteraId = " + n(clusterId), MM_STATUS_UPDATE_FAILED},
        {"access node host name", nodes,
         [&](const std::string& text) { return nodes.setNetHostName(nodeId, quotedLiteral(text).c_str(), nullptr); },
         1024, "SELECT NetHostName FROM MMCenteraAccessNode WHERE AccessNodeId = " + n(nodeId),
         MM_STATUS_UPDATE_FAILED},
    });
    // The user name of a refused pair is not written either.
    const std::string tooLong = quotedLiteral(std::string(2049, 'p'));
    // With a 2049-character password the whole pair is refused, so the user name keeps "user",
    // written by the password entry above, instead of becoming other.
    EXPECT_EQ(units.setUserNameAndPassword(druId, "'other'", tooLong.c_str(), nullptr), -1);
    EXPECT_EQ(text("SELECT DRUUserName" + dru), "user");
}

// The DRU is found from mount path 9 through device 1, whose DRUId points at it.
TEST_F(DruCentera, DruRowsByMountPathAndRemovalLeavesDevices) {
    MMDRUInfoDB units(logger);
    MMDRUInfo_t unit;
    int druId = 0;
    ASSERT_EQ(units.addDRU(unit, druId, nullptr), 0);
    addDevice(1);
    sql("UPDATE MMDevice SET DRUId = " + n(druId));
    addMountPath(9, 1);
    MMDRUInfo_t found;
    ASSERT_EQ(units.getInfoByMountPath(9, found, nullptr), 0);
    EXPECT_EQ(found.DRUId, druId);
    // Mount path 10 has no row, so the read fails with 261.
    EXPECT_EQ(units.getInfoByMountPath(10, found, nullptr), -1);
    EXPECT_EQ(units.getErrorCode(), 261);
    MMDRUInfo_t numbered;
    numbered.DRUId = 4;
    // A row that already carries a DRUId is refused with 103.
    EXPECT_EQ(units.addDRU(numbered, druId, nullptr), -1);
    EXPECT_EQ(units.getErrorCode(), 103);

    // Uninstalling and removing the DRU leaves device 1 in place, and its DRUId column still holds
    // the removed id.
    ASSERT_EQ(units.uninstallDRU(found.DRUId, nullptr), 0);
    ASSERT_EQ(units.removeDRU(found.DRUId, nullptr), 0);
    EXPECT_EQ(scalar("SELECT DRUId FROM MMDevice"), found.DRUId);
}

TEST_F(DruCentera, CenteraSizesRoundTripInTwoHalves) {
    MMCenteraInfoDB clusters(logger);
    MMCenteraInfo_t cluster;
    std::snprintf(cluster.FriendlyName, sizeof cluster.FriendlyName, "%s", "mine");
    int id = 0;
    // addCenteraInfo replaces the given FriendlyName with CenteraCluster_<id>, both in the
    // caller's row and in the table.
    ASSERT_EQ(clusters.addCenteraInfo(cluster, id, nullptr), 0);
    EXPECT_EQ(std::string(cluster.FriendlyName), "CenteraCluster_" + n(id));
    EXPECT_EQ(text("SELECT FriendlyName FROM MMCenteraInfo"), "CenteraCluster_" + n(id));

    // The sizes cross the 32-bit boundary. 2^31 gives high half 0 and a low half with its top bit
    // set, and 0x180000000 gives high half 1 and low half 0x80000000; longToDlongDB joins the
    // halves that are read back.
    for (long long megabytes : {0LL, 1LL << 31, 0x180000000LL}) {
        ASSERT_EQ(clusters.setCapacityMB(id, megabytes, nullptr), 0) << megabytes;
        ASSERT_EQ(clusters.setFreeSpaceMB(id, megabytes, nullptr), 0) << megabytes;
        MMCenteraInfo_t row;
        ASSERT_EQ(clusters.getInfo(id, row, nullptr), 0);
        long long capacity = 0;
        long long free = 0;
        longToDlongDB(&capacity, row.CapacityMB_h, row.CapacityMB_l);
        longToDlongDB(&free, row.FreeSpaceMB_h, row.FreeSpaceMB_l);
        EXPECT_EQ(capacity, megabytes);
        EXPECT_EQ(free, megabytes);
    }

    MMCenteraInfo_t whole;
    std::snprintf(whole.ClusterName, sizeof whole.ClusterName, "%s", "o'clock %s");
    // The whole row is written. The ClusterName with its quote and %s is stored as text, and the
    // FriendlyName left empty in whole clears the generated name.
    ASSERT_EQ(clusters.updateCenteraInfo(id, whole, nullptr), 0);
    EXPECT_EQ(text("SELECT ClusterName FROM MMCenteraInfo"), "o'clock %s");
    EXPECT_EQ(text("SELECT FriendlyName FROM MMCenteraInfo"), "");
    // The replication address is a ready literal like the DRU values and is stored without its
    // quotes.
    ASSERT_EQ(clusters.setReplicateAddress(id, "'10.0.0.1'", nullptr), 0);
    EXPECT_EQ(text("SELECT ReplicateAddress FROM MMCenteraInfo"), "10.0.0.1");

    // A failed naming leaves no cluster.
    db::injectFailure("MMCenteraInfo", 1105, {.operations = db::Op::Update});
    MMCenteraInfo_t second;
    // The injected update failure hits the naming step: the add returns 289 and the table still
    // holds one cluster.
    EXPECT_EQ(clusters.addCenteraInfo(second, id, nullptr), -1);
    EXPECT_EQ(clusters.getErrorCode(), 289);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMCenteraInfo"), 1);
}

TEST_F(DruCentera, AccessNodesByClusterAndMountPath) {
    MMCenteraAccessNodeDB nodes(logger);
    // Three nodes go on cluster 3 and one on cluster 4.
    for (int cluster : {3, 3, 3, 4}) {
        MMCenteraAccessNode_t node;
        node.CenteraId = cluster;
        int id = 0;
        ASSERT_EQ(nodes.addAccessNode(node, id, nullptr), 0);
    }
    addMountPath(9, 0);
    // Links mount path 9 to cluster 3 only, with device 0, so the list by mount path holds cluster
    // 3's three nodes.
    sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (9, 3, 0)");
    MMCenteraAccessNode_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(nodes.getListByMountPath(9, list, count, nullptr), 0);
    EXPECT_EQ(count, 3);
    nodes.DeleteList(list, __FILE__, __LINE__);
    // Mount path 10 has no link, yet the call still succeeds with a null list.
    ASSERT_EQ(nodes.getListByMountPath(10, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    // Deleting by cluster 3 leaves only cluster 4's node.
    ASSERT_EQ(nodes.deleteAccessNodeByCentera(3, nullptr), 0);
    ASSERT_EQ(nodes.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    nodes.DeleteList(list, __FILE__, __LINE__);
    // Deleting an id with no row returns 0.
    ASSERT_EQ(nodes.deleteAccessNode(77, nullptr), 0);
}

TEST_F(DruCentera, VendorCataloguesKeepOrderRefuseDuplicatesAndOwnTheirTexts) {
    MMCopyMgrVendorInfoDB copyVendors(logger);
    // Added out of order, and the list below comes back as alpha, Mid, zeta; in plain byte order
    // the capital M would put Mid first.
    for (const char* vendor : {"zeta", "alpha", "Mid"}) {
        MMCopyMgrVendorInfo_t row;
        std::snprintf(row.Vendor, sizeof row.Vendor, "%s", vendor);
        std::snprintf(row.Model, sizeof row.Model, "%s", "m'1");
        ASSERT_EQ(copyVendors.addMMS2CopyMgrVendorInfo(row, nullptr), 0);
    }
    MMCopyMgrVendorInfo_t again;
    std::snprintf(again.Vendor, sizeof again.Vendor, "%s", "alpha");
    std::snprintf(again.Model, sizeof again.Model, "%s", "m'1");
    // A row with the same vendor and model as an existing one is refused with 264.
    EXPECT_EQ(copyVendors.addMMS2CopyMgrVendorInfo(again, nullptr), -1);
    EXPECT_EQ(copyVendors.getErrorCode(), 264);
    MMCopyMgrVendorInfo_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(copyVendors.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(list[0].Vendor, "alpha");
    EXPECT_STREQ(list[1].Vendor, "Mid");
    EXPECT_STREQ(list[2].Vendor, "zeta");
    copyVendors.DeleteList(list, __FILE__, __LINE__);
    MMCopyMgrVendorInfo_t found;
    ASSERT_EQ(copyVendors.getInfo("Mid", "m'1", found, nullptr), 0);
    // The lookup needs both the vendor and the model, so m'2 fails with 261.
    EXPECT_EQ(copyVendors.getInfo("Mid", "m'2", found, nullptr), -1);
    EXPECT_EQ(copyVendors.getErrorCode(), 261);

    MMDiskArrayVendorInfoDB arrays(logger);
    for (const char* provider : {"p1", "p2"}) {
        MMDiskArrayVendorInfo_t row;
        std::snprintf(row.Vendor, sizeof row.Vendor, "%s", "v");
        std::snprintf(row.Model, sizeof row.Model, "%s", "m");
        std::snprintf(row.VDSProviderName, sizeof row.VDSProviderName, "%s", provider);
        // Room for "cfg-", the provider name and the terminator, with bytes to spare.
        row.ConfigString = new char[std::strlen(provider) + 8];
        std::snprintf(row.ConfigString, std::strlen(provider) + 8, "cfg-%s", provider);
        ASSERT_EQ(arrays.addRow(row, nullptr), 0);
    }
    MMDiskArrayVendorInfo_t* arraysList = nullptr;
    ASSERT_EQ(arrays.getList(arraysList, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    MMDiskArrayVendorInfo_t copy;
    // The check after DeleteList needs copy's ConfigString to outlive the list it was assigned
    // from.
    copy = arraysList[1];
    arrays.DeleteList(arraysList, __FILE__, __LINE__);
    ASSERT_NE(copy.ConfigString, nullptr);
    EXPECT_STREQ(copy.ConfigString, "cfg-p2");
    MMDiskArrayVendorInfo_t one;
    ASSERT_EQ(arrays.getInfo("v", "m", one, nullptr), 0);
    // Removal matches vendor, model and provider. p1's row goes, and a provider with no row
    // returns 0, which leaves one row.
    ASSERT_EQ(arrays.removeMMDiskArrayVendorInfo("v", "m", "p1", nullptr), 0);
    ASSERT_EQ(arrays.removeMMDiskArrayVendorInfo("v", "m", "none", nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDiskArrayVendorInfo"), 1);
}

TEST_F(DruCentera, DruReadsListsAndTextChecks) {
    MMDRUInfoDB units(logger);
    MMDRUInfo_t* list = nullptr;
    // count starts at -1, so the 0 below shows that the call wrote it.
    int count = -1;
    ASSERT_EQ(units.getList(list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    MMDRUInfo_t unit;
    std::snprintf(unit.DRUHostName, sizeof unit.DRUHostName, "%s", "dru-host");
    int druId = 0;
    // installDRU writes the new id back, as addDRU does.
    ASSERT_EQ(units.installDRU(unit, druId, nullptr), 0);
    EXPECT_EQ(unit.DRUId, druId);
    // A row with DRUId 0 is planted, yet getList below counts one row, so that row is left out of
    // the list.
    sql("INSERT INTO MMDRUInfo (DRUId, DRUHostName) VALUES (0, 'none')");
    MMDRUInfo_t found;
    ASSERT_EQ(units.getInfo(druId, found, nullptr), 0);
    EXPECT_STREQ(found.DRUHostName, "dru-host");
    // An id with no row fails with 261.
    EXPECT_EQ(units.getInfo(druId + 5, found, nullptr), -1);
    EXPECT_EQ(units.getErrorCode(), 261);
    ASSERT_EQ(units.getList(list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].DRUId, druId);
    units.DeleteList(list, __FILE__, __LINE__);

    struct Case {
        const char* text;
        int answer;
        int status;
    };
    // With a limit of 4, "abcd" passes, "abcde" fails with 112 and an empty text fails with 111.
    for (const Case& c : {Case{"abcd", 0, 0}, Case{"abcde", -1, 112}, Case{"", -1, 111}}) {
        // Cleared first, so a passing check shows status 0 and not the previous case's status.
        units.setErrorCode(0);
        EXPECT_EQ(units.checkString(c.text, 4), c.answer) << c.text;
        EXPECT_EQ(units.getErrorCode(), c.status) << c.text;
    }
}

TEST_F(DruCentera, ClusterByMountPathRetryIntervalAndDeletion) {
    MMCenteraInfoDB clusters(logger);
    MMCenteraInfo_t* list = nullptr;
    int count = -1;
    // An empty table gives a null list and count 0.
    ASSERT_EQ(clusters.getList(list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    MMCenteraInfo_t cluster;
    int id = 0;
    ASSERT_EQ(clusters.addCenteraInfo(cluster, id, nullptr), 0);
    MMCenteraAccessNodeDB nodes(logger);
    MMCenteraAccessNode_t node;
    node.CenteraId = id;
    int nodeId = 0;
    ASSERT_EQ(nodes.addAccessNode(node, nodeId, nullptr), 0);
    MMCenteraAccessNode_t readNode;
    // getInfo returns the node with the cluster id it was added with.
    ASSERT_EQ(nodes.getInfo(nodeId, readNode, nullptr), 0);
    EXPECT_EQ(readNode.CenteraId, id);

    addMountPath(9, 0);
    addMountPath(10, 0);
    // Mount path 9 links to the cluster, and mount path 10 links to id+40, a cluster with no row.
    sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (9, " + n(id) +
        ", 0), (10, " + n(id + 40) + ", 0)");
    MMCenteraInfo_t found;
    ASSERT_EQ(clusters.getInfoByMountPath(9, found, nullptr), 0);
    EXPECT_EQ(found.CenteraId, id);
    // A link to a missing cluster and a missing link both fail with 261.
    for (int unlinked : {10, 11}) {  // a link to no cluster, and no link
        EXPECT_EQ(clusters.getInfoByMountPath(unlinked, found, nullptr), -1) << unlinked;
        EXPECT_EQ(clusters.getErrorCode(), 261) << unlinked;
    }

    ASSERT_EQ(clusters.setApiRetryInterval(id, 45, nullptr), 0);
    // An id with no row returns 0 and changes nothing, so the one cluster keeps 45.
    ASSERT_EQ(clusters.setApiRetryInterval(id + 40, 9, nullptr), 0);
    EXPECT_EQ(scalar("SELECT ApiRetryInterval FROM MMCenteraInfo"), 45);

    // Deletion takes the cluster row alone; a number with no row is no failure.
    ASSERT_EQ(clusters.deleteCenteraInfo(id, nullptr), 0);
    // A second delete of the same id also returns 0.
    ASSERT_EQ(clusters.deleteCenteraInfo(id, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMCenteraInfo"), 0);
    // The cluster's access node and its mount path link remain.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMCenteraAccessNode"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMMountPathToStorageDevice WHERE MountPathId = 9"), 1);

    ASSERT_EQ(clusters.addCenteraInfo(cluster, id, nullptr), 0);
    // A failed delete returns -1 with 287, and the cluster row stays.
    db::injectFailure("MMCenteraInfo", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(clusters.deleteCenteraInfo(id, nullptr), -1);
    EXPECT_EQ(clusters.getErrorCode(), 287);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMCenteraInfo"), 1);
}

}  // namespace
}  // namespace mmdb::test
