// Removing everything that refers to a data mover: its data paths first, then the drive pools
// and libraries the database lists, all or nothing.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/hosts/HostFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

// Builds a data mover controlling library Lib, whose scratch spare group holds media B1, and in
// library Tape a master pool MP with drive pool P of the mover and Q of the other host; copy C has
// one data path through each pool. SetUp saves the registered body of MMForceResetMAInformation
// and TearDown puts it back, so tests may replace or wrap it.
class HostAssociations : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // Every test starts with this setting at 0, including the rollback test whose last check
        // expects B1 gone.
        exec("INSERT INTO MMConfigs (name, value) VALUES ('MMS2_CONFIG_DO_NOT_DELETE_SCRATCH_MEDIA_DURING_LIBRARY_"
             "DECONFIG', 0)");
        mover = addHost("mover");
        other = addHost("other");
        // A library the data mover controls, with a scratch pool holding one spare media.
        exec("INSERT INTO MMLibrary (LibraryName, AliasName, LibraryTypeId) VALUES ('Lib', 'Lib', 1)");
        // MAX right after the insert picks the row just added, so library is Lib, the one the
        // mover controls.
        library = static_cast<int>(scalar("SELECT MAX(LibraryId) FROM MMLibrary"));
        exec("INSERT INTO MMLibraryController (LibraryId, ClientId) VALUES (" + s(library) + ", " + s(mover) + ")");
        exec("INSERT INTO MMSpareGroup (SpareGroupName, LibraryId, SpareGroupType) VALUES ('Scratch', " + s(library) +
             ", 2)");
        exec("INSERT INTO MMMedia (BarCode, LibraryId, SpareGroupId) VALUES ('B1', " + s(library) +
             ", (SELECT MAX(SpareGroupId) FROM MMSpareGroup))");
        // A drive pool of the data mover and one of another, in a second library; a copy with
        // its default on the data mover's pool.
        exec("INSERT INTO MMLibrary (LibraryName, AliasName, LibraryTypeId) VALUES ('Tape', 'Tape', 1)");
        exec("INSERT INTO MMMasterPool (MasterPoolName, LibraryId) VALUES ('MP', (SELECT MAX(LibraryId) FROM "
             "MMLibrary))");
        const std::string masterPool = "(SELECT MAX(MasterPoolId) FROM MMMasterPool)";
        exec("INSERT INTO MMDrivePool (DrivePoolName, ClientId, MasterPoolId) VALUES ('P', " + s(mover) + ", " +
             masterPool + ")");
        pool = static_cast<int>(scalar("SELECT MAX(DrivePoolId) FROM MMDrivePool"));
        exec("INSERT INTO MMDrivePool (DrivePoolName, ClientId, MasterPoolId) VALUES ('Q', " + s(other) + ", " +
             masterPool + ")");
        // Relies on Q's id following P's by one.
        otherPool = pool + 1;
        exec("INSERT INTO archGroup (name) VALUES ('SP')");
        exec("INSERT INTO archGroupCopy (archGroupId, name) VALUES ((SELECT MAX(id) FROM archGroup), 'C')");
        const std::string copy = "(SELECT MAX(id) FROM archGroupCopy)";
        // The mover's path runs through P with Flag 7 and priority 0, the other's through Q with
        // Flag 4 and priority 1; the first test expects Q's path to be the one left, with Flag 5.
        exec("INSERT INTO MMDataPath (CopyId, DrivePoolId, HostClientId, Flag, SpareGroupId, Priority) VALUES (" +
             copy + ", " + s(pool) + ", " + s(mover) + ", 7, 0, 0), (" + copy + ", " + s(otherPool) + ", " + s(other) +
             ", 4, 0, 1)");
        shipped = db::registeredProcedure("MMForceResetMAInformation");
    }
    void TearDown() override {
        // Restored before the base TearDown, so a body a test registered never reaches the next
        // test.
        db::registerProcedure("MMForceResetMAInformation", shipped);
        HostFixture::TearDown();
    }
    static std::string s(int value) { return std::to_string(value); }
    // The where text goes into the SQL as written; the default 1 = 1 counts the whole table.
    long long rows(const std::string& table, const std::string& where = "1 = 1") {
        return scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where);
    }
    // The procedure answers the rows given.
    void answer(std::vector<db::ResultRow> given) {
        // given is captured by value, so the rows stay valid after the caller's vector is gone.
        db::registerProcedure("MMForceResetMAInformation", [given](db::ProcedureCall&) {
            return db::ProcedureResult{.rc = 0, .rows = given, .error = {}};
        });
    }

    int mover = 0, other = 0, library = 0, pool = 0, otherPool = 0;
    db::ProcedureBody shipped;
};

