// Restore tasks, jobs, data paths, cluster peers, notification users, schedules, parameters and
// the two maintenance procedures through MMMiscDB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "Db/Tbl/JMJobInfo.h"
#include "Db/Tbl/JMJobStats.h"
#include "Db/Tbl/JMJobTaskLink.h"
#include "Db/Tbl/MMDataPath.h"
#include "Db/Tbl/MMDiskHWInfo.h"
#include "Db/Tbl/MMMountPathToStorageDevice.h"
#include "Db/Tbl/NTnotificationUsers.h"
#include "Db/Tbl/SchedRestoreTaskOptions.h"
#include "Db/Tbl/SimInstalledPackages.h"
#include "Db/Tbl/TM_Task.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/Schema.h"
#include "Platform/DB/StandIns.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/MiscFixture.h"
#include "tests/support/QueryRows.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Fixture that adds two helpers to MiscFixture: a typed row insert and a raw SQL runner. Each
// fails the test with enough context to identify the statement.
class MiscJobs : public MiscFixture {
protected:
    // Binding is given explicitly and picks the table; Record is deduced from the argument. The
    // row is taken by value, so anything baseRowInsert writes back into it stays in this local
    // copy.
    template <class Binding, class Record>
    void insert(Record row) {
        // Null pointer whose static type alone tells baseRowInsert which table binding to use.
        Binding* selector = nullptr;
        int rc = 0;
        // ASSERT_EQ inside a void helper returns only from the helper, not from the calling test.
        // The message builds a throwaway Binding from nullptr just to print its table name,
        // followed by the returned rc.
        ASSERT_EQ(misc.baseRowInsert(selector, row, rc, nullptr), 0) << Binding(nullptr).getName() << " " << rc;
    }
    // Used where rows are written without a bound record type; the statement text goes into the
    // failure message.
    void sql(const std::string& text) { ASSERT_EQ(db::executeSql(text), 0) << text; }
};

// ---- Restore tasks and jobs ------------------------------------------------------------------------

