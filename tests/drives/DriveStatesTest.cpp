// Drive states: the offline-reason precedence, the state operations with their events, alerts
// and own transaction, the library-server path and the bulk changes.
#include <functional>
#include <string>

#include "Db/Tbl/MMConfigs.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/drives/DriveFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/QueryRows.h"

namespace mmdb::test {
namespace {

namespace ev = mmdb::driveevent;

// Checks how MMDriveDB picks and writes a drive's offline reason, and how its state operations
// change columns, time stamps, events and alerts. CaptureEvents records every event and alert
// posted during a test; cases call clear() so each one sees only its own. unsetOfflineReason is
// tested as an order of precedence. The state operations are tested for the columns they write and
// for posting only when the drive really goes online or offline. Further tests cover rollback when
// a write fails, the separate path back online for library-server drives, the alerts of
// postInfoEvent and the changes made for a whole host or library.
class DriveStates : public DriveFixture {
protected:
    void sql(const std::string& text) { queryRows(text); }
    void setDrive(int driveId, const std::string& set) {
        sql("UPDATE MMDrive SET " + set + " WHERE DriveId = " + std::to_string(driveId));
    }
    // Asks GetDriveOfflineString for the event id tied to a reason and drops the text. The tests
    // compare DriveOfflineReasonEventId against this id rather than against fixed numbers.
    int eventIdOf(int reason) {
        std::string text;
        int number = 0;
        drives.GetDriveOfflineString(static_cast<DriveOfflineReasons>(reason), text, number, 0);
        return number;
    }
    // An out-of-range index yields an empty string, so a short argument list fails the comparison
    // instead of being read past its end.
    std::string argumentText(const events::EventRecord& event, std::size_t i) {
        return i < event.arguments.size() ? event.arguments[i].text() : "";
    }

    MMDriveDB drives{logger};
    // Holds the events and alerts posted through this fixture; tests read them after each call.
    CaptureEvents captured;
};

// ---- unsetOfflineReason -----------------------------------------------------------------------------

TEST_F(DriveStates, UnsetOfflineReasonWritesTheFirstCauseThatApplies) {
    // setUp makes one change on top of the reset baseline. drive picks d1 or d2, answer is the
    // expected return value, and reason is the expected OfflineReason.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        int drive;  // 1: d1 (active controller online), 2: d2 (no active controller)
        int answer;
        int reason;  // -1: untouched (stays 99)
    };
    const Case cases[] = {
        {"broken and needing cleaning", [this] { setDrive(d1, "DriveBroken = 1, CleaningRequired = 1"); },
         1, 0, 1},
        {"needing cleaning", [this] { setDrive(d1, "CleaningRequired = 1"); }, 1, 0, 3},
        {"soft-disabled", [this] { setDrive(d1, "DriveSoftState = 0"); }, 1, 0, 6},
        {"soft-disabled library-server drive held for 17",
         [this] {
             setDrive(d1, "DriveSoftState = 0, OfflineReason = 17");
             // LibrarySubType 3 makes the library a library-server one. A drive held there for 17
             // is rewritten to 16, while one held for 6 keeps 6.
             sql("UPDATE MMLibrary SET LibrarySubType = 3");
         },
         1, 0, 16},
        {"soft-disabled library-server drive held for 6",
         [this] {
             setDrive(d1, "DriveSoftState = 0, OfflineReason = 6");
             sql("UPDATE MMLibrary SET LibrarySubType = 3");
         },
         1, 0, 6},
        {"no active controller", [] {}, 2, 0, 4},
        {"active controller inaccessible",
         [this] { sql("UPDATE MMDriveController SET DriveAccessible = 0"); }, 1, 0, 4},
        {"active controller soft-disabled",
         [this] { sql("UPDATE MMDriveController SET DriveControllerSoftState = 0"); }, 1, 0, 4},
        {"active controller online", [] {}, 1, 0, 0},
        {"controller read fails",
         [] { db::injectFailure("MMDriveController", 1105, {.operations = db::Op::Fetch}); }, 1, -1, -1},
        {"drive read fails", [] { db::injectFailure("MMDrive", 1105, {.operations = db::Op::Fetch}); }, 1,
         -1, -1},
    };
    // The resulting precedence is: broken (1) before cleaning (3), then soft-disabled (6), then a
    // missing or unusable active controller (4), and 0 only when all checks pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reason 99 is one that no case expects, so a row the call never wrote still shows 99.
        sql("UPDATE MMDrive SET DriveBroken = 0, CleaningRequired = 0, DriveSoftState = 1, OfflineReason = 99");
        sql("UPDATE MMDriveController SET DriveAccessible = 1, DriveControllerSoftState = 1");
        sql("UPDATE MMLibrary SET LibrarySubType = 0");
        c.setUp();
        const int driveId = c.drive == 1 ? d1 : d2;
        EXPECT_EQ(drives.unsetOfflineReason(driveId, nullptr), c.answer);
        // Cleared right after the call so that the drive() read below is not hit by the same
        // injected fetch failure.
        db::clearInjectedFailures();
        const MMDrive_t row = drive(driveId);
        EXPECT_EQ(row.OfflineReason, c.reason < 0 ? 99 : c.reason);
        // Only rows the call actually wrote are checked for a matching event id.
        if (c.reason >= 0) {
            EXPECT_EQ(row.DriveOfflineReasonEventId, eventIdOf(c.reason));
        }
    }
}

