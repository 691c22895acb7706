// Clients, data movers, installation domains and operating systems through MMMiscDB, and the
// resolution of a text that is a client name or a host name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMNDMPHostInfoDB.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/Schema.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/MiscFixture.h"

namespace mmdb::test {
namespace {

// Adds nothing to MiscFixture; the tests below use its helpers (addClient, addDataMover,
// addNdmpHost, addTarrovin) and its misc and logger members.
class ClientLookups : public MiscFixture {};

// One client row that a resolution case adds before the query. In the cases below, a releaseId of
// 15 or less acts as an old release, whose host name resolves to the client, and 16 or more as a
// later one, whose host name is refused unless the client has an NDMP host row.
struct ClientSetup {
    const char* name;
    const char* host;
    int releaseId;
    bool dataMover = false;
    bool ndmp = false;
};

// One parameterized resolution case; title becomes the generated test's name, so each title must
// be unique and made only of letters, digits and underscores.
struct ResolutionCase {
    const char* title;
    std::vector<ClientSetup> clients;
    const char* query;
    // Passed as the last argument of getClientInfo. With it set, a name that matches only clients
    // without a data-mover row is refused with 261.
    bool dataMoversOnly;
    // Expected return of getClientInfo: 0 on success, -1 on refusal.
    int answer;
    int status;       // checked on -1
    const char* out;  // name the caller's record holds afterwards ("" when untouched)
    const char* log;  // a line the resolution writes ("" for none)
};

class Resolution : public MiscFixture, public ::testing::WithParamInterface<ResolutionCase> {};

TEST_P(Resolution, ResolvesOrRefusesAsTheRulesSay) {
    const ResolutionCase& c = GetParam();
    // Clients are added in the listed order, and a flagged client also gets its data-mover or NDMP
    // host row.
    for (const ClientSetup& setup : c.clients) {
        const int id = addClient(setup.name, setup.host, setup.releaseId);
        if (setup.dataMover) addDataMover(id);
        if (setup.ndmp) addNdmpHost(id);
    }
    CaptureLog log;
    // Cases that refuse before a record is found expect this record's name left as constructed.
    APP_Client_t out;
    EXPECT_EQ(misc.getClientInfo(c.query, out, nullptr, c.dataMoversOnly), c.answer);
    // Error code and flag are checked only when the call is expected to fail.
    if (c.answer != 0) {
        EXPECT_EQ(misc.getErrorCode(), c.status);
        EXPECT_TRUE(misc.getErrorFlag());
    }
    EXPECT_STREQ(out.name, c.out);
    if (c.log[0] != '\0') {
        EXPECT_TRUE(log.contains(c.log)) << "missing log line: " << c.log;
        // tagged is overwritten for every matching line without a break, so the last line that
        // contains the text decides. It must carry the eight-character module "BASE    " and job
        // id -1.
        bool tagged = false;
        for (const auto& line : log.lines())
            if (line.text.find(c.log) != std::string::npos)
                tagged = line.module == "BASE    " && line.jobId == -1;
        EXPECT_TRUE(tagged);
    }
}

// The same text can be a name and a host name. In LaterNameHitAgainstOldReleaseHost, "box" names a
// release-16 client and is the host of release-10 "legacy". The call fills out.name with "box" but
// still returns -1 with 341. When the old-release client is only a later client's host, the name
// hit stands (LaterNameHitAgainstLaterHost). QuotesAndPercentAreData shows a quote and "%s" in the
// query are matched literally.
INSTANTIATE_TEST_SUITE_P(
    Cases, Resolution,
    ::testing::Values(
        ResolutionCase{"NameHitAlone", {{"alpha", "alpha.host", 16}}, "alpha", false, 0, 0, "alpha", ""},
        ResolutionCase{"NameHitWhoseHostListIsItself", {{"self", "self", 20}}, "self", false, 0, 0, "self", ""},
        ResolutionCase{"OldReleaseHostName", {{"old", "shared.host", 15}}, "shared.host", false, 0, 0, "old", ""},
        ResolutionCase{"LaterReleaseHostName",
                       {{"new", "new.host", 16}},
                       "new.host",
                       false,
                       -1,
                       261,
                       "",
                       "Failed to get DM entry. [new.host] is a hostname. Use clientName to query info."},
        ResolutionCase{"LaterReleaseNdmpHostName",
                       {{"filer", "filer.host", 20, false, true}},
                       "filer.host",
                       false,
                       0,
                       0,
                       "filer",
                       ""},
        ResolutionCase{"TwoClientsOnOneHostName",
                       {{"a", "shared", 10}, {"b", "shared", 10}},
                       "shared",
                       false,
                       -1,
                       341,
                       "",
                       "Failed to get DM entry. [2] DMs found for client [shared]."},
        ResolutionCase{"LaterNameHitAgainstOldReleaseHost",
                       {{"box", "box.host", 16}, {"legacy", "box", 10}},
                       "box",
                       false,
                       -1,
                       341,
                       "box",
                       "Failed to get DM entry. Old-release clients [2] exists for DM [box]."},
        ResolutionCase{"LaterNameHitAgainstLaterHost",
                       {{"box", "box.host", 16}, {"other", "box", 17}},
                       "box",
                       false,
                       0,
                       0,
                       "box",
                       ""},
        ResolutionCase{"OldNameHitThatIsAnotherClientsHostName",
                       {{"old", "old.host", 10}, {"other", "old", 20}},
                       "old",
                       false,
                       -1,
                       341,
                       "old",
                       "Failed to get DM entry. Old-release client [1] has other DM with hostname [old]."},
        ResolutionCase{"DataMoversOnlyWithNoDataMover",
                       {{"plain", "plain.host", 16}},
                       "plain",
                       true,
                       -1,
                       261,
                       "",
                       "Failed to get DM entry. None of the clients for [plain] are DM."},
        ResolutionCase{"DataMoversOnlyNameHit", {{"ma", "ma.host", 16, true}}, "ma", true, 0, 0, "ma", ""},
        ResolutionCase{"DataMoversOnlyOldHostName",
                       {{"ma", "ma.host", 11, true}, {"pc", "ma.host", 11}},
                       "ma.host",
                       true,
                       0,
                       0,
                       "ma",
                       ""},
        ResolutionCase{"QuotesAndPercentAreData",
                       {{"o'brien %s", "o'brien.host", 16}, {"x", "y", 16}},
                       "o'brien %s",
                       false,
                       0,
                       0,
                       "o'brien %s",
                       ""}),
    [](const auto& info) { return std::string(info.param.title); });

// The APP_Client failure seam lets the first open pass and fails the next one with 1105. A query
// that already matched by name returns its hit. A host-name query, which found no name, is refused
// with 261.
TEST_F(ClientLookups, AFailedHostNameListKeepsANameHitAndRefusesWithoutOne) {
    addClient("alpha", "alpha.host", 16);
    APP_Client_t out;
    // The name look-up opens once, then the host-name list fails.
    db::injectFailure("APP_Client", 1105, {.operations = db::Op::Open, .passFirst = 1});
    EXPECT_EQ(misc.getClientInfo("alpha", out, nullptr, false), 0);
    EXPECT_STREQ(out.name, "alpha");

    CaptureLog log;
    APP_Client_t none;
    db::injectFailure("APP_Client", 1105, {.operations = db::Op::Open, .passFirst = 1});
    EXPECT_EQ(misc.getClientInfo("alpha.host", none, nullptr, false), -1);
    EXPECT_EQ(misc.getErrorCode(), 261);
    EXPECT_TRUE(log.contains("Failed to get DM entry. Non-DM client [alpha.host] queried using getClientInfo."));
}

// Looking up by id 42, which has no row, returns -1 with error 261, DB error 100 and the
// installation hint.
TEST_F(ClientLookups, AMissingClientNamesTheInstallationAndLeavesTheRecord) {
    APP_Client_t row;
    // A marker value; it proves the failed look-up leaves the caller's record unchanged.
    row.releaseId = 77;
    EXPECT_EQ(misc.getClientInfo(42, row, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 261);
    EXPECT_EQ(misc.getDBError(), 100);
    EXPECT_STREQ(misc.getLastErrorText(), "The APP_Client may not be installed?");
    EXPECT_EQ(row.releaseId, 77);

    const int id = addClient("beta", "beta.host", 16);
    ASSERT_EQ(misc.getClientInfo(id, row, nullptr), 0);
    EXPECT_STREQ(row.net_hostname, "beta.host");
    // A data mover only by name when it has a host row.
    EXPECT_EQ(misc.getMAInfoByClientName("beta", row, nullptr), -1);
    // Once the client has a data-mover row, the same name look-up succeeds.
    addDataMover(id);
    EXPECT_EQ(misc.getMAInfoByClientName("beta", row, nullptr), 0);
}

// A name and host name laid out like timestamps come back exactly as stored.
TEST_F(ClientLookups, AClientNamedLikeADateIsFoundByName) {
    const int id = addClient("2024/1/5 3:4:5.250", "1/5/2024 10:00:00", 16);
    APP_Client_t row;
    ASSERT_EQ(misc.getInfoByClientName("2024/1/5 3:4:5.250", row, nullptr), 0);
    EXPECT_EQ(row.id, id);
    EXPECT_STREQ(row.name, "2024/1/5 3:4:5.250");
    EXPECT_STREQ(row.net_hostname, "1/5/2024 10:00:00");
}

// The client has two domain rows. Only number 300, whose third value is 1, counts as its own, so
// every look-up key leads to 300 and never to 200. Quotes in the names and GUID are matched
// literally.
TEST_F(ClientLookups, InstallationDomainsByEveryKey) {
    const int client = addClient("o'hare", "o'hare.host", 16);
    const int other = addClient("gamma", "gamma.host", 16);
    addTarrovin(100, other, 1, "guid-other");
    addTarrovin(200, client, 0, "guid-type0");  // not the client's own domain
    const int own = addTarrovin(300, client, 1, "guid-'own'");

    APP_Tarrovin_t row;
    ASSERT_EQ(misc.getTarrovinInfo(own, row, nullptr), 0);
    EXPECT_EQ(row.number, 300);
    // Resetting the row between look-ups keeps a stale 300 from passing the next check.
    row = APP_Tarrovin_t();
    ASSERT_EQ(misc.getTarrovinInfo("o'hare.host", row, nullptr), 0);
    EXPECT_EQ(row.number, 300);
    row = APP_Tarrovin_t();
    ASSERT_EQ(misc.getTarrovinInfoByClientName("o'hare", row, nullptr), 0);
    EXPECT_EQ(row.number, 300);
    row = APP_Tarrovin_t();
    ASSERT_EQ(misc.getTarrovinInfoByGUID("guid-'own'", row, nullptr), 0);
    EXPECT_EQ(row.number, 300);
    row = APP_Tarrovin_t();
    ASSERT_EQ(misc.getTarrovinInfoByTarrovinNo(100, row, nullptr), 0);
    EXPECT_EQ(row.clientId, other);
    // A domain number with no row fails with 261.
    EXPECT_EQ(misc.getTarrovinInfoByTarrovinNo(999, row, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 261);
}

// The loop adds ids 1 to 4, and the insert adds a row with id 0. The list returns only ids 2 to 4,
// in that order.
TEST_F(ClientLookups, TheDomainListLeavesOutZeroAndOne) {
    for (int number = 0; number < 4; ++number) addTarrovin(number, 0, 1);  // ids 1 to 4
    ASSERT_EQ(db::executeSql("INSERT INTO APP_Tarrovin (id, number) VALUES (0, 99)"), 0);
    APP_Tarrovin_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(misc.getTarrovinList(list, count, nullptr), 0);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0].id, 2);
    EXPECT_EQ(list[2].id, 4);
    // DeleteList frees the array and sets the caller's pointer to null.
    misc.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);

