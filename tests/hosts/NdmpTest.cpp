// NDMP servers: checks on insert, the setters' refusals, look-ups by client and type, delete.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMNDMPHostInfoDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/hosts/HostFixture.h"

namespace mmdb::test {
namespace {

// Adds a helper for a minimal valid row, an insert helper, and an MMNDMPHostInfoDB built on the
// fixture's logger.
class Ndmp : public HostFixture {
protected:
    // The only fields set are client, a nonzero OSType and ProtocolType 1. Every other field keeps
    // its default-constructed value, which the insert checks accept.
    MMNDMPHostInfo_t valid(int clientId, int osType = 1) {
        MMNDMPHostInfo_t row;
        row.ClientId = clientId;
        row.OSType = osType;
        row.ProtocolType = 1;
        return row;
    }
    // Uses EXPECT, not ASSERT, so a failed insert is reported but the caller continues and
    // receives 0 as the id.
    int add(int clientId, int osType) {
        MMNDMPHostInfo_t row = valid(clientId, osType);
        int id = 0;
        EXPECT_EQ(ndmp.addNDMPHostInfo(row, id, nullptr), 0);
        return id;
    }
    MMNDMPHostInfoDB ndmp{logger};
};

TEST_F(Ndmp, CheckValuesOnInsert) {
    const int client = addClient("filer", "filer.lab", 20);
    struct Case { const char* title; void (*change)(MMNDMPHostInfo_t&); int status; };
    // Texts at full length (1,024, 2,048 and 32 characters) are accepted. OSType or ProtocolType
    // 0, a negative port or scheme, and a preset NDMPHostId are refused with
    // MM_STATUS_INVALID_ARGUMENT, while port and scheme 0 are accepted.
    const Case cases[] = {
        {"login 1,024", [](MMNDMPHostInfo_t& r) { std::snprintf(r.Login, sizeof r.Login, "%s", std::string(1024, 'l').c_str()); }, 0},
        {"password 2,048", [](MMNDMPHostInfo_t& r) { std::snprintf(r.Password, sizeof r.Password, "%s", std::string(2048, 'p').c_str()); }, 0},
        {"revision 32", [](MMNDMPHostInfo_t& r) { std::snprintf(r.FirmwareRevision, sizeof r.FirmwareRevision, "%s", std::string(32, 'r').c_str()); }, 0},
        {"OSType 0", [](MMNDMPHostInfo_t& r) { r.OSType = 0; }, MM_STATUS_INVALID_ARGUMENT},
        {"ProtocolType 0", [](MMNDMPHostInfo_t& r) { r.ProtocolType = 0; }, MM_STATUS_INVALID_ARGUMENT},
        {"port -1", [](MMNDMPHostInfo_t& r) { r.ListenPort = -1; }, MM_STATUS_INVALID_ARGUMENT},
        {"scheme -1", [](MMNDMPHostInfo_t& r) { r.AuthenticationScheme = -1; }, MM_STATUS_INVALID_ARGUMENT},
        {"NDMPHostId 7", [](MMNDMPHostInfo_t& r) { r.NDMPHostId = 7; }, MM_STATUS_INVALID_ARGUMENT},
        {"port and scheme 0", [](MMNDMPHostInfo_t& r) { r.ListenPort = 0; r.AuthenticationScheme = 0; }, 0},
    };
    for (const Case& c : cases) {
        MMNDMPHostInfo_t row = valid(client);
        c.change(row);
        // id starts at -5, so a refused insert can be shown to leave the output untouched.
        int id = -5;
        const long long before = scalar("SELECT COUNT(*) FROM MMNDMPHostInfo");
        EXPECT_EQ(ndmp.addNDMPHostInfo(row, id, nullptr), c.status == 0 ? 0 : -1)
            << c.title << " " << ndmp.getErrorCode() << " " << ndmp.getLastErrorText();
        if (c.status != 0) {
            EXPECT_EQ(ndmp.getErrorCode(), c.status) << c.title;
            // A refused row must not reach the table: the row count is compared with the count
            // taken before the call.
            EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMNDMPHostInfo"), before) << c.title;
            EXPECT_EQ(id, -5);
        } else {
            EXPECT_GT(id, 0) << c.title;
            // A successful insert writes the new id both to the output and to row.NDMPHostId.
            EXPECT_EQ(row.NDMPHostId, id);
        }
    }
}

TEST_F(Ndmp, SettersRefuseNullEmptyAndLongTextsAndRunNothing) {
    const int client = addClient("filer", "filer.lab", 20);
    const int id = add(client, 1);
    ASSERT_EQ(ndmp.setFirmwareRevision(id, "v1", nullptr), 0);
    const std::string long33(33, 'x');
    struct Case { const char* text; int status; };
    // Each text is refused by all three setters: null gives MM_STATUS_NULL_ARGUMENT, empty gives
    // MM_STATUS_EMPTY_STRING and 33 characters gives MM_STATUS_STRING_TOO_LONG. Since 32
    // characters passed at insert, 32 is the limit.
    for (const Case& c : {Case{nullptr, MM_STATUS_NULL_ARGUMENT}, Case{"", MM_STATUS_EMPTY_STRING},
                          Case{long33.c_str(), MM_STATUS_STRING_TOO_LONG}}) {
        EXPECT_EQ(ndmp.setFirmwareRevision(id, c.text, nullptr), -1);
        EXPECT_EQ(ndmp.getErrorCode(), c.status);
        EXPECT_EQ(ndmp.setProtocolRevision(id, c.text, nullptr), -1);
        EXPECT_EQ(ndmp.getErrorCode(), c.status);
        EXPECT_EQ(ndmp.setFirmwareRevisionForClient(static_cast<unsigned long>(client), c.text, nullptr), -1);
        EXPECT_EQ(ndmp.getErrorCode(), c.status);
    }
    MMNDMPHostInfo_t row;
    ASSERT_EQ(ndmp.getInfo(id, row, nullptr), 0);
    // The revision is still "v1", which shows that none of the refused calls wrote anything.
    EXPECT_STREQ(row.FirmwareRevision, "v1");

    EXPECT_EQ(ndmp.setLoginAndPassword(id, nullptr, "p", nullptr), -1);
    EXPECT_EQ(ndmp.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    const std::string password2049(2049, 'p');
    // One character more than the 2,048-character password accepted at insert is refused.
    EXPECT_EQ(ndmp.setLoginAndPassword(id, "l", password2049.c_str(), nullptr), -1);
    EXPECT_EQ(ndmp.getErrorCode(), MM_STATUS_STRING_TOO_LONG);
    const std::string login(1024, 'l');
    const std::string password = "it's" + std::string(2044, 'p');
    // A login at the 1,024 limit and a 2,048-character password with a quote are stored whole.
    ASSERT_EQ(ndmp.setLoginAndPassword(id, login.c_str(), password.c_str(), nullptr), 0);
    ASSERT_EQ(ndmp.getInfo(id, row, nullptr), 0);
    EXPECT_EQ(row.Login, login);
    EXPECT_EQ(row.Password, password);
}

TEST_F(Ndmp, NumberSettersByIdOrClient) {
    const int client = addClient("filer", "filer.lab", 20);
    const int first = add(client, 1);
    const int second = add(client, 2);
    ASSERT_EQ(ndmp.setListenPort(first, 10000, nullptr), 0);
    // An id with no row is still success, just as for the hosts setters.
    ASSERT_EQ(ndmp.setListenPort(4242, 1, nullptr), 0);  // no row: success
    ASSERT_EQ(ndmp.setAuthenticationScheme(first, 2, nullptr), 0);
    ASSERT_EQ(ndmp.setProtocolType(first, 4, nullptr), 0);
    ASSERT_EQ(ndmp.setOSType(first, 9, nullptr), 0);
    MMNDMPHostInfo_t row;
    ASSERT_EQ(ndmp.getInfo(first, row, nullptr), 0);
    EXPECT_EQ(row.ListenPort, 10000);
    EXPECT_EQ(row.AuthenticationScheme, 2);
    EXPECT_EQ(row.ProtocolType, 4);
    EXPECT_EQ(row.OSType, 9);

    // The ForClient setter changes every row of the client, so both rows end with OSType 7.
    ASSERT_EQ(ndmp.setOSTypeForClient(static_cast<unsigned long>(client), 7, nullptr), 0);
    // Flags of 2^31 and above keep their bits.
    ASSERT_EQ(ndmp.setCapabilityFlagsForClient(static_cast<unsigned long>(client), 0xF0000001u, nullptr), 0);
    ASSERT_EQ(ndmp.setCapabilityFlags(second, 0x80000000u, nullptr), 0);
    for (int id : {first, second}) {
        ASSERT_EQ(ndmp.getInfo(id, row, nullptr), 0);
        EXPECT_EQ(row.OSType, 7);
    }
    ASSERT_EQ(ndmp.getInfo(first, row, nullptr), 0);
    EXPECT_EQ(static_cast<unsigned int>(row.CapabilityFlags), 0xF0000001u);
    ASSERT_EQ(ndmp.getInfo(second, row, nullptr), 0);
    EXPECT_EQ(static_cast<unsigned int>(row.CapabilityFlags), 0x80000000u);

    // A client id beyond 32 bits matches no row rather than another client's.
    ASSERT_EQ(ndmp.setOSTypeForClient((1ul << 32) + static_cast<unsigned long>(client), 3, nullptr), 0);
    ASSERT_EQ(ndmp.getInfo(first, row, nullptr), 0);
    EXPECT_EQ(row.OSType, 7);

    db::injectFailure("MMNDMPHostInfo", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(ndmp.setListenPort(first, 1, nullptr), -1);
    EXPECT_EQ(ndmp.getErrorCode(), MM_STATUS_UPDATE_FAILED);
}

TEST_F(Ndmp, LookUpsByClientTypeAndName) {
    const int client = addClient("filer", "filer.lab", 20);
    const int five = add(client, 5);
    const int twelve = add(client, 12);
    const int three = add(client, 3);
    const int sixteen = add(client, 16);
    (void)twelve;
    (void)sixteen;
    MMNDMPHostInfo_t row;
    // OSType 0 picks the client's row with the smallest OSType, which is 3 of 5, 12, 3 and 16.
    ASSERT_EQ(ndmp.getInfoByClientIdAndOSType(client, 0, row, nullptr), 0);
    EXPECT_EQ(row.NDMPHostId, three);
    ASSERT_EQ(ndmp.getInfoByClientIdAndOSType(client, 5, row, nullptr), 0);
    EXPECT_EQ(row.NDMPHostId, five);
    // Look-ups by client id and by client name both return five, the first row inserted.
    ASSERT_EQ(ndmp.getInfoByClientId(client, row, nullptr), 0);
    EXPECT_EQ(row.NDMPHostId, five);
    ASSERT_EQ(ndmp.getInfo("filer", row, nullptr), 0);
    EXPECT_EQ(row.NDMPHostId, five);
    // Resolution by host name uses the client's host name "filer.lab", not its name "filer".
    ASSERT_EQ(ndmp.getInfoByHostnameAndOSType("filer.lab", 3, row, nullptr), 0);  // an NDMP host by host name
    EXPECT_EQ(row.NDMPHostId, three);

    // The error is set to 42 beforehand, so the test can tell that a failed name resolution writes
    // no error of its own.
    ndmp.setError(42, "kept");
    EXPECT_EQ(ndmp.getInfo("nobody", row, nullptr), -1);  // a failed resolution leaves the state
    EXPECT_EQ(ndmp.getErrorCode(), 42);
    EXPECT_EQ(ndmp.getInfoByHostnameAndOSType(nullptr, 3, row, nullptr), -1);
    EXPECT_EQ(ndmp.getErrorCode(), MM_STATUS_NULL_ARGUMENT);

    // getList allocates the array, and the caller gives it back through DeleteList with its file
    // and line. Here the first element is the first row inserted.
    MMNDMPHostInfo_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(ndmp.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(list[0].NDMPHostId, five);
    ndmp.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(Ndmp, DeleteNeedsATransaction) {
    const int client = addClient("filer", "filer.lab", 20);
    const int id = add(client, 1);
    // The delete failure is armed but never hit: without a transaction the call stops with
    // MM_STATUS_NULL_ARGUMENT before any statement runs.
    db::injectFailure("MMNDMPHostInfo", 1105, {.operations = db::Op::Delete});  // would fail if it ran
    EXPECT_EQ(ndmp.deleteNDMPHostInfo(id, nullptr), -1);
    EXPECT_EQ(ndmp.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
    db::clearInjectedFailures();

    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(ndmp.deleteNDMPHostInfo(id, &tran), 0);
    // Deleting an id with no row answers 0 but leaves MM_STATUS_DELETE_FAILED as the error code.
    ASSERT_EQ(ndmp.deleteNDMPHostInfo(4242, &tran), 0);
    EXPECT_EQ(ndmp.getErrorCode(), MM_STATUS_DELETE_FAILED);  // kept as written
    ASSERT_EQ(tran.commitTran(), 0);
    // After the commit the one real row is gone.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMNDMPHostInfo"), 0);
}

}  // namespace
}  // namespace mmdb::test
