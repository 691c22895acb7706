// Drive-pool creation (names, the protection call of magnetic pools), the pool of a data mover on
// a disk library, and freeing every pool's copy manager.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "Platform/Util/SafeString.h"
#include "tests/pools/PoolFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"

namespace mmdb::test {
namespace {

// Each test gets a host named "mover", a disk library and one master pool on it. The protection
// procedure is swapped for a recorder while the test runs, so creations never reach the real one.
class DrivePoolLifecycle : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        host = addHost("mover");
        library = addLibrary("Disk");
        masterPool = addMasterPool(library);
        // The registered body is saved here and put back in TearDown. Otherwise the recorder,
        // which captures `this`, would stay registered after the fixture is destroyed.
        previousProtection = db::registeredProcedure("MMEnableRansomwareOnMA");
        // Counts the calls and answers as told (100: no row, the shipped answer).
        db::registerProcedure("MMEnableRansomwareOnMA", [this](db::ProcedureCall& call) {
            // The client id is taken from the first input, so tests can check both how many calls
            // were made and which host each one named.
            protectedClients.push_back(static_cast<int>(db::asInt(call.input(0))));
            // The rc is read from protectionAnswer at call time, so each case can set its own
            // answer before it creates a pool.
            return db::ProcedureResult{.rc = protectionAnswer, .rows = {}, .error = "protection refused"};
        });
    }
    void TearDown() override {
        // The real procedure is restored before the base fixture tears down, the reverse of the
        // order SetUp used.
        db::registerProcedure("MMEnableRansomwareOnMA", previousProtection);
        PoolFixture::TearDown();
    }
    // Builds a creation request for the fixture's host and master pool. The name is copied with a
    // bound of the field size. Type 0 is the non-magnetic default, and the tests pass 10001 for a
    // magnetic pool.
    MMDrivePool_t wanted(const std::string& name, int type = 0) {
        MMDrivePool_t row;
        zkstrcpy(row.DrivePoolName, name.c_str(), sizeof row.DrivePoolName);
        row.DrivePoolType = type;
        row.ClientId = host;
        row.MasterPoolId = masterPool;
        return row;
    }
    // Uses EXPECT, not ASSERT, because gtest's fatal assertions only compile in functions that
    // return void.
    std::string storedName(int id) {
        MMDrivePool_t row;
        EXPECT_EQ(drivePools.getInfo(id, row, nullptr), 0);
        return row.DrivePoolName;
    }

    int host = 0, library = 0, masterPool = 0;
    // The rc that every recorded protection call returns until a test changes it.
    int protectionAnswer = 0;
    // One entry per protection call, in call order. It is cleared by tests that run several cases.
    std::vector<int> protectedClients;
    db::ProcedureBody previousProtection;
    // The test compares the sleeps recorded here against one second per expected retry pause.
    FakeTimeSource clock;
};

// The kept part is at most 54 bytes and is never cut inside a multi-byte character. A trailing ")"
// survives the cut: 59 'c' plus ")" keeps 53 'c' plus ")", which is 54 bytes. With 52 'e', the
// two-byte character and "tail)", the character would split, so only 52 'e' plus ")" remain.
// Quotes and percent signs are stored as written.
TEST_F(DrivePoolLifecycle, FinalNameIsTheCutNameAndTheNumber) {
    const std::string u = "\xC3\xBC";  // two bytes
    struct Case { std::string name; std::string kept; };
    const Case cases[] = {
        {"Pool", "Pool"},
        {std::string(54, 'a'), std::string(54, 'a')},
        {std::string(55, 'b'), std::string(54, 'b')},
        {std::string(59, 'c') + ")", std::string(53, 'c') + ")"},
        {std::string(53, 'd') + u + "tail", std::string(53, 'd')},        // the cut falls inside the character
        {std::string(52, 'e') + u + "tail)", std::string(52, 'e') + ")"},
        {"It's 100%", "It's 100%"},
    };
    for (const Case& c : cases) {
        MMDrivePool_t row = wanted(c.name);
        // The description handed in is expected back as null on the row and stored as an empty
        // string.
        row.Descript = mmdb::rowmodel::duplicateText("not stored");
        int id = 0;
        ASSERT_EQ(drivePools.createDrvPool(row, id, nullptr), 0) << c.name;
        // The id is appended with no separator. For example, "Pool" created as id 3 becomes
        // "Pool3".
        const std::string expected = c.kept + std::to_string(id);
        EXPECT_EQ(std::string(row.DrivePoolName), expected);
        EXPECT_EQ(storedName(id), expected);
        EXPECT_EQ(row.DrivePoolId, id);
        EXPECT_EQ(row.Descript, nullptr);
        MMDrivePool_t stored;
        ASSERT_EQ(drivePools.getInfo(id, stored, nullptr), 0);
        EXPECT_STREQ(stored.Descript, "");
        // These defaults are written by createDrvPool itself, since the request row never sets
        // them.
        EXPECT_EQ(stored.DrivePoolSoftState, 1);
        EXPECT_EQ(stored.DrivePoolEnabled, 1);
        EXPECT_EQ(stored.RMStatus, -1);
        EXPECT_EQ(stored.origTRId, 2);
    }
    EXPECT_TRUE(protectedClients.empty());  // no magnetic pool among them
}

