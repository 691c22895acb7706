// Host look-ups: by client, pool, controller, media group, library, virtual client and name; the
// lists and the row record's description.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Db/Tbl/MMDrivePool.h"
#include "Db/Tbl/MMLibraryController.h"
#include "tests/hosts/HostFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

class HostLookups : public HostFixture {};

// Client ids in list order, so comparing against a vector checks order as well as membership.
std::vector<int> ids(MMHost_t* list, int count) {
    return fieldValues(list, count, &MMHost_t::ClientId);
}

// Clients 0 and 1 have host rows but getList leaves them out; the rest come in ascending id.
// DeleteList frees the list and nulls the pointer, and an unknown client gives an empty list, not
// an error.
TEST_F(HostLookups, GetListLeavesOutClientsZeroAndOneInAscendingOrder) {
    MMHost_t zero, one;
    zero.ClientId = 0;
    one.ClientId = 1;
    insert<MMHost>(zero);
    insert<MMHost>(one);
    const int a = addHost("a");
    const int b = addHost("b");
    const int c = addHost("c");

    MMHost_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(hosts.getList(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{a, b, c}));
    hosts.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);

    ASSERT_EQ(hosts.getListByClientId(4242, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(HostLookups, SubqueryLookupsFindTheOwningHostOr261) {
    const int a = addHost("a");
    const int b = addHost("b");
    // Ownership wired here: pool 7 and media group 9 on it belong to b, drive controller 11 to a,
    // controllers 21 and 22 of library 3 to b and a with both active, the only controller of
    // library 4 is inactive, and device controller 31 belongs to b.
    exec("INSERT INTO MMDrivePool (DrivePoolId, ClientId, MasterPoolId) VALUES (7, " + std::to_string(b) + ", 0)");
    exec("INSERT INTO MMMediaGroup (MediaGroupId, DrivePoolId) VALUES (9, 7)");
    exec("INSERT INTO MMDriveController (DriveControllerId, ClientId) VALUES (11, " + std::to_string(a) + ")");
    exec("INSERT INTO MMLibraryController (LibraryControllerId, ClientId, LibraryId, LibraryControllerActive) "
         "VALUES (21, " + std::to_string(b) + ", 3, 1), (22, " + std::to_string(a) + ", 3, 1), (23, " +
         std::to_string(b) + ", 4, 0)");
    exec("INSERT INTO MMDeviceController (DeviceControllerId, ClientId) VALUES (31, " + std::to_string(b) + ")");

    MMHost_t row;
    ASSERT_EQ(hosts.getInfoByDrvPoolId(7, row, nullptr), 0);
    EXPECT_EQ(row.ClientId, b);
    ASSERT_EQ(hosts.getInfoByMedGrpId(9, row, nullptr), 0);
    EXPECT_EQ(row.ClientId, b);
    ASSERT_EQ(hosts.getInfoByDcpId(11, row, nullptr), 0);
    EXPECT_EQ(row.ClientId, a);
    ASSERT_EQ(hosts.getInfoByLmsId(21, row, nullptr), 0);
    EXPECT_EQ(row.ClientId, b);
    // Two active controllers of library 3: the lower client id.
    ASSERT_EQ(hosts.getInfoForActiveHost(3, row, nullptr), 0);
    EXPECT_EQ(row.ClientId, std::min(a, b));
    // Library 4 has no active controller, so there is no host to answer.
    EXPECT_EQ(hosts.getInfoForActiveHost(4, row, nullptr), -1);

    MMHost_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(hosts.getListByLibraryId(3, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{a, b}));
    hosts.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(hosts.getMAsConfiguredAsDeviceControllers(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{b}));
    hosts.DeleteList(list, __FILE__, __LINE__);

    // A failed look-up leaves the record as it was, here ClientId 555.
    row.ClientId = 555;
    EXPECT_EQ(hosts.getInfoByDrvPoolId(99, row, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(hosts.getDBError(), 100);
    EXPECT_EQ(row.ClientId, 555);
}

// The property value is a text; the host key an integer.
TEST_F(HostLookups, ActivePhysicalNodeOfAVirtualClient) {
    // The virtual client has no host row; until the property names a physical node the look-up
    // fails with ROW_NOT_FOUND.
    const int physical = addHost("physical");
    const int virt = addClient("virtual", "virtual.lab", 16);
    MMHost_t row;
    EXPECT_EQ(hosts.getActivePhysicalMAForVirtualMA(virt, row, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // attrVal holds the physical host's id as text, keyed by the virtual client's id.
    exec("INSERT INTO APP_ClientProp (componentNameId, attrName, attrVal, modified) VALUES (" +
         std::to_string(virt) + ", 'Active Physical Node', '" + std::to_string(physical) + "', 0)");
    ASSERT_EQ(hosts.getActivePhysicalMAForVirtualMA(virt, row, nullptr), 0);
    EXPECT_EQ(row.ClientId, physical);
}

TEST_F(HostLookups, ByClientNameTakesOverTheResolutionsStatus) {
    const int mover = addHost("mover");
    addClient("plain", "plain.lab", 16);
    MMHost_t row;
    ASSERT_EQ(hosts.getInfoByClientName("mover", row, nullptr), 0);
    EXPECT_EQ(row.ClientId, mover);
    ASSERT_EQ(hosts.getInfoByClientName("mover.lab", row, nullptr), -1);  // a later release's host name
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    APP_Client_t client;
    misc.getClientInfo("plain", client, nullptr, true);  // the status the resolution gives
    MMHost_t untouched;
    untouched.ClientId = 77;
    // A client with no host row: the call fails with whatever code and text the client resolution
    // left, and the record stays untouched.
    EXPECT_EQ(hosts.getInfoByClientName("plain", untouched, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), misc.getErrorCode());
    EXPECT_STREQ(hosts.getLastErrorText(), misc.getLastErrorText());
    EXPECT_EQ(untouched.ClientId, 77);
}

// Assignment gives the copy its own Descript buffer: the copy's end of scope leaves the source's
// text intact, self-assignment keeps it, and assigning a record without a description sets it to
// null.
TEST_F(HostLookups, RecordCopiesOwnTheirDescription) {
    MMHost_t source;
    source.Descript = new char[6];
    std::strcpy(source.Descript, "first");
    {
        MMHost_t copy;
        copy = source;
        ASSERT_NE(copy.Descript, source.Descript);
        EXPECT_STREQ(copy.Descript, "first");
    }
    EXPECT_STREQ(source.Descript, "first");
    MMHost_t& self = source;
    source = self;
    EXPECT_STREQ(source.Descript, "first");
    MMHost_t none;
    source = none;
    EXPECT_EQ(source.Descript, nullptr);
}

}  // namespace
}  // namespace mmdb::test
