// Master pools: creation under a placeholder and rename, switches with their events, counters.
#include <gtest/gtest.h>

#include <string>

#include "Platform/DB/FailureSeam.h"
#include "Platform/Util/SafeString.h"
#include "tests/pools/PoolFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

// Each test gets a fresh PoolFixture database with one library, aliased "Lib", and every master
// pool here is created under that library unless a case says otherwise.
class MasterPools : public PoolFixture {
protected:
    void SetUp() override {
        PoolFixture::SetUp();
        library = addLibrary("Lib");
    }
    // Reads a master pool by id. A failed read is a non-fatal expectation tagged with the id, so
    // the test carries on with whatever the row holds.
    MMMasterPool_t pool(int id) {
        MMMasterPool_t row;
        EXPECT_EQ(masterPools.getInfo(id, row, nullptr), 0) << id;
        return row;
    }
    // Builds an unsaved row with only the name and library set. The copy is given the size of
    // MasterPoolName as its limit.
    MMMasterPool_t newRow(const std::string& name, int libraryId) {
        MMMasterPool_t row;
        zkstrcpy(row.MasterPoolName, name.c_str(), sizeof row.MasterPoolName);
        row.LibraryId = libraryId;
        return row;
    }
    int library = 0;
};

TEST_F(MasterPools, CreationRenamesToTheNameAndNumber) {
    // The name carries a quote and a literal %d. The expected name is this text with the new id
    // appended, e.g. id 7 gives "Pool's %d7", so neither character is formatted or escaped away.
    MMMasterPool_t row = newRow("Pool's %d", library);
    row.Descript = mmdb::rowmodel::duplicateText("not stored");
    row.TotalDrives = 4;
    int id = 0;
    ASSERT_EQ(masterPools.createMasterPool(row, id, nullptr), 0);
    EXPECT_EQ(row.MasterPoolId, id);
    EXPECT_STREQ(row.MasterPoolName, ("Pool's %d" + std::to_string(id)).c_str());
    // Creation hands back the caller's row with Descript null and stores an empty description,
    // whatever text was passed in.
    EXPECT_EQ(row.Descript, nullptr);
    const MMMasterPool_t stored = pool(id);
    EXPECT_STREQ(stored.MasterPoolName, row.MasterPoolName);
    EXPECT_STREQ(stored.Descript, "");
    // These are the stored defaults after creation: soft state and enabled 1, origTRId 2 and
    // RMStatus -1. TotalDrives is taken from the row.
    EXPECT_EQ(stored.MasterPoolSoftState, 1);
    EXPECT_EQ(stored.MasterPoolEnabled, 1);
    EXPECT_EQ(stored.TotalDrives, 4);
    EXPECT_EQ(stored.origTRId, 2);
    EXPECT_EQ(stored.RMStatus, -1);
    MMMasterPool_t byName;
    ASSERT_EQ(masterPools.getInfo(row.MasterPoolName, byName, nullptr), 0);
    EXPECT_EQ(byName.MasterPoolId, id);
}

TEST_F(MasterPools, CreationRefusalsRunNoStatement) {
    // Each refused case must return -1, set its status and leave the out id at -5. Statement
    // watching is on, so the empty list afterwards shows the refusals happen before any statement
    // reaches the database.
    struct Case { MMMasterPool_t row; int status; };
    MMMasterPool_t numbered = newRow("P", library);
    numbered.MasterPoolId = 3;
    // A row that already has an id, a library id of 0 and an empty name are refused up front.
    // Status 0 marks the 256-byte name, which passes those checks and is tried below instead.
    const Case cases[] = {
        {numbered, 103},
        {newRow("P", 0), 103},
        {newRow("", library), 111},
        {newRow(std::string(256, 'n'), library), 0},  // fits; its final name does not
    };
    db::watchStatements(true);
    for (Case c : cases) {
        if (c.status == 0) continue;
        int id = -5;
        EXPECT_EQ(masterPools.createMasterPool(c.row, id, nullptr), -1);
        EXPECT_EQ(masterPools.getErrorCode(), c.status);
        EXPECT_EQ(id, -5);
    }
    EXPECT_TRUE(db::watchedStatements().empty());
    db::watchStatements(false);

    // 256 bytes pass the check, but with the number the name grows past 256: nothing is left.
    MMMasterPool_t row = cases[3].row;
    int id = 0;
    // This attempt does run statements. It fails with 112 once the id is appended, and the count
    // of 0 shows the placeholder row it inserted is gone again.
    EXPECT_EQ(masterPools.createMasterPool(row, id, nullptr), -1);
    EXPECT_EQ(masterPools.getErrorCode(), 112);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMMasterPool"), 0);
    // 254 bytes plus a one- or two-digit id stay within 256, and the stored name is the whole text
    // followed by the id.
    const std::string longest(254, 'n');
    row = newRow(longest, library);
    ASSERT_EQ(masterPools.createMasterPool(row, id, nullptr), 0);
    EXPECT_EQ(std::string(pool(id).MasterPoolName), longest + std::to_string(id));
}

