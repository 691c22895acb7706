// Power management of data movers: holds, the power states read, the feature switch and the
// client-group decision.
#include <gtest/gtest.h>

#include <vector>

#include "Db/Tbl/APP_ComponentProp.h"
#include "Db/Tbl/MMConfigs.h"
#include "Db/Tbl/MMPowerMgmtHost.h"
#include "Platform/Config/Settings.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/hosts/HostFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Helpers insert a host with a power-management row, read that row back, write the cloud VM
// setting and write client-group property rows.
class PowerMgmt : public HostFixture {
protected:
    // Each call names its host host1, host2 and so on, so names never collide. The host id is also
    // the power row's HostId.
    int managedHost(int flags = 0, int count = 0, int noPowerOff = 0, int powerStatus = 0) {
        const int id = addHost("host" + std::to_string(++hostNumber));
        MMPowerMgmtHost_t row;
        row.HostId = id;
        row.Flags = flags;
        row.UseCountForIndexServer = count;
        row.NoPowerOff = noPowerOff;
        row.PowerStatus = powerStatus;
        insert<MMPowerMgmtHost>(row);
        return id;
    }
    // Reads each column with its own scalar query keyed on HostId.
    MMPowerMgmtHost_t power(int id) {
        MMPowerMgmtHost_t row;
        row.HostId = static_cast<int>(scalar("SELECT HostId FROM MMPowerMgmtHost WHERE HostId = " + std::to_string(id)));
        row.Flags = static_cast<int>(scalar("SELECT Flags FROM MMPowerMgmtHost WHERE HostId = " + std::to_string(id)));
        row.NoPowerOff =
            static_cast<int>(scalar("SELECT NoPowerOff FROM MMPowerMgmtHost WHERE HostId = " + std::to_string(id)));
        row.UseCountForIndexServer = static_cast<int>(
            scalar("SELECT UseCountForIndexServer FROM MMPowerMgmtHost WHERE HostId = " + std::to_string(id)));
        row.LastAccessTime =
            scalar("SELECT LastAccessTime FROM MMPowerMgmtHost WHERE HostId = " + std::to_string(id));
        return row;
    }
    // isPowerManagementFeatureEnabled returns the value of this setting row.
    void setting(int value) {
        MMConfigs_t row;
        std::snprintf(row.name, sizeof row.name, "%s", "MMCONFIG_CLOUD_VM_MANAGEMENT_ENABLED_FLAG");
        row.value = value;
        insert<MMConfigs>(row);
    }
    void groupProperty(int group, int longVal = 1) {
        APP_ComponentProp_t row;
        row.componentType = 8;
        row.componentId = group;
        row.propertyTypeId = 3501;
        row.dataType = 7;
        row.longVal = longVal;
        insert<APP_ComponentProp>(row);
    }
    int hostNumber = 0;
};

// flags, noPowerOff and count are the row values expected after this one call.
struct HoldStep {
    bool hold;  // MarkCloudVMNoPowerOff, else MarkCloudVMCanPowerOff
    int reason;
    int flags, noPowerOff, count;  // afterwards
};

// steps run in order on the same row, each building on the one before.
struct HoldCase {
    const char* title;
    int flags, count, noPowerOff;  // at the start
    std::vector<HoldStep> steps;
};

class Holds : public PowerMgmt, public ::testing::WithParamInterface<HoldCase> {};

// After every step all three columns are checked, and LastAccessTime must equal kNow, so both
// holds and releases stamp the row.
TEST_P(Holds, FollowTheWorkedSequences) {
    const HoldCase& c = GetParam();
    const int id = managedHost(c.flags, c.count, c.noPowerOff);
    int n = 0;
    for (const HoldStep& s : c.steps) {
        ++n;
        const int answer = s.hold ? misc.MarkCloudVMNoPowerOff(id, s.reason, nullptr)
                                  : misc.MarkCloudVMCanPowerOff(id, s.reason, nullptr);
        ASSERT_EQ(answer, 0) << "step " << n;
        const MMPowerMgmtHost_t row = power(id);
        EXPECT_EQ(row.Flags, s.flags) << "step " << n;
        EXPECT_EQ(row.NoPowerOff, s.noPowerOff) << "step " << n;
        EXPECT_EQ(row.UseCountForIndexServer, s.count) << "step " << n;
        EXPECT_EQ(row.LastAccessTime, kNow) << "step " << n;
    }
}

