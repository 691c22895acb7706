// Soft state, enabled flag, off-line time stamp and the events and alert of a data mover.
#include <gtest/gtest.h>

#include "Db/Tbl/MMPowerMgmtHost.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/hosts/HostFixture.h"
#include "tests/support/CaptureEvents.h"

namespace mmdb::test {
namespace {

using namespace mmdb::hostevent;

// Picks which of the four state calls a Lifecycle case makes.
enum class Op { SoftOff, SoftOn, Disable, Enable };

// A case gives the starting soft state, enabled flag and Attribute word, and whether a
// power-management row exists. It then gives the call and reason, the soft, enabled and reason
// columns expected afterwards, whether OfflineTimeStamp must equal kNow, and the event id
// expected.
struct LifecycleCase {
    const char* title;
    int soft, enabled, attribute;
    bool poweringDown;  // the power-management row says "being powered down"
    Op op;
    HostOfflineReasons reason;
    int wantSoft, wantEnabled, wantReason;
    bool stamped;
    int event;  // 0: none
};

class Lifecycle : public HostFixture, public ::testing::WithParamInterface<LifecycleCase> {};

TEST_P(Lifecycle, MovesTheStateStampsAndPostsAsTheTableSays) {
    const LifecycleCase& c = GetParam();
    // The fifth addHost argument is the starting OfflineReason: 1 for a host that starts soft-off,
    // 0 otherwise.
    const int id = addHost("mover", c.soft, c.enabled, c.attribute, c.soft == 0 ? 1 : 0);
    if (c.poweringDown) {
        MMPowerMgmtHost_t power;
        power.HostId = id;
        // PowerStatus 4 is the value that isMAPoweringDownByPowerManagement reports as powering
        // down in PowerMgmtTest.
        power.PowerStatus = 4;
        insert<MMPowerMgmtHost>(power);
    }
    CaptureEvents captured;
    int answer = -1;
    switch (c.op) {
        case Op::SoftOff: answer = hosts.setSoftStateDisabled(id, c.reason, nullptr); break;
        case Op::SoftOn: answer = hosts.setSoftStateEnabled(id, nullptr); break;
        case Op::Disable: answer = hosts.setDisabled(id, nullptr); break;
        case Op::Enable: answer = hosts.setEnabled(id, nullptr); break;
    }
    ASSERT_EQ(answer, 0);
    const MMHost_t row = host(id);
    EXPECT_EQ(row.MmHostSoftState, c.wantSoft);
    EXPECT_EQ(row.MmHostEnabled, c.wantEnabled);
    EXPECT_EQ(row.OfflineReason, c.wantReason);
    // Calls that do not stamp must leave the column at 0, not rewrite it.
    EXPECT_EQ(row.OfflineTimeStamp, c.stamped ? kNow : 0);
    const auto events = captured.events();
    if (c.event == 0) {
        EXPECT_TRUE(events.empty());
    } else {
        // When an event is expected there is exactly one. It goes to this client with flags 0 and
        // carries one argument, whose first five bytes are the host name.
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].messageId, c.event);
        EXPECT_EQ(events[0].maClientId, id);
        EXPECT_EQ(events[0].flags, 0);
        ASSERT_EQ(events[0].arguments.size(), 1u);
        EXPECT_EQ(events[0].arguments[0].bytes.substr(0, 5), "mover");
    }
    // None of these state calls raises an alert.
    EXPECT_TRUE(captured.alerts().empty());
}

constexpr int kPM = mmdb::hostattr::kPowerManaged;
constexpr auto R1 = HOST_OFFLINE_REASON_NOT_REACHABLE;
constexpr auto R2 = HOST_OFFLINE_REASON_SOFT_DISABLED;
constexpr auto R7 = HOST_OFFLINE_REASON_POWER_MANAGEMENT;