TEST_F(HostAssociations, DataPathsGoFirstThenThePoolsAndLibrariesListed) {
    long long pathsWhenListed = -1;
    // Wraps the saved body: it records how many of the mover's data paths remain at the moment the
    // procedure is called, then runs the saved body, so the test can show those paths go before
    // the listing.
    db::registerProcedure("MMForceResetMAInformation", [&](db::ProcedureCall& call) {
        pathsWhenListed = rows("MMDataPath", "HostClientId = " + s(mover));
        return shipped(call);
    });
    // Set beforehand so a later check shows a successful removal leaves the error code untouched.
    hosts.setErrorCode(42);
    CaptureLog log;
    ASSERT_EQ(hosts.removeAllRevevEzuzeAssociation(mover, 0x1234500000007L), 0);
    EXPECT_EQ(pathsWhenListed, 0);
    EXPECT_EQ(rows("MMDataPath"), 1);
    // Of the two paths only Q's remains, its Flag moved from 4 to 5.
    EXPECT_EQ(rows("MMDataPath", "Flag = 5 AND DrivePoolId = " + s(otherPool)), 1);  // the new default
    EXPECT_EQ(rows("MMDrivePool", "DrivePoolId = " + s(pool)), 0);
    EXPECT_EQ(rows("MMDrivePool"), 1);
    EXPECT_EQ(rows("MMLibrary", "LibraryId = " + s(library)), 0);
    EXPECT_EQ(hosts.getErrorCode(), 42);
    // The success line goes through the error log and is the last line there.
    ASSERT_FALSE(log.errors().empty());
    EXPECT_NE(log.errors().back().text.find("All DB association of RevevEzuze[" + s(mover) + "] are removed"),
              std::string::npos);
}

// An empty answer removes no pool or library, yet the mover's paths are gone: that deletion does
// not depend on the rows listed.
TEST_F(HostAssociations, NoRowsStillRemovesTheDataPaths) {
    answer({});
    ASSERT_EQ(hosts.removeAllRevevEzuzeAssociation(mover, 0), 0);
    EXPECT_EQ(rows("MMDataPath", "HostClientId = " + s(mover)), 0);
    EXPECT_EQ(rows("MMDrivePool"), 2);
}

TEST_F(HostAssociations, AFailingRowRollsBackAllButTheWorkDoneOutsideTheTransaction) {
    struct Case { std::vector<db::ResultRow> rows; std::string line; };
    // In these rows the first column picks the entity: 2 with a library id, 1 with a drive-pool
    // id, 0 carrying error 42 and reason busy, and 7 is refused as unhandled; library 9999 does
    // not exist, so its de-configuration fails.
    const Case cases[] = {
        {{{std::int64_t{2}, std::int64_t{library}, std::string()}, {std::int64_t{0}, std::int64_t{42}, std::string("busy")}},
         "Failed to remove QWDB associations of RevevEzuze[" + s(mover) + "]. Error[42] Reason[busy]."},
        {{{std::int64_t{1}, std::int64_t{pool}, std::string()}, {std::int64_t{7}, std::int64_t{0}, std::string()}},
         "Failed to remove QWDB associations of RevevEzuze[" + s(mover) + "]. Unhandled Entity[7]."},
        {{{std::int64_t{2}, std::int64_t{9999}, std::string()}}, "Failed to de-configure tape library library[ 9999]"},
    };
    // The cases share one database, so each rollback must restore the counts SetUp made before the
    // next case runs.
    for (const Case& c : cases) {
        answer(c.rows);
        hosts.setErrorCode(42);
        CaptureLog log;
        EXPECT_EQ(hosts.removeAllRevevEzuzeAssociation(mover, 0), -1);
        bool logged = false;
        for (const auto& line : log.errors()) logged = logged || line.text.find(c.line) != std::string::npos;
        EXPECT_TRUE(logged) << c.line;
        EXPECT_EQ(hosts.getErrorCode(), 42);
        // Two paths again: even the data-path deletion done before the listing is undone.
        EXPECT_EQ(rows("MMDataPath"), 2) << c.line;
        EXPECT_EQ(rows("MMDrivePool"), 2) << c.line;
        EXPECT_EQ(rows("MMLibrary", "LibraryId = " + s(library)), 1) << c.line;
        EXPECT_EQ(rows("MMSpareGroup"), 1) << c.line;
    }
    // The spare media the library's clean-up deleted outside the transaction stays deleted.
    EXPECT_EQ(rows("MMMedia"), 0);
}

TEST_F(HostAssociations, AFailedFetchRollsBack) {
    // A fetch failure with code 1105 on the procedure is logged with that code and leaves both
    // data paths.
    db::injectFailure("MMForceResetMAInformation", 1105, {.operations = db::Op::Fetch});
    CaptureLog log;
    EXPECT_EQ(hosts.removeAllRevevEzuzeAssociation(mover, 0), -1);
    EXPECT_TRUE(log.contains("Failed to remove QWDB associations of RevevEzuze[" + s(mover) + "] Error [1105]."));
    EXPECT_EQ(rows("MMDataPath"), 2);
    // Cleared so that only the start of the transaction fails on the second call.
    db::clearInjectedFailures();
    db::injectFailure("DBtran", 1105, {.operations = db::Op::Begin});
    EXPECT_EQ(hosts.removeAllRevevEzuzeAssociation(mover, 0), -1);
    EXPECT_TRUE(log.contains("Failed to start transaction, retCode[1105]"));
}

}  // namespace
}  // namespace mmdb::test
