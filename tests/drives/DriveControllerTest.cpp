// Drive controllers: the checks of a new path, the reads by pool and drive, the active
// controller's missing-row status, the standby lists, the setters and the drive-pool clean-up.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/drives/DriveFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Reads and setters on MMDriveController, with ids turning a returned list into the controller
// numbers in list order.
class DriveControllers : public DriveFixture {
protected:
    std::vector<int> ids(MMDriveController_t* list, int count) {
        return listed(controllers, list, count, &MMDriveController_t::DriveControllerId);
    }

    // Reads through a fresh MMDriveControllerDB rather than through controllers, the object under
    // test.
    MMDriveController_t stored(int controllerId) {
        MMDriveControllerDB reader(logger);
        MMDriveController_t row;
        EXPECT_EQ(reader.getInfo(controllerId, row, nullptr), 0) << controllerId;
        return row;
    }

    MMDriveControllerDB controllers{logger};
};

// Checks run in a fixed order: null (109) before length (112), and length before empty (111). The
// limits are 144 for the name, 32 for the SCSI id and 64 for the access path. A refused call
// writes no row and leaves id at -7.
TEST_F(DriveControllers, NewPathChecksInOrderAndWritesNothingOnFailure) {
    // Each limit gets one string at the limit and one a character over it.
    const std::string n144(144, 'n'), n145(145, 'n'), s32(32, 's'), s33(33, 's'), p64(64, 'p'), p65(65, 'p');
    struct Case {
        const char* what;
        const char* name;
        const char* path;
        const char* scsi;
        int status;  // 0: accepted
    };
    const Case cases[] = {
        {"null name", nullptr, "p", "s", 109},
        {"null path with an over-long name", n145.c_str(), nullptr, "s", 109},
        {"null SCSI id", "n", "p", nullptr, 109},
        {"name of 145", n145.c_str(), "p", "s", 112},
        {"SCSI id of 33", "n", "p", s33.c_str(), 112},
        {"access path of 65", "n", p65.c_str(), "s", 112},
        {"empty SCSI id with an over-long name", n145.c_str(), "p", "", 112},
        {"empty name", "", "p", "s", 111},
        {"empty access path", "n", "", "s", 111},
        {"144, 32 and 64 characters", n144.c_str(), p64.c_str(), s32.c_str(), 0},
    };
    const int before = rowCount<MMDriveController>();
    for (const Case& c : cases) {
        int id = -7;
        // A fresh adder for each case, so each status comes from that call alone.
        MMDriveControllerDB adder(logger);
        const int answer = adder.addController(hostB, c.name, static_cast<DrvControllerType>(3), d2, dpB1, c.path,
                                               c.scsi, id, nullptr);
        if (c.status != 0) {
            EXPECT_EQ(answer, -1) << c.what;
            EXPECT_EQ(adder.getErrorCode(), c.status) << c.what;
            EXPECT_EQ(id, -7) << c.what;
            EXPECT_EQ(rowCount<MMDriveController>(), before) << c.what;
            continue;
        }
        // An accepted path starts inactive, soft-enabled, enabled, accessible and unreserved, with
        // RMStatus -1 and RMStatusUpdateTime 0.
        ASSERT_EQ(answer, 0) << c.what;
        const MMDriveController_t row = stored(id);
        EXPECT_EQ(std::string(row.DriveControllerName), n144);
        EXPECT_EQ(std::string(row.SCSIId), s32);
        EXPECT_EQ(std::string(row.AccessPath), p64);
        EXPECT_EQ(row.ClientId, hostB);
        EXPECT_EQ(row.DriveControllerType, 3);
        EXPECT_EQ(row.DriveId, d2);
        EXPECT_EQ(row.DrivePoolId, dpB1);
        EXPECT_EQ(row.DriveControllerActive, 0);
        EXPECT_EQ(row.DriveControllerSoftState, 1);
        EXPECT_EQ(row.DriveControllerEnabled, 1);
        EXPECT_EQ(row.DriveAccessible, 1);
        EXPECT_EQ(row.HasScsiReserved, 0);
        EXPECT_EQ(row.RMStatus, -1);
        EXPECT_EQ(row.RMStatusUpdateTime, 0);
    }
}

