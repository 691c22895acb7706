// The embedded database's own procedures on their tables, without test doubles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Db/Cursor/MMCheckReconPruneAuthCodeCur.h"
#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/QueryRows.h"
#include "tests/support/TestDatabase.h"

namespace mmdb::test {
namespace {

// Runs stored procedures of the embedded database directly on tables filled through SQL. It covers
// the off-site action listing and its alert sender, the auxiliary-copy, backup-copy and
// content-index fallen-behind alerts, and the prune authorisation code check. A fake clock fixed
// at kNow makes ages exact: a file aged d days gets cTime kNow - d * kDay. The helpers build a
// storage policy, its copies, and archive files with one copy row for each listed copy. Results
// are compared as comma-joined rows, in the order each procedure returns them.
constexpr std::int64_t kNow = 1'700'000'000;
constexpr std::int64_t kDay = 86'400;

class EmbeddedProcedures : public TestDatabase {
protected:
    void sql(const std::string& statement) { ASSERT_EQ(db::executeSql(statement), 0) << statement; }

    // Calls a procedure with the given inputs and renders each row as text, so whole results
    // compare as string vectors.
    std::vector<std::string> call(const std::string& procedure, std::vector<db::SqlValue> inputs = {}) {
        std::vector<std::string> rows;
        for (const db::ResultRow& row : callRows(procedure, std::move(inputs))) rows.push_back(rowText(row));
        return rows;
    }

    // A storage policy with its primary copy and the copies given, and archive files of jobs:
    // file (id, job, age in days, size) on the copies listed.
    void policy(int id, int primary, int snapshot, int alertDays, int alertGB) {
        sql("INSERT INTO ArchGroup (id, name, defaultCopy, defaultSnapCopy, AuxCopyAlertDays, AuxCopyAlertGB) VALUES (" +
            std::to_string(id) + ", 'sp" + std::to_string(id) + "', " + std::to_string(primary) + ", " +
            std::to_string(snapshot) + ", " + std::to_string(alertDays) + ", " + std::to_string(alertGB) + ")");
    }
    void copy(int id, int policyId, int active, int isSnap) {
        sql("INSERT INTO ArchGroupCopy (id, archGroupId, name, isActive, isSnapCopy) VALUES (" + std::to_string(id) +
            ", " + std::to_string(policyId) + ", 'copy" + std::to_string(id) + "', " + std::to_string(active) + ", " +
            std::to_string(isSnap) + ")");
    }
    void file(int id, int job, int ageDays, long long size, std::vector<int> copies, int indexed = 0) {
        // tarrovinId is always 2 and appId is the job number mod 3; contentIndexTime 0 marks a
        // file as never indexed.
        sql("INSERT INTO ArchFile (id, tarrovinId, jobId, appId, cTime, contentIndexTime) VALUES (" +
            std::to_string(id) + ", 2, " + std::to_string(job) + ", " + std::to_string(job % 3) + ", " +
            std::to_string(kNow - ageDays * kDay) + ", " + std::to_string(indexed) + ")");
        // Adds one valid copy row for each listed copy, each with the file's full size.
        for (int c : copies)
            sql("INSERT INTO ArchFileCopy (archFileId, tarrovinId, archCopyId, isValid, physicalSize) VALUES (" +
                std::to_string(id) + ", 2, " + std::to_string(c) + ", 1, " + std::to_string(size) + ")");
    }

    // Holds the database clock at kNow for every test of the fixture.
    FakeTimeSource clock{kNow};
};

TEST_F(EmbeddedProcedures, OffSiteActionsListOneRowPerMediaOfEachPendingAction) {
    sql("INSERT INTO UMUsers (id, login) VALUES (4, 'admin')");
    sql("INSERT INTO MMExportLocation (ExportLocationId, ExportLocation) VALUES (1, 'site'), (2, 'van'), (3, 'vault')");
    sql("INSERT INTO KQPolicy (PolicyId, PolicyName) VALUES (6, 'weekly')");
    sql("INSERT INTO KQAction (ActionId, PolicyId, UserId, SourceId, InTransitId, DestinationId, ContainerId, ActionType, "
        "ActionState, ActionStartTime) VALUES (20, 6, 4, 1, 2, 3, 8, 3, 2, 0), (21, 6, 9, 1, 2, 3, 0, 5, 2, 1), "
        "(22, 6, 4, 1, 2, 3, 0, 3, 1, 0)");
    sql("INSERT INTO KQActionMedia (ActionId, MediaId) VALUES (20, 7), (20, 5), (22, 9)");

    // Actions 20 and 21 are in state 2 and are listed; action 22, in state 1, is not. Action 20
    // gives one row per media, 5 before 7. Action 21 has no media and gives a single row with
    // media 0, and its user 9 has no login, so that column is empty.
    EXPECT_EQ(call("MMS2GetKQAlerts", {std::int64_t{2}}),
              (std::vector<std::string>{"3,admin,20,5,site,van,vault,site,8,6,weekly",
                                        "3,admin,20,7,site,van,vault,site,8,6,weekly",
                                        "5,,21,0,site,van,vault,van,0,6,weekly"}));

    // The sender turns them into one alert per action.
    CaptureEvents captured;
    MMDebug logger;
    MMAlertsDB alerts(logger);
    // The sender groups the listed rows by action, so two alerts come out for three rows.
    EXPECT_EQ(alerts.SendKQAlerts(), 0);
    const auto sent = captured.alerts();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].fields.condition, 5) << "the action without media goes at once";
    EXPECT_EQ(sent[1].fields.mediaIdList, (std::vector<int>{5, 7}));
    EXPECT_EQ(sent[1].fields.kqInitiator, "admin");
}

