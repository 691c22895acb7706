// Installing a data mover and removing it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/hosts/HostFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

class HostInstall : public HostFixture {};

// Expected Attribute is 0x305, plus 0x2 on Unix at either release and plus 0x20 at release 12 on
// Unix and Windows, with neither extra on Netware or an unreadable system; MaxReservations is 100
// exactly where 0x20 is set, else 25.
TEST_F(HostInstall, DefaultsFollowReleaseAndOperatingSystem) {
    const int unix = addOperatingSystem("Unix");
    const int netware = addOperatingSystem("Netware");
    const int windows = addOperatingSystem("Windows");
    struct Case { int releaseId; int os; int attribute; int maxReservations; };
    const Case cases[] = {
        {11, unix, 0x305 | 0x2, 25},         // SDT not asked at release 11
        {12, unix, 0x305 | 0x2 | 0x20, 100}, // native driver and SDT
        {12, windows, 0x305 | 0x20, 100},
        {12, netware, 0x305, 25},            // no SDT on Netware
        {12, 0, 0x305, 25},                  // an operating system that cannot be read
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new client per case, so each install creates a fresh row rather than finding one.
        const std::string name = "client" + std::to_string(++n);
        const int id = addClient(name, name + ".lab", c.releaseId, c.os);
        ASSERT_EQ(hosts.installRevevEzuze(name.c_str(), nullptr), 0) << name;
        const MMHost_t row = host(id);
        EXPECT_EQ(row.Attribute, c.attribute) << name;
        EXPECT_EQ(row.MaxReservations, c.maxReservations) << name;
        EXPECT_EQ(row.MmHostSoftState, 1);
        EXPECT_EQ(row.MmHostEnabled, 1);
        EXPECT_EQ(row.ScanIntervalInSec, 86400);
        EXPECT_EQ(row.RMStatus, -1);
        EXPECT_EQ(row.Descript, nullptr);
    }
}