TEST_F(DriveStates, SetGoodOnABrokenDriveNeedingCleaningLeavesTheCleaningReason) {
    // The counters start above zero so that setGood's reset of the since-clean counters can be
    // seen.
    setDrive(d1, "NumSoftErrsSinceClean = 4, NumHardErrsSinceClean = 5");
    ASSERT_EQ(drives.setBroken(d1, nullptr), 0);
    setDrive(d1, "CleaningRequired = 1");
    ASSERT_EQ(drives.unsetOfflineReason(d1, nullptr), 0);
    // Broken outranks the cleaning flag, so the reason is 1 and not 3.
    EXPECT_EQ(drive(d1).OfflineReason, 1);
    ASSERT_EQ(drives.setGood(d1, nullptr), 0);
    const MMDrive_t row = drive(d1);
    // Once the drive is no longer broken, recomputing the reason falls through to the cleaning
    // reason 3.
    EXPECT_EQ(row.OfflineReason, 3);
    EXPECT_EQ(row.DriveBroken, 0);
    EXPECT_EQ(row.NumSoftErrsSinceClean, 0);
    EXPECT_EQ(row.NumHardErrsSinceClean, 0);
    // The cleaning flag does not enter the online test.
    ASSERT_EQ(captured.events().size(), 1u);
    EXPECT_EQ(captured.events()[0].messageId, ev::kOnline);
}

// ---- State operations -------------------------------------------------------------------------------

