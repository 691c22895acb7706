// Roles, attribute words, single columns, index-cache texts, description and virtual data movers.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DB/FailureSeam.h"
#include "tests/hosts/HostFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

class HostRoles : public HostFixture {};

// Adding 0x5 and then 0x4 leaves the mask at 0x5, so adding a bit that is already set changes
// nothing and still returns 0.
TEST_F(HostRoles, AddAndRemoveRolesChangeOnlyTheirBits) {
    const int id = addHost("mover");
    ASSERT_EQ(hosts.addRoles(id, 0x5, nullptr), 0);
    ASSERT_EQ(hosts.addRoles(id, 0x4, nullptr), 0);  // already set
    int roles = -1;
    ASSERT_EQ(hosts.getEnabledRoles(id, roles, nullptr), 0);
    EXPECT_EQ(roles, 0x5);
    // Removing 0x1 from 0x5 leaves 0x4, and removing the unset 0x8 leaves the mask as it was.
    ASSERT_EQ(hosts.removeRoles(id, 0x1, nullptr), 0);
    ASSERT_EQ(hosts.removeRoles(id, 0x8, nullptr), 0);  // not set
    // The misc getter reads the same mask that the hosts calls wrote, so it sees 0x4.
    ASSERT_EQ(misc.getRevevEzuzeRoles(id, roles, nullptr), 0);
    EXPECT_EQ(roles, 0x4);
    ASSERT_EQ(misc.addRevevEzuzeRoles(id, 0x10, nullptr), 0);
    ASSERT_EQ(misc.removeRevevEzuzeRoles(id, 0x4, nullptr), 0);
    // After adding 0x10 and clearing 0x4, only 0x10 is left, and the check reads the stored
    // RolesBitMask column directly.
    EXPECT_EQ(host(id).RolesBitMask, 0x10);
    // An unknown host id still answers 0, because an update that matches no row is not a failure.
    EXPECT_EQ(hosts.addRoles(4242, 0x1, nullptr), 0);  // no row: nothing to change
}

TEST_F(HostRoles, EnabledRolesOfAMissingHostIsASoftError) {
    CaptureLog log;
    int roles = 9;
    // For a missing host the answer is 0, roles is reset from 9 to 0, and a soft-error line is
    // logged.
    ASSERT_EQ(hosts.getEnabledRoles(4242, roles, nullptr), 0);
    EXPECT_EQ(roles, 0);
    EXPECT_TRUE(log.contains("No row for hostId = [4242] in MMHost table, soft-error"));

    const int id = addHost("mover");
    // When opening the table fails, the answer is -1, but the test expects getErrorCode to stay 0.
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(hosts.getEnabledRoles(id, roles, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), 0);  // the error state is not touched
}