// IndexServerHoldsCount shows that reason 2 is counted. The first hold sets flag 2, NoPowerOff 1
// and count 1, and the second raises the count to 2. The first release drops the count to 1 but
// keeps the hold, and only the last release clears flag, NoPowerOff and count. Reason 4 on flags
// 0x5 clears 0x4 but keeps the hold, because 0x1 remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, Holds,
    ::testing::Values(
        HoldCase{"IndexServerHoldsCount", 0, 0, 0,
                 {{true, 2, 2, 1, 1}, {true, 2, 2, 1, 2}, {false, 2, 2, 1, 1}, {false, 2, 0, 0, 0}}},
        HoldCase{"ReasonOneLeavesTheIndexServerHold", 3, 1, 1, {{false, 1, 2, 1, 1}}},
        HoldCase{"LastIndexServerHold", 2, 1, 1, {{false, 2, 0, 0, 0}}},
        HoldCase{"OtherIndexServerHoldsRemain", 2, 3, 1, {{false, 2, 2, 1, 2}}},
        HoldCase{"CountNeverBelowZero", 2, 0, 1, {{false, 2, 0, 0, 0}}},
        HoldCase{"ReasonFourClearsItsBit", 0x4, 0, 1, {{false, 4, 0, 0, 0}}},
        HoldCase{"ReasonFourKeepsAHold", 0x5, 0, 1, {{false, 4, 1, 1, 0}}},
        HoldCase{"HoldAndReleaseReasonOne", 0, 0, 0, {{true, 1, 1, 1, 0}, {false, 1, 0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(PowerMgmt, HoldsWithoutARowFailAndSurviveTheCallersRollback) {
    // Without a power row both calls answer -1 and leave the error code at 0.
    EXPECT_EQ(misc.MarkCloudVMNoPowerOff(4242, 1, nullptr), -1);
    EXPECT_EQ(misc.MarkCloudVMCanPowerOff(4242, 1, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 0);

    const int id = managedHost();
    {
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        // The change is not undone by the caller's rollback: the count reads 1 afterwards, and
        // after the release and its rollback it reads 0 again.
        ASSERT_EQ(misc.MarkCloudVMNoPowerOff(id, 2, &tran), 0);
        ASSERT_EQ(tran.rollbackTran(), 0);
    }
    EXPECT_EQ(power(id).UseCountForIndexServer, 1);
    {
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(misc.MarkCloudVMCanPowerOff(id, 2, &tran), 0);
        ASSERT_EQ(tran.rollbackTran(), 0);
    }
    EXPECT_EQ(power(id).UseCountForIndexServer, 0);
    EXPECT_EQ(power(id).NoPowerOff, 0);
}

TEST_F(PowerMgmt, PoweringDownAndPoweredOff) {
    // PowerStatus 4 counts as powering down and 3 does not, and a host without a power row answers
    // false.
    const int down = managedHost(0, 0, 0, 4);
    const int up = managedHost(0, 0, 0, 3);
    EXPECT_TRUE(misc.isMAPoweringDownByPowerManagement(down));
    EXPECT_FALSE(misc.isMAPoweringDownByPowerManagement(up));
    EXPECT_FALSE(misc.isMAPoweringDownByPowerManagement(4242));

    struct Case { int attribute, reason, soft, status; bool offline; };
    // Offline needs all four of Attribute 0x8000, reason 7, soft state 0 and PowerStatus 5. Each
    // of the other cases changes exactly one of them and answers false.
    for (const Case& c : {Case{0x8000, 7, 0, 5, true}, Case{0, 7, 0, 5, false}, Case{0x8000, 1, 0, 5, false},
                          Case{0x8000, 7, 1, 5, false}, Case{0x8000, 7, 0, 4, false}}) {
        const int id = managedHost(0, 0, 0, c.status);
        exec("UPDATE MMHost SET Attribute = " + std::to_string(c.attribute) + ", OfflineReason = " +
             std::to_string(c.reason) + ", MmHostSoftState = " + std::to_string(c.soft) +
             " WHERE ClientId = " + std::to_string(id));
        EXPECT_EQ(misc.isPowerMgmtMAOffline(id), c.offline)
            << c.attribute << " " << c.reason << " " << c.soft << " " << c.status;
    }
    // A power row with status 5 but no MMHost row answers false, as does an id with no row at all.
    const int noHostRow = addClient("lonely", "lonely.lab", 16);
    MMPowerMgmtHost_t orphan;
    orphan.HostId = noHostRow;
    orphan.PowerStatus = 5;
    insert<MMPowerMgmtHost>(orphan);
    EXPECT_FALSE(misc.isPowerMgmtMAOffline(noHostRow));
    EXPECT_FALSE(misc.isPowerMgmtMAOffline(4242));
}

TEST_F(PowerMgmt, FeatureSwitchAndPrunableThreshold) {
    // With no setting row the answer is 0, and a stored 2 comes back as 2.
    EXPECT_EQ(misc.isPowerManagementFeatureEnabled(), 0);  // no setting row
    setting(2);
    EXPECT_EQ(misc.isPowerManagementFeatureEnabled(), 2);

    const int full = managedHost(0x4);
    const int notFull = managedHost(0x1);
    bool reached = false;
    // Flags 0x4 answers true.
    ASSERT_EQ(misc.isPrunableDataReachedMaxThreshold(full, reached), 0);
    EXPECT_TRUE(reached);
    ASSERT_EQ(misc.isPrunableDataReachedMaxThreshold(notFull, reached), 0);
    EXPECT_TRUE(reached);  // never written false
    reached = false;
    ASSERT_EQ(misc.isPrunableDataReachedMaxThreshold(notFull, reached), 0);
    EXPECT_FALSE(reached);
    // A failing read of the power table answers -1.
    db::injectFailure("MMPowerMgmtHost", 1105);
    EXPECT_EQ(misc.isPrunableDataReachedMaxThreshold(full, reached), -1);
}

TEST_F(PowerMgmt, HypervisorWordDecidesApplicability) {
    // Without an override the host is not applicable.
    EXPECT_FALSE(misc.isHostApplicableForPowerManagement(50));
    // 0x1, 0x10, 0x20, 0x40 and 0x200 each count, and so does 0x271, which is all five together.
    // 0x4, 0x2, 0 and an unparseable word do not.
    for (const char* word : {"0x1", "0x10", "0x20", "0x40", "0x200", "0x271"}) {
        config::setOverride("VMAHyperVisor", "50", word);
        EXPECT_TRUE(misc.isHostApplicableForPowerManagement(50)) << word;
    }
    for (const char* word : {"0x4", "0x2", "0", "junk"}) {
        config::setOverride("VMAHyperVisor", "50", word);
        EXPECT_FALSE(misc.isHostApplicableForPowerManagement(50)) << word;
    }
}

// answer is the expected return value and canUpdate the expected output. line is a text that must
// be logged, or empty for none.
struct GroupCase {
    const char* title;
    int setting;          // -1: no setting row
    const char* groups;
    bool groupEnabled;    // group 10 has power management switched on
    int hostFlags;        // -1: no power-management row
    const char* hypervisor;
    int answer;
    bool canUpdate;
    const char* line;
};

class GroupChange : public PowerMgmt, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupChange, DecidesAsTheTableSays) {
    const GroupCase& c = GetParam();
    if (c.setting >= 0) setting(c.setting);
    if (c.groupEnabled) groupProperty(10);
    groupProperty(11, 0);  // a group with the feature off
    const int id = c.hostFlags >= 0 ? managedHost(c.hostFlags) : addHost("plain");
    config::setOverride("VMAHyperVisor", std::to_string(id), c.hypervisor);
    CaptureLog log;
    // canUpdate starts at the opposite value, so every case proves that the output is written,
    // even when the answer is -1.
    bool canUpdate = !c.canUpdate;
    EXPECT_EQ(misc.canUpdatePowerMgmtForclientOnCGChange(id, canUpdate, c.groups), c.answer);
    EXPECT_EQ(canUpdate, c.canUpdate);
    if (c.line[0] != '\0') {
        EXPECT_TRUE(log.contains(c.line)) << c.line;
    }
    // Every line containing the case's text must come from module "BASE    ". With an empty text
    // every line matches, so in those cases all logged lines are checked.
    for (const auto& line : log.lines()) {
        if (line.text.find(c.line) != std::string::npos) {
            EXPECT_EQ(line.module, "BASE    ");
        }
    }
    // None of these outcomes, the -1 ones included, sets the misc error code.
    EXPECT_EQ(misc.getErrorCode(), 0);
}

// A missing setting or setting 0 stops with "feature is disabled". Groups 11 and 12 have no
// enabled group, since 11 is off and 12 has no row. With setting 2, host flags 0x400 makes the
// host keep its own settings. Without a power row the hypervisor word decides: 0x20 yes, 0x4 no.
// An empty list, or one that is not plain group ids, answers -1 and logs the list exactly as
// given.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupChange,
    ::testing::Values(
        GroupCase{"FeatureMissing", -1, "10", true, 0, "0", 0, false, "Power management feature is disabled."},
        GroupCase{"FeatureOff", 0, "10", true, 0, "0", 0, false, "Power management feature is disabled."},
        GroupCase{"NoEnabledGroup", 1, "11, 12", true, 0, "0", 0, false,
                  "No power management enabled client group selected."},
        GroupCase{"GroupGovernsHost", 1, "11,10", true, 0x1, "0", 0, true, ""},
        GroupCase{"HostUsesOwnSettings", 2, "10", true, 0x400, "0", 0, false, "Use RevevEzuze settings option"},
        GroupCase{"NoRowCloudVm", 1, "10", true, -1, "0x20", 0, true, ""},
        GroupCase{"NoRowOtherHypervisor", 1, "10", true, -1, "0x4", 0, false, ""},
        GroupCase{"EmptyList", 1, "", true, 0, "0", -1, false,
                  "Failed to get client group power management information for this client groups[]."},
        GroupCase{"SqlInTheList", 1, "10) or (1=1", true, 0, "0", -1, false,
                  "Failed to get client group power management information for this client groups[10) or (1=1]."}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(PowerMgmt, GroupChangeReadsTheGroupsAtIsolationTypeFour) {
    setting(1);
    groupProperty(10);
    const int id = managedHost(0);
    bool canUpdate = false;
    // Records every statement run, so the test can read the isolation each APP_ComponentProp read
    // used. Exactly one such read must happen, at isolation 4.
    db::watchStatements(true);
    EXPECT_EQ(misc.canUpdatePowerMgmtForclientOnCGChange(id, canUpdate, "10"), 0);
    std::vector<unsigned> isolations;
    for (const db::WatchedStatement& statement : db::watchedStatements())
        if (statement.object == "APP_ComponentProp") isolations.push_back(statement.isolation);
    db::watchStatements(false);
    EXPECT_TRUE(canUpdate);
    EXPECT_EQ(isolations, (std::vector<unsigned>{4}));
}

TEST_F(PowerMgmt, GroupChangeReadFailuresAreLogged) {
    setting(1);
    groupProperty(10);
    const int id = managedHost(0);
    CaptureLog log;
    bool canUpdate = true;
    // When the group read fails, the answer is -1, canUpdate is reset to false and the log line
    // carries the database reason.
    db::injectFailure("APP_ComponentProp", 1105);
    EXPECT_EQ(misc.canUpdatePowerMgmtForclientOnCGChange(id, canUpdate, "10"), -1);
    EXPECT_FALSE(canUpdate);
    EXPECT_TRUE(log.contains("Reason:[1105,"));
    // When the power row read fails, a different line naming the client is logged.
    db::injectFailure("MMPowerMgmtHost", 1105);
    EXPECT_EQ(misc.canUpdatePowerMgmtForclientOnCGChange(id, canUpdate, "10"), -1);
    EXPECT_TRUE(log.contains("Failed to get power management information for this client[" + std::to_string(id) +
                             "]. Reason:[1105,"));
}

}  // namespace
}  // namespace mmdb::test