TEST_F(DriveStates, StateOperationsWriteTheirColumnsAndPostOnlyOnRealTransitions) {
    // run performs one operation on d1, check tests the columns it writes, event is the expected
    // message id or 0, and stamp is the expected OfflineTimeStamp.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::function<int(MMDriveDB&, int)> run;
        std::function<void(const MMDrive_t&)> check;
        int event;  // 0: none
        long long stamp;
    };
    // The final true asks for an event; the second case passes false and gets none, even though
    // the drive goes offline.
    const auto disable = [](MMDriveDB& d, int id) {
        return d.setSoftStateDisabled(id, DRIVE_OFFLINE_REASON_SCSI_COMMAND_STUCK, nullptr, true);
    };
    const Case cases[] = {
        {"soft-disable an online drive", [] {}, disable,
         [](const MMDrive_t& r) {
             EXPECT_EQ(r.DriveSoftState, 0);
             EXPECT_EQ(r.OfflineReason, 13);
         },
         ev::kOffline, kNow},
        {"soft-disable without the event", [] {},
         [](MMDriveDB& d, int id) { return d.setSoftStateDisabled(id, DRIVE_OFFLINE_REASON_SOFT_DISABLED, nullptr, false); },
         [](const MMDrive_t& r) { EXPECT_EQ(r.OfflineReason, 6); }, 0, kNow},
        {"soft-disable a disabled drive: reason, no stamp, no event",
         [this] { setDrive(d1, "DriveEnabled = 0"); }, disable,
         [](const MMDrive_t& r) { EXPECT_EQ(r.OfflineReason, 13); }, 0, 0},
        {"soft-disable an already soft-disabled drive keeps its reason",
         [this] { setDrive(d1, "DriveSoftState = 0, OfflineReason = 17"); }, disable,
         [](const MMDrive_t& r) { EXPECT_EQ(r.OfflineReason, 17); }, 0, 0},
        {"soft-enable", [this] { setDrive(d1, "DriveSoftState = 0, OfflineReason = 6"); },
         [](MMDriveDB& d, int id) { return d.setSoftStateEnabled(id, nullptr); },
         [](const MMDrive_t& r) {
             EXPECT_EQ(r.DriveSoftState, 1);
             EXPECT_EQ(r.OfflineReason, 0);
         },
         ev::kOnline, 0},
        {"soft-enable an enabled drive", [this] { setDrive(d1, "OfflineReason = 77"); },
         [](MMDriveDB& d, int id) { return d.setSoftStateEnabled(id, nullptr); },
         [](const MMDrive_t& r) { EXPECT_EQ(r.OfflineReason, 77); }, 0, 0},
        {"disable", [] {}, [](MMDriveDB& d, int id) { return d.setDisabled(id, nullptr); },
         [](const MMDrive_t& r) {
             EXPECT_EQ(r.DriveEnabled, 0);
             EXPECT_EQ(r.OfflineReason, 0);
         },
         ev::kOffline, kNow},
        {"enable", [this] { setDrive(d1, "DriveEnabled = 0"); },
         [](MMDriveDB& d, int id) { return d.setEnabled(id, nullptr); },
         [](const MMDrive_t& r) { EXPECT_EQ(r.DriveEnabled, 1); }, ev::kOnline, 0},
        {"broken: reason 1, no event", [] {}, [](MMDriveDB& d, int id) { return d.setBroken(id, nullptr); },
         [](const MMDrive_t& r) {
             EXPECT_EQ(r.DriveBroken, 1);
             EXPECT_EQ(r.OfflineReason, 1);
         },
         0, 0},
        {"good", [this] { setDrive(d1, "DriveBroken = 1, OfflineReason = 1"); },
         [](MMDriveDB& d, int id) { return d.setGood(id, nullptr); },
         [](const MMDrive_t& r) { EXPECT_EQ(r.OfflineReason, 0); }, ev::kOnline, 0},
    };
    // Every pass starts from an online drive with no reason and no stamp, so only the case's own
    // setUp differs.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sql("UPDATE MMDrive SET DriveSoftState = 1, DriveEnabled = 1, DriveBroken = 0, OfflineReason = 0, "
            "OfflineTimeStamp = 0");
        captured.clear();
        c.setUp();
        ASSERT_EQ(c.run(drives, d1), 0);
        const MMDrive_t row = drive(d1);
        c.check(row);
        // A stamp of kNow is expected only when the drive goes from online to offline. Operations
        // that bring a drive back or find it already offline leave the stamp at 0.
        EXPECT_EQ(row.OfflineTimeStamp, c.stamp);
        const auto events = captured.events();
        // Operations on a drive that was already in the target state, and setBroken, must post
        // nothing.
        if (c.event == 0) {
            EXPECT_TRUE(events.empty());
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].messageId, c.event);
        EXPECT_EQ(events[0].flags, 256);
        EXPECT_EQ(events[0].driveId, d1);
        EXPECT_EQ(events[0].libraryId, lib1);
        EXPECT_EQ(argumentText(events[0], 0), "alias-" + std::to_string(mp1) + "-1");
        // The plain state operations post events only and never alerts.
        EXPECT_TRUE(captured.alerts().empty());
    }
}