// The table shows that an event is posted only when the host leaves or enters the fully online
// state. For example, DisabledHostOff and OffAgainReplacesReason change columns but post nothing
// and keep the stamp. kPoweredOff needs the kPM attribute plus reason 7 or a powering-down row.
// OnlineOffReason7NotManaged shows that reason 7 alone still posts kOffline.
INSTANTIATE_TEST_SUITE_P(
    Cases, Lifecycle,
    ::testing::Values(
        LifecycleCase{"OnlineOff", 1, 1, 0, false, Op::SoftOff, R1, 0, 1, 1, true, kOffline},
        LifecycleCase{"OnlineOffReason7NotManaged", 1, 1, 0, true, Op::SoftOff, R7, 0, 1, 7, true, kOffline},
        LifecycleCase{"ManagedOffReason7", 1, 1, kPM, false, Op::SoftOff, R7, 0, 1, 7, true, kPoweredOff},
        LifecycleCase{"ManagedOffWhilePoweringDown", 1, 1, kPM, true, Op::SoftOff, R1, 0, 1, 1, true, kPoweredOff},
        LifecycleCase{"ManagedOffOtherwise", 1, 1, kPM, false, Op::SoftOff, R1, 0, 1, 1, true, kOffline},
        LifecycleCase{"DisabledHostOff", 1, 0, 0, false, Op::SoftOff, R1, 0, 0, 1, false, 0},
        LifecycleCase{"OffAgainReplacesReason", 0, 1, 0, false, Op::SoftOff, R2, 0, 1, 2, false, 0},
        LifecycleCase{"OffBackOn", 0, 1, 0, false, Op::SoftOn, R1, 1, 1, 0, false, kOnline},
        LifecycleCase{"OffBackOnWhileDisabled", 0, 0, 0, false, Op::SoftOn, R1, 1, 0, 0, false, 0},
        LifecycleCase{"OnAgain", 1, 1, 0, false, Op::SoftOn, R1, 1, 1, 0, false, 0},
        LifecycleCase{"DisableOnline", 1, 1, 0, false, Op::Disable, R1, 1, 0, 0, true, kOffline},
        LifecycleCase{"DisableSoftOff", 0, 1, 0, false, Op::Disable, R1, 0, 0, 1, false, 0},
        LifecycleCase{"DisableDisabled", 1, 0, 0, false, Op::Disable, R1, 1, 0, 0, false, 0},
        LifecycleCase{"EnableSoftOn", 1, 0, 0, false, Op::Enable, R1, 1, 1, 0, false, kOnline},
        LifecycleCase{"EnableSoftOff", 0, 0, 0, false, Op::Enable, R1, 0, 1, 1, false, 0},
        LifecycleCase{"EnableEnabled", 1, 1, 0, false, Op::Enable, R1, 1, 1, 0, false, 0}),
    [](const auto& info) { return std::string(info.param.title); });

class HostStates : public HostFixture {};