// A host already present, off line and disabled with attribute 0x8000 and reason 7: install
// answers 0 and changes nothing, RMStatus stays at the 0 addHost left instead of the -1 a fresh
// install writes, and no event is posted.
TEST_F(HostInstall, AnInstalledHostAnswersZeroAndStaysAsItWas) {
    const int id = addHost("mover", 0, 0, 0x8000, 7);
    CaptureLog log;
    CaptureEvents captured;
    ASSERT_EQ(hosts.installRevevEzuze("mover", nullptr), 0);
    EXPECT_TRUE(log.contains("Data mover with ClientId [" + std::to_string(id) +
                             "], [mover] already installed - returning success.."));
    const MMHost_t row = host(id);
    EXPECT_EQ(row.MmHostSoftState, 0);
    EXPECT_EQ(row.Attribute, 0x8000);
    EXPECT_EQ(row.RMStatus, 0);
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(HostInstall, UnknownClientAndFailedCountOrInsert) {
    EXPECT_EQ(hosts.installRevevEzuze("nobody", nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_STREQ(hosts.getLastErrorText(), "The APP_Client may not be installed?");

    addClient("fresh", "fresh.lab", 16);
    // Count and insert failures on MMHost map to distinct status codes.
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Count});
    EXPECT_EQ(hosts.installRevevEzuze("fresh", nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(hosts.installRevevEzuze("fresh", nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_INSERT_FAILED);
}

// Each round takes a new client; both threads build their own logger and MMHostDB, wait at the
// barrier, then install together. Both must answer 0 and exactly one row may exist; answers is
// read only after both joins.
TEST_F(HostInstall, TwoThreadsInstallingOneClientBothSucceedWithOneRow) {
    for (int round = 0; round < 5; ++round) {
        const std::string name = "racer" + std::to_string(round);
        const int id = addClient(name, name + ".lab", 16);
        std::atomic<int> ready{0};
        int answers[2] = {-1, -1};
        auto install = [&](int slot) {
            MMDebug log;
            MMHostDB db(log);
            // Spin barrier: neither thread installs until both have arrived, so the two installs
            // overlap.
            ++ready;
            while (ready.load() < 2) std::this_thread::yield();
            answers[slot] = db.installRevevEzuze(name.c_str(), nullptr);
        };
        std::thread first(install, 0);
        std::thread second(install, 1);
        first.join();
        second.join();
        EXPECT_EQ(answers[0], 0) << name;
        EXPECT_EQ(answers[1], 0) << name;
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMHost WHERE ClientId = " + std::to_string(id)), 1);
    }
}

TEST_F(HostInstall, RemoveHostPostsTheEventWithTheReasonReadBeforeTheDelete) {
    const int id = addHost("mover", 0, 1, 0, HOST_OFFLINE_REASON_SOFT_DISABLED);
    std::string text;
    int number = 0;
    // The reason's message number is taken before the removal; the alert must carry the same
    // number, matching the reason read before the delete.
    hosts.GetRevevEzuzeOfflineString(HOST_OFFLINE_REASON_SOFT_DISABLED, text, number, 0);
    CaptureEvents captured;
    ASSERT_EQ(hosts.removeHost(id, nullptr), 0);
    EXPECT_FALSE(hasHost(id));
    ASSERT_EQ(captured.events().size(), 1u);
    EXPECT_EQ(captured.events()[0].messageId, mmdb::hostevent::kRemoved);
    EXPECT_EQ(captured.events()[0].flags, 256);
    ASSERT_EQ(captured.alerts().size(), 1u);
    EXPECT_EQ(captured.alerts()[0].fields.failureReasonMessageId, number);
    EXPECT_EQ(captured.alerts()[0].fields.clearCondition, true);
}

TEST_F(HostInstall, RemoveHostRefusalsAndFailures) {
    CaptureEvents captured;
    EXPECT_EQ(hosts.removeHost(4242, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    MMHost_t zero;
    zero.ClientId = 0;
    insert<MMHost>(zero);
    // Client 0 answers success but its row stays.
    EXPECT_EQ(hosts.removeHost(0, nullptr), 0);
    EXPECT_TRUE(hasHost(0));

    const int id = addHost("mover");
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(hosts.removeHost(id, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_DELETE_FAILED);
    // With the commit failing the host is still there, so the delete was undone.
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(hosts.removeHost(id, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_COMMIT_FAILED);
    EXPECT_TRUE(hasHost(id));
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Begin});
    EXPECT_EQ(hosts.removeHost(id, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_START_TRAN_FAILED);
    // None of the refusals or failures, client 0 included, posts an event.
    EXPECT_TRUE(captured.events().empty());
}

// The event is posted inside removeHost, before the caller commits, so it is there even though the
// caller then rolls back and the host comes back.
TEST_F(HostInstall, RemoveHostInTheCallersTransactionPostsBeforeTheCallerCommits) {
    const int id = addHost("mover");
    CaptureEvents captured;
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(hosts.removeHost(id, &tran), 0);
    EXPECT_EQ(captured.events().size(), 1u);
    ASSERT_EQ(tran.rollbackTran(), 0);
    EXPECT_TRUE(hasHost(id));
}

// Client 1 is kept and an unknown client answers 0, unlike removeHost; a real host is removed, and
// a failed delete answers -1 and keeps the row.
TEST_F(HostInstall, UninstallAgent) {
    const int id = addHost("mover");
    MMHost_t one;
    one.ClientId = 1;
    insert<MMHost>(one);
    EXPECT_EQ(hosts.uninstallAgent(1, nullptr), 0);
    EXPECT_TRUE(hasHost(1));
    EXPECT_EQ(hosts.uninstallAgent(4242, nullptr), 0);
    ASSERT_EQ(hosts.uninstallAgent(id, nullptr), 0);
    EXPECT_FALSE(hasHost(id));

    const int other = addHost("other");
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(hosts.uninstallAgent(other, nullptr), -1);
    EXPECT_TRUE(hasHost(other));
}

}  // namespace
}  // namespace mmdb::test