TEST_F(DriveStates, AFailingTimeStampWriteRollsTheOwnTransactionBack) {
    // passFirst = 1 lets the first MMDrive update through and fails the second, which is the
    // time-stamp write. The soft-state change from the first update must then be rolled back.
    db::injectFailure("MMDrive", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(drives.setSoftStateDisabled(d1, DRIVE_OFFLINE_REASON_SOFT_DISABLED, nullptr, true), -1);
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    db::clearInjectedFailures();
    // Still 1 because the operation's own transaction was rolled back. No event was posted for a
    // change that did not stick.
    EXPECT_EQ(drive(d1).DriveSoftState, 1);
    EXPECT_TRUE(captured.events().empty());
}

TEST_F(DriveStates, LibraryServerDrivesComeBackOnlyThroughTheirOwnOperation) {
    sql("UPDATE MMLibrary SET LibrarySubType = 3");
    setDrive(d1, "DriveSoftState = 0, OfflineReason = 17, OfflineTimeStamp = 5");
    // The plain enable call reports success but leaves a library-server drive soft-disabled.
    EXPECT_EQ(drives.setSoftStateEnabled(d1, nullptr), 0);
    EXPECT_EQ(drive(d1).DriveSoftState, 0);

    // Setting missing: no online event; the reason is then what the flags give.
    sql("UPDATE MMDriveController SET DriveControllerActive = 0");
    // c1A is left as the only active controller, so the recomputed reason finds an online
    // controller and comes out as 0.
    sql("UPDATE MMDriveController SET DriveControllerActive = 1 WHERE DriveControllerId = " + std::to_string(c1A));
    ASSERT_EQ(drives.setSoftStateEnabledForLibraryServerDrives(d1, nullptr), 0);
    MMDrive_t row = drive(d1);
    EXPECT_EQ(row.DriveSoftState, 1);
    EXPECT_EQ(row.OfflineReason, 0);
    EXPECT_EQ(row.OfflineTimeStamp, 0);
    EXPECT_TRUE(captured.events().empty());

    // Setting 0: the event.
    MMConfigs_t setting;
    // The name is written into a fixed buffer and is cut at its size.
    std::snprintf(setting.name, sizeof setting.name, "MMCONFIG_SUPPRESS_DRIVE_ONLINE_EVENT_FOR_LS_LIBRARY");
    setting.value = 0;
    insert<MMConfigs>(setting);
    // 16 is the reason unsetOfflineReason writes for a library-server drive held for 17, and this
    // operation accepts it.
    setDrive(d1, "DriveSoftState = 0, OfflineReason = 16");
    ASSERT_EQ(drives.setSoftStateEnabledForLibraryServerDrives(d1, nullptr), 0);
    ASSERT_EQ(captured.events().size(), 1u);
    EXPECT_EQ(captured.events()[0].messageId, ev::kOnline);

    // A drive held for another reason is refused without a status.
    setDrive(d1, "DriveSoftState = 0, OfflineReason = 6");
    // The error code is preset to 0 so that any status the refusal sets would show.
    drives.setErrorCode(0);
    EXPECT_EQ(drives.setSoftStateEnabledForLibraryServerDrives(d1, nullptr), -1);
    EXPECT_EQ(drives.getErrorCode(), 0);
    EXPECT_EQ(drive(d1).DriveSoftState, 0);
}

TEST_F(DriveStates, PostInfoEventRaisesAndClearsTheDriveAlert) {
    MMDrive_t row = drive(d1);
    row.OfflineReason = DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE;
    // With false as the third argument nothing at all is posted.
    drives.postInfoEvent(row, ev::kCleaningRequired, false, nullptr);
    EXPECT_TRUE(captured.events().empty());
    EXPECT_TRUE(captured.alerts().empty());

    // The cleaning-required event raises an alert whose condition is not cleared.
    drives.postInfoEvent(row, ev::kCleaningRequired, true, nullptr);
    drives.postInfoEvent(row, ev::kCleaningDone, true, nullptr);
    const auto alerts = captured.alerts();
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0].fields.alertId.value_or(0), ev::kAlertId);
    EXPECT_EQ(alerts[0].fields.condition.value_or(0), ev::kCleaningCondition);
    EXPECT_EQ(alerts[0].fields.clearCondition, false);
    EXPECT_EQ(alerts[1].fields.condition.value_or(0), ev::kCleanedCondition);
    EXPECT_EQ(alerts[1].fields.clearCondition, true);
    // The alert carries the event id of reason 4, the value CONTROLLER_OFFLINE writes in the host
    // test below, taken from the row's reason.
    EXPECT_EQ(alerts[1].fields.failureReasonMessageId, eventIdOf(4));
    EXPECT_EQ(alerts[1].fields.driveId, static_cast<unsigned long>(d1));
    ASSERT_EQ(captured.events().size(), 1u) << "cleaning done is also an information event";

    // A master pool id with no row makes the lookup fail: nothing is posted and the status is
    // ROW_NOT_FOUND.
    row.MasterPoolId = 9999;
    captured.clear();
    drives.postInfoEvent(row, ev::kOnline, true, nullptr);
    EXPECT_TRUE(captured.events().empty());
    EXPECT_EQ(drives.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// ---- Reasons for many drives ------------------------------------------------------------------------

TEST_F(DriveStates, BulkChangesLeaveDrivesHeldForStuckCommandsAndLibraryServers) {
    setDrive(d2, "OfflineReason = 13");
    ASSERT_EQ(drives.setOfflineReasonForHost(hostB, DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE, nullptr), 0);
    EXPECT_EQ(drive(d1).OfflineReason, 4);  // host B's pool dpB1 is on mp1
    // d2 keeps 13 because drives held for stuck commands are left out of bulk changes.
    EXPECT_EQ(drive(d2).OfflineReason, 13);
    EXPECT_EQ(drive(d3).OfflineReason, 0);
    EXPECT_EQ(drive(d1).OfflineTimeStamp, 0);
    // An unknown host matches no drives and still succeeds.
    EXPECT_EQ(drives.setOfflineReasonForHost(9999, DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE, nullptr), 0);

    ASSERT_EQ(drives.setSoftStateForAllDrives(lib1, false, nullptr), 0);
    EXPECT_EQ(drive(d1).DriveSoftState, 0);
    // d2 keeps soft state 1 because it is held for a stuck command. d1 changes state but keeps
    // reason 4.
    EXPECT_EQ(drive(d2).DriveSoftState, 1);
    EXPECT_EQ(drive(d1).OfflineReason, 4);

    // Host A reaches d2 through a soft-enabled controller: stuck commands reset.
    setDrive(d2, "DriveSoftState = 0");
    // Only the soft state comes back; the stuck-command reason 13 stays until the next call below.
    ASSERT_EQ(drives.resetDrivesSoftStateWithSCSICommandsStuckFromHost(hostA, nullptr), 0);
    EXPECT_EQ(drive(d2).DriveSoftState, 1);
    EXPECT_EQ(drive(d2).OfflineReason, 13);
    ASSERT_EQ(drives.resetSCSICmdStuckOfflineReasonForOfflineDrivesFromHost(hostA, nullptr), 0);
    // The stuck-command reason is replaced by 4, together with 4's event id.
    EXPECT_EQ(drive(d2).OfflineReason, 4);
    EXPECT_EQ(drive(d2).DriveOfflineReasonEventId, eventIdOf(4));
}

TEST_F(DriveStates, SetOfflineReasonStampsTheTimeInTheCallersTransaction) {
    // Both the stamp and the reason are written inside the caller's transaction: the stamp is
    // visible before the rollback, and the rollback restores reason 0.
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    ASSERT_EQ(drives.setOfflineReason(d1, DRIVE_OFFLINE_REASON_CONTROLLER_OFFLINE, &tran), 0);
    EXPECT_EQ(drive(d1).OfflineTimeStamp, kNow);
    tran.rollbackTran();
    EXPECT_EQ(drive(d1).OfflineReason, 0);
}

}  // namespace
}  // namespace mmdb::test