TEST_F(MiscJobs, RestoreTaskOfAJobByTheLow32BitsOfItsId) {
    JMJobTaskLink_t link;
    link.jobId = 77;
    link.opType = 5;
    link.rstTaskID = 9;
    insert<JMJobTaskLink>(link);

    ZKOpType opType{};
    long taskId = 0;
    // The id passed is (5 << 32) | 77 = 21474836557. Only its low 32 bits, 77, have to match the
    // stored jobId, so the high word does not stop the match.
    ASSERT_EQ(misc.getRestoreTask((5LL << 32) | 77, opType, taskId, nullptr), 0);
    EXPECT_EQ(opType, 5);
    EXPECT_EQ(taskId, 9);

    // Outputs are preset to non-zero so the test can see that a missing row resets both to 0 while
    // the call still returns 0.
    opType = static_cast<ZKOpType>(3);
    taskId = 3;
    ASSERT_EQ(misc.getRestoreTask(78, opType, taskId, nullptr), 0);  // no row: no failure
    EXPECT_EQ(opType, 0);
    EXPECT_EQ(taskId, 0);

    // From here every open of JMJobTaskLink fails with error 1105.
    db::injectFailure("JMJobTaskLink", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(misc.getRestoreTask(77, opType, taskId, nullptr), -1);
    // getRestoreTask records no status of its own on a failed open, so the error code stays 0.
    EXPECT_EQ(misc.getErrorCode(), 0);  // no status of its own
}

TEST_F(MiscJobs, RestoreTaskOptionsReadTheirLeadingNumber) {
    // One SchedRestoreTaskOptions row: restore task, option name and its text value.
    struct Option {
        int task;
        const char* name;
        const char* value;
    };
    // The values cover a number followed by letters, plain digits, text with no leading digit and
    // a negative number.
    for (const Option& o : {Option{1, "DATA_MOVER_ID", "12abc"}, Option{1, "DRIVE_POOL_ID", "34"},
                            Option{2, "DATA_MOVER_ID", "abc"}, Option{3, "DRIVE_POOL_ID", "-7"}}) {
        SchedRestoreTaskOptions_t row;
        row.restoreTaskId = o.task;
        // snprintf cuts the name to the fixed field and always terminates it.
        std::snprintf(row.name, sizeof row.name, "%s", o.name);
        std::snprintf(row.value, sizeof row.value, "%s", o.value);
        insert<SchedRestoreTaskOptions>(row);
    }
    struct Case {
        long task;
        bool dataMover;
        int expected;
    };
    // Expected values trace the leading-number parse: "12abc" gives 12, "34" gives 34, "abc" gives
    // 0 and "-7" gives -7. Task 3 has no DATA_MOVER_ID row and task 9 has no rows, so both give 0
    // while returning 0.
    for (const Case& c : {Case{1, true, 12}, Case{1, false, 34}, Case{2, true, 0}, Case{3, false, -7},
                          Case{3, true, 0}, Case{9, false, 0}}) {
        // Preset to -99 so that a lookup finding nothing has to visibly write 0.
        int value = -99;
        // Per the rows above, getRestoreRevevEzuze reads the DATA_MOVER_ID option and
        // getRestoreDrivePool the DRIVE_POOL_ID option of the same task.
        const int answer = c.dataMover ? misc.getRestoreRevevEzuze(c.task, value, nullptr)
                                       : misc.getRestoreDrivePool(c.task, value, nullptr);
        EXPECT_EQ(answer, 0) << c.task;
        EXPECT_EQ(value, c.expected) << c.task << (c.dataMover ? " data mover" : " drive pool");
    }
    // Even a failed open, which returns -1, resets the output to 0.
    db::injectFailure("SchedRestoreTaskOptions", 1105, {.operations = db::Op::Open});
    int value = -99;
    EXPECT_EQ(misc.getRestoreRevevEzuze(1, value, nullptr), -1);
    EXPECT_EQ(value, 0);
}

// Reads run without a transaction read at isolation type 4; on a transaction they keep its own.
TEST_F(MiscJobs, ReadsWithoutATransactionSetIsolationTypeFour) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // The first pass reads with no transaction and the second with the open one.
    for (DBtran* used : {static_cast<DBtran*>(nullptr), &tran}) {
        // Each pass must see exactly its four opens, in call order, to match the expected list.
        db::watchStatements(true);
        ZKOpType opType{};
        long taskId = 0;
        int value = 0;
        std::vector<unsigned long> users;
        ASSERT_EQ(misc.getRestoreTask(77, opType, taskId, used), 0);
        ASSERT_EQ(misc.getRestoreRevevEzuze(9, value, used), 0);
        ASSERT_EQ(misc.getRestoreDrivePool(9, value, used), 0);
        ASSERT_EQ(misc.getUsersForMediaInMailSlotAlert(users, used), 0);
        std::vector<std::pair<std::string, unsigned>> seen;
        for (const db::WatchedStatement& statement : db::watchedStatements())
            if (statement.operation == db::Op::Open) seen.emplace_back(statement.object, statement.isolation);
        // The expected isolation per open is 4 without a transaction and 0 when the caller's
        // transaction is passed.
        const unsigned expected = used == nullptr ? 4 : 0;
        // getRestoreDrivePool opens SchedRestoreTaskOptions a second time, and the mail-slot user
        // read opens NTnotificationUsers last.
        EXPECT_EQ(seen, (std::vector<std::pair<std::string, unsigned>>{{"JMJobTaskLink", expected},
                                                                        {"SchedRestoreTaskOptions", expected},
                                                                        {"SchedRestoreTaskOptions", expected},
                                                                        {"NTnotificationUsers", expected}}));
    }
    db::watchStatements(false);
}

