// Drive controller states: the drive-side effects of soft state changes, activation and its
// one-active-path rule, accessibility, the library-wide procedure and SCSI reservations.
#include <string>
#include <thread>

#include "Db/Tbl/MMDriveStateHistory.h"
#include "Db/Tbl/MMLibraryController.h"
#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/drives/DriveFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

namespace ev = mmdb::driveevent;

// Adds CaptureEvents, which records the events and alerts raised by controller calls, and sql,
// which runs raw statements against the fixture's tables.
class DriveControllerStates : public DriveFixture {
protected:
    // The rows that queryRows returns are discarded; only the statement's effect matters.
    void sql(const std::string& text) { queryRows(text); }
    // Uses EXPECT rather than ASSERT, so a failed read is recorded and the row is still returned.
    MMDriveController_t controller(int id) {
        MMDriveController_t row;
        EXPECT_EQ(controllers.getInfo(id, row, nullptr), 0);
        return row;
    }

    MMDriveControllerDB controllers{logger};
    CaptureEvents captured;
};

// Disabling the standby path c1B changes only its own column. Disabling the active path c1A takes
// d1 offline: reason 4, stamp kNow, one kOffline event and one alert that does not clear.
TEST_F(DriveControllerStates, DisablingTheOnlineActivePathTakesTheDriveOffline) {
    // The standby path: nothing on the drive side.
    ASSERT_EQ(controllers.disableSoftState(c1B, nullptr), 0);
    EXPECT_EQ(controller(c1B).DriveControllerSoftState, 0);
    EXPECT_TRUE(captured.events().empty());
    EXPECT_EQ(drive(d1).OfflineReason, 0);

    ASSERT_EQ(controllers.disableSoftState(c1A, nullptr), 0);
    ASSERT_EQ(captured.events().size(), 1u);
    EXPECT_EQ(captured.events()[0].messageId, ev::kOffline);
    ASSERT_EQ(captured.alerts().size(), 1u);
    EXPECT_EQ(captured.alerts()[0].fields.clearCondition, false);
    EXPECT_EQ(drive(d1).OfflineReason, 4);
    EXPECT_EQ(drive(d1).OfflineTimeStamp, kNow);

    // Events are cleared so the repeated disable can be checked. A path that is already disabled
    // raises nothing.
    captured.clear();
    ASSERT_EQ(controllers.disableSoftState(c1A, nullptr), 0);
    EXPECT_TRUE(captured.events().empty()) << "already disabled";

    // Enabling raises kOnline with an alert that clears the condition, and sets d1's reason back
    // to 0.
    ASSERT_EQ(controllers.enableSoftState(c1A, nullptr), 0);
    ASSERT_EQ(captured.events().size(), 1u);
    EXPECT_EQ(captured.events()[0].messageId, ev::kOnline);
    EXPECT_EQ(captured.alerts()[0].fields.clearCondition, true);
    EXPECT_EQ(drive(d1).OfflineReason, 0);

    // An unknown controller answers -1 with MM_STATUS_ROW_NOT_FOUND.
    EXPECT_EQ(controllers.enableSoftState(9999, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(DriveControllerStates, EnableSoftStateForAllInsideAnOpenTransaction) {
    // Every path starts soft-disabled and every drive starts offline with reason 4, so only d1's
    // paths and d1 itself should change.
    sql("UPDATE MMDriveController SET DriveControllerSoftState = 0");
    sql("UPDATE MMDrive SET OfflineReason = 4");
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    // Inside the caller's transaction, enableSoftStateForAll(d1) enables both of d1's paths and
    // clears d1's reason. It also writes one history row with State 1 and Reason 9, and it raises
    // no events.
    ASSERT_EQ(controllers.enableSoftStateForAll(d1, &tran), 0);
    ASSERT_EQ(tran.commitTran(), 0);
    EXPECT_EQ(rowCount<MMDriveController>("DriveControllerSoftState = 1"), 2);
    EXPECT_EQ(drive(d1).OfflineReason, 0);
    EXPECT_EQ(rowCount<MMDriveStateHistory>("State = 1 AND Reason = 9"), 1);
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(DriveControllerStates, DeactivationLeavesThePathSoftEnabledAndTheHostsDrivesOffline) {
    sql("UPDATE MMDriveController SET DriveControllerSoftState = 0");
    // Deactivating the active c1A sets Active to 0 and turns its soft state back to 1, even though
    // the setup zeroed it.
    ASSERT_EQ(controllers.deactivateController(c1A, nullptr), 0);
    EXPECT_EQ(controller(c1A).DriveControllerActive, 0);
    EXPECT_EQ(controller(c1A).DriveControllerSoftState, 1);
    // c1B is not active, so its soft state stays 0.
    ASSERT_EQ(controllers.deactivateController(c1B, nullptr), 0);
    EXPECT_EQ(controller(c1B).DriveControllerSoftState, 0) << "an inactive path is left alone";

    // No controller of that type: the host's drives still get reason 4.
    ASSERT_EQ(controllers.deactivateControllers(hostA, static_cast<DrvControllerType>(77), nullptr), 0);
    EXPECT_EQ(drive(d1).OfflineReason, 4);
    EXPECT_EQ(drive(d3).OfflineReason, 4);

    // A failed update answers -1 and leaves the drives' reasons alone.
    sql("UPDATE MMDrive SET OfflineReason = 0");
    db::injectFailure("MMDriveController", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(controllers.deactivateControllers(hostA, static_cast<DrvControllerType>(77), nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    // After the failed controller update, d1 keeps the reason 0 set just above.
    EXPECT_EQ(drive(d1).OfflineReason, 0);
}

// Losing access stamps the time and the reason. Regaining access keeps the old stamp. A value of 2
// is neither, and it makes the path count as not online.
TEST_F(DriveControllerStates, AccessibilityStampsOnlyWhenLost) {
    const auto set = [this](int accessible) {
        return controllers.setDriveAccessibleStatus(c1A, accessible, static_cast<DriveControllerOfflineReasons>(5),
                                                    nullptr);
    };
    ASSERT_EQ(set(0), 0);
    EXPECT_EQ(controller(c1A).DriveControllerOfflineTimeStamp, kNow);
    EXPECT_EQ(controller(c1A).DriveControllerOfflineReason, 5);
    // The 30-second step shows that regaining access at 299 does not move the stamp.
    clock.advance(std::chrono::seconds(30));
    ASSERT_EQ(set(1), 0);
    EXPECT_EQ(controller(c1A).DriveControllerOfflineTimeStamp, kNow);
    ASSERT_EQ(set(2), 0);
    bool online = true;
    ASSERT_EQ(controllers.isControllerOnline(c1A, online, nullptr), 0);
    EXPECT_FALSE(online);
    ASSERT_EQ(controllers.setOffLineTimeStamp(c1A, nullptr), 0);
    // setOffLineTimeStamp writes the clock's current time whatever the state, here kNow + 30.
    EXPECT_EQ(controller(c1A).DriveControllerOfflineTimeStamp, kNow + 30);
}

// The library-wide change goes through the named procedure, so the caller's rollback does not undo
// it: c1A and c2A stay at 0, and c3A keeps 1.
TEST_F(DriveControllerStates, LibraryWideSoftStateSurvivesTheCallersRollback) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(controllers.setStateForAllInLibrary(lib1, 0, false, &tran), 0);
    tran.rollbackTran();
    EXPECT_EQ(controller(c1A).DriveControllerSoftState, 0);
    EXPECT_EQ(controller(c2A).DriveControllerSoftState, 0);
    EXPECT_EQ(controller(c3A).DriveControllerSoftState, 1);

    // A failure injected on the procedure's name makes the call answer -1 with
    // MM_STATUS_UPDATE_FAILED.
    db::injectFailure("MMS2SetSoftStateForAllDCPInLib", 1105);
    EXPECT_EQ(controllers.setStateForAllInLibrary(lib1, 0, true, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_UPDATE_FAILED);
}

TEST_F(DriveControllerStates, ScsiReservationsByHostAndPath) {
    // Reserving d1 for hostB marks hostB's path to d1, which is c1B.
    ASSERT_EQ(controllers.setScsiReserveByHost(hostB, d1, true, nullptr), 0);
    bool reserved = false;
    ASSERT_EQ(controllers.hasHostScsiReserved(hostB, d1, reserved, nullptr), 0);
    EXPECT_TRUE(reserved);
    // The reservation belongs to the path and drive together, so asking c1B about d2 answers
    // false.
    ASSERT_EQ(controllers.hasDrvCtrlScsiReserved(c1B, d2, reserved, nullptr), 0);
    EXPECT_FALSE(reserved) << "asked about another drive";
    MMDriveController_t row;
    ASSERT_EQ(controllers.getInfoByScsiReservedDrive(d1, row, nullptr), 0);
    EXPECT_EQ(row.DriveControllerId, c1B);

    MMDriveDB drives(logger);
    // MMDriveDB sees the reservation through c1B, even though c1A, the other path of d1, holds
    // none.
    ASSERT_EQ(drives.hasDriveBeenScsiReserved(d1, reserved, nullptr), 0);
    EXPECT_TRUE(reserved) << "only the second path holds it";

    MMDriveController_t* list = nullptr;
    int count = 0;
    // c1B is the one path in hostB's list of reserved paths that are not RM-reserved.
    ASSERT_EQ(controllers.getScsiReservedListForHostNotRMReserved(hostB, list, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    controllers.DeleteList(list, __FILE__, __LINE__);

    // Resetting by drive clears every path of d1, and hostB's list becomes empty.
    ASSERT_EQ(controllers.resetScsiReserveByDrive(d1, nullptr), 0);
    ASSERT_EQ(controllers.getScsiReservedListForHost(hostB, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    // Both a released drive and a drive with no path answer 0 with false.
    for (const int drive : {d1, 9999}) {  // released paths; no path at all
        reserved = true;
        ASSERT_EQ(drives.hasDriveBeenScsiReserved(drive, reserved, nullptr), 0);
        EXPECT_FALSE(reserved) << drive;
    }
    // hostB has no path to d3, so the call answers -1. reserved starts true to prove the output is
    // left alone.
    reserved = true;
    EXPECT_EQ(controllers.hasHostScsiReserved(hostB, d3, reserved, nullptr), -1);
    EXPECT_TRUE(reserved) << "untouched";
}

TEST_F(DriveControllerStates, ColumnsSetForOnePathAHostOrEveryPath) {
    // The reservation by path names the path and its drive together.
    ASSERT_EQ(controllers.setScsiReserveByDrvController(c1B, d2, true, nullptr), 0);
    EXPECT_EQ(controller(c1B).HasScsiReserved, 0) << "c1B is not a path of d2";
    ASSERT_EQ(controllers.setScsiReserveByDrvController(c1B, d1, true, nullptr), 0);
    EXPECT_EQ(controller(c1B).HasScsiReserved, 1);
    ASSERT_EQ(controllers.setScsiReserveByDrvController(c1B, d1, false, nullptr), 0);
    EXPECT_EQ(controller(c1B).HasScsiReserved, 0);

    // The enabled status is stored as given (7), and only for the named path.
    ASSERT_EQ(controllers.setControllerEnabledStatus(c2A, 7, nullptr), 0);
    EXPECT_EQ(controller(c2A).DriveControllerEnabled, 7);
    EXPECT_EQ(controller(c1A).DriveControllerEnabled, 1);

    // setSoftState covers every path of hostA and leaves c1B, on hostB, untouched.
    ASSERT_EQ(controllers.setSoftState(hostA, false, nullptr), 0);
    for (int id : {c1A, c2A, c3A}) EXPECT_EQ(controller(id).DriveControllerSoftState, 0) << id;
    EXPECT_EQ(controller(c1B).DriveControllerSoftState, 1);
    ASSERT_EQ(controllers.setSoftState(hostA, true, nullptr), 0);
    EXPECT_EQ(controller(c2A).DriveControllerSoftState, 1);

    // Every path with a host above 0, whatever the drive.
    const int hostless = addController(d2, 0, dpA1, true);
    ASSERT_EQ(controllers.setAllActive(true, nullptr), 0);
    for (int id : {c1A, c1B, c2A, c3A}) EXPECT_EQ(controller(id).DriveControllerActive, 1) << id;
    ASSERT_EQ(controllers.setAllActive(false, nullptr), 0);
    for (int id : {c1A, c1B, c2A, c3A}) EXPECT_EQ(controller(id).DriveControllerActive, 0) << id;
    EXPECT_EQ(controller(hostless).DriveControllerActive, 1);
    // No path change in this test raises an event.
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(DriveControllerStates, OneActivePathPerDrive) {
    // Already active: nothing written (a failing write would show).
    db::injectFailure("MMDriveController", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(controllers.activateController(c1A, nullptr), 0);
    db::clearInjectedFailures();
    // d1 already has the active c1A, so c1B is refused with MM_STATUS_OTHER_CONTROLLER_ACTIVE and
    // stays inactive.
    EXPECT_EQ(controllers.activateController(c1B, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_OTHER_CONTROLLER_ACTIVE);
    EXPECT_EQ(controller(c1B).DriveControllerActive, 0);

    // d2 is put offline first, so activation must be seen clearing its reason.
    sql("UPDATE MMDrive SET OfflineReason = 4 WHERE DriveId = " + std::to_string(d2));
    ASSERT_EQ(controllers.activateController(c2A, nullptr), 0);
    EXPECT_EQ(controller(c2A).DriveControllerActive, 1);
    EXPECT_EQ(drive(d2).OfflineReason, 0);
    EXPECT_EQ(rowCount<MMLibraryController>(), 0) << "not a stand-alone library";
}

// Two threads, each with its own MMDriveControllerDB, race to activate the two paths of d1. Over
// five rounds, exactly one path must end active and exactly one call must answer 0.
TEST_F(DriveControllerStates, TwoCallersActivatingTwoPathsLeaveOneActive) {
    sql("UPDATE MMDriveController SET DriveControllerActive = 0");
    for (int round = 0; round < 5; ++round) {
        sql("UPDATE MMDriveController SET DriveControllerActive = 0");
        // Both answers start at 1, so a thread that never stored an answer cannot count as a
        // success.
        int answers[2] = {1, 1};
        std::thread first([&] {
            MMDriveControllerDB mine(logger);
            answers[0] = mine.activateController(c1A, nullptr);
        });
        std::thread second([&] {
            MMDriveControllerDB mine(logger);
            answers[1] = mine.activateController(c1B, nullptr);
        });
        first.join();
        second.join();
        EXPECT_EQ(rowCount<MMDriveController>(("DriveControllerActive = 1 AND DriveId = " + std::to_string(d1)).c_str()),
                  1);
        EXPECT_EQ((answers[0] == 0) + (answers[1] == 0), 1);
    }
}

TEST_F(DriveControllerStates, AStandAloneLibraryGetsTheHostsLibraryControllerActivated) {
    sql("UPDATE MMDriveController SET DriveControllerActive = 0");
    // Setting lib1's type to 5 puts it on the stand-alone branch this test exercises.
    sql("UPDATE MMLibrary SET LibraryTypeId = 5 WHERE LibraryId = " + std::to_string(lib1));
    // No library controller of the host: the answer is the read's, the path already marked active.
    EXPECT_EQ(controllers.activateController(c1A, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(controller(c1A).DriveControllerActive, 1);

    // Adds hostA's library controller in lib1. Activating c2A then answers 0 and sets that library
    // controller active.
    MMLibraryController_t libraryController;
    std::snprintf(libraryController.LibraryControllerName, sizeof libraryController.LibraryControllerName, "lc");
    libraryController.ClientId = hostA;
    libraryController.LibraryId = lib1;
    libraryController.LibraryControllerType = 3;
    libraryController.LibraryControllerSoftState = 1;
    libraryController.LibraryControllerEnabled = 1;
    insert<MMLibraryController>(libraryController);
    // The status is streamed so that a failure shows why.
    ASSERT_EQ(controllers.activateController(c2A, nullptr), 0) << controllers.getErrorCode();
    EXPECT_EQ(rowCount<MMLibraryController>("LibraryControllerActive = 1"), 1);
}

}  // namespace
}  // namespace mmdb::test
