// Drive usage history: the host of each kind of drive, the amount rule, the setting read at most
// once per 300 seconds, rows that outlive a caller's rollback; and the drive state history: one
// row per change of state, under the named lock.
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "Db/Tbl/MMDevice.h"
#include "Db/Tbl/MMDeviceController.h"
#include "Db/Tbl/MMMedia.h"
#include "Db/Tbl/MMMediaSide.h"
#include "Db/Tbl/MMMountPath.h"
#include "Db/Tbl/MMMountPathToStorageDevice.h"
#include "Db/Tbl/MMResource.h"
#include "MediaManager/DBInterface/MMDriveHistoryDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMDriveStateHistoryDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/ReturnCodes.h"
#include "Platform/Locks/MDLock.h"
#include "tests/drives/DriveFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/ReportersAtOnce.h"
#include "tests/support/TiedHistory.h"

namespace mmdb::test {
namespace {

// Adds disk-library drives to the tape installation of DriveFixture and reads back every
// drive-history row, so each test can compare the row count before and after a call and inspect
// the newest row.
class DriveHistory : public DriveFixture {
protected:
    // Ids of one disk-library drive made by magnetic(): the drive, the storage device its mount
    // path is linked to, and the master pool created for this drive alone.
    struct Magnetic {
        int drive = 0;
        int device = 0;
        int masterPool = 0;
    };

    // A disk-library drive whose media lives on a mount path of the given type, on a device.
    Magnetic magnetic(int mountPathType) {
        Magnetic m;
        // A new master pool of the magnetic drive type in library 1 on every call, so drive pools
        // that a test adds to it belong to this one drive only.
        m.masterPool = addMasterPool(lib1, kMagneticDriveTypeId);
        // Builds the chain media, media side, mount path, device, and the link from path to
        // device; the drive carries the MediaId, and the SAN case expects the host to be found
        // through the controllers of that device.
        MMMedia_t media;
        insert<MMMedia>(media);
        MMMediaSide_t side;
        side.MediaId = media.MediaId;
        insert<MMMediaSide>(side);
        MMMountPath_t path;
        path.MountPathId = ++lastMountPathId;  // drawn from a counter by the services, not serial
        // The name is built from the side id and the mount path type comes from the caller; the
        // cases pick the drive's kind by that type alone.
        std::snprintf(path.MountPathName, sizeof path.MountPathName, "/mnt/%d", side.MediaSideId);
        path.MediaSideId = side.MediaSideId;
        path.MountPathTypeId = mountPathType;
        path.MaxConcurrentWriters = 1;
        insert<MMMountPath>(path);
        MMDevice_t device;
        insert<MMDevice>(device);
        m.device = device.DeviceId;
        MMMountPathToStorageDevice_t link;
        link.MountPathId = path.MountPathId;
        link.DeviceId = device.DeviceId;
        insert<MMMountPathToStorageDevice>(link);
        // Every magnetic drive gets number 1 and serial "MAG"; its own master pool gives each one
        // a distinct DriveName, as d1 and d3 are told apart by their pools.
        m.drive = addDrive(m.masterPool, 1, "MAG", [&](MMDrive_t& r) {
            r.DriveTypeId = kMagneticDriveTypeId;
            r.MediaId = media.MediaId;
        });
        return m;
    }

    // An MMResource row that ties the drive to a host; the cloud case expects the host of the
    // first such row written, so the order of calls matters.
    void reserve(int driveId, int clientId) {
        MMResource_t row;
        row.DriveId = driveId;
        row.ClientId = clientId;
        insert<MMResource>(row);
    }

    // A controller of the device on the host, accessible and SCSI-reserved, with DeviceMounted as
    // given; the SAN case expects only the controller with DeviceMounted 2 to count.
    void mountDevice(int deviceId, int clientId, int mounted) {
        MMDeviceController_t row;
        row.DeviceId = deviceId;
        row.ClientId = clientId;
        row.DeviceMounted = mounted;
        row.DeviceAccessible = 1;
        row.VolumeScsiReserved = 1;
        insert<MMDeviceController>(row);
    }