TEST_F(MiscJobs, JobStatusOfTheOwnInstallation) {
    // Jobs 77 and 79 both have state 1, but only job 77 combines it with tarrovinId 2; job 78 has
    // state 0.
    for (auto [job, tarrovin, state] : {std::tuple{77, 2, 1}, std::tuple{78, 2, 0}, std::tuple{79, 3, 1}}) {
        JMJobInfo_t row;
        row.jobId = job;
        row.tarrovinId = tarrovin;
        row.state = state;
        insert<JMJobInfo>(row);
    }
    struct Case {
        long long jobId;
        bool flag;
    };
    // (3 << 32) | 77 still reaches job 77 through its low 32 bits and answers true. Job 79 answers
    // false because of its tarrovinId 3, and job 80 because no row exists; all four return 0.
    for (const Case& c : {Case{(3LL << 32) | 77, true}, Case{78, false}, Case{79, false}, Case{80, false}}) {
        // The flag is preset to the opposite of the expectation, so each case must write it.
        bool flag = !c.flag;
        EXPECT_EQ(misc.getJobStatus(c.jobId, flag), 0) << c.jobId;
        EXPECT_EQ(flag, c.flag) << c.jobId;
    }
    db::injectFailure("JMJobInfo", 1105, {.operations = db::Op::Open});
    bool flag = true;
    // A failed open returns -1 and also clears a flag that was preset to true.
    EXPECT_EQ(misc.getJobStatus(77, flag), -1);
    EXPECT_FALSE(flag);
}

TEST_F(MiscJobs, JobOperationType) {
    JMJobStats_t stats;
    stats.jobId = 5;
    stats.tarrovinId = 2;
    // opType 80 is stored so that the value read back differs from the preset 1.
    stats.opType = 80;
    insert<JMJobStats>(stats);

    ZKOpType opType = static_cast<ZKOpType>(1);
    ASSERT_EQ(misc.getJobOpType(5, opType), 0);
    EXPECT_EQ(opType, 80);

    // The no-job sentinel answers without touching the table.
    db::injectFailure("JMJobStats", 1105, {.operations = db::Op::Any, .failCount = 100});
    // -123456 is the no-job sentinel; with every JMJobStats operation armed to fail (failCount
    // 100), it still returns 0 and opType 0.
    ASSERT_EQ(misc.getJobOpType(-123456, opType), 0);
    EXPECT_EQ(opType, 0);
    // Cleared so that the next lookup reaches the real, empty table.
    db::clearInjectedFailures();

    CaptureLog log;
    opType = static_cast<ZKOpType>(1);
    // Job 6 has no row: the call returns -1, resets opType to 0 and logs error 100, while
    // getErrorCode stays 0.
    EXPECT_EQ(misc.getJobOpType(6, opType), -1);
    EXPECT_EQ(opType, 0);
    EXPECT_TRUE(log.contains("Failed to find the OpType for JobID[6]. Error[100:"));
    EXPECT_EQ(misc.getErrorCode(), 0);
}