TEST_F(EmbeddedProcedures, AuxiliaryCopiesBehindByAgeOrSize) {
    policy(1, 10, 0, 2, 0);  // behind after two days
    copy(10, 1, 1, 0);
    copy(11, 1, 1, 0);
    copy(12, 1, 0, 0);  // inactive: never listed
    file(100, 7, 3, 1000, {10});
    file(101, 8, 1, 500, {10});
    file(102, 9, 5, 700, {10, 11});
    policy(2, 20, 0, 0, 1);  // behind from 1 GB
    copy(20, 2, 1, 0);
    copy(21, 2, 1, 0);
    file(200, 10, 0, 1LL << 30, {20});
    policy(3, 30, 0, 0, 0);  // no threshold: never behind
    copy(30, 3, 1, 0);
    copy(31, 3, 1, 0);
    file(300, 11, 30, 1, {30});

    // Policy 1's copy 11 lacks files 100 and 101, 1000 + 500 = 1500 bytes, the oldest 3 days or 72
    // hours old, past the two-day threshold. Copy 12 is inactive and copy 10 is the primary.
    // Policy 2's copy 21 lacks one file of 1 << 30 bytes, reaching the 1 GB threshold. Policy 3
    // sets neither threshold, so its lagging copy 31 is not listed.
    EXPECT_EQ(call("archAuxCopyFallenBehindAlert", {std::int64_t{0}}),
              (std::vector<std::string>{
                  "1,sp1,11,copy11,1500,0,2," + std::to_string(kNow - 3 * kDay) + ",72,2,1,0",
                  "2,sp2,21,copy21,1073741824,0,1," + std::to_string(kNow) + ",0,1,2,0"}));
}

TEST_F(EmbeddedProcedures, SnapshotJobsWaitingForTheBackupCopyAndUnindexedJobs) {
    policy(1, 10, 12, 0, 0);
    copy(10, 1, 1, 0);
    copy(12, 1, 1, 1);
    file(100, 7, 0, 10, {12});      // snapshot only
    file(101, 7, 0, 10, {12});      // same job
    file(102, 8, 0, 10, {12, 10});  // copied
    file(103, 9, 2, 40, {10});      // on the primary copy, never indexed, two days old
    file(104, 9, 2, 2, {10}, 1);    // indexed
    file(105, 6, 0, 5, {10});       // too recent to be behind
    // Job 7 is only on snapshot copy 12 and counts once despite having two files; job 8 also has a
    // backup copy, so the count is 1.
    EXPECT_EQ(call("ArchBackupCopyFallenBehindAlert", {std::int64_t{0}}),
              (std::vector<std::string>{"1,sp1,12,copy12,1"}));
    // Only file 103 counts: 40 bytes, two days old and not indexed. File 104 is indexed and file
    // 105 is too recent.
    EXPECT_EQ(call("archContentIndexFallenBehindAlert"),
              (std::vector<std::string>{"1,sp1,40,1," + std::to_string(kNow - 2 * kDay)}));
}

TEST_F(EmbeddedProcedures, PruneAuthorisationCodeValidatesOnlyWithTheInstallationsSecret) {
    const auto isValid = [](int store) {
        MMCheckReconPruneAuthCodeCur cursor(nullptr);
        cursor.setValues(store);
        // Each check must find exactly one row, whether or not it validates.
        EXPECT_EQ(getOneRow(cursor, false, -1, 0), 0);
        return cursor.getDataPtr()->isValid;
    };
    // SHA-1 of "7" "55" "s3cret", first four bytes, top bit cleared.
    constexpr long long kCode = 1492528880;
    sql("INSERT INTO APP_Tarrovin (id, number) VALUES (2, 55)");
    // Stores 7 and 8 carry the same code. Store 8 fails because the store id enters the code,
    // store 9 has code 0, and store 10 has no property row at all.
    sql("INSERT INTO MMEntityProp (EntityId, EntityType, propertyName, longlongVal, TarrovinId) VALUES "
        "(7, 3, 'DDBRecoveryPruneAuthCode', " + std::to_string(kCode) + ", 2), "
        "(8, 3, 'DDBRecoveryPruneAuthCode', " + std::to_string(kCode) + ", 2), (9, 3, 'DDBRecoveryPruneAuthCode', 0, 2)");
    EXPECT_EQ(isValid(7), 0) << "no secret: nothing validates";

    sql("INSERT INTO ZTGlobalParam (name, value) VALUES ('DDBRecoveryPruneAuthSecret', 's3cret')");
    EXPECT_EQ(isValid(7), 1);
    EXPECT_EQ(isValid(8), 0) << "the code of another store";
    EXPECT_EQ(isValid(9), 0) << "code 0";
    EXPECT_EQ(isValid(10), 0) << "no code";
}

}  // namespace
}  // namespace mmdb::test
