// Adding paths with their copy's media groups, removing paths with their media groups, and the
// bulk removals by drive pool, spare group and data mover with their re-election of defaults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/pools/PoolFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

using Place = std::vector<long long>;

// Fixture with three drive pools, two spare groups and copies X and Y; it swaps the procedure for
// dependent copies for one that records each copy id it gets and answers dependentsAnswer.
class DataPathRemoval : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        host = addHost("mover");
        library = addLibrary("Lib");
        const int masterPool = addMasterPool(library);
        equipMasterPool(masterPool);
        poolA = addDrivePool(masterPool, host, "A");
        poolB = addDrivePool(masterPool, host, "B");
        poolC = addDrivePool(masterPool, host, "C");
        spare1 = addSpareGroup(library, "S1");
        spare2 = addSpareGroup(library, "S2");
        policy = addPolicy("SP");
        copyX = addCopy(policy, "X");
        copyY = addCopy(policy, "Y");
        // Kept so that TearDown can register the earlier body again.
        previousDependents = db::registeredProcedure("archSetDefaultDataPathForDependentCopies");
        db::registerProcedure("archSetDefaultDataPathForDependentCopies", [this](db::ProcedureCall& call) {
            dependentsOf.push_back(static_cast<int>(db::asInt(call.input(0))));
            // dependentsAnswer is read at each call, so a test can make later calls fail by
            // changing it.
            return db::ProcedureResult{.rc = dependentsAnswer, .rows = {}, .error = "dependents refused"};
        });
    }
    void TearDown() override {
        db::registerProcedure("archSetDefaultDataPathForDependentCopies", previousDependents);
        PoolFixture::TearDown();
    }
    // Builds the record addCF takes: copy, pool, the fixture's host, spare group and flag; the
    // other fields keep their default values.
    MMDataPath_t wanted(int copy, int pool, int spare, int flag = 0) {
        MMDataPath_t row;
        row.CopyId = copy;
        row.DrivePoolId = pool;
        row.HostClientId = host;
        row.SpareGroupId = spare;
        row.Flag = flag;
        return row;
    }
    long long count(const std::string& table) { return scalar("SELECT COUNT(*) FROM " + table); }

    int host = 0, library = 0, poolA = 0, poolB = 0, poolC = 0, spare1 = 0, spare2 = 0, policy = 0;
    int copyX = 0, copyY = 0;
    std::vector<int> dependentsOf;
    int dependentsAnswer = 0;
    db::ProcedureBody previousDependents;
};

// The copy's first path becomes its default, and the copy's media groups, kept on pool 0 and spare
// 0, move onto it.
TEST_F(DataPathRemoval, FirstPathBecomesDefaultAndTakesTheCopysMediaGroups) {
    const int group = addMediaGroup(copyX, 0, 0);
    const int other = addMediaGroup(copyY, 0, 0);
    MMDataPath_t first = wanted(copyX, poolA, spare1);
    ASSERT_EQ(paths.addCF(first, nullptr), 0) << paths.getErrorCode();
    EXPECT_GT(first.DataPathId, 0);
    // addCF writes 3 back into the record although 7 is stored.
    EXPECT_EQ(first.Flag, 3);
    EXPECT_EQ(flagOf(first.DataPathId), 7);
    EXPECT_EQ(groupPlace(group), (Place{poolA, spare1, first.DataPathId}));
    // copyY's media group stays where it was, since the path belongs to copyX.
    EXPECT_EQ(groupPlace(other), (Place{0, 0, 0}));

    struct Case { int pool; int before; int asked; int stored; };
    const Case cases[] = {
        {poolB, -1, 0, 4},        // a later path: enabled, no default
        {poolB, 0, 0, 4},         // existing keys re-enabled
        {poolB, 4, 1, 7},         // asking bit 1 gives bits 1 and 2: a second default
        {poolC, 12, 0, 12},       // silo bit kept
    };
    for (const Case& c : cases) {
        // A before of -1 means no row exists yet; otherwise the row is rebuilt first with flag
        // before.
        if (c.before >= 0) {
            sql("DELETE FROM MMDataPath WHERE DrivePoolId = " + std::to_string(c.pool));
            addPath(copyX, c.pool, host, c.before, spare1);
        }
        MMDataPath_t path = wanted(copyX, c.pool, spare1, c.asked);
        ASSERT_EQ(paths.addCF(path, nullptr), 0);
        EXPECT_EQ(flagOf(paths.getDataPathId(copyX, c.pool, spare1, nullptr)), c.stored) << c.pool << "/" << c.before;
    }
    // Three rows: addCF with keys that already exist updates that row instead of inserting
    // another.
    EXPECT_EQ(count("MMDataPath"), 3);
    EXPECT_EQ(flagOf(first.DataPathId), 7);
    // poolB gained a second default in the third case, yet both the first path's flag and the
    // media group stay unchanged.
    EXPECT_EQ(groupPlace(group), (Place{poolA, spare1, first.DataPathId}));  // only the first path moves them
}