TEST_F(MiscJobs, BackupJobInfo) {
    // The lookup is keyed by job and tarrovinId together. The same job 11 asked for under 3 is not
    // found and records status 261.
    JMBkpJobInfo_t row;
    row.jobId = 11;
    row.tarrovinId = 2;
    row.numStreams = 4;
    insert<JMBkpJobInfo>(row);
    JMBkpJobInfo_t read;
    ASSERT_EQ(misc.getBkpJobInfo(11, 2, read, nullptr), 0);
    EXPECT_EQ(read.numStreams, 4);
    EXPECT_EQ(misc.getBkpJobInfo(11, 3, read, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 261);
}

TEST_F(MiscJobs, IncrementalStoragePolicyOfASubClient) {
    // Sub-client 1: data policy only; 2: log policy equal to data; 3: a log policy of its own.
    for (auto [id, data, logPolicy] : {std::tuple{1, 10, 0}, std::tuple{2, 10, 10}, std::tuple{3, 10, 20}}) {
        APP_Application_t row;
        row.id = id;
        row.dataArchGrpID = data;
        row.logArchGrpID = logPolicy;
        insert<APP_Application>(row);
    }
    struct Case {
        int subClient, policy, level;
        bool notUsed;
    };
    // The expected return is true when the given policy does not match the one chosen for the
    // level. Level 1 compares the data policy, so 1/11 and 3/20 give true. Level 4 compares the
    // log policy, falling back to the data policy when the log policy is 0: 1/10/4 gives false and
    // 3/10/4 gives true. Unknown sub-client 9 gives true.
    for (const Case& c : {Case{1, 10, 1, false}, Case{1, 11, 1, true}, Case{1, 10, 4, false}, Case{2, 10, 4, false},
                          Case{3, 10, 1, false}, Case{3, 20, 1, true}, Case{3, 10, 4, true}, Case{3, 20, 4, false},
                          Case{9, 10, 1, true}}) {
        EXPECT_EQ(misc.isIncrementalSPUsedByJob(c.subClient, c.policy, c.level), c.notUsed)
            << c.subClient << "/" << c.policy << "/" << c.level;
    }

    // The sub-client read runs at isolation type 4 also inside a caller's transaction.
    APP_Application_t read;
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    db::watchStatements(true);
    ASSERT_EQ(misc.getSubClientInfo(3, read, &tran), 0);
    const auto watched = db::watchedStatements();
    db::watchStatements(false);
    ASSERT_EQ(tran.commitTran(), 0);
    EXPECT_EQ(read.logArchGrpID, 20);
    ASSERT_FALSE(watched.empty());
    EXPECT_EQ(watched[0].isolation, 4u);
    // An unknown sub-client returns -1 with status 261.
    EXPECT_EQ(misc.getSubClientInfo(9, read, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 261);

    // A failing Count makes the check return false, the same answer as a match, and records status
    // 262.
    db::injectFailure("APP_Application", 1105, {.operations = db::Op::Count});
    EXPECT_FALSE(misc.isIncrementalSPUsedByJob(1, 11, 1));
    EXPECT_EQ(misc.getErrorCode(), 262);
}

// ---- Data paths ------------------------------------------------------------------------------------

TEST_F(MiscJobs, DataPathsOfASubClientByPrecedence) {
    // Data path: copy, host, Flag.
    for (auto [copy, host, flag] : {std::tuple{5, 7, 4}, std::tuple{5, 8, 5}, std::tuple{5, 7, 0}, std::tuple{6, 7, 4}}) {
        // The data paths are taken as ids 1 to 4 in insert order. Flag values 4 and 5 share the 4
        // bit; path 3 with Flag 0 is left out of every list below.
        MMDataPath_t path;
        path.CopyId = copy;
        path.HostClientId = host;
        path.Flag = flag;
        insert<MMDataPath>(path);
    }
    // Entries of sub-client 100, data type 1: data path, precedence, own flags.
    for (auto [path, precedence, flags] : {std::tuple{1, 3, 0}, std::tuple{2, 1, 0}, std::tuple{3, 2, 4}, std::tuple{4, 4, 0}}) {
        // Entries reference those four paths. Sorted by precedence, the order is path 2 (1), path
        // 3 (2), path 1 (3), path 4 (4).
        APP_AppToDataPath_t entry;
        entry.componentNameId = 100;
        entry.dataType = 1;
        entry.dataPathId = path;
        entry.precedence = precedence;
        entry.flags = flags;
        insert<APP_AppToDataPath>(entry);
    }
    // Reduces each returned array to its dataPathId values so lists compare by path id in returned
    // order.
    auto ids = [&](APP_AppToDataPath_t*& list, int count) {
        return listed(misc, list, count, &APP_AppToDataPath_t::dataPathId);
    };
    APP_AppToDataPath_t* list = nullptr;
    int count = 0;
    // Copy 5 holds paths 1, 2 and 3. Path 3 drops out on its Flag, and the remaining two come back
    // by precedence as 2, 1.
    ASSERT_EQ(misc.getDataPathListByCopyForSC(5, 100, 1, 0, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{2, 1}));
    // Adding host 7 leaves only path 1, because path 2 is on host 8.
    ASSERT_EQ(misc.getDataPathListByCopyAndClientForSC(5, 7, 100, 1, 0, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{1}));
    // The data path's own Flag decides, not the entry's flags (path 3 is flagged only there).
    ASSERT_EQ(misc.getDataPathListForSC(100, 1, 0, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{2, 1, 4}));

    // The count is 4 because it includes path 3, so the Flag filter that shapes the lists does not
    // apply to the count.
    ASSERT_EQ(misc.getDataPathCountForSC(100, 1, 0, count), 0);
    EXPECT_EQ(count, 4);
    // No paths on copy 9: the call succeeds with a null list and count 0.
    ASSERT_EQ(misc.getDataPathListByCopyForSC(9, 100, 1, 0, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    // Outside any transaction even when the caller has one.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(misc.getDataPathListByCopyForSC(5, 100, 1, 0, list, count, &tran), 0);
    // The same two paths as the read without a transaction.
    EXPECT_EQ(count, 2);
    // DeleteList takes the caller's file and line along with the list.
    misc.DeleteList(list, __FILE__, __LINE__);
    tran.rollbackTran();

    // A failed open returns -1, records status 283 and sets the list back to null.
    db::injectFailure("APP_AppToDataPath", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(misc.getDataPathListForSC(100, 1, 0, list, count, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 283);
    EXPECT_EQ(list, nullptr);
}

// ---- Cluster peers and nodes -----------------------------------------------------------------------

TEST_F(MiscJobs, PeersOfAMountPathAreAppendedByClientId) {
    // Clients are taken as ids 1 to 4 with hosts host1 to host4; host ids in the disk rows below
    // refer to them.
    for (int i = 1; i <= 4; ++i) addClient("c" + std::to_string(i), "host" + std::to_string(i), 16);
    MMMountPathToStorageDevice_t link;
    link.MountPathId = 1;
    link.DeviceId = 50;
    insert<MMMountPathToStorageDevice>(link);
    // Host, device, flags: hosts 1 and 3 see device 50 with bit 1 (host 3 twice).
    for (auto [host, device, flags] : {std::tuple{3, 50, 1}, std::tuple{1, 50, 3}, std::tuple{2, 50, 0},
                                       std::tuple{4, 51, 1}, std::tuple{3, 50, 1}}) {
        MMDiskHWInfo_t disk;
        disk.hostId = host;
        disk.deviceId = device;
        disk.flags = flags;
        insert<MMDiskHWInfo>(disk);
    }
    // Starts with one entry to show that peers are appended, not substituted.
    std::vector<std::string> hosts{"kept"};
    ASSERT_EQ(misc.getPeersInClusterForMountPathId(1, hosts, nullptr), 0);
    // host3 appears once although two of its disk rows match. host2 is excluded because its flags
    // lack bit 1, and host4 because device 51 is not linked to mount path 1.
    EXPECT_EQ(hosts, (std::vector<std::string>{"kept", "host1", "host3"}));

    // A failed open of APP_Client returns -1 and leaves the three earlier entries in place.
    db::injectFailure("APP_Client", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(misc.getPeersInClusterForMountPathId(1, hosts, nullptr), -1);
    EXPECT_EQ(hosts.size(), 3u);
}

// Two clients each get a tarrovin entry, so updateActiveNode has an installation to find and a
// second client whose packages it must not touch.
class ActiveNode : public MiscJobs {
protected:
    void SetUp() override {
        MiscJobs::SetUp();
        // addClient returns the new client's id, which is kept for the package rows and the reads
        // below.
        client = addClient("cluster", "cluster.host", 16);
        other = addClient("other", "other.host", 16);
        addTarrovin(1, other, 1);
        addTarrovin(2, client, 1);  // id 2: the own installation
    }
    // Inserts one installed package of a client, with its node name and IsActive value.
    void addPackage(int clientId, int package, const char* node, int active) {
        SimInstalledPackages_t row;
        row.ClientId = clientId;
        row.simPackageID = package;
        std::snprintf(row.Node, sizeof row.Node, "%s", node);
        row.IsActive = active;
        insert<SimInstalledPackages>(row);
    }
    // IsActive of each package of a client, by package.
    std::vector<int> active(int clientId) {
        // Reads the rows package by package. state carries the cursor between getNextRow calls,
        // and the loop stops at the first non-zero return.
        SimInstalledPackages binding(nullptr);
        binding.setWhere("ClientId = %d", clientId);
        binding.setOrderBy("simPackageID");
        std::vector<int> out;
        int state = 0;
        while (getNextRow(binding, &state, -1, 0) == 0) out.push_back(binding.getDataPtr()->IsActive);
        return out;
    }
    // Set in SetUp; 0 until then.
    int client = 0;
    int other = 0;
};

TEST_F(ActiveNode, TheNamedNodeAndNodelessRowsBecomeActiveOthersInactive) {
    // The quote in node'1 must survive as part of the name; the second update below matches it.
    addPackage(client, 1, "node'1", 1);
    addPackage(client, 2, "node2", 0);
    addPackage(client, 3, "", 0);
    addPackage(other, 1, "node'1", 0);
    // Activating node2 gives package 1 → 0, package 2 → 1 and the nodeless package 3 → 1. The
    // other client's package with the same node'1 name stays 0.
    ASSERT_EQ(misc.updateActiveNode("node2", nullptr), 0);
    EXPECT_EQ(active(client), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(active(other), (std::vector<int>{0}));
    // Switching back: package 1 → 1 and package 2 → 0, while the nodeless package stays 1.
    ASSERT_EQ(misc.updateActiveNode("node'1", nullptr), 0);
    EXPECT_EQ(active(client), (std::vector<int>{1, 0, 1}));
}

TEST_F(ActiveNode, ANodeNamedLikeADateIsActivated) {
    addPackage(client, 1, "node1", 1);
    // A node name shaped like a timestamp is still matched as plain text.
    addPackage(client, 2, "2024-01-05 10:00:00", 0);
    ASSERT_EQ(misc.updateActiveNode("2024-01-05 10:00:00", nullptr), 0);
    EXPECT_EQ(active(client), (std::vector<int>{0, 1}));
}

TEST_F(ActiveNode, AFailedSecondUpdateLeavesTheOldActiveNode) {
    addPackage(client, 1, "node1", 1);
    addPackage(client, 2, "node2", 0);
    // The first Update passes and the second fails.
    db::injectFailure("simInstalledPackages", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(misc.updateActiveNode("node2", nullptr), -1);
    // The call returns -1 with status 289, and the change from the first, successful update does
    // not persist.
    EXPECT_EQ(misc.getErrorCode(), 289);
    EXPECT_EQ(active(client), (std::vector<int>{1, 0}));
}

TEST_F(ActiveNode, TheCallersTransactionDecides) {
    addPackage(client, 1, "node1", 1);
    addPackage(client, 2, "node2", 0);
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // Given the caller's transaction, updateActiveNode keeps nothing on its own: the rollback
    // restores both rows.
    ASSERT_EQ(misc.updateActiveNode("node2", &tran), 0);
    tran.rollbackTran();
    EXPECT_EQ(active(client), (std::vector<int>{1, 0}));
}

TEST_F(MiscJobs, ActiveNodeNeedsTheOwnInstallation) {
    // This fixture adds no tarrovin entries, so the method finds no installation and fails with
    // 261.
    EXPECT_EQ(misc.updateActiveNode("node1", nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 261);
}

// ---- Notifications, schedules, parameters ----------------------------------------------------------

TEST_F(MiscJobs, UsersOfTheMailSlotAlertAreAppended) {
    // Rules 1 and 2 carry the value 18, and the criteria give rules 1 and 3 the value 10.
    sql("INSERT INTO ntnotificationrule VALUES (1, 18), (2, 18), (3, 19)");
    sql("INSERT INTO ntselcriteria VALUES (1, 10), (2, 11), (3, 10)");
    // Rule, user, escalation level: rule 1 alone matches both conditions.
    for (auto [rule, user, level] : {std::tuple{1, 5, 0}, std::tuple{1, 5, 1}, std::tuple{1, -1, 0},
                                     std::tuple{2, 7, 0}, std::tuple{3, 8, 0}}) {
        NTnotificationUsers_t row;
        row.NTnotificationID = rule;
        row.userId = user;
        row.escalationLevel = level;
        insert<NTnotificationUsers>(row);
    }
    // Starts with 99 so the test can check that users are appended.
    std::vector<unsigned long> users{99};
    ASSERT_EQ(misc.getUsersForMediaInMailSlotAlert(users, nullptr), 0);
    ASSERT_EQ(users.size(), 4u);
    EXPECT_EQ(users[0], 99u);
    std::vector<unsigned long> added(users.begin() + 1, users.end());
    std::sort(added.begin(), added.end());
    // Every user row of rule 1 is added, duplicates included: user 5 appears at levels 0 and 1.
    // The -1 user comes back as 4294967295, that is, -1 read as a 32-bit unsigned value and then
    // widened.
    EXPECT_EQ(added, (std::vector<unsigned long>{5, 5, 4294967295ul}));

    // The first fetch passes and the second fails: the call returns -1, but the user fetched
    // before the failure is already appended.
    db::injectFailure("NTnotificationUsers", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    std::vector<unsigned long> partial;
    EXPECT_EQ(misc.getUsersForMediaInMailSlotAlert(partial, nullptr), -1);
    EXPECT_EQ(partial.size(), 1u);
}

TEST_F(MiscJobs, SchedulesOfALibraryAreMarkedDeleted) {
    for (int task = 1; task <= 3; ++task) {
        TM_Task_t row;
        std::snprintf(row.taskName, sizeof row.taskName, "task %d", task);
        insert<TM_Task>(row);
    }
    // Subtasks 10, 11 and 12 belong to tasks 1, 2 and 3, with 5, 5 and 6 in the third column.
    sql("INSERT INTO TM_SubTask VALUES (10, 1, 5), (11, 2, 5), (12, 3, 6)");
    // Only subtask 10 has both the second argument 5 and option text '7': subtask 11 has '8', and
    // subtask 12 has 6 instead of 5. So only task 1 is marked deleted.
    sql("INSERT INTO TM_SubTaskOptions VALUES (10, 270662226, '7'), (11, 270662226, '8'), (12, 270662226, '7')");
    ASSERT_EQ(misc.deleteAssociatedScheduleToLibrary(7, 5, nullptr), 0);
    ASSERT_EQ(misc.deleteAssociatedScheduleToLibrary(42, 5, nullptr), 0);  // none: no failure
    std::vector<int> deleted;
    for (int task = 1; task <= 3; ++task) {
        TM_Task binding(nullptr);
        binding.setWhere("taskId = %d", task);
        // Reads each task back by id to collect its deleted field.
        ASSERT_EQ(getOneRow(binding, false, -1, 0), 0);
        deleted.push_back(binding.getDataPtr()->deleted);
    }
    EXPECT_EQ(deleted, (std::vector<int>{1, 0, 0}));

    // A failed Update of TM_Task returns -1.
    db::injectFailure("TM_Task", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(misc.deleteAssociatedScheduleToLibrary(7, 5, nullptr), -1);
}

TEST_F(MiscJobs, TheMediaPasswordRowIsHandedOverAndNeverLogged) {
    ZTGlobalParam_t row;
    // With no MediaPassword row yet, the call returns -1 with status 261.
    EXPECT_EQ(misc.getGlobalParamsPasswordInfo(row, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), 261);

    // The doubled quote stores a single quote inside the value; the other parameter must not be
    // picked instead.
    sql("INSERT INTO ZTGlobalParam (name, value) VALUES ('OtherParam', 'x'), ('MediaPassword', 'pa''ss-42')");
    CaptureLog log;
    ASSERT_EQ(misc.getGlobalParamsPasswordInfo(row, nullptr), 0);
    EXPECT_STREQ(row.name, "MediaPassword");
    // value is a pointer field that the call fills, so it is checked for null before comparing.
    ASSERT_NE(row.value, nullptr);
    EXPECT_STREQ(row.value, "pa'ss-42");
    EXPECT_FALSE(log.contains("pa'ss-42"));
}

// ---- Maintenance procedures ------------------------------------------------------------------------

TEST_F(MiscJobs, PruneDataAnswersWhatTheProcedureReports) {
    CaptureLog log;
    // The first call returns 0 and logs the success line.
    EXPECT_EQ(misc.pruneData(nullptr), 0);
    EXPECT_TRUE(log.contains("Successfully Pruned data for MM tables."));

    // The replacement procedure returns rc 0 but reports a row with DB error 3, mmError 0 and a
    // text. The reported row decides: the call fails, and the text becomes the last error text.
    db::registerProcedure("MMPruneData", [](db::ProcedureCall&) {
        return db::ProcedureResult{.rc = 0, .rows = {{std::int64_t{3}, std::int64_t{0}, std::string{"table locked"}}},
                                   .error = {}};
    });
    EXPECT_EQ(misc.pruneData(nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_PROCEDURE_FAILED);
    EXPECT_STREQ(misc.getLastErrorText(), "table locked");
    EXPECT_TRUE(log.contains("Failed to run proc MMPruneData due to DB error[3] mmError[0], errorString [table locked]."));

    // When the call itself fails, only the DB error form of the message is logged.
    db::injectFailure("MMPruneData", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(misc.pruneData(nullptr), -1);
    EXPECT_TRUE(log.contains("Failed to run proc MMPruneData due to DB error ["));
}

TEST_F(MiscJobs, SearchCoreFiguresReachTheProcedure) {
    CaptureLog log;
    // 2^63 + 5 = 9223372036854775813, one past the signed 64-bit range by 5 + 1.
    const unsigned long long huge = (1ULL << 63) + 5;
    // Arguments are client 4, core 9, collection size, free 200, occupied 300, then 13 to 19 and
    // no transaction.
    ASSERT_EQ(misc.updateMASearchServerCoreCollectionInfo(4, 9, huge, 200, 300, 13, 14, 15, 16, 17, 18, 19, nullptr), 0);
    EXPECT_TRUE(log.contains("CoreId [9], ClientId [4], CollectionSize [9223372036854775813], freeSpace [200], and "
                             "occupiedSpace [300]."));
    // Unsigned figures pass bit for bit into the signed 64-bit arguments; the database records them.
    const auto recorded = queryRows(
        "SELECT ClientId, CoreId, Text3, Text4, Figure5, Figure6, Figure7, Figure8, CollectionSize, FreeSpace, "
        "OccupiedSpace, Text12, Figure13, Figure14, Figure15, Figure16, Figure17, Figure18, Figure19 "
        "FROM JZ5SearchServerCoreInfo");
    ASSERT_EQ(recorded.size(), 1u);
    // The collection size comes back as 9223372036854775813 − 2^64 = −9223372036854775803. The
    // values 13 to 19 land in Figure13 to Figure19 in argument order.
    EXPECT_EQ(rowText(recorded[0]), "4,9,,,-1,-1,0,0,-9223372036854775803,200,300,,13,14,15,16,17,18,19");

    // The procedure refuses core id 0 with error 1 and its own text, so the call returns -1 with
    // the procedure-failed status.
    EXPECT_EQ(misc.updateMASearchServerCoreCollectionInfo(4, 0, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_PROCEDURE_FAILED);
    EXPECT_TRUE(log.contains("CoreId [0], ClientId [4] due to error [1], errorString [Invalid core id [0].]."));

    // A failure of the call itself logs the DB error form of the message instead.
    db::injectFailure("JZ5UpdateSearchServerCoreInfo", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(misc.updateMASearchServerCoreCollectionInfo(4, 9, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, nullptr), -1);
    EXPECT_TRUE(log.contains("CoreId [9], ClientId [4] due to DB error ["));
}

}  // namespace
}  // namespace mmdb::test