    // Every drive-history row, read unfiltered through the helper connection; tests take back() as
    // the row just written and size() as the count.
    std::vector<MMDriveHistory_t> rows() {
        MMDriveHistory binding(nullptr);
        std::vector<MMDriveHistory_t> out;
        MMBaseDB& db = helper;
        // A non-zero status fails the test, but the list is still returned.
        auto [status, list] = db.BaseGetVectorForQuery<MMDriveHistory_t>(binding, nullptr, nullptr);
        EXPECT_EQ(status, 0);
        return list;
    }

    // The setting is read when the clock stands more than 300 s after, or before, the last reading;
    // moving it back first makes the next disk-drive row read it whatever earlier tests did.
    void forceSettingRead() { clock.advance(std::chrono::hours(-24 * 365)); }

    // The writer most tests call; after each failing call they read its error code.
    MMDriveHistoryDB history{logger};
    // MountPathId is set by hand from this counter, so the first magnetic() call gives path 101,
    // the second 102.
    int lastMountPathId = 100;
};

// Each case calls updateMounts on a fresh writer whose error code is preset to 42; a case with
// host 0 expects -1, the listed code and no new row, and any other case expects exactly one new
// row with that drive, host and one mount. A listed code of 42 means the call left the preset code
// as it was.
TEST_F(DriveHistory, HostOfEachKindOfDrive) {
    const Magnetic local = magnetic(0);
    // Host B's pool is added before host A's and host B is expected, so the first pool added wins.
    addDrivePool(local.masterPool, hostB);
    addDrivePool(local.masterPool, hostA);
    const Magnetic localNoPool = magnetic(1);
    const Magnetic san = magnetic(2);
    mountDevice(san.device, hostA, 1);  // mounted as 1: not the one
    // The expected host for the SAN case: mounted as 2 and SCSI-reserved.
    mountDevice(san.device, hostB, 2);
    const Magnetic sanUnmounted = magnetic(2);
    const Magnetic cloud = magnetic(7);
    // The same rule for reservations: host B's row comes first and host B is expected.
    reserve(cloud.drive, hostB);
    reserve(cloud.drive, hostA);
    const Magnetic cloudUnreserved = magnetic(4);

    struct Case {
        const char* what;
        int drive;
        int host;    // 0: no row
        int status;  // when no row
    };
    // d3 has an active controller on host A, so host A is expected; d2's only controller is
    // inactive, which gives 277; drive 9999 does not exist, which gives 261.
    const Case cases[] = {
        {"tape drive: the active controller's host", d3, hostA, 0},
        {"tape drive without an active controller", d2, 0, 277},
        {"no such drive", 9999, 0, 261},
        {"local path: the first drive pool's host", local.drive, hostB, 0},
        {"local path, master pool without a drive pool: error state as before", localNoPool.drive, 0, 42},
        {"dynamic SAN: the mounted, reserved controller's host", san.drive, hostB, 0},
        {"dynamic SAN with no such controller", sanUnmounted.drive, 0, 261},
        {"cloud: the first reservation's host", cloud.drive, hostB, 0},
        {"shared path without a reservation", cloudUnreserved.drive, 0, 103},
    };
    for (const Case& c : cases) {
        // Counted again in every case, because earlier cases add rows.
        const std::size_t before = rows().size();
        // A fresh writer keeps one case's error code from carrying into the next.
        MMDriveHistoryDB writer(logger);
        writer.setErrorCode(42);
        const int answer = writer.updateMounts(c.drive, 1);
        if (c.host == 0) {
            EXPECT_EQ(answer, -1) << c.what;
            EXPECT_EQ(writer.getErrorCode(), c.status) << c.what;
            EXPECT_EQ(rows().size(), before) << c.what;
            continue;
        }
        ASSERT_EQ(answer, 0) << c.what;
        const std::vector<MMDriveHistory_t> all = rows();
        ASSERT_EQ(all.size(), before + 1) << c.what;
        EXPECT_EQ(all.back().DriveId, c.drive) << c.what;
        EXPECT_EQ(all.back().ClientId, c.host) << c.what;
        EXPECT_EQ(all.back().NumberOfMounts, 1) << c.what;
    }
}

// Two lookups that fail, and the exact debug line each writes; neither one stores a row.
TEST_F(DriveHistory, FailedLookUpsWriteTheirDebugLines) {
    const Magnetic sanUnmounted = magnetic(2);
    const Magnetic shared = magnetic(5);
    CaptureLog log;
    // This SAN drive's device has no controller at all, so the controller lookup answers 261 and
    // the log line names the device id.
    EXPECT_EQ(history.updateCleans(sanUnmounted.drive, 1), -1);
    EXPECT_TRUE(log.contains("Failed to get mounted and scsi reserved devcontroller for device [" +
                             std::to_string(sanUnmounted.device) + "], due to error [261]."));

    // The injected database error 1105 on opening MMResource makes the reservation lookup fail for
    // the drive with mount path type 5; the log shows 283.
    db::injectFailure("MMResource", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(history.updateCleans(shared.drive, 1), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);  // the missing host decides
    EXPECT_TRUE(log.contains("Failed to get resource list for drive [" + std::to_string(shared.drive) +
                             "], due to error [283]."));
    EXPECT_TRUE(rows().empty());
}

// Amount rule, traced by the cases: 0 or a negative amount over a positive duration is stored as
// 1, 0 over 0 s stays 0, and a large value is stored as given. A negative amount over 0 s and a
// negative mount count are refused with INVALID_ARGUMENT and no row.
TEST_F(DriveHistory, AmountRuleAndTheColumnsOfEachEvent) {
    struct Case {
        const char* what;
        std::function<int()> call;
        long long written;
        int writeSeconds;
    };
    const Case amounts[] = {
        {"0 over 5 s counts as 1", [&] { return history.updateDataWritten(d1, 0, 5); }, 1, 5},
        {"0 over 0 s stays 0", [&] { return history.updateDataWritten(d1, 0, 0); }, 0, 0},
        {"-5 over 2 s counts as 1", [&] { return history.updateDataWritten(d1, -5, 2); }, 1, 2},
        {"a large amount", [&] { return history.updateDataWritten(d1, 5'000'000'000LL, 9); }, 5'000'000'000LL, 9},
    };
    for (const Case& c : amounts) {
        // Each call adds one row, so back() is the row just written.
        ASSERT_EQ(c.call(), 0) << c.what;
        const MMDriveHistory_t row = rows().back();
        EXPECT_EQ(row.DataWritten, c.written) << c.what;
        EXPECT_EQ(row.DataWriteDurationSec, c.writeSeconds) << c.what;
    }
    const std::size_t before = rows().size();
    EXPECT_EQ(history.updateDataWritten(d1, -5, 0), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(history.updateMounts(d1, -1), -1);
    EXPECT_EQ(history.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(rows().size(), before);

    // Each of these five calls adds one row that fills only its own column; DataRead 0 over 3 s
    // becomes 1 under the same rule, and the columns of other events stay 0.
    ASSERT_EQ(history.updateDataRead(d1, 0, 3), 0);
    ASSERT_EQ(history.updateRestores(d1, 4), 0);
    ASSERT_EQ(history.updateBackups(d1, 5), 0);
    ASSERT_EQ(history.updateSoftErrors(d1, 6), 0);
    ASSERT_EQ(history.updateHardErrors(d1, 7), 0);
    const std::vector<MMDriveHistory_t> all = rows();
    ASSERT_EQ(all.size(), before + 5);
    const MMDriveHistory_t& read = all[before];
    EXPECT_EQ(read.DataRead, 1);
    EXPECT_EQ(read.DataReadDurationSec, 3);
    EXPECT_EQ(read.DataWritten, 0);
    EXPECT_EQ(all[before + 1].NumberOfRestores, 4);
    EXPECT_EQ(all[before + 2].NumberOfBackups, 5);
    EXPECT_EQ(all[before + 3].NumberOfSoftErrors, 6);
    EXPECT_EQ(all[before + 4].NumberOfHardErrors, 7);
    EXPECT_EQ(all[before + 4].NumberOfMounts, 0);
    // Both stamps are the UTC time of writing, in whole seconds: 2023-11-14 22:13:20.
    EXPECT_EQ(read.TimeStart.year, 2023);
    EXPECT_EQ(read.TimeStart.month, 11);
    EXPECT_EQ(read.TimeStart.day, 14);
    EXPECT_EQ(read.TimeStart.hour, 22);
    EXPECT_EQ(read.TimeStart.minute, 13);
    EXPECT_EQ(read.TimeStart.second, 20);
    EXPECT_EQ(read.TimeStart.fraction, 0u);
    // The fake clock stands still, so Modified matches TimeStart.
    EXPECT_EQ(read.Modified.hour, read.TimeStart.hour);
    EXPECT_EQ(read.Modified.second, read.TimeStart.second);
}

// Clock trace: the year-long step back forces a read, which gives 1. Then +10 s and +290 s make
// exactly 300 s, so the cached 1 stays. One more second makes 301 s, so the setting is read again
// and gives 0. A step back of 1 s puts the clock before the last reading, so it is read at once
// and gives 1.
TEST_F(DriveHistory, SettingIsReadAtMostOncePer300SecondsAndAgainAfterTheClockWentBack) {
    // Needs a drive pool, or the local-path host lookup fails and no row is written to inspect.
    const Magnetic local = magnetic(0);
    addDrivePool(local.masterPool, hostB);
    config::setOverride("MediaManager", "PelmarKeepMagInfoHourlyOnly", "1");
    forceSettingRead();
    // Writes a mount row for the local disk drive and returns the flag that row carries.
    auto written = [&] {
        EXPECT_EQ(history.updateMounts(local.drive, 1), 0);
        return rows().back().KeepMagInfoHourlyOnly;
    };
    EXPECT_EQ(written(), 1);
    config::setOverride("MediaManager", "PelmarKeepMagInfoHourlyOnly", "0");
    clock.advance(std::chrono::seconds(10));
    EXPECT_EQ(written(), 1);  // not read again yet
    clock.advance(std::chrono::seconds(290));
    EXPECT_EQ(written(), 1);  // exactly 300 s: still not
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(written(), 0);
    config::setOverride("MediaManager", "PelmarKeepMagInfoHourlyOnly", "1");
    clock.advance(std::chrono::seconds(-1));
    EXPECT_EQ(written(), 1);  // the clock went back: read at once

    // A tape drive's row carries 0 whatever the setting holds.
    ASSERT_EQ(history.updateMounts(d1, 1), 0);
    EXPECT_EQ(rows().back().KeepMagInfoHourlyOnly, 0);
    // Later tests see the setting without this override.
    config::clearOverride("MediaManager", "PelmarKeepMagInfoHourlyOnly");
}

// The drive's RequestId, changed inside tran, goes back to 0 on rollback. The history row written
// while tran is open is written without blocking and survives, so the history write is not part of
// the caller's transaction.
TEST_F(DriveHistory, RowWrittenInsideACallersTransactionNeitherWaitsNorIsUndone) {
    DBtran tran(false);
    ASSERT_EQ(tran.startTran(), 0);
    MMDriveDB drives(logger);
    // Passing &tran makes this change part of the open transaction.
    ASSERT_EQ(drives.setRequestId(d1, 5, &tran), 0);
    ASSERT_EQ(history.updateMounts(d1, 2), 0);
    tran.rollbackTran();
    EXPECT_EQ(drive(d1).RequestId, 0);
    // The fixture starts from a fresh database, so this row is the only one.
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(rows()[0].NumberOfMounts, 2);
}

// ---- State history ------------------------------------------------------------------------------

class DriveStateHistory : public DriveFixture {
protected:
    // All state rows of one drive and host, through the writer's own list query; the list is
    // copied into a vector and then handed back with DeleteList.
    std::vector<MMDriveStateHistory_t> stored(int driveId, int clientId) {
        char where[64];
        std::snprintf(where, sizeof where, "DriveId = %d AND ClientId = %d", driveId, clientId);
        MMDriveStateHistory_t* list = nullptr;
        int count = 0;
        EXPECT_EQ(states.GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__), 0);
        std::vector<MMDriveStateHistory_t> out(list, list + count);
        states.DeleteList(list, __FILE__, __LINE__);
        return out;
    }

    // setValues fills drive, state and reason, then host and the current fake UTC stamp are set;
    // addDriveStateHistory stores the row only when it changes the state.
    int add(int driveId, int clientId, int state, int reason = 0) {
        MMDriveStateHistory_t row;
        states.setValues(row, driveId, state, static_cast<DriveOfflineReasons>(reason));
        row.ClientId = clientId;
        row.StateChangeTime = helper.utcStampNow();
        return states.addDriveStateHistory(row);
    }

    MMDriveStateHistoryDB states{logger};
};

// Trace: state 1 twice gives one row; 2 then 1 gives three; state 1 with reason 9 matches the
// newest state 1 and adds nothing, so only the state is compared.
TEST_F(DriveStateHistory, OnlyAChangeOfStateIsStored) {
    // All within one second of the standing clock: the newest row is the last inserted.
    ASSERT_EQ(add(5, 2, 1), 0);
    ASSERT_EQ(add(5, 2, 1), 0);
    EXPECT_EQ(stored(5, 2).size(), 1u);
    ASSERT_EQ(add(5, 2, 2), 0);
    ASSERT_EQ(add(5, 2, 1), 0);
    EXPECT_EQ(stored(5, 2).size(), 3u);
    ASSERT_EQ(add(5, 2, 1, 9), 0);  // another reason is no change
    EXPECT_EQ(stored(5, 2).size(), 3u);

    // Host 0 and host 2 keep separate sequences.
    ASSERT_EQ(states.updateStateForAllDriveControllers(5, 1, 9), 0);
    ASSERT_EQ(states.updateStateForAllDriveControllers(5, 1, 9), 0);
    const std::vector<MMDriveStateHistory_t> all = stored(5, 0);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].State, 1);
    EXPECT_EQ(all[0].Reason, 9);
    EXPECT_EQ(all[0].StateChangeTime.year, 2023);
    EXPECT_EQ(all[0].StateChangeTime.hour, 22);
    EXPECT_EQ(stored(5, 2).size(), 3u);

    // A later second: the newest row is the one with the latest time.
    clock.advance(std::chrono::seconds(5));
    ASSERT_EQ(add(6, 0, 3), 0);
    clock.advance(std::chrono::seconds(-3));
    ASSERT_EQ(add(6, 0, 4), 0);  // an older time than the newest
    ASSERT_EQ(add(6, 0, 3), 0);  // repeats the newest (state 3): nothing
    EXPECT_EQ(stored(6, 0).size(), 2u);
}

// isRowPresent asks whether the newest row of the drive and host has this state.
// updateDailyDriveInfo writes only when told the row is not present, without checking for itself.
TEST_F(DriveStateHistory, PresenceAndTheDailyWriteAsCalledOnTheirOwn) {
    MMDriveStateHistory_t row;
    states.setValues(row, 7, 2, DRIVE_OFFLINE_REASON_NONE);
    row.ClientId = 3;
    row.StateChangeTime = helper.utcStampNow();
    bool present = true;
    ASSERT_EQ(states.isRowPresent(row, present), 0);
    EXPECT_FALSE(present);
    ASSERT_EQ(states.updateDailyDriveInfo(row, true), 0);  // told present: nothing written
    EXPECT_TRUE(stored(7, 3).empty());
    ASSERT_EQ(states.updateDailyDriveInfo(row, false), 0);
    ASSERT_EQ(states.isRowPresent(row, present), 0);
    EXPECT_TRUE(present);
    row.State = 1;
    ASSERT_EQ(states.isRowPresent(row, present), 0);
    EXPECT_FALSE(present);
    row.State = 2;
    row.ClientId = 0;  // another host's sequence
    ASSERT_EQ(states.isRowPresent(row, present), 0);
    EXPECT_FALSE(present);
    EXPECT_EQ(stored(7, 3).size(), 1u);

    // A failed open answers -1 and sets present to false rather than leaving its old value.
    db::injectFailure("MMDriveStateHistory", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(states.isRowPresent(row, present), -1);
    EXPECT_FALSE(present);
}

// The helper gets a way to write the row and a way to ask whether it is present; among the rows
// tied in time, only kTiedNewestState is expected to count as present.
TEST_F(DriveStateHistory, TheNewestRowIsTheLastInsertedOfTheNewestSecond) {
    MMDriveStateHistory_t row;
    states.setValues(row, 5, 0, DRIVE_OFFLINE_REASON_NONE);
    row.ClientId = 2;
    EXPECT_EQ(presentStatesOfTiedHistory(states, row, &MMDriveStateHistory_t::State,
                                         [&] { return states.updateDailyDriveInfo(row, false); },
                                         [&](bool& present) { return states.isRowPresent(row, present); }),
              std::vector<int>{kTiedNewestState});

    // A write decides on the same row: the newest state again stores nothing, another state a row.
    const std::size_t before = stored(5, 2).size();
    // add() makes the same choice: repeating the newest state stores nothing, and state 4 adds a
    // row.
    ASSERT_EQ(add(5, 2, kTiedNewestState), 0);
    EXPECT_EQ(stored(5, 2).size(), before);
    ASSERT_EQ(add(5, 2, 4), 0);
    EXPECT_EQ(stored(5, 2).size(), before + 1);

    // A failed fetch answers -1 with FETCH_FAILED, keeps 1105 as the database error, and clears
    // the answer.
    db::injectFailure("MMDriveStateHistory", 1105, {.operations = db::Op::Fetch});
    bool answer = true;
    EXPECT_EQ(states.isRowPresent(row, answer), -1);
    EXPECT_EQ(states.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(states.getDBError(), 1105);
    EXPECT_FALSE(answer);
}

// A negative state or drive id is refused with INVALID_ARGUMENT, while drive 0 with host 0 is
// accepted.
TEST_F(DriveStateHistory, RowsWithANegativeValueOrAnUnknownHostAreRefused) {
    EXPECT_EQ(states.updateStateForAllDriveControllers(5, -1, 0), -1);
    EXPECT_EQ(states.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);
    EXPECT_EQ(add(-1, 0, 1), -1);
    EXPECT_EQ(add(0, 0, 0), 0);  // drive 0 and host 0 pass

    MMDriveStateHistory_t row;
    states.setValues(row, 5, 1, DRIVE_OFFLINE_REASON_NONE);
    // An unknown host answers ROW_NOT_FOUND and writes nothing under it.
    EXPECT_EQ(states.updateStateForHost(9999, row), -1);
    EXPECT_EQ(states.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_TRUE(stored(5, 9999).empty());

    ASSERT_EQ(states.updateStateForHost(hostB, row), 0);
    const std::vector<MMDriveStateHistory_t> rows = stored(5, hostB);
    ASSERT_EQ(rows.size(), 1u);
    MMDriveController_t controller;
    controller.ClientId = hostB;
    states.setValues(row, 5, 2, DRIVE_OFFLINE_REASON_BROKEN);
    // The host is taken from the controller's ClientId; state 2 differs from the stored 1, so a
    // second row is added.
    ASSERT_EQ(states.updateStateForDriveController(controller, row), 0);
    EXPECT_EQ(stored(5, hostB).size(), 2u);
}

TEST_F(DriveStateHistory, TheLockIsGivenBackOnEveryPath) {
    // True when the named lock can be set with argument 0; it is released again right away, so the
    // probe leaves nothing held.
    auto lockIsFree = [] {
        MDLock probe("ZK_STATE_HISTORY_LOCK");
        const bool free = probe.set(0);
        probe.unset();
        return free;
    };
    db::injectFailure("MMDriveStateHistory", 1105, {.operations = db::Op::Open});
    // The lock must be free again after an open failure, an insert failure, a write that stores a
    // row, and a repeated write that stores nothing.
    EXPECT_EQ(add(5, 0, 1), -1);
    EXPECT_EQ(states.getErrorCode(), MM_STATUS_OPEN_FAILED);
    EXPECT_TRUE(lockIsFree());
    db::injectFailure("MMDriveStateHistory", 1105, {.operations = db::Op::Insert});
    EXPECT_EQ(add(5, 0, 1), -1);
    EXPECT_EQ(states.getErrorCode(), MM_STATUS_INSERT_FAILED);
    EXPECT_TRUE(lockIsFree());
    EXPECT_TRUE(stored(5, 0).empty());
    ASSERT_EQ(add(5, 0, 1), 0);
    ASSERT_EQ(add(5, 0, 1), 0);
    EXPECT_TRUE(lockIsFree());
}

TEST_F(DriveStateHistory, AWriterInsideATransactionAndTheLockHolderNeverWaitOnEachOther) {
    // Thread 1 holds the database's write lock (its transaction) and then writes a state; the
    // other thread writes a state too. Whichever gets the named lock first must be able to finish.
    std::atomic<bool> inTransaction{false};
    std::thread writer([&] {
        MMDebug threadLogger;
        MMDriveStateHistoryDB threadStates(threadLogger);
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        inTransaction = true;
        // The sleep lets the main thread reach its write while this thread's transaction is open.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(threadStates.updateStateForAllDriveControllers(7, 1, 9), 0);
        tran.rollbackTran();  // the state row stays
    });
    while (!inTransaction) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(states.updateStateForAllDriveControllers(7, 1, 9), 0);
    writer.join();
    // The 10-second bound catches two writers that wait on each other.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // Both writes carry the same state, so one row is stored, and the rollback does not remove it.
    EXPECT_EQ(stored(7, 0).size(), 1u);
}

TEST_F(DriveStateHistory, SeveralReportersAtOnceWriteOneRow) {
    // Reporters of one subject queue behind each other's transactions; on a loaded machine that
    // takes a while.
    open(/*busyTimeoutMs=*/30000);
    // Each call of the returned callable makes its own logger and writer, so no two reporting
    // threads share a writer.
    auto report = [](int driveId) {
        return [driveId] {
            MMDebug threadLogger;
            return MMDriveStateHistoryDB(threadLogger).updateStateForAllDriveControllers(driveId, 1, 9);
        };
    };
    EXPECT_EQ(reportAtOnce(4, report(8)), 0);
    EXPECT_EQ(stored(8, 0).size(), 1u);
    EXPECT_EQ(reportWhileAnotherRollsBack(report(9)), 0);
    EXPECT_EQ(stored(9, 0).size(), 1u);
}

// A reporter queued behind another's open transaction past the busy time-out answers as one that
// cannot begin its write: 290, with the database's 1012.
TEST_F(DriveStateHistory, AReporterQueuedPastTheBusyTimeOutAnswers290With1012) {
    // A 100 ms busy time-out, so the queued writer gives up quickly.
    open(100);
    DBtran holder(false);
    ASSERT_EQ(holder.startTran(), 0);
    // Holder's transaction stays open with this row written.
    ASSERT_EQ(states.updateStateForAllDriveControllers(10, 1, 9), 0);
    MMDebug threadLogger;
    MMDriveStateHistoryDB queued(threadLogger);
    int answer = 0;
    std::thread([&] { answer = queued.updateStateForAllDriveControllers(10, 1, 9); }).join();
    EXPECT_EQ(answer, -1);
    EXPECT_EQ(queued.getErrorCode(), MM_STATUS_START_TRAN_FAILED) << queued.getLastErrorText();
    EXPECT_EQ(queued.getDBError(), db::kLockTimeout);
    // Committing keeps the row written inside holder; the queued writer added nothing.
    ASSERT_EQ(holder.commitTran(false), 0);
    EXPECT_EQ(stored(10, 0).size(), 1u);
}

TEST_F(DriveStateHistory, TwoThreadsAndTwoProcessesWritingTheSameNewStateStoreOneRow) {
    // Three writers each write the same state 10 times; together they must store exactly one row.
    constexpr int kRounds = 10;
    auto writeStates = [](MMDriveStateHistoryDB& writer) {
        int failures = 0;
        // Counts the calls that answer non-zero.
        for (int i = 0; i < kRounds; ++i) failures += writer.updateStateForAllDriveControllers(8, 1, 9) != 0 ? 1 : 0;
        return failures;
    };
    open(/*busyTimeoutMs=*/30000);  // the three writers queue; slow on a loaded machine
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child calls open again before it writes.
        open(30000);
        MMDebug childLogger;
        MMDriveStateHistoryDB childStates(childLogger);
        // _exit ends the child without running the test framework's teardown; exit status 2
        // reports any failed write to the parent.
        _exit(writeStates(childStates) == 0 ? 0 : 2);
    }
    std::thread other([&] {
        MMDebug threadLogger;
        MMDriveStateHistoryDB threadStates(threadLogger);
        EXPECT_EQ(writeStates(threadStates), 0);
    });
    EXPECT_EQ(writeStates(states), 0);
    other.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Thirty identical writes from one other thread, the main thread and the child process leave a
    // single row.
    EXPECT_EQ(stored(8, 0).size(), 1u);
}

}  // namespace
}  // namespace mmdb::test