// createDrivePool alone stores a placeholder name; only createDrvPool renames the row. A request
// that already carries an id (status 103) or has an empty name (status 111) is refused before any
// statement runs.
TEST_F(DrivePoolLifecycle, InsertAloneKeepsThePlaceholderAndRefusalsWriteNothing) {
    MMDrivePool_t row = wanted("Mine");
    int id = 0;
    ASSERT_EQ(drivePools.createDrivePool(row, id, nullptr), 0);
    EXPECT_EQ(storedName(id), "xxDrivePoolxx");

    MMDrivePool_t numbered = wanted("P");
    numbered.DrivePoolId = 5;
    struct Case { MMDrivePool_t row; int status; };
    const Case cases[] = {{numbered, 103}, {wanted(""), 111}};
    db::watchStatements(true);
    for (Case c : cases) {
        EXPECT_EQ(drivePools.createDrivePool(c.row, id, nullptr), -1);
        EXPECT_EQ(drivePools.getErrorCode(), c.status);
    }
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);
    // Only the pool from the first call exists, so neither refusal inserted a row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDrivePool"), 1);
}

// Answers 100 and 0 both count as done after one call. A 1105 that persists is tried 4 times with
// a one-second sleep after each try, then logged, and the pool is still created. Type 0 makes no
// call.
TEST_F(DrivePoolLifecycle, ProtectionCallOfMagneticPools) {
    struct Case { int answer; int type; std::size_t calls; std::size_t sleeps; bool errorLine; };
    const Case cases[] = {
        {100, 10001, 1, 0, false},
        {0, 10001, 1, 0, false},
        {1105, 10001, 4, 4, true},   // keeps failing: still created and committed
        {1105, 0, 0, 0, false},      // not magnetic: no call
    };
    for (const Case& c : cases) {
        protectionAnswer = c.answer;
        protectedClients.clear();
        // The recorder and the clock accumulate across cases, so both are cleared per case.
        clock.sleeps.clear();
        CaptureLog log;
        MMDrivePool_t row = wanted("Mag", c.type);
        int id = 0;
        ASSERT_EQ(drivePools.createDrvPool(row, id, nullptr), 0) << c.answer;
        EXPECT_EQ(storedName(id), "Mag" + std::to_string(id));
        EXPECT_EQ(protectedClients, std::vector<int>(c.calls, host)) << c.answer;
        EXPECT_EQ(clock.sleeps, std::vector<std::chrono::milliseconds>(c.sleeps, std::chrono::milliseconds(1000)));
        EXPECT_EQ(log.contains("Failed to enable ransomware protection on data mover [" + std::to_string(host) +
                               "] for drive pool [" + std::to_string(id) + "] after 4 attempts, last error [1105]"),
                  c.errorLine);
    }
}