TEST_F(MasterPools, AFailedRenameRollsTheOwnTransactionBack) {
    MMMasterPool_t row = newRow("Pool", library);
    int id = 0;
    // Every Update on MMMasterPool fails with database error 1105, so the placeholder insert
    // succeeds and the rename that follows it fails.
    db::injectFailure("MMMasterPool", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(masterPools.createMasterPool(row, id, nullptr), -1);
    // Creation runs its own transaction, so the failure with 289 rolls the placeholder row back
    // with it. Descript is nulled on this path too.
    EXPECT_EQ(masterPools.getErrorCode(), 289);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMMasterPool"), 0);  // no placeholder row left
    EXPECT_EQ(row.Descript, nullptr);
}

// Each case seeds the soft state and enabled flag, calls one switch, and checks both columns and
// the events. A switch that finds its column already at the target writes nothing. An event comes
// only when the pool moves into or out of soft state 1 with enabled non-zero: 0x20000047 on
// leaving and 0x20000048 on entering. For example, 1/0 with On enters and announces, 0/0 with On
// stays off line and is silent, and 3/1 with SoftOn enters because 3 is not 1.
TEST_F(MasterPools, SwitchesWriteOnlyAChangeAndAnnounceOnLineChanges) {
    enum Op { SoftOff, SoftOn, Off, On };
    struct Case { int soft; int enabled; Op op; int softAfter; int enabledAfter; int event; };
    const Case cases[] = {
        {1, 1, SoftOff, 0, 1, 0x20000047}, {0, 1, SoftOff, 0, 1, 0}, {1, 0, SoftOff, 0, 0, 0},
        {1, 1, Off, 1, 0, 0x20000047},     {0, 0, On, 0, 1, 0},      {1, 0, On, 1, 1, 0x20000048},
        {0, 1, SoftOn, 1, 1, 0x20000048},  {1, 1, SoftOn, 1, 1, 0},  {3, 1, Off, 3, 0, 0},
        {1, 3, SoftOn, 1, 3, 0},           // 3 is not 1 for the switch, on line for the re-read
        {3, 1, SoftOn, 1, 1, 0x20000048},
    };
    for (const Case& c : cases) {
        // The quote in the name checks that it reaches both the SQL and the event text unchanged.
        const int id = addMasterPool(library, "MP'x");
        sql("UPDATE MMMasterPool SET MasterPoolSoftState = " + std::to_string(c.soft) + ", MasterPoolEnabled = " +
            std::to_string(c.enabled) + " WHERE MasterPoolId = " + std::to_string(id));
        CaptureEvents captured;
        MmStatus answer = -1;
        switch (c.op) {
            case SoftOff: answer = masterPools.setSoftStateDisabled(id, nullptr); break;
            case SoftOn: answer = masterPools.setSoftStateEnabled(id, nullptr); break;
            case Off: answer = masterPools.setDisabled(id, nullptr); break;
            case On: answer = masterPools.setEnabled(id, nullptr); break;
        }
        const std::string name = std::to_string(c.soft) + "/" + std::to_string(c.enabled) + " op " +
                                 std::to_string(c.op);
        EXPECT_EQ(answer, 0) << name;
        EXPECT_EQ(pool(id).MasterPoolSoftState, c.softAfter) << name;
        EXPECT_EQ(pool(id).MasterPoolEnabled, c.enabledAfter) << name;
        const auto events = captured.events();
        if (c.event == 0) {
            EXPECT_TRUE(events.empty()) << name;
            continue;
        }
        ASSERT_EQ(events.size(), 1u) << name;
        // Every announcement carries flags 256, the pool's library and one text argument, which is
        // the pool name.
        EXPECT_EQ(events[0].messageId, c.event);
        EXPECT_EQ(events[0].flags, 256);
        EXPECT_EQ(events[0].libraryId, library);
        EXPECT_EQ(texts(events[0]), std::vector<std::string>{"MP'x"});
    }
    EXPECT_EQ(masterPools.setDisabled(9999, nullptr), -1);
    EXPECT_EQ(masterPools.getErrorCode(), 261);
}

// The row overload counts only soft state 1 as on line, so 2 reads as off. The id overload accepts
// any non-zero soft state while enabled is non-zero, and once enabled is 0 it reads off. An
// unknown id returns -1 and leaves the flag as it was.
TEST_F(MasterPools, OnLineQuestionTestsOnesByRowAndNonZeroById) {
    const int id = addMasterPool(library);
    sql("UPDATE MMMasterPool SET MasterPoolSoftState = 2");
    bool online = false;
    masterPools.isMasterPoolOnline(pool(id), online);
    EXPECT_FALSE(online);
    ASSERT_EQ(masterPools.isMasterPoolOnline(id, online, nullptr), 0);
    EXPECT_TRUE(online);
    online = true;
    sql("UPDATE MMMasterPool SET MasterPoolEnabled = 0");
    ASSERT_EQ(masterPools.isMasterPoolOnline(id, online, nullptr), 0);
    EXPECT_FALSE(online);
    online = true;
    EXPECT_EQ(masterPools.isMasterPoolOnline(9999, online, nullptr), -1);
    EXPECT_TRUE(online);
}

// enableSoftStatesForAll reaches the pools of both libraries, sets soft state 1, leaves enabled at
// 0 and raises no event.
TEST_F(MasterPools, EverySoftStateOnWithoutAnEventAndTheDescription) {
    const int first = addMasterPool(library);
    const int second = addMasterPool(addLibrary("L2"));
    sql("UPDATE MMMasterPool SET MasterPoolSoftState = 0, MasterPoolEnabled = 0");
    CaptureEvents captured;
    ASSERT_EQ(masterPools.enableSoftStatesForAll(nullptr), 0);
    EXPECT_TRUE(captured.events().empty());
    for (int id : {first, second}) {
        EXPECT_EQ(pool(id).MasterPoolSoftState, 1) << id;
        EXPECT_EQ(pool(id).MasterPoolEnabled, 0) << id;
    }

    const std::string described = "SELECT Descript FROM MMMasterPool WHERE MasterPoolId = " + std::to_string(first);
    // The quote and percent sign are stored verbatim, and a null description is stored as an empty
    // string.
    ASSERT_EQ(masterPools.setDescription(first, "it's 50%", nullptr), 0);
    EXPECT_EQ(db::asText(queryRows(described).at(0).at(0)), "it's 50%");
    ASSERT_EQ(masterPools.setDescription(first, nullptr, nullptr), 0);
    EXPECT_EQ(db::asText(queryRows(described).at(0).at(0)), "");
}

// TotalDrives goes 3 + 2 = 5. Taking 6 of 5 is refused with 103 and leaves 5, while taking exactly
// 5 reaches 0, and an unknown id gives 261. MaxSwitchForHost may equal TotalDrives (4 of 4), but 5
// is refused with 103 and the old limit stays.
TEST_F(MasterPools, DriveCountersAndSwitchLimitStayWithinTheDrives) {
    const int id = addMasterPool(library, "MP", 3);
    ASSERT_EQ(masterPools.incrementTotalDrives(id, 2, nullptr), 0);
    EXPECT_EQ(pool(id).TotalDrives, 5);
    EXPECT_EQ(masterPools.decrementTotalDrives(id, 6, nullptr), -1);
    EXPECT_EQ(masterPools.getErrorCode(), 103);
    EXPECT_EQ(pool(id).TotalDrives, 5);
    ASSERT_EQ(masterPools.decrementTotalDrives(id, 5, nullptr), 0);
    EXPECT_EQ(pool(id).TotalDrives, 0);
    EXPECT_EQ(masterPools.decrementTotalDrives(9999, 1, nullptr), -1);
    EXPECT_EQ(masterPools.getErrorCode(), 261);

    ASSERT_EQ(masterPools.incrementTotalDrives(id, 4, nullptr), 0);
    ASSERT_EQ(masterPools.setMaxSwitchForHost(id, 4, nullptr), 0);
    EXPECT_EQ(pool(id).MaxSwitchForHost, 4);
    EXPECT_EQ(masterPools.setMaxSwitchForHost(id, 5, nullptr), -1);
    EXPECT_EQ(masterPools.getErrorCode(), 103);
    EXPECT_EQ(pool(id).MaxSwitchForHost, 4);
}

TEST_F(MasterPools, RenamesListsAndDeletion) {
    const int id = addMasterPool(library, "Old");
    const int other = addMasterPool(addLibrary("L2"), "Other");
    struct Case { const char* name; int status; };
    const std::string tooLong(257, 'n');
    // Name refusals are null 109, empty 111 and 257 bytes 112. setMasterpoolName also refuses null
    // with 109, and none of these calls touches the stored name.
    for (const Case c : {Case{nullptr, 109}, Case{"", 111}, Case{tooLong.c_str(), 112}}) {
        EXPECT_EQ(masterPools.renameMasterPool(id, c.name, nullptr), -1);
        EXPECT_EQ(masterPools.getErrorCode(), c.status);
    }
    EXPECT_EQ(masterPools.setMasterpoolName(id, nullptr, nullptr), -1);
    EXPECT_EQ(masterPools.getErrorCode(), 109);
    EXPECT_STREQ(pool(id).MasterPoolName, "Old");
    ASSERT_EQ(masterPools.renameMasterPool(id, "It's 100%", nullptr), 0);
    EXPECT_STREQ(pool(id).MasterPoolName, "It's 100%");
    MMMasterPool_t row;
    // The cast picks the by-name overload, and a null name is refused with 109.
    EXPECT_EQ(masterPools.getInfo(static_cast<const char*>(nullptr), row, nullptr), -1);
    EXPECT_EQ(masterPools.getErrorCode(), 109);

    MMMasterPool_t* list = nullptr;
    int count = 0;
    // The list by library holds only this library's pool, while the unfiltered overload returns
    // both. Each list goes back through DeleteList with the caller's file and line.
    ASSERT_EQ(masterPools.getList(library, list, count, nullptr), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].MasterPoolId, id);
    masterPools.DeleteList(list, __FILE__, __LINE__);
    ASSERT_EQ(masterPools.getList(list, count, nullptr), 0);
    EXPECT_EQ(count, 2);
    masterPools.DeleteList(list, __FILE__, __LINE__);
    const int drivePool = addDrivePool(other, addHost("mover"));
    // The look-up follows the drive pool's MasterPoolId to "other".
    ASSERT_EQ(masterPools.getInfoByDrivePoolId(drivePool, row, nullptr), 0);
    EXPECT_EQ(row.MasterPoolId, other);

    ASSERT_EQ(masterPools.deleteMasterPool(id, nullptr), 0);
    // freeAllMasterPools returns 0 while the other library's pool stays in the table.
    EXPECT_EQ(masterPools.deleteMasterPool(id, nullptr), 0);  // no row is no failure
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMMasterPool"), 1);
    EXPECT_EQ(masterPools.freeAllMasterPools(nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMMasterPool"), 1);
}

}  // namespace
}  // namespace mmdb::test
