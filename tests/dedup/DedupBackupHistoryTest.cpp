// The saving of a partition's previous snapshot record before a new one is recorded.
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/dedup/DedupFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Fixture with a fresh dedup database and the data-access object under test, which logs to the
// fixture's logger.
class OldBackupInfo : public DedupFixture {
protected:
    MMMiscDB misc{logger};
};

TEST_F(OldBackupInfo, OwnTransactionSavesTheCurrentRecordAsHistory) {
    const int store = addStore();
    // The fixture gives this partition LastSnapTime 1000 + 41 = 1041 and the GUID "GUID", which is
    // the history row expected below.
    const int part = addPartition(store, 0, 41, "/ddb/p1");
    // A second partition of the same store with its own snapshot; the single history row shows
    // only the named partition is copied.
    addPartition(store, 0, 42, "/ddb/p2");
    // A null transaction makes the method start and commit its own.
    ASSERT_EQ(misc.updateOldDDBBackupJobInfo(store, part, nullptr), 0);
    const auto rows = queryRows("SELECT SubStoreId, LastSnapJobId, LastSnapTime, SIDBSnapPath, DDBBackupQWGUID "
                                "FROM IdxSIDBSubStoreBackupInfo");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rowText(rows[0]), std::to_string(part) + ",41,1041,/ddb/p1,GUID");
    // The same job again replaces its row.
    ASSERT_EQ(misc.updateOldDDBBackupJobInfo(store, part, nullptr), 0);
    // The same job id recorded again still leaves a single history row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo"), 1);
}

TEST_F(OldBackupInfo, APartitionWithoutSnapshotAddsNothing) {
    const int part = addPartition(addStore());
    // A partition made with snapJob 0 has no snapshot, so the call succeeds without writing
    // history.
    EXPECT_EQ(misc.updateOldDDBBackupJobInfo(1, part, nullptr), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo"), 0);
}

TEST_F(OldBackupInfo, CallersTransactionDecidesWhatStays) {
    const int store = addStore();
    const int part = addPartition(store, 0, 7);
    {
        // With the caller's transaction the method must leave it open; rolling it back then
        // removes the history row it wrote.
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(misc.updateOldDDBBackupJobInfo(store, part, &tran), 0);
        EXPECT_TRUE(tran.isLive());
        tran.rollbackTran();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo"), 0);
}

// Each case makes one step fail and expects -1, that step's status code, its log line and no
// history row left behind.
TEST_F(OldBackupInfo, FailuresAnswerTheirStatus) {
    struct Case {
        const char* object;
        db::Op op;
        int status;
        const char* line;
    } cases[] = {
        {"DBtran", db::Op::Begin, MM_STATUS_START_TRAN_FAILED, "Failed to start database transaction."},
        {"MMSetOldDDBBackupInfo", db::Op::Call, MM_STATUS_FETCH_FAILED, "Failed to set Old DDB Bkp Info"},
        {"DBtran", db::Op::Commit, MM_STATUS_COMMIT_FAILED, "Failed to commit database transaction."},
    };
    const int store = addStore();
    const int part = addPartition(store, 0, 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        CaptureLog log;
        // Fails the named object on the given operation with database error 1105 until the
        // failures are cleared.
        db::injectFailure(c.object, 1105, {.operations = c.op});
        // A new object per case, so an error code set by an earlier case cannot satisfy this
        // case's check.
        MMMiscDB fresh{logger};
        EXPECT_EQ(fresh.updateOldDDBBackupJobInfo(store, part, nullptr), -1);
        EXPECT_EQ(fresh.getErrorCode(), c.status);
        EXPECT_TRUE(log.contains(c.line));
        // Cleared before the count query, which would otherwise meet an injected failure itself.
        db::clearInjectedFailures();
        EXPECT_EQ(count("SELECT COUNT(*) FROM IdxSIDBSubStoreBackupInfo"), 0);
    }
}

}  // namespace
}  // namespace mmdb::test
