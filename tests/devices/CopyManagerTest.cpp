// Copy managers and their controllers: names with the number appended, the concurrency count
// held within 0 and the limit (also by two threads at once), and controllers one per host.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "MediaManager/DBInterface/MMCopyManagerCtrlDB.h"
#include "MediaManager/DBInterface/MMCopyManagerDB.h"
#include "Platform/DB/Database.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/devices/DeviceFixture.h"

namespace mmdb::test {
namespace {

// Tests reach a copy manager through a drive pool number, and every drive pool id is resolved to
// its controller and then to that controller's manager.
class CopyManager : public DeviceTest {
protected:
    // Copy manager with the limit and count, reached by drive pool `pool` through controller `pool`.
    void addManager(int id, int limit, int count, int pool) {
        // The three inserts give one manager, one controller for host 5 with the pool's number,
        // and one drive pool of that number. For example, addManager(1, 2, 1, 10) links pool 10 to
        // controller 10 and then to manager 1, with a limit of 2 and a count of 1.
        sql("INSERT INTO MMCopyManager (CopyManagerId, CopyMgrName, ConcurrencyLimit, CurrentConcurrency) VALUES (" +
            n(id) + ", 'cm" + n(id) + "', " + n(limit) + ", " + n(count) + ")");
        sql("INSERT INTO MMCopyManagerCtrl (CopyManagerCtrlId, ClientId, CopyManagerId, SCSIId) VALUES (" + n(pool) +
            ", 5, " + n(id) + ", 's')");
        sql("INSERT INTO MMDrivePool (DrivePoolId, CopyManagerCtrlId) VALUES (" + n(pool) + ", " + n(pool) + ")");
    }
    long long count(int id) {
        return scalar("SELECT CurrentConcurrency FROM MMCopyManager WHERE CopyManagerId = " + n(id));
    }
    MMCopyManagerDB managers{logger};
};

TEST_F(CopyManager, CountsStayWithinZeroAndTheLimit) {
    addManager(1, 2, 1, 10);
    // Raising from 1 to 2 reaches the limit. The next raise is refused with 303 and leaves the
    // count at 2.
    ASSERT_EQ(managers.incrementConcurrencyCount(10, nullptr), 0);
    EXPECT_EQ(count(1), 2);
    EXPECT_EQ(managers.incrementConcurrencyCount(10, nullptr), -1);
    EXPECT_EQ(managers.getErrorCode(), 303);
    EXPECT_EQ(count(1), 2);

    // A lowered limit refuses raises and still admits lowers, down to 0.
    ASSERT_EQ(managers.setConcurrencyLimit(1, 0, nullptr), 0);
    EXPECT_EQ(managers.incrementConcurrencyCount(10, nullptr), -1);
    // The third lower starts at 0: it still returns 0 and the count stays 0 instead of going
    // negative.
    ASSERT_EQ(managers.decrementConcurrencyCount(10, nullptr), 0);
    ASSERT_EQ(managers.decrementConcurrencyCount(10, nullptr), 0);
    ASSERT_EQ(managers.decrementConcurrencyCount(10, nullptr), 0);
    EXPECT_EQ(count(1), 0);
    // A count of 1 is above the new limit of 0, so setting it is refused with 303, while setting
    // it to 0 is accepted.
    EXPECT_EQ(managers.setConcurrencyCount(1, 1, nullptr), -1);
    EXPECT_EQ(managers.getErrorCode(), 303);
    ASSERT_EQ(managers.setConcurrencyCount(1, 0, nullptr), 0);

    // Pool 99 and manager 99 do not exist; both the raise and the set fail with 261.
    EXPECT_EQ(managers.incrementConcurrencyCount(99, nullptr), -1);
    EXPECT_EQ(managers.getErrorCode(), 261);
    EXPECT_EQ(managers.setConcurrencyCount(99, 0, nullptr), -1);
    EXPECT_EQ(managers.getErrorCode(), 261);

    addManager(2, 5, 4, 20);
    // The reset clears manager 2's count of 4 to 0.
    ASSERT_EQ(managers.resetAllConcurrencyCount(nullptr), 0);
    EXPECT_EQ(count(2), 0);
}

TEST_F(CopyManager, TwoThreadsRaisingAtTheLimitNeverPassIt) {
    addManager(1, 20, 0, 10);
    std::atomic<int> raised{0};
    // Each thread uses its own MMCopyManagerDB and log. Thirty attempts against a limit of 20 must
    // yield exactly 20 successes, which holds only if the limit check and the raise act as one
    // step across both threads.
    auto raise = [&] {
        MMDebug log;
        MMCopyManagerDB mine(log);
        for (int i = 0; i < 15; ++i)
            if (mine.incrementConcurrencyCount(10, nullptr) == 0) ++raised;
    };
    std::thread a(raise);
    std::thread b(raise);
    a.join();
    b.join();
    EXPECT_EQ(raised.load(), 20);
    EXPECT_EQ(count(1), 20);
}

TEST_F(CopyManager, AddingNamesTheManagerAfterItsNumber) {
    MMCopyManager_t row;
    int id = 0;
    // 257 bytes holds a 256-character name and its terminator.
    char name[257] = "";
    ASSERT_EQ(managers.addCopyManager(row, id, name, nullptr), 0);
    // A row with no name is named "CopyManager" followed by its new number, and the name is copied
    // into both the out buffer and the row.
    EXPECT_EQ(std::string(name), "CopyManager" + n(id));
    EXPECT_EQ(std::string(row.CopyMgrName), name);
    EXPECT_EQ(text("SELECT CopyMgrName FROM MMCopyManager WHERE CopyManagerId = " + n(id)), name);

    // A final name of exactly 256 characters is stored whole; one more is refused with no row.
    MMCopyManager_t fits;
    // The stem is shortened by the digit count of the next number, so stem plus number is exactly
    // 256. For example, if the next number is 2, the stem is 255 x's followed by "2".
    const std::string stem(256 - n(id + 1).size(), 'x');
    std::snprintf(fits.CopyMgrName, sizeof fits.CopyMgrName, "%s", stem.c_str());
    ASSERT_EQ(managers.addCopyManager(fits, id, name, nullptr), 0);
    EXPECT_EQ(std::strlen(name), 256u);
    MMCopyManager_t tooLong;
    std::memset(tooLong.CopyMgrName, 'y', 256);
    tooLong.CopyMgrName[256] = '\0';
    int untouched = -7;
    // 256 y's plus any number exceeds 256, so the call fails with 112, writes no row, and leaves
    // the id argument at -7.
    EXPECT_EQ(managers.addCopyManager(tooLong, untouched, name, nullptr), -1);
    EXPECT_EQ(managers.getErrorCode(), 112);
    EXPECT_EQ(untouched, -7);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMCopyManager"), 2);

    MMCopyManager_t negative;
    negative.ConcurrencyLimit = -1;
    // A negative concurrency limit is refused with 103.
    EXPECT_EQ(managers.addCopyManager(negative, id, name, nullptr), -1);
    EXPECT_EQ(managers.getErrorCode(), 103);

    char quoted[] = "it's 50%";
    // A quote and a percent sign in the firmware text are stored as given, and an empty manager
    // name is refused with 111.
    ASSERT_EQ(managers.setFirmwareRevision(1, quoted, nullptr), 0);
    EXPECT_EQ(text("SELECT FirmwareRevision FROM MMCopyManager WHERE CopyManagerId = 1"), quoted);
    char empty[] = "";
    EXPECT_EQ(managers.setCopyManagerName(1, empty, nullptr), -1);
    EXPECT_EQ(managers.getErrorCode(), 111);
}

TEST_F(CopyManager, ControllersOnePerHostAndCopyManager) {
    addManager(1, 1, 0, 10);
    MMCopyManagerCtrlDB ctrls(logger);
    MMCopyManagerCtrl_t row;
    row.ClientId = 5;
    row.CopyManagerId = 1;
    std::snprintf(row.SCSIId, sizeof row.SCSIId, "%s", "0:1");
    int id = -3;
    // addManager already gave host 5 controller 10, so this call returns 0 but adds nothing and
    // leaves id at -3.
    ASSERT_EQ(ctrls.addCopyManagerCtrl(row, id, nullptr), 0);
    EXPECT_EQ(id, -3);  // host 5 has one already
    row.ClientId = 6;
    // For host 6 a row is added, and its number is written both to id and to
    // row.CopyManagerCtrlId.
    ASSERT_EQ(ctrls.addCopyManagerCtrl(row, id, nullptr), 0);
    EXPECT_EQ(id, row.CopyManagerCtrlId);
    row.SCSIId[0] = '\0';
    // An empty SCSIId is refused with 111.
    EXPECT_EQ(ctrls.addCopyManagerCtrl(row, id, nullptr), -1);
    EXPECT_EQ(ctrls.getErrorCode(), 111);

    MMCopyManagerCtrl_t byPool;
    // Drive pool 10 resolves to controller 10.
    ASSERT_EQ(ctrls.getInfoByDrivePoolId(10, byPool, nullptr), 0);
    EXPECT_EQ(byPool.CopyManagerCtrlId, 10);
    char path[] = "o'path%";
    ASSERT_EQ(ctrls.setAccessPath(id, path, nullptr), 0);
    EXPECT_EQ(text("SELECT AccessPath FROM MMCopyManagerCtrl WHERE CopyManagerCtrlId = " + n(id)), path);
    char longScsi[34];
    std::memset(longScsi, 's', 33);
    longScsi[33] = '\0';
    // A 33-character SCSIId is refused with 112.
    EXPECT_EQ(ctrls.setSCSIId(id, longScsi, nullptr), -1);
    EXPECT_EQ(ctrls.getErrorCode(), 112);

    sql("INSERT INTO MMCopyManagerCtrl (ClientId, CopyManagerId, SCSIId) VALUES (6, 2, 'x')");
    // Host 6 now has two controllers; the removal deletes one of them and leaves one.
    ASSERT_EQ(ctrls.removeLanManagerCtrlForHost(6, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMCopyManagerCtrl WHERE ClientId = 6"), 1);
}

TEST_F(CopyManager, RemovingAManagerOrControllerTouchesOnlyItsRowAndListsSkipNumberZero) {
    addManager(1, 1, 0, 10);
    addManager(2, 1, 0, 20);
    // Manager number 0 is stored in the table but left out of getList, which returns managers 1
    // and 2 in that order.
    sql("INSERT INTO MMCopyManager (CopyManagerId, CopyMgrName) VALUES (0, 'none')");
    MMCopyManager_t* list = nullptr;
    int listed = 0;
    ASSERT_EQ(managers.getList(list, listed, nullptr), 0);
    ASSERT_EQ(listed, 2);
    EXPECT_EQ(list[0].CopyManagerId, 1);
    EXPECT_EQ(list[1].CopyManagerId, 2);
    managers.DeleteList(list, __FILE__, __LINE__);

    // The controllers that name a removed manager stay; removing what is gone is no failure.
    ASSERT_EQ(managers.removeCopyManager(1, nullptr), 0);
    ASSERT_EQ(managers.removeCopyManager(1, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMCopyManager WHERE CopyManagerId > 0"), 1);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMCopyManagerCtrl WHERE CopyManagerId = 1"), 1);

    MMCopyManagerCtrlDB ctrls(logger);
    ASSERT_EQ(ctrls.removeCopyManagerCtrl(10, nullptr), 0);
    // Removing a controller that is already gone returns 0, and the listing then holds only
    // controller 20.
    ASSERT_EQ(ctrls.removeCopyManagerCtrl(10, nullptr), 0);
    MMCopyManagerCtrl_t* ctrlList = nullptr;
    ASSERT_EQ(ctrls.getList(ctrlList, listed, nullptr), 0);
    ASSERT_EQ(listed, 1);
    EXPECT_EQ(ctrlList[0].CopyManagerCtrlId, 20);
    ctrls.DeleteList(ctrlList, __FILE__, __LINE__);

    // Deletes on MMCopyManager are made to fail with 1105, and removeCopyManager reports 287.
    db::injectFailure("MMCopyManager", 1105, {.operations = db::Op::Delete});
    EXPECT_EQ(managers.removeCopyManager(2, nullptr), -1);
    EXPECT_EQ(managers.getErrorCode(), 287);
}

}  // namespace
}  // namespace mmdb::test