TEST_F(HostRoles, MiscRoleFailuresLeaveTheMiscErrorStateAlone) {
    const int id = addHost("mover");
    // A failed update in the misc role calls answers -1 and leaves both the misc error code and
    // the error flag clear.
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(misc.addRevevEzuzeRoles(id, 1, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 0);
    EXPECT_FALSE(misc.getErrorFlag());
}

TEST_F(HostRoles, AttributeWordsAndSingleColumns) {
    const int id = addHost("mover", 1, 1, 0x305);
    // The drive-replace flag sets and clears only 0x40000 and keeps the other bits, whereas
    // setRevevEzuzeAttribute overwrites the whole word.
    ASSERT_EQ(hosts.updateVostelMADriveReplaceFlag(id, true, nullptr), 0);
    EXPECT_EQ(host(id).Attribute, 0x305 | 0x40000);
    ASSERT_EQ(hosts.updateVostelMADriveReplaceFlag(id, false, nullptr), 0);
    EXPECT_EQ(host(id).Attribute, 0x305);
    ASSERT_EQ(hosts.setRevevEzuzeAttribute(id, 0x800, nullptr), 0);
    EXPECT_EQ(host(id).Attribute, 0x800);

    ASSERT_EQ(hosts.changeHostType(id, 0x2, nullptr), 0);
    ASSERT_EQ(hosts.changeHostType(id, 0x8, nullptr), 0);
    ASSERT_EQ(hosts.setRevevEzuzeScanTimeInterval(id, 600, nullptr), 0);
    ASSERT_EQ(hosts.setMaxReservations(id, 40, nullptr), 0);
    MMHost_t row = host(id);
    EXPECT_EQ(row.MmHostType, 0xA);
    EXPECT_EQ(row.ScanIntervalInSec, 600);
    EXPECT_EQ(row.MaxReservations, 40);
    ASSERT_EQ(hosts.setMaxReservationsByClientId(id, 41, nullptr), 0);
    EXPECT_EQ(host(id).MaxReservations, 41);

    // Unlike the role calls, a failed update here does record MM_STATUS_UPDATE_FAILED.
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(hosts.setMaxReservations(id, 1, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_UPDATE_FAILED);
}

TEST_F(HostRoles, UpdateRolesRunsTheProcedure) {
    const int id = addHost("mover");
    EXPECT_EQ(hosts.updateRoles(id, nullptr), 0);
    // A host id with no row still answers 0.
    EXPECT_EQ(hosts.updateRoles(4242, nullptr), 0);  // no row is no failure
    CaptureLog log;
    // When the procedure call fails, the answer is -1 and a line naming the host is logged, but
    // the error code stays 0.
    db::injectFailure("MMUpdateRevevEzuzeRoles", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(hosts.updateRoles(id, nullptr), -1);
    EXPECT_TRUE(log.contains("Failed to update roles for hostId = [" + std::to_string(id) + "]."));
    EXPECT_EQ(hosts.getErrorCode(), 0);
}

TEST_F(HostRoles, DescriptionThroughTheDescriptionProcedure) {
    const int id = addHost("mover");
    // The apostrophe in the description is stored as given.
    ASSERT_EQ(hosts.setDescription(id, "it's the mover", nullptr), 0);
    EXPECT_STREQ(host(id).Descript, "it's the mover");
    // A null description is stored as an empty string, not as a null column.
    ASSERT_EQ(hosts.setDescription(id, nullptr, nullptr), 0);
    const MMHost_t row = host(id);
    ASSERT_NE(row.Descript, nullptr);
    EXPECT_STREQ(row.Descript, "");

    db::injectFailure("MMS2SetDescription", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(hosts.setDescription(id, "x", nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), 0);
}

TEST_F(HostRoles, VirtualDataMoverVariants) {
    const int id = addHost("virtual");
    const int other = addHost("zero");
    const int stale = addHost("stale");
    // Inserts one 'Virtual Client' property row for the client, with the given value and modified
    // column.
    auto prop = [&](int client, const char* value, int modified) {
        exec("INSERT INTO APP_ClientProp (componentNameId, attrName, attrVal, modified) VALUES (" +
             std::to_string(client) + ", 'Virtual Client', '" + value + "', " + std::to_string(modified) + ")");
    };
    prop(id, "1", 0);
    prop(other, "0", 0);
    prop(stale, "1", 5);
    struct Want { int client; bool isVirtual; };
    // Only value "1" with modified 0 counts as virtual. Value "0", modified 5 and a client with no
    // row all answer false. answer starts at the opposite value, so each case proves that the
    // output was written.
    for (Want w : {Want{id, true}, Want{other, false}, Want{stale, false}, Want{4242, false}}) {
        bool answer = !w.isVirtual;
        ASSERT_EQ(hosts.isVirtualMA(w.client, answer, nullptr), 0) << w.client;
        EXPECT_EQ(answer, w.isVirtual) << w.client;
    }
    // When the open fails, the answer is -1, the code is MM_STATUS_ROW_NOT_FOUND, and the output
    // keeps its old value.
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Open});
    bool untouched = true;
    EXPECT_EQ(hosts.isVirtualMA(id, untouched, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_TRUE(untouched);
}

}  // namespace
}  // namespace mmdb::test