    // The first fetch passes and the second fails. The call then returns -1 with 259, hands back
    // no list and sets the count to 0.
    db::injectFailure("APP_Tarrovin", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    EXPECT_EQ(misc.getTarrovinList(list, count, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 259);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(ClientLookups, OperatingSystemTests) {
    SimOperatingSystem_t os;
    // "aNy" and "ANY" both count as Windows and not as Unix, so the "any" match ignores case.
    for (const char* type : {"Windows", "aNy", "ANY"}) {
        std::snprintf(os.Type, sizeof os.Type, "%s", type);
        EXPECT_TRUE(misc.isWindowsOS(os)) << type;
        EXPECT_FALSE(misc.isUnixOS(os)) << type;
    }
    std::snprintf(os.Type, sizeof os.Type, "NETWARE");
    EXPECT_TRUE(misc.isNetwareOS(os));

    const int unixClient = addClient("u", "u.host", 16, addOperatingSystem("Unix"));
    const int netwareClient = addClient("n", "n.host", 16, addOperatingSystem("Netware"));
    const int windowsClient = addClient("w", "w.host", 16, addOperatingSystem("Windows"));
    // 999 is an operating-system id with no row, so that client's look-ups fail.
    const int noOsClient = addClient("none", "none.host", 16, 999);

    EXPECT_TRUE(misc.isNativeDriverSupported(unixClient));
    EXPECT_FALSE(misc.isNativeDriverSupported(windowsClient));
    EXPECT_FALSE(misc.isNativeDriverSupported(noOsClient));
    EXPECT_TRUE(misc.isSDTSupported(unixClient));
    EXPECT_TRUE(misc.isSDTSupported(windowsClient));
    // Of the clients here, native drivers go only to Unix, and SDT to Unix and Windows. A missing
    // OS row answers false and leaves 261 as the error code.
    EXPECT_FALSE(misc.isSDTSupported(netwareClient));
    EXPECT_FALSE(misc.isSDTSupported(noOsClient));
    EXPECT_EQ(misc.getErrorCode(), 261);

    // Starts at true so the check shows the call writes false.
    bool upgraded = true;
    EXPECT_EQ(misc.isUpgradedQuenwold(upgraded, nullptr), 0);
    EXPECT_FALSE(upgraded);
}

// The context name is "MMHostInfoDB", not the class name. A client without NDMP host rows fails
// with 261 and DB error 100, and with two rows the call returns one of them.
TEST_F(ClientLookups, NdmpHostRowsOfAClient) {
    const int client = addClient("filer", "filer.host", 20);
    MMNDMPHostInfoDB ndmp(logger);
    EXPECT_STREQ(ndmp.getContextName(), "MMHostInfoDB");
    MMNDMPHostInfo_t row;
    EXPECT_EQ(ndmp.getInfoByClientId(client, row, nullptr), -1);
    EXPECT_EQ(ndmp.getErrorCode(), 261);
    EXPECT_EQ(ndmp.getDBError(), 100);
    addNdmpHost(client);
    addNdmpHost(client);
    ASSERT_EQ(ndmp.getInfoByClientId(client, row, nullptr), 0);
    EXPECT_EQ(row.NDMPHostId, 1);  // the first by NDMPHostId
    EXPECT_EQ(row.ClientId, client);
}

}  // namespace
}  // namespace mmdb::test