TEST_F(DriveControllers, AddingARowResetsItsStatusColumnsAndHandsOutItsNumber) {
    MMDriveController_t row;
    std::strcpy(row.DriveControllerName, "it's a path");
    row.DriveId = d2;
    // RMStatus and its time are set to nonzero values so the reset shows. addController writes -1
    // back into the caller's row and stores the time as 0.
    row.RMStatus = 5;
    row.RMStatusUpdateTime = 99;
    int id = 0;
    ASSERT_EQ(controllers.addController(row, id, nullptr), 0);
    // The new number goes to both the out argument and the row, and it is above c3A.
    EXPECT_EQ(id, row.DriveControllerId);
    EXPECT_GT(id, c3A);
    EXPECT_EQ(row.RMStatus, -1);
    EXPECT_EQ(stored(id).RMStatusUpdateTime, 0);
    MMDriveController_t byName;
    ASSERT_EQ(controllers.getInfo("it's a path", byName, nullptr), 0);
    EXPECT_EQ(byName.DriveControllerId, id);

    // An injected insert failure answers -1 with MM_STATUS_INSERT_FAILED.
    db::injectFailure("MMDriveController", 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(controllers.addController(row, id, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_INSERT_FAILED);
}

TEST_F(DriveControllers, ReadsByPoolAndDriveTakeTheNumbersInTheirOwnOrder) {
    MMDriveController_t a;
    MMDriveController_t b;
    // getInfoByDrivePool takes the pool first, and getInfoByDrvAndPoolId takes the drive first.
    // Both find c1B.
    ASSERT_EQ(controllers.getInfoByDrivePool(dpB1, d1, a, nullptr), 0);
    ASSERT_EQ(controllers.getInfoByDrvAndPoolId(d1, dpB1, b, nullptr), 0);
    EXPECT_EQ(a.DriveControllerId, c1B);
    EXPECT_EQ(b.DriveControllerId, c1B);
    // On a miss the output row keeps what the previous read put there.
    EXPECT_EQ(controllers.getInfoByDrivePool(dpA2, d1, a, nullptr), -1);  // d1 has no path in dpA2
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(a.DriveControllerId, c1B);
    // A null name answers -1 with MM_STATUS_NULL_ARGUMENT.
    EXPECT_EQ(controllers.getInfo(static_cast<const char*>(nullptr), a, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_NULL_ARGUMENT);
}

TEST_F(DriveControllers, ActiveControllerMissingIs277AndAFailedReadIs261) {
    MMDriveController_t row;
    ASSERT_EQ(controllers.getInfoForActiveCtrl(d1, row, nullptr), 0);
    EXPECT_EQ(row.DriveControllerId, c1A);

    row.DriveControllerId = -5;
    // d2 has no active path: the answer is MM_STATUS_NO_ACTIVE_CONTROLLER with database error 100,
    // and the row is untouched.
    EXPECT_EQ(controllers.getInfoForActiveCtrl(d2, row, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_NO_ACTIVE_CONTROLLER);
    EXPECT_EQ(controllers.getDBError(), 100);
    EXPECT_EQ(row.DriveControllerId, -5);

    // A failed open gives MM_STATUS_ROW_NOT_FOUND with database error 1105 instead. The status
    // alone tells a missing active path from a failed read.
    db::injectFailure("MMDriveController", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(controllers.getInfoForActiveCtrl(d1, row, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(controllers.getDBError(), 1105);
}

TEST_F(DriveControllers, StandbyListsHoldOnlyUsablePathsOnUsableHosts) {
    const int hostSoftDisabled = addHost("host-c", 0, 1);
    const int hostDisabled = addHost("host-d", 1, 0);
    const int dpC = addDrivePool(mp1, hostSoftDisabled);
    const int dpD = addDrivePool(mp1, hostDisabled);
    // Each added path differs from a usable standby path of d1 in one respect, so none of them may
    // appear in the plain list.
    const int onSoftDisabledHost = addController(d1, hostSoftDisabled, dpC, false);
    const int onDisabledHost = addController(d1, hostDisabled, dpD, false);
    const int softDisabled =
        addController(d1, hostB, dpB1, false, [](MMDriveController_t& r) { r.DriveControllerSoftState = 0; });
    const int inaccessible = addController(d1, hostB, dpB1, false, [](MMDriveController_t& r) { r.DriveAccessible = 0; });
    const int disabled =
        addController(d1, hostB, dpB1, false, [](MMDriveController_t& r) { r.DriveControllerEnabled = 0; });
    (void)onSoftDisabledHost;
    (void)onDisabledHost;
    (void)inaccessible;
    (void)disabled;

    MMDriveController_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(controllers.getListOfAliveByDriveId(d1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{c1B}));
    // Ignoring soft state brings back the soft-disabled path only. The path on the soft-disabled
    // host stays out, so that flag covers the path and not its host.
    ASSERT_EQ(controllers.getListOfAliveByDriveIdIgnoreSoftState(d1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{c1B, softDisabled}));
    // The active path is never a standby path, whatever its host.
    ASSERT_EQ(controllers.getListOfAliveByDriveId(d3, list, count, nullptr), 0);
    // An empty result is count 0 with a null list.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(DriveControllers, ListsByHostDriveAndPool) {
    MMDriveController_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(controllers.getList(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{c1A, c1B, c2A, c3A}));
    ASSERT_EQ(controllers.getListByHostId(hostA, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{c1A, c2A, c3A}));
    // c2A is not active, so hostA's active list holds only c1A and c3A.
    ASSERT_EQ(controllers.getListOfActiveByHostId(hostA, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{c1A, c3A}));
    ASSERT_EQ(controllers.getListByHstAndDrvId(hostB, d1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{c1B}));
    ASSERT_EQ(controllers.getListByDriveId(d1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{c1A, c1B}));
    ASSERT_EQ(controllers.getListByDrvPoolId(dpA1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{c1A, c2A}));
}

// A path counts as online only when Active, soft state, Enabled and DriveAccessible are all 1.
TEST_F(DriveControllers, OnlineNeedsAllFourStatesAtOne) {
    bool online = false;
    ASSERT_EQ(controllers.isControllerOnline(c1A, online, nullptr), 0);
    EXPECT_TRUE(online);
    ASSERT_EQ(controllers.isControllerOnline(c1B, online, nullptr), 0);
    EXPECT_FALSE(online);  // not active
    MMDriveController_t row = stored(c1A);
    row.DriveAccessible = 2;
    // The row overload judges the values it is given. The copy has DriveAccessible 2, so the
    // answer is false.
    controllers.isControllerOnline(row, online);
    EXPECT_FALSE(online);
    online = true;
    // An unknown path answers -1 and leaves online as it was.
    EXPECT_EQ(controllers.isControllerOnline(9999, online, nullptr), -1);
    EXPECT_TRUE(online);
}

TEST_F(DriveControllers, PathSetters) {
    // Quotes and a % sign are stored exactly as given.
    ASSERT_EQ(controllers.setSCSIId(c1B, "0:1:'2'", nullptr), 0);
    ASSERT_EQ(controllers.setAccessPath(c1B, "/dev/n%st0", nullptr), 0);
    ASSERT_EQ(controllers.setDriveId(c1B, 0, nullptr), 0);
    // Every path in dpA1 (c1A and c2A) moves to hostB, while c3A stays with hostA.
    ASSERT_EQ(controllers.updateHostIdForDrivePool(dpA1, hostB, nullptr), 0);
    MMDriveController_t row = stored(c1B);
    EXPECT_STREQ(row.SCSIId, "0:1:'2'");
    EXPECT_STREQ(row.AccessPath, "/dev/n%st0");
    EXPECT_EQ(row.DriveId, 0);
    EXPECT_EQ(stored(c1A).ClientId, hostB);
    EXPECT_EQ(stored(c2A).ClientId, hostB);
    EXPECT_EQ(stored(c3A).ClientId, hostA);

    // Every table operation now fails. The argument checks still give their own statuses (103,
    // 109, 111, 112), which shows they run before the table is touched. Only the last call reaches
    // the update and gets 289.
    db::injectFailure("MMDriveController", 1105, {.operations = db::Op::Any, .failCount = 100});
    const std::string s33(33, 's'), p65(65, 'p');
    struct Case {
        const char* what;
        std::function<int()> call;
        int status;
    };
    const Case cases[] = {
        {"drive -1", [&] { return controllers.setDriveId(c1B, -1, nullptr); }, 103},
        {"SCSI null", [&] { return controllers.setSCSIId(c1B, nullptr, nullptr); }, 109},
        {"SCSI empty", [&] { return controllers.setSCSIId(c1B, "", nullptr); }, 111},
        {"SCSI 33", [&] { return controllers.setSCSIId(c1B, s33.c_str(), nullptr); }, 112},
        {"path 65", [&] { return controllers.setAccessPath(c1B, p65.c_str(), nullptr); }, 112},
        {"pool -1", [&] { return controllers.deleteByDrvPoolId(-1, nullptr); }, 103},
        {"a failing update", [&] { return controllers.setSCSIId(c1B, "s", nullptr); }, 289},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(controllers.getErrorCode(), c.status) << c.what;
    }
}

TEST_F(DriveControllers, PoolCleanUpNeverLeavesADriveWithoutAPath) {
    // dpB1 holds c1B only, and d1 has another path (c1A): nothing required, everything goes.
    bool required = true;
    int driveId = -1;
    // No path in dpB1 is required, so required becomes false and driveId keeps its -1.
    ASSERT_EQ(controllers.checkDrivePoolForRequiredControllers(dpB1, required, driveId, nullptr), 0);
    EXPECT_FALSE(required);
    EXPECT_EQ(driveId, -1);

    // dpA1 holds c1A (d1 also reached through dpB1) and c2A (the only path of d2).
    ASSERT_EQ(controllers.checkDrivePoolForRequiredControllers(dpA1, required, driveId, nullptr), 0);
    EXPECT_TRUE(required);
    EXPECT_EQ(driveId, d2);
    // Only c1A goes. c2A, which the check named as required, stays.
    ASSERT_EQ(controllers.deleteByDrvPoolId(dpA1, nullptr), 0);
    MMDriveController_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(controllers.getList(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{c1B, c2A, c3A}));

    // Now dpB1 holds the only path of d1: it stays, and the check names d1.
    ASSERT_EQ(controllers.deleteByDrvPoolId(dpB1, nullptr), 0);
    // The delete above left c1B, since it is now d1's only path. The check names d1, and three
    // paths remain.
    ASSERT_EQ(controllers.checkDrivePoolForRequiredControllers(dpB1, required, driveId, nullptr), 0);
    EXPECT_TRUE(required);
    EXPECT_EQ(driveId, d1);
    EXPECT_EQ(rowCount<MMDriveController>(), 3);

    ASSERT_EQ(controllers.deleteByDrvPoolId(0, nullptr), 0);  // pool 0 is no negative pool
    EXPECT_EQ(rowCount<MMDriveController>(), 3);
    // Removing an unknown path still answers 0. Removing c3A leaves two paths.
    ASSERT_EQ(controllers.removeController(9999, nullptr), 0);
    ASSERT_EQ(controllers.removeController(c3A, nullptr), 0);
    EXPECT_EQ(rowCount<MMDriveController>(), 2);

    db::injectFailure("MMDriveController", 1105, {.operations = db::Op::Open});
    required = false;
    driveId = -1;
    // A failed open answers -1 with MM_STATUS_OPEN_FAILED, and both outputs keep their preset
    // values.
    EXPECT_EQ(controllers.checkDrivePoolForRequiredControllers(dpB1, required, driveId, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_OPEN_FAILED);
    EXPECT_FALSE(required);
    EXPECT_EQ(driveId, -1);
}

}  // namespace
}  // namespace mmdb::test