// Removing a path moves its media groups to the copy's default path, and removing the default
// promotes another path.
TEST_F(DataPathRemoval, RemovalByKeysMovesTheMediaGroupsToTheDefault) {
    const int defaultPath = addPath(copyX, poolA, host, 7, spare1);
    const int other = addPath(copyX, poolB, host, 4, spare2, 1);
    const int third = addPath(copyX, poolC, host, 4, spare2, 2);
    const int onOther = addMediaGroup(copyX, poolB, spare2, other);
    const int onDefault = addMediaGroup(copyX, poolA, spare1, defaultPath);
    // Sub-client links for other and third; only the one to the removed path must go.
    sql("INSERT INTO TRRToSubClient (SubClientId, DataPathId) VALUES (5, " + std::to_string(other) + "), (6, " +
        std::to_string(third) + ")");
    ASSERT_EQ(paths.removeCF(copyX, poolB, host, spare2, nullptr), 0) << paths.getErrorCode();
    EXPECT_FALSE(pathExists(other));
    // The media group of the removed path takes the default's pool, spare group and id.
    EXPECT_EQ(groupPlace(onOther), (Place{poolA, spare1, defaultPath}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM TRRToSubClient WHERE DataPathId = " + std::to_string(other)), 0);
    EXPECT_EQ(count("TRRToSubClient"), 1);

    // Removing the default itself leaves its media groups and promotes the next path.
    ASSERT_EQ(paths.removeCFbyDPId(defaultPath, nullptr), 0);
    EXPECT_EQ(groupPlace(onDefault), (Place{poolA, spare1, defaultPath}));
    // third, flag 4, is the only path left and becomes 7.
    EXPECT_EQ(flagOf(third), 7);

    // A copy without a default cannot lose a path this way.
    sql("UPDATE MMDataPath SET Flag = 4");
    EXPECT_EQ(paths.removeCFbyDPId(third, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 923);
    EXPECT_TRUE(pathExists(third));
    // An id with no row answers -1 with error code 261.
    EXPECT_EQ(paths.removeCFbyDPId(9999, nullptr), -1);
    EXPECT_EQ(paths.getErrorCode(), 261);
}

// Removing a drive pool's paths elects new defaults for the copies that lose theirs and moves
// media groups off the pool.
TEST_F(DataPathRemoval, RemovingADrivePoolReElectsDefaultsAndMovesMediaGroups) {
    const int copyZ = addCopy(policy, "Z");
    const int copyW = addCopy(policy, "W");
    // addPath takes copy, pool, host, flag, spare group and priority.
    const int xA = addPath(copyX, poolA, host, 7, spare1, 0);   // X's default, on A
    const int xA2 = addPath(copyX, poolA, host, 4, spare2, 1);  // another path of X on A
    const int xB = addPath(copyX, poolB, host, 4, spare1, 1);   // X's next: elected
    addPath(copyX, poolC, host, 4, spare2, 2);
    addPath(copyY, poolA, host, 4, spare2, 0);
    const int yB = addPath(copyY, poolB, host, 7, spare2, 1);   // Y's default, elsewhere
    addPath(copyZ, poolA, host, 7, 0, 0);                       // Z's only path
    const int wC = addPath(copyW, poolC, host, 7, spare1, 0);   // W has no path on A
    const int groupX = addMediaGroup(copyX, poolA, spare1, xA);
    const int groupY = addMediaGroup(copyY, poolA, spare2, 0);
    const int groupZ = addMediaGroup(copyZ, poolA, 0, 0);
    // W's media group points at poolA although W has no path there.
    const int danglingW = addMediaGroup(copyW, poolA, 0, 0);

    CaptureEvents captured;
    ASSERT_EQ(paths.deleteByDrivePoolId(poolA, nullptr), 0) << paths.getErrorCode() << " "
                                                            << paths.getLastErrorText();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDataPath WHERE DrivePoolId = " + std::to_string(poolA)), 0);
    // xB has the lowest priority of X's paths left and goes from 4 to 5.
    EXPECT_EQ(flagOf(xB), 5);  // took bit 1
    EXPECT_EQ(flagOf(yB), 7);
    EXPECT_EQ(groupPlace(groupX), (Place{poolB, spare1, xB}));
    EXPECT_EQ(groupPlace(groupY), (Place{poolB, spare2, yB}));
    // Z lost its only path, so its media group goes to 0, 0 and 0.
    EXPECT_EQ(groupPlace(groupZ), (Place{0, 0, 0}));
    // W keeps its default wC and its group on poolA moves onto that path.
    EXPECT_EQ(groupPlace(danglingW), (Place{poolC, spare1, wC}));
    // Only X had its default removed; Y and W keep theirs and Z has no path left.
    EXPECT_EQ(dependentsOf, std::vector<int>{copyX});  // once, though X's new default was set twice
    // Four paths lay on poolA: xA, xA2, Y's and Z's.
    EXPECT_EQ(captured.events().size(), 4u);  // one removal event per path
    (void)xA2;
}

// Removing a spare group's paths elects new defaults as removing a drive pool does.
TEST_F(DataPathRemoval, RemovingASpareGroupReElectsWithoutTheDanglingSweep) {
    const int xS2 = addPath(copyX, poolA, host, 7, spare2, 0);
    const int xS1 = addPath(copyX, poolB, host, 4, spare1, 1);
    const int yS2 = addPath(copyY, poolA, host, 7, spare2, 0);
    // Y's second path is in spare2 too, so Y has no path after the removal.
    addPath(copyY, poolB, host, 4, spare2, 1);
    const int groupX = addMediaGroup(copyX, poolA, spare2, xS2);
    const int danglingY = addMediaGroup(copyY, poolC, spare2, 0);
    // Removes every path whose spare group is spare2.
    ASSERT_EQ(paths.deleteBySpareGruopId(spare2, nullptr), 0) << paths.getErrorCode();
    EXPECT_FALSE(pathExists(xS2));
    EXPECT_FALSE(pathExists(yS2));
    // xS1 is X's only path left and goes from 4 to 5.
    EXPECT_EQ(flagOf(xS1), 5);
    EXPECT_EQ(groupPlace(groupX), (Place{poolB, spare1, xS1}));
    EXPECT_EQ(groupPlace(danglingY), (Place{0, 0, 0}));  // Y lost every path: its groups go to 0 and 0
    EXPECT_EQ(dependentsOf, std::vector<int>{copyX});
}

// A bulk removal does all or nothing: one copy without a default, or a refused dependents call,
// leaves every path.
TEST_F(DataPathRemoval, ABulkRemovalFailsWholeWhenACopyHasNoDefaultOrTheDatabaseRefuses) {
    addPath(copyX, poolA, host, 7, spare1);
    addPath(copyX, poolB, host, 4, spare1, 1);
    // Y's only path on poolA has flag 4, so Y has no default there.
    const int noDefault = addPath(copyY, poolA, host, 4, spare1);
    const long long before = count("MMDataPath");
    {
        CaptureLog log;
        EXPECT_EQ(paths.deleteByDrivePoolId(poolA, nullptr), -1);
        EXPECT_EQ(paths.getErrorCode(), 923);
        EXPECT_TRUE(log.contains("Failed to fetch default datapath for copyId[" + std::to_string(copyY) + "]"));
        // Nothing is removed while Y lacks a default.
        EXPECT_EQ(count("MMDataPath"), before);
    }
    sql("DELETE FROM MMDataPath WHERE DataPathId = " + std::to_string(noDefault));
    // The dependents call now answers 1105 with the text dependents refused.
    dependentsAnswer = 1105;
    CaptureLog log;
    EXPECT_EQ(paths.deleteByDrivePoolId(poolA, nullptr), -1);
    EXPECT_TRUE(log.contains("Failed to set default datapath for dependent copies of copy [" + std::to_string(copyX) +
                             "] with error [1105]: dependents refused"));
    // The only row gone is the one deleted by hand above; poolA's paths stay.
    EXPECT_EQ(count("MMDataPath"), before - 1);  // rolled back
    // X's path on poolB keeps flag 4, so the election of X's new default was undone as well.
    EXPECT_EQ(scalar("SELECT Flag FROM MMDataPath WHERE DrivePoolId = " + std::to_string(poolB)), 4);
}

// Removing a host's paths runs every pool's removal in one transaction: one pool that fails undoes
// them all.
TEST_F(DataPathRemoval, RemovingADataMoversPathsIsOneTransaction) {
    const int otherHost = addHost("other");
    // The new pool lies in the first master pool but has otherHost, so the host removal leaves its
    // path alone.
    const int otherPool = addDrivePool(static_cast<int>(scalar("SELECT MIN(MasterPoolId) FROM MMMasterPool")),
                                       otherHost, "O");
    addPath(copyX, poolA, host, 7, spare1, 0);
    addPath(copyX, poolB, host, 4, spare1, 1);
    const int kept = addPath(copyX, otherPool, otherHost, 4, spare1, 2);
    ASSERT_EQ(paths.deleteByClientId(host, nullptr), 0);
    EXPECT_EQ(count("MMDataPath"), 1);
    // kept is X's only path left and goes from 4 to 5.
    EXPECT_EQ(flagOf(kept), 5);

    // A pool that fails (here: a copy without default on the second pool) leaves everything.
    addPath(copyY, poolA, host, 7, spare1);
    addPath(copyY, poolB, host, 4, spare2);
    const int orphan = addPath(addCopy(policy, "NoDefault"), poolB, host, 4);
    CaptureLog log;
    EXPECT_EQ(paths.deleteByClientId(host, nullptr), -1);
    EXPECT_TRUE(log.contains("Failed to delete data-paths by drivePoolId[" + std::to_string(poolB) + "]"));
    // kept, both of Y's paths and the orphan remain, so the removal on poolA was undone too.
    EXPECT_EQ(count("MMDataPath"), 4);
    EXPECT_TRUE(pathExists(orphan));
}

// A failure when the transaction starts or commits answers -1, logs the given text and keeps both
// paths.
TEST_F(DataPathRemoval, AHostRemovalWhoseTransactionFailsToStartOrCommitAnswersMinusOneAndKeepsThePaths) {
    addPath(copyX, poolA, host, 7, spare1, 0);
    addPath(copyX, poolB, host, 4, spare1, 1);
    struct Case { db::Op operation; const char* line; };
    for (const Case c : {Case{db::Op::Begin, "Failed to start transaction, retCode["},
                         Case{db::Op::Commit, "Failed to commit transaction, retCode["}}) {
        // Only the transaction step of this case fails, with 1105.
        db::injectFailure(db::kTransactionObject, 1105, {.operations = c.operation});
        CaptureLog log;
        EXPECT_EQ(paths.deleteByClientId(host, nullptr), -1) << c.line;
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        // Cleared before the count below and before the next case.
        db::clearInjectedFailures();
        EXPECT_EQ(count("MMDataPath"), 2) << c.line;
    }
}

// Deleting a drive pool removes its paths first, electing defaults as those removals do.
TEST_F(DataPathRemoval, DeletingADrivePoolTakesItsPathsFirst) {
    const int elected = addPath(copyX, poolB, host, 4, spare1, 1);
    addPath(copyX, poolA, host, 7, spare1, 0);
    ASSERT_EQ(drivePools.deleteDrivePool(poolA, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDrivePool WHERE DrivePoolId = " + std::to_string(poolA)), 0);
    // X's only path left, elected, goes from 4 to 5.
    EXPECT_EQ(flagOf(elected), 5);
    // A second delete finds no pool row, still answers 0 and leaves error code 287.
    EXPECT_EQ(drivePools.deleteDrivePool(poolA, nullptr), 0);  // no row left: still success
    EXPECT_EQ(drivePools.getErrorCode(), 287);

    addPath(copyY, poolC, host, 4);  // no default: the paths cannot go, so neither does the pool
    // Y's only path has no default, so the paths cannot go and deleteDrivePool answers -1 with
    // error code 923.
    EXPECT_EQ(drivePools.deleteDrivePool(poolC, nullptr), -1);
    EXPECT_EQ(drivePools.getErrorCode(), 923);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDrivePool WHERE DrivePoolId = " + std::to_string(poolC)), 1);
}

}  // namespace
}  // namespace mmdb::test