// A failing update breaks the rename step and gives status 289. The zero count shows the insert
// before it was rolled back as well, and no protection call follows.
TEST_F(DrivePoolLifecycle, AFailedRenameRollsTheOwnTransactionBack) {
    MMDrivePool_t row = wanted("Pool", 10001);
    int id = 0;
    db::injectFailure("MMDrivePool", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(drivePools.createDrvPool(row, id, nullptr), -1);
    EXPECT_EQ(drivePools.getErrorCode(), 289);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDrivePool"), 0);
    EXPECT_TRUE(protectedClients.empty());
}

// The host name is cut to 43 bytes so that "DrivePool(" plus the name plus ")" fills the 54-byte
// limit seen above: 10 + 43 + 1. The id is appended after it. On success errorCode keeps its value
// of -7.
TEST_F(DrivePoolLifecycle, DataMoversPoolOnADiskLibrary) {
    protectionAnswer = 100;
    const int longNamed = addHost(std::string(50, 'h'));
    int id = 0, errorCode = -7;
    ASSERT_EQ(drivePools.createDrivePoolMagLibAndHost(library, longNamed, id, errorCode, nullptr), 0);
    EXPECT_EQ(storedName(id), "DrivePool(" + std::string(43, 'h') + ")" + std::to_string(id));
    EXPECT_EQ(errorCode, -7);
    MMDrivePool_t row;
    ASSERT_EQ(drivePools.getInfo(id, row, nullptr), 0);
    EXPECT_EQ(row.DrivePoolType, 10001);
    EXPECT_EQ(row.MaxDrivesToSwitch, -1);
    EXPECT_EQ(row.CostCategoryId, 1);
    EXPECT_EQ(row.ClientId, longNamed);
    EXPECT_EQ(row.MasterPoolId, masterPool);
    EXPECT_EQ(protectedClients, std::vector<int>{longNamed});

    // A data mover that has a pool already: its lowest, nothing written, no call.
    const int existing = addDrivePool(masterPool, host, "first");
    addDrivePool(masterPool, host, "second");
    protectedClients.clear();
    CaptureLog log;
    ASSERT_EQ(drivePools.createDrivePoolMagLibAndHost(library, host, id, errorCode, nullptr), 0);
    EXPECT_EQ(id, existing);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDrivePool"), 3);
    EXPECT_TRUE(protectedClients.empty());
    EXPECT_TRUE(log.contains("DRIVEPOOL EXISTS FOR HOST [" + std::to_string(host) + "] FOR LIBRARY [" +
                             std::to_string(library) + "]]"));
}

// These failures are reported through the errorCode argument: 398 for no master pool, 397 for
// several, 261 for an unknown client. id is left as it was. The object's own status stays 42, but
// its error flag is set and an error line is logged.
TEST_F(DrivePoolLifecycle, LibrariesWithoutOrWithSeveralMasterPoolsAndUnknownClients) {
    const int bare = addLibrary("Bare");
    const int crowded = addLibrary("Crowded");
    addMasterPool(crowded);
    addMasterPool(crowded);
    struct Case { int library; int client; int errorCode; const char* line; };
    const Case cases[] = {
        {bare, host, 398, "No drive pool for magnetic library"},
        {crowded, host, 397, "Too many master drive pools for magnetic library"},
        {library, 9999, 261, "Failed to get APP_Client Info for 9999, due to error 261"},
    };
    for (const Case& c : cases) {
        drivePools.setErrorCode(42);
        CaptureLog log;
        int id = -3, errorCode = 0;
        EXPECT_EQ(drivePools.createDrivePoolMagLibAndHost(c.library, c.client, id, errorCode, nullptr), -1);
        EXPECT_EQ(errorCode, c.errorCode);
        EXPECT_EQ(id, -3);
        EXPECT_EQ(drivePools.getErrorCode(), 42);  // the status is not this object's
        EXPECT_TRUE(drivePools.getErrorFlag());
        EXPECT_TRUE(log.contains(c.line)) << c.line;
        ASSERT_FALSE(log.errors().empty());
    }
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDrivePool"), 0);
    // A failure opening the master pool table gives errorCode 283.
    db::injectFailure("MMMasterPool", 1105, {.operations = db::Op::Open});
    int id = 0, errorCode = 0;
    EXPECT_EQ(drivePools.createDrivePoolMagLibAndHost(library, host, id, errorCode, nullptr), -1);
    EXPECT_EQ(errorCode, 283);
}

TEST_F(DrivePoolLifecycle, FreeingResetsTheCopyManagersOfPoolsWithControllers) {
    // With no pools, freeing succeeds and does nothing.
    EXPECT_EQ(drivePools.freeAllDrivePools(nullptr), 0);  // no pools at all
    sql("INSERT INTO MMCopyManager (CopyManagerId, CopyMgrName, ConcurrencyLimit, CurrentConcurrency) VALUES "
        "(1, 'cm1', 5, 3), (2, 'cm2', 5, 4)");
    sql("INSERT INTO MMCopyManagerCtrl (CopyManagerCtrlId, ClientId, CopyManagerId) VALUES (7, 2, 1)");
    // Only this pool gets controller 7. Through MMCopyManagerCtrl, controller 7 leads to copy
    // manager 1, whose CurrentConcurrency is reset to 0. Copy manager 2 has no linked controller
    // and keeps its 4.
    const int withController = addDrivePool(masterPool, host);
    addDrivePool(masterPool, host);
    ASSERT_EQ(drivePools.setCopyManagerCtrlId(withController, 7, nullptr), 0);
    ASSERT_EQ(drivePools.freeAllDrivePools(nullptr), 0);
    EXPECT_EQ(scalar("SELECT CurrentConcurrency FROM MMCopyManager WHERE CopyManagerId = 1"), 0);
    EXPECT_EQ(scalar("SELECT CurrentConcurrency FROM MMCopyManager WHERE CopyManagerId = 2"), 4);

    // A controller id that has no row makes the whole free fail with status 261.
    ASSERT_EQ(drivePools.setCopyManagerCtrlId(withController, 8, nullptr), 0);  // no such controller
    EXPECT_EQ(drivePools.freeAllDrivePools(nullptr), -1);
    EXPECT_EQ(drivePools.getErrorCode(), 261);
}

}  // namespace
}  // namespace mmdb::test