TEST_F(HostStates, OffLineTimeStampKeepsSixtyFourBits) {
    const int id = addHost("mover");
    // 5,000,000,000 seconds is past the 32-bit range, so reading the same value back proves the
    // stamp is stored as 64 bits.
    clock.set(std::chrono::system_clock::from_time_t(5'000'000'000));
    ASSERT_EQ(hosts.setSoftStateDisabled(id, R1, nullptr), 0);
    EXPECT_EQ(host(id).OfflineTimeStamp, 5'000'000'000LL);
}

TEST_F(HostStates, AMissingRowFailsBeforeAnythingIsWritten) {
    CaptureEvents captured;
    // A missing row answers -1 with MM_STATUS_ROW_NOT_FOUND before any write or event.
    EXPECT_EQ(hosts.setSoftStateDisabled(999, R1, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(hosts.setEnabled(999, nullptr), -1);
    bool managed = true, off = true;
    // isPowerManagedMA forces both outputs to false even when it fails, so the values set before
    // the call are overwritten.
    EXPECT_EQ(hosts.isPowerManagedMA(999, managed, off, nullptr), -1);
    EXPECT_FALSE(managed);
    EXPECT_FALSE(off);
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(HostStates, AFailedUpdateAnswers289AndPostsNothing) {
    const int id = addHost("mover");
    CaptureEvents captured;
    // The first update already fails, so there is no state change and no event.
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(hosts.setSoftStateDisabled(id, R1, nullptr), -1);
    EXPECT_EQ(hosts.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    // The time stamp fails after the state changed: the change stays, no event.
    db::injectFailure("MMHost", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(hosts.setDisabled(id, nullptr), -1);
    EXPECT_EQ(host(id).MmHostEnabled, 0);
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(HostStates, ChangesRunInTheCallersTransaction) {
    const int id = addHost("mover");
    {
        // With a caller's transaction the change runs inside it, so rolling back leaves
        // MmHostEnabled at 1.
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(hosts.setDisabled(id, &tran), 0);
        ASSERT_EQ(tran.rollbackTran(), 0);
    }
    EXPECT_EQ(host(id).MmHostEnabled, 1);
}

TEST_F(HostStates, PowerManagedAndPoweredOff) {
    const int plain = addHost("plain", 0, 1, 0, 7);
    const int managed = addHost("managed", 1, 1, kPM, 0);
    const int off = addHost("off", 0, 1, kPM, 7);
    const int otherReason = addHost("other", 0, 1, kPM, 1);
    // managed follows the kPM attribute alone. off also needs soft state 0 with reason 7, so the
    // otherReason host with reason 1 is managed but not off.
    struct Want { int id; bool managed, off; };
    for (Want w : {Want{plain, false, false}, Want{managed, true, false}, Want{off, true, true},
                   Want{otherReason, true, false}}) {
        bool m = false, o = false;
        ASSERT_EQ(hosts.isPowerManagedMA(w.id, m, o, nullptr), 0);
        EXPECT_EQ(m, w.managed) << w.id;
        EXPECT_EQ(o, w.off) << w.id;
    }
    bool online = true;
    // isHostOnline follows the soft state: plain starts at 0 and answers false, managed starts at
    // 1 and answers true.
    ASSERT_EQ(hosts.isHostOnline(plain, online, nullptr), 0);
    EXPECT_FALSE(online);
    ASSERT_EQ(hosts.isHostOnline(managed, online, nullptr), 0);
    EXPECT_TRUE(online);
}

// cleared is empty for the case that raises no alert.
struct AlertCase {
    int event;
    int flags;
    bool alert;
    std::optional<bool> cleared;
};

TEST_F(HostStates, PostInfoEventByClientRaisesOrClearsTheAlert) {
    const int id = addHost("mover", 0, 1, 0, HOST_OFFLINE_REASON_NOT_REACHABLE);
    std::string text;
    int number = 0;
    // The alert must carry the message number given for the host's NOT_REACHABLE reason, and it
    // must be nonzero for the check to mean anything.
    hosts.GetRevevEzuzeOfflineString(HOST_OFFLINE_REASON_NOT_REACHABLE, text, number, 0);
    ASSERT_NE(number, 0);
    // With the flag set, kOffline, kOnline and kRemoved post flags 256 and one alert. kOffline
    // raises the condition and the other two clear it, while kPoweredOff posts flags 0 and no
    // alert.
    for (const AlertCase& c : {AlertCase{kOffline, 256, true, false}, AlertCase{kOnline, 256, true, true},
                               AlertCase{kRemoved, 256, true, true}, AlertCase{kPoweredOff, 0, false, {}}}) {
        CaptureEvents captured;
        hosts.postInfoEventByClient(id, c.event, true, nullptr);
        const auto events = captured.events();
        ASSERT_EQ(events.size(), 1u) << c.event;
        EXPECT_EQ(events[0].messageId, c.event);
        EXPECT_EQ(events[0].flags, c.flags);
        const auto alerts = captured.alerts();
        ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u) << c.event;
        if (!c.alert) continue;
        EXPECT_EQ(alerts[0].fields.alertId, kAlertId);
        EXPECT_EQ(alerts[0].fields.condition, kAlertCondition);
        EXPECT_EQ(alerts[0].fields.revevEzuzeClientId, id);
        EXPECT_EQ(alerts[0].fields.failureReasonMessageId, number);
        EXPECT_EQ(alerts[0].fields.clearCondition, c.cleared);
    }
    // Without the flag: flags 0, no alert; a client that cannot be read: nothing at all.
    CaptureEvents captured;
    // Without the flag the event has flags 0 and no alert. An unknown client posts nothing, which
    // leaves one event in all.
    hosts.postInfoEventByClient(id, kOffline, false, nullptr);
    hosts.postInfoEventByClient(4242, kOffline, true, nullptr);
    ASSERT_EQ(captured.events().size(), 1u);
    EXPECT_EQ(captured.events()[0].flags, 0);
    EXPECT_TRUE(captured.alerts().empty());
}

}  // namespace
}  // namespace mmdb::test
