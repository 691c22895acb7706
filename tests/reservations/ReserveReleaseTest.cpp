// Adding, joining and releasing reservations: copy-manager counts over pre-emption layouts, the
// outcomes of adding and of releasing a reservation, the holder release and the entry points.
#include <functional>
#include <string>
#include <vector>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/reservations/ReservationFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"

namespace mmdb::test {
namespace {

using IdList = std::vector<int>;

// Fixture with three drive pools: 20 and 21 both sit under master pool 30 and each has a copy
// manager, while 22 sits under master pool 31 with none. The tests use this layout for three
// cases: the same pool, a sibling pool of the same master, and an unrelated master. Every copy
// manager id is built by appending "0" to the drive pool number, so pool 21 maps to control row
// and manager 210.
class Reserving : public ReservationFixture {
protected:
    // The base SetUp runs first, so the pool rows are added to whatever the base fixture has
    // already prepared.
    void SetUp() override {
        ReservationFixture::SetUp();
        pool(20, 30, true);
        pool(21, 30, true);
        // Pool 22 gets no copy manager, so its drive pool row stores CopyManagerCtrlId 0 and no
        // control or manager row is written.
        pool(22, 31, false);
    }
    // A drive pool of a master pool, with a copy manager of limit 10 (id = pool * 10) when asked.
    void pool(int drivePool, int masterPool, bool copyManager) {
        const std::string dp = std::to_string(drivePool);
        // With a copy manager the control id is the pool number followed by "0", e.g. 200 for pool
        // 20; without one it is 0.
        sql("INSERT INTO MMDrivePool (DrivePoolId, MasterPoolId, CopyManagerCtrlId) VALUES (" + dp + ", " +
            std::to_string(masterPool) + ", " + (copyManager ? dp + "0" : "0") + ")");
        // Returns early so a pool without a copy manager has only its drive pool row.
        if (!copyManager) return;
        // The control row and the manager row share the same id, so concurrency() and
        // setConcurrency() can address the manager from the pool number alone.
        sql("INSERT INTO MMCopyManagerCtrl (CopyManagerCtrlId, CopyManagerId) VALUES (" + dp + "0, " + dp + "0)");
        sql("INSERT INTO MMCopyManager (CopyManagerId, ConcurrencyLimit, CurrentConcurrency) VALUES (" + dp +
            "0, 10, 0)");
    }
    // Reads the current count of the copy manager behind a drive pool; it is only meaningful for
    // pools 20 and 21.
    long long concurrency(int drivePool) {
        return value("SELECT CurrentConcurrency FROM MMCopyManager WHERE CopyManagerId = " + std::to_string(drivePool) +
                     "0");
    }
    // Writes the count directly so a section can stage the count that a victim reservation is
    // taken to hold.
    void setConcurrency(int drivePool, int count) {
        sql("UPDATE MMCopyManager SET CurrentConcurrency = " + std::to_string(count) + " WHERE CopyManagerId = " +
            std::to_string(drivePool) + "0");
    }
    // Adds a drive reservation for the job through addResource; answers its number.
    int addDrive(long long job, int drive, int drivePool, int masterPool, int volume = 0) {
        MMResource_t row;
        row.DriveId = drive;
        row.DrivePoolId = drivePool;
        row.MasterPoolId = masterPool;
        row.VolumeId = volume;
        int id = 0;
        // The error code is streamed so a failing add shows why; id stays 0 in that case and 0 is
        // returned. The count flag is passed as true, so the pool's copy manager can be raised.
        EXPECT_EQ(reservations.addResource(row, job, true, id, nullptr), 0) << reservations.getErrorCode();
        return id;
    }
    // Resets reservations, holder rows and every copy manager count so each section starts at 0;
    // the pool rows themselves stay.
    void clearAll() {
        sql("DELETE FROM MMResource");
        sql("DELETE FROM MMResourceToJob");
        sql("UPDATE MMCopyManager SET CurrentConcurrency = 0");
    }
    // The third argument false asks for no logical release; a later test passes true to show that
    // case.
    MmStatus release(int reservationId) { return reservations.releaseResource(reservationId, true, false, nullptr); }
};

TEST_F(Reserving, CopyManagerCountsFollowEachPreemptionLayout) {
    // No interruption: up on add, down on release.
    const int plain = addDrive(7, 50, 20, 30);
    // A plain add on pool 20 raises its manager from 0 to 1.
    EXPECT_EQ(concurrency(20), 1);
    ASSERT_EQ(release(plain), 0);
    // Releasing the only reservation brings the count back to 0.
    EXPECT_EQ(concurrency(20), 0);

    // The interrupter takes the drive in the same pool: it takes the victim's count over.
    setConcurrency(20, 1);
    // The victim is on drive 50 in pool 20 and carries IntrJobId_l 8; the count of 1 staged just
    // before stands for its count.
    const int victim = addReservation([](MMResource_t& r) { r.DriveId = 50, r.DrivePoolId = 20, r.MasterPoolId = 30, r.IntrJobId_l = 8; });
    // All three flags start true, so a false result shows that the call wrote it.
    bool dp = true, mp = true, cm = true;
    // Job 8 asks for the same drive, pool and master as its victim, and all three flags come back
    // false.
    ASSERT_EQ(reservations.shouldIncrDPAndMPCounters(8, 50, 20, 30, dp, mp, cm, nullptr), 0);
    EXPECT_FALSE(dp || mp || cm);
    // The add passes the count flag as true, yet the count stays at 1: job 8 takes over the drive
    // in the same pool.
    const int taker = addDrive(8, 50, 20, 30);
    // Job 8 must hold the taker; without a holder, releasing the victim would hand the count back,
    // as the orphan section below shows.
    addHolder(taker, 8, 1);
    EXPECT_EQ(concurrency(20), 1);
    ASSERT_EQ(release(victim), 0);  // the interrupter holds the drive in the same pool
    // The count of 1 now belongs to the taker, so releasing the victim leaves it at 1.
    EXPECT_EQ(concurrency(20), 1);

    // In another pool of the same master pool: both counts move.
    clearAll();
    // This victim is in pool 21, the sibling of pool 20 under master 30, with 1 staged on pool
    // 21's manager.
    const int other = addReservation([](MMResource_t& r) { r.DriveId = 50, r.DrivePoolId = 21, r.MasterPoolId = 30, r.IntrJobId_l = 8; });
    setConcurrency(21, 1);
    // Job 8 now asks for pool 20. dp is true because the drive pool differs, mp is false because
    // the master pool is shared, and cm is true because pool 20 has a copy manager.
    ASSERT_EQ(reservations.shouldIncrDPAndMPCounters(8, 50, 20, 30, dp, mp, cm, nullptr), 0);
    EXPECT_TRUE(dp);
    EXPECT_FALSE(mp);
    EXPECT_TRUE(cm);
    // The new reservation raises pool 20 from 0 to 1.
    addHolder(addDrive(8, 50, 20, 30), 8, 1);
    EXPECT_EQ(concurrency(20), 1);
    ASSERT_EQ(release(other), 0);
    // Releasing the victim lowers pool 21 from 1 to 0, so each pool's count has moved once.
    EXPECT_EQ(concurrency(21), 0);
    // Job 9 interrupted nothing. mp goes from false to true and cm from true to false, so the call
    // writes each flag rather than keeping the previous values.
    ASSERT_EQ(reservations.shouldIncrDPAndMPCounters(9, 50, 22, 31, dp, mp, cm, nullptr), 0);
    EXPECT_TRUE(dp && mp);
    EXPECT_FALSE(cm);  // no copy manager behind pool 22

    // The interrupter holds nothing: the victim's count comes back.
    clearAll();
    setConcurrency(20, 1);
    // After clearAll, job 8 holds nothing, so releasing its victim hands the staged count back: 1
    // becomes 0.
    const int orphan = addReservation([](MMResource_t& r) { r.DriveId = 50, r.DrivePoolId = 20, r.IntrJobId_l = 8; });
    ASSERT_EQ(release(orphan), 0);
    EXPECT_EQ(concurrency(20), 0);

    // Volume-less rows: the interrupter's reservation of another drive no longer matches by
    // volume 0, so the victim's count is not leaked.
    setConcurrency(20, 2);
    // VolumeId is left unset on this victim of job 8 on drive 50.
    const int noVolume = addReservation([](MMResource_t& r) { r.DriveId = 50, r.DrivePoolId = 20, r.IntrJobId_l = 8; });
    // Job 8 holds a reservation of drive 51 in the same pool, so the staged 2 stands for both
    // reservations.
    addHolder(addReservation([](MMResource_t& r) { r.DriveId = 51, r.DrivePoolId = 20; }), 8, 1);
    ASSERT_EQ(release(noVolume), 0);
    // Only the victim's share comes off: 2 becomes 1.
    EXPECT_EQ(concurrency(20), 1);

    // Released rows lower nothing; decrementMountCounters skips them.
    MMResource_t marked;
    // Only the pool and Released are set, and the pool still holds the 1 left above, so any
    // decrement would show.
    marked.DrivePoolId = 20;
    marked.Released = 1;
    ASSERT_EQ(reservations.decrementMountCounters(marked, true, nullptr), 0);
    EXPECT_EQ(concurrency(20), 1);
}

TEST_F(Reserving, AddingChecksDisksAndLimitsAndGivesACountBackWhenTheInsertFails) {
    // A volume-less reservation reads no media.
    db::injectFailure("MMMedia", 1105, {.failCount = 100});
    // The MMMedia failure is armed for up to 100 operations, so the add can only succeed if no
    // media is read. Pool 22 also has no copy manager to count.
    EXPECT_GT(addDrive(7, 50, 22, 31), 0);
    // Clears the failure so later sections read media normally.
    db::clearInjectedFailures();

    // A volume of media 0: the media read fails, nothing is inserted.
    MMResource_t row;
    // MediaId is left unset, so the add has no media row to read.
    row.VolumeId = 100;
    int id = 0;
    EXPECT_EQ(reservations.addResource(row, 7, true, id, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // The single row counted is the one from the first add, so the failed add inserted nothing.
    EXPECT_EQ(rowCount("MMResource"), 1);

    // Tape media and a disk on a local mount path check no host.
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId, BarCode) VALUES (200, 7, 'T1')");
    // Disk media 201 has side 1, volume 101 lives on that side, and mount path 5 of type 0 serves
    // it.
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId, BarCode) VALUES (201, 10001, 'D1')");
    sql("INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (1, 201)");
    sql("INSERT INTO MMVolume (VolumeId, MediaSideId) VALUES (101, 1)");
    sql("INSERT INTO MMMountPath (MountPathId, MediaSideId, MountPathTypeId) VALUES (5, 1, 0)");
    // Volume 100 now points at media 200, which is accepted without any host check.
    row.MediaId = 200;
    EXPECT_EQ(reservations.addResource(row, 7, true, id, nullptr), 0);
    // The row keeps every other field from the previous add; only the volume, media and client
    // change.
    row.VolumeId = 101;
    row.MediaId = 201;
    row.ClientId = 9;
    EXPECT_EQ(reservations.addResource(row, 7, true, id, nullptr), 0);

    // A dynamic-SAN path the host cannot reach: 1500, nothing inserted, no count.
    sql("UPDATE MMMountPath SET MountPathTypeId = 2");
    // Device 25 is enabled and not broken, but client 9's only controller for it is disabled,
    // which makes the unreachable case the comment above names.
    sql("INSERT INTO MMDevice (DeviceId, DeviceEnabled, DeviceBroken) VALUES (25, 1, 0)");
    sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, DeviceId) VALUES (5, 25)");
    sql("INSERT INTO MMDeviceController (DeviceControllerId, ClientId, DeviceId, DeviceControllerEnabled, "
        "DeviceAccessible) VALUES (1, 9, 25, 0, 1)");
    // Rows are counted before the call so the check holds whatever earlier adds left behind.
    const long long before = rowCount("MMResource");
    // Setting pool 20 lets a wrongly counted add show on its manager.
    row.DriveId = 50, row.DrivePoolId = 20, row.MasterPoolId = 30;
    EXPECT_EQ(reservations.addResource(row, 7, true, id, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), 1500);
    EXPECT_EQ(rowCount("MMResource"), before);
    // A path failure leaves pool 20's count at 0.
    EXPECT_EQ(concurrency(20), 0);

    // At the limit: 303.
    setConcurrency(20, 10);
    // The assignment inside the argument clears the drive, pool and volume set above before the
    // call runs.
    EXPECT_EQ(reservations.addResource(row = MMResource_t{}, 7, true, id, nullptr), 0);  // no pool: no count
    row.DriveId = 50, row.DrivePoolId = 20, row.MasterPoolId = 30;
    // Pool 20 is at 10 of its limit of 10, as set in pool(), so reaching the limit already refuses
    // the add.
    EXPECT_EQ(reservations.addResource(row, 7, true, id, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), 303);

    // The flag false never counts.
    setConcurrency(20, 0);
    // With the count flag false the add succeeds and the count stays 0, even though the row has
    // pool 20.
    EXPECT_EQ(reservations.addResource(row, 7, false, id, nullptr), 0);
    EXPECT_EQ(concurrency(20), 0);

    // A failed insert without a transaction gives the count back; inside one both roll back.
    db::injectFailure("MMResource", 1105, {.operations = db::Op::Insert});
    // The insert fails after the count would have been raised, and the count ends back at 0.
    EXPECT_EQ(reservations.addResource(row, 7, true, id, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_INSERT_FAILED);
    EXPECT_EQ(concurrency(20), 0);
    {
        // Passing &tran makes the count update part of the transaction.
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        EXPECT_EQ(reservations.addResource(row, 7, true, id, &tran), 0);
        // The raised count is visible inside the open transaction.
        EXPECT_EQ(concurrency(20), 1);
        tran.rollbackTran();
    }
    // The rollback undoes the insert and the count together, bringing it back to 0.
    EXPECT_EQ(concurrency(20), 0);
}

TEST_F(Reserving, ReleasingAReservationDeletesOrKeepsItAsItsStateSays) {
    // The log is captured before any release so the "Released reservation" line can be checked
    // later.
    CaptureLog log;
    const int held = addReservation();
    // Job 7 holds the reservation, so releasing it is refused.
    addHolder(held, 7, 1);
    // The error code is preset so the check below shows that the refusal writes no new code.
    reservations.setError(55);
    EXPECT_EQ(reservations.releaseResource(held, true, false, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), 55);  // unchanged

    // The DoNotInterrupt row is released with 0 but kept.
    const int guarded = addReservation([](MMResource_t& r) { r.DoNotInterrupt = 1; });
    ASSERT_EQ(reservations.releaseResource(guarded, true, false, nullptr), 0);
    // 10 decodes as LogicalRelease 1 and DoNotInterrupt 0: the row is kept as logically released
    // and loses its DoNotInterrupt mark.
    EXPECT_EQ(value("SELECT LogicalRelease * 10 + DoNotInterrupt FROM MMResource WHERE ReservationId = " +
                    std::to_string(guarded)),
              10);

    // Interrupted by job 8, which still interrupts with another reservation: kept Released,
    // also when a logical release is asked.
    addHolder(addReservation([](MMResource_t& r) { r.HasJobInterrupted = 1; }), 8, 1);
    // Job 8 still holds a HasJobInterrupted reservation, and this victim in pool 20 has 1 staged
    // on its manager.
    const int victim = addReservation([](MMResource_t& r) { r.IntrJobId_l = 8, r.DrivePoolId = 20; });
    setConcurrency(20, 1);
    // The third argument true asks for a logical release.
    ASSERT_EQ(reservations.releaseResource(victim, true, true, nullptr), 0);
    // 10 decodes as Released 1 and LogicalRelease 0, so the logical release was not applied; the
    // count drops from 1 to 0.
    EXPECT_EQ(value("SELECT Released * 10 + LogicalRelease FROM MMResource WHERE ReservationId = " +
                    std::to_string(victim)),
              10);
    EXPECT_EQ(concurrency(20), 0);
    // A second release lowers nothing and no longer chooses Released.
    setConcurrency(20, 1);
    // The count is staged at 1 again and stays there, and this time the row is deleted.
    ASSERT_EQ(reservations.releaseResource(victim, true, false, nullptr), 0);
    EXPECT_EQ(concurrency(20), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResource WHERE ReservationId = " + std::to_string(victim)), 0);
    EXPECT_TRUE(log.contains("Released reservation " + std::to_string(victim)));

    // An unknown reservation id fails with ROW_NOT_FOUND.
    EXPECT_EQ(reservations.releaseResource(9999, true, false, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // This removes the logically released row left by the DoNotInterrupt case; a second call with
    // nothing left still answers 0.
    ASSERT_EQ(reservations.freeLogicallyReleased(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResource WHERE LogicalRelease = 1"), 0);
    ASSERT_EQ(reservations.freeLogicallyReleased(), 0);
}

TEST_F(Reserving, JoiningSettlesPriorityAndPreEmptabilityAndInheritsTheDmBit) {
    // Creates a reservation with the given priority and pre-emptability and has job 7 join it
    // through the id overload. It answers Priority * 10 + PreEmptable read back from the
    // reservation.
    auto joined = [&](int resPriority, int resPre, int holderPriority, int holderPre) {
        const int r = addReservation([&](MMResource_t& row) { row.Priority = resPriority, row.PreEmptable = resPre; });
        MMResourceToJob_t holder;
        holder.JobId_l = 7;
        holder.Priority = holderPriority;
        holder.PreEmptable = holderPre;
        holder.ReserveBitMask = 1;
        int rcid = 0;
        EXPECT_EQ(holders.reserveForJob(r, holder, false, rcid, nullptr), 0);
        EXPECT_GT(rcid, 0);
        return value("SELECT Priority * 10 + PreEmptable FROM MMResource WHERE ReservationId = " + std::to_string(r));
    };
    // 5 joined by 3 gives 3, and 1 with 1 stays 1: 31.
    EXPECT_EQ(joined(5, 1, 3, 1), 31);
    // Priority 5 is kept over 7, but the holder's PreEmptable 0 clears the flag: 50. Across these
    // cases the reservation takes the smaller priority and stays pre-emptable only if both sides
    // are.
    EXPECT_EQ(joined(5, 1, 7, 0), 50);
    // The reservation's PreEmptable 0 wins over the holder's 1, and 3 wins over 5: 30.
    EXPECT_EQ(joined(5, 0, 3, 1), 30);

    // A new reservation: its first holder never gets the DM bit; a joining one inherits it.
    MMResource_t fresh;
    fresh.DriveId = 50;
    MMResourceToJob_t first;
    first.JobId_l = 7;
    first.Priority = 4;
    first.PreEmptable = 1;
    first.ReserveBitMask = 2;
    bool copyManager = false;
    int reservationId = 0;
    int rcid = 0;
    // This overload creates the reservation and its first holder together and writes back both
    // ids.
    ASSERT_EQ(holders.reserveForJob(fresh, first, false, copyManager, reservationId, rcid, nullptr), 0);
    EXPECT_EQ(first.ReserveBitMask, 2);
    // The first holder's priority 4 becomes the reservation's.
    EXPECT_EQ(value("SELECT Priority FROM MMResource WHERE ReservationId = " + std::to_string(reservationId)), 4);
    MMResourceToJob_t second;
    second.JobId_l = 8;
    second.ReserveBitMask = 1;
    second.Priority = 6;
    ASSERT_EQ(holders.reserveForJob(reservationId, second, false, rcid, nullptr), 0);
    // Job 8 joins with mask 1 and is stored as 3, picking up bit 2 from the existing holder.
    EXPECT_EQ(value("SELECT ReserveBitMask FROM MMResourceToJob WHERE RCID = " + std::to_string(rcid)), 3);

    // A given RCID already in use: 264 after the reservation was written.
    MMResourceToJob_t duplicate;
    // The true argument in the call below makes reserveForJob use this given RCID, which job 8's
    // row already has.
    duplicate.RCID = rcid;
    duplicate.Priority = 1;
    int out = 0;
    EXPECT_EQ(holders.reserveForJob(reservationId, duplicate, true, out, nullptr), -1);
    // The out id is set to -1 on failure.
    EXPECT_EQ(out, -1);
    EXPECT_EQ(holders.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    // The reservation's priority was already lowered to 1 before the holder insert failed, and it
    // stays lowered.
    EXPECT_EQ(value("SELECT Priority FROM MMResource WHERE ReservationId = " + std::to_string(reservationId)), 1);
}

TEST_F(Reserving, MarkersNameTheirHolderRows) {
    // A fixed clock lets ReleaseTime be compared exactly.
    FakeTimeSource clock(1'800'000'000);
    const int r = addReservation([](MMResource_t& row) { row.CopyId = 4, row.StreamId = 2, row.MediaGroupId = 60; });
    const int other = addReservation([](MMResource_t& row) { row.CopyId = 5, row.StreamId = 3; });
    // Both holders belong to job 7 and start in use; they differ only by the copy and stream of
    // their reservations.
    const int a = addHolder(r, 7, 1, [](MMResourceToJob_t& h) { h.InUse = 1; });
    const int b = addHolder(other, 7, 1, [](MMResourceToJob_t& h) { h.InUse = 1; });
    // Copy 4 with stream 2 matches only a's reservation.
    ASSERT_EQ(holders.setStreamInUse(7LL, 4, 2, 0, nullptr), 0);
    // 1 decodes as InUse 0 with ReleaseTime stamped from the clock.
    EXPECT_EQ(value("SELECT InUse * 10 + CASE WHEN ReleaseTime = 1800000000 THEN 1 ELSE 0 END FROM MMResourceToJob "
                    "WHERE RCID = " + std::to_string(a)),
              1);
    EXPECT_EQ(value("SELECT InUse FROM MMResourceToJob WHERE RCID = " + std::to_string(b)), 1);
    // With copy and stream 0, every holder of job 7 is set to the last argument: 3 + 3 = 6.
    ASSERT_EQ(holders.setStreamInUse(7LL, 0, 0, 3, nullptr), 0);
    EXPECT_EQ(value("SELECT SUM(InUse) FROM MMResourceToJob"), 6);
    // The RCID overload changes b alone, from 3 to 1.
    ASSERT_EQ(holders.setStreamInUse(b, 1, nullptr), 0);
    EXPECT_EQ(value("SELECT InUse FROM MMResourceToJob WHERE RCID = " + std::to_string(b)), 1);

    // Job 99 and stream 2 match nothing of b, yet b gets token 11.
    ASSERT_EQ(holders.setClientToken(b, 99, 2, 0, 11, nullptr), 0);  // the RCID wins
    // RCID 0 selects by job and stream, which reaches a (stream 2) and sets 12; the next call
    // reaches a through media group 60 and sets 13.
    ASSERT_EQ(holders.setClientToken(0, 7, 2, 0, 12, nullptr), 0);
    ASSERT_EQ(holders.setClientToken(0, 7, 0, 60, 13, nullptr), 0);
    EXPECT_EQ(value("SELECT ClientTokenId FROM MMResourceToJob WHERE RCID = " + std::to_string(a)), 13);
    EXPECT_EQ(value("SELECT ClientTokenId FROM MMResourceToJob WHERE RCID = " + std::to_string(b)), 11);
    // With neither stream nor media group, the call fails for job 0 and job 7 alike with
    // UPDATE_FAILED and database error 100.
    for (long long job : {0LL, 7LL}) {
        EXPECT_EQ(holders.setClientToken(0, job, 0, 0, 14, nullptr), -1);
        EXPECT_EQ(holders.getErrorCode(), MM_STATUS_UPDATE_FAILED);
        EXPECT_EQ(holders.getDBError(), 100);
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE ClientTokenId = 14"), 0);
}

// The holder release and the settling of what is left.
class HolderRelease : public Reserving {
protected:
    // Adds the library, master pool, drive and client whose names appear in the event text checked
    // below.
    void SetUp() override {
        Reserving::SetUp();
        sql("INSERT INTO MMLibrary (LibraryId, AliasName) VALUES (3, 'lib')");
        // The UPDATE runs before master pool 30 is inserted, so it only touches master pool rows
        // already present; pool 30 gets library 3 from its own INSERT.
        sql("UPDATE MMMasterPool SET LibraryId = 3");
        sql("INSERT INTO MMMasterPool (MasterPoolId, LibraryId) VALUES (30, 3)");
        sql("INSERT INTO MMDrive (DriveId, AliasName) VALUES (50, 'drv')");
        sql("INSERT INTO APP_Client (id, name, net_hostname) VALUES (9, 'dm', 'dm.host')");
    }
};

TEST_F(HolderRelease, ReleasingBitsOfOneHolderAsATable) {
    FakeTimeSource clock(1'800'000'000);
    // Each case gives the mask job 7 holds, how many holders there are, the bits released, the
    // mask left (-1 if the row is deleted) and whether an event is raised.
    const struct {
        int mask;
        int holders;
        int bits;
        int left;  // -1: deleted
        bool event;
    } cases[] = {
        {5, 1, 1, 4, false}, {5, 2, 1, -1, false}, {4, 1, 1, -1, false}, {3, 1, 1, 2, true}, {3, 1, 4, 2, false},
        {6, 1, 4, 2, false}, {1, 1, 2, 1, false},  {3, 1, 2, 1, false},  {2, 1, 0, -1, true},
    };
    // Examples: mask 5 less bit 1 leaves 4; mask 3 less bit 1 leaves 2 and raises the event; with
    // bits 0 the row of mask 2 is deleted and the event is raised.
    for (const auto& test : cases) {
        // The trace names mask/holders/bits so a failing case can be found.
        SCOPED_TRACE(testing::Message() << test.mask << "/" << test.holders << "/" << test.bits);
        // A fresh reservation on drive 50, master 30 and client 9 is created per case, so the
        // cases do not affect each other.
        const int r = addReservation([](MMResource_t& row) { row.DriveId = 50, row.MasterPoolId = 30, row.ClientId = 9; });
        const int rcid = addHolder(r, 7, test.mask);
        // The second holder is job 8 with mask 1.
        if (test.holders > 1) addHolder(r, 8, 1);
        MMResource_t reservation;
        // releaseResToJob takes the reservation row as read here, not just its id.
        ASSERT_EQ(reservations.getInfo(r, reservation, nullptr), 0);
        // A new capture per case, so the event count is per case.
        CaptureEvents events;
        ASSERT_EQ(holders.releaseResToJob(rcid, reservation, 7, static_cast<RsvBitMask>(test.bits), nullptr), 0);
        const std::string where = " FROM MMResourceToJob WHERE RCID = " + std::to_string(rcid);
        // A deleted row reads as -999, which is what this check expects from the fixture's reader
        // when there is no row.
        EXPECT_EQ(value("SELECT ReserveBitMask" + where), test.left == -1 ? -999 : test.left);
        if (test.left != -1) {
            // ReleaseTime is stamped only when the mask changed; in the case where mask 1 and bit
            // 2 leave 1, it stays 0.
            EXPECT_EQ(value("SELECT ReleaseTime" + where), test.left == test.mask ? 0 : 1'800'000'000);
        }
        ASSERT_EQ(events.events().size(), test.event ? 1u : 0u);
        if (test.event) {
            const auto all = events.events();
            // all is held in a local so the reference into it stays valid.
            const auto& event = all[0];
            EXPECT_EQ(event.messageId, 0x200000d4);
            EXPECT_EQ(event.jobId, 7);
            EXPECT_EQ(event.libraryId, 3);
            EXPECT_EQ(event.driveId, 50);
            // The text joins the aliases of library 3 and drive 50 with client 9's host name.
            EXPECT_EQ(event.text, "Drive drv of library lib is held by data mover dm.host alone");
        }
    }
    // The wrong job matches no row: nothing changes, the line is still written.
    CaptureLog log;
    // Job 7 holds with mask 2, but the release names job 8.
    const int r = addReservation();
    const int rcid = addHolder(r, 7, 2);
    MMResource_t reservation;
    ASSERT_EQ(reservations.getInfo(r, reservation, nullptr), 0);
    // The release still answers 0 and writes its log line, though no row matched.
    ASSERT_EQ(holders.releaseResToJob(rcid, reservation, 8, RSV_BIT_NONE, nullptr), 0);
    EXPECT_EQ(value("SELECT ReserveBitMask FROM MMResourceToJob WHERE RCID = " + std::to_string(rcid)), 2);
    EXPECT_TRUE(log.contains("Removed resource user " + std::to_string(rcid)));
    // RCID 0 and an unknown RCID both fail; the error code is checked after the second call.
    EXPECT_EQ(holders.releaseResToJob(0, reservation, 7, RSV_BIT_DRIVE, nullptr), -1);
    EXPECT_EQ(holders.releaseResToJob(5555, reservation, 7, RSV_BIT_DRIVE, nullptr), -1);
    EXPECT_EQ(holders.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(HolderRelease, WhatIsLeftSettlesTheReservation) {
    // Encodes Priority * 100 + PreEmptable * 10 + 1 if a stream is still set.
    const auto settled = [&](int r) {
        return value("SELECT Priority * 100 + PreEmptable * 10 + CASE WHEN StreamId > 0 THEN 1 ELSE 0 END FROM MMResource "
                     "WHERE ReservationId = " +
                     std::to_string(r));
    };
    // The reservation has stream 4 and priority 1, with holders for jobs 6, 7 and 8.
    const int a = addReservation([](MMResource_t& r) { r.StreamId = 4, r.Priority = 1; });
    addHolder(a, 6, 1, [](MMResourceToJob_t& h) { h.Priority = 1; });
    addHolder(a, 7, 1, [](MMResourceToJob_t& h) { h.Priority = 7, h.PreEmptable = 1; });
    addHolder(a, 8, 1, [](MMResourceToJob_t& h) { h.Priority = 9, h.PreEmptable = 0, h.ReservationType = 1; });
    ASSERT_EQ(holders.release(a, 6LL, false, true, RSV_BIT_NONE, nullptr), 0);
    // 901 decodes as priority 9, PreEmptable 0, stream kept.
    EXPECT_EQ(settled(a), 901);  // the non-pre-emptable 9 beats 7
    ASSERT_EQ(holders.release(a, 8LL, false, true, RSV_BIT_NONE, nullptr), 0);
    // With only job 7 left: priority 7, PreEmptable 1, stream kept.
    EXPECT_EQ(settled(a), 711);
    // Only a read holder left: the stream goes.
    addHolder(a, 9, 1, [](MMResourceToJob_t& h) { h.Priority = 8, h.ReservationType = 1; });
    ASSERT_EQ(holders.release(a, 7LL, false, true, RSV_BIT_NONE, nullptr), 0);
    // 810 decodes as priority 8 and PreEmptable 1, with the stream cleared.
    EXPECT_EQ(settled(a), 810);
    // The last holder: the reservation is released.
    ASSERT_EQ(holders.release(a, 9LL, false, true, RSV_BIT_NONE, nullptr), 0);
    EXPECT_EQ(rowCount("MMResource"), 0);

    // Two holder rows of one job, RCID 0: both go.
    const int b = addReservation();
    addHolder(b, 7, 1);
    addHolder(b, 7, 1);
    addHolder(b, 8, 1);
    MMResource_t row;
    ASSERT_EQ(reservations.getInfo(b, row, nullptr), 0);
    // The row overload with RCID 0 removes every row of job 7, leaving job 8's.
    ASSERT_EQ(holders.release(row, 7, 0, false, true, RSV_BIT_NONE, nullptr), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE ReservationId = " + std::to_string(b)), 1);
    // Reservation a is gone, so job 8's row is the only holder row left in the table.
    const int lastRcid = static_cast<int>(value("SELECT RCID FROM MMResourceToJob"));
    // Removing the last holder removes the reservation as well.
    ASSERT_EQ(holders.releaseByRCID(lastRcid, 8, true, RSV_BIT_NONE, false, nullptr), 0);
    EXPECT_EQ(rowCount("MMResource"), 0);
}

TEST_F(HolderRelease, EntryPointsChooseWhatTheyRelease) {
    // Counts the holder rows of one job; each selector case uses its own job so the counts do not
    // mix.
    const auto holdersOf = [&](long long job) {
        return value("SELECT COUNT(*) FROM MMResourceToJob WHERE JobId_l = " + std::to_string(job));
    };
    // Each job holds four reservations: volume 12 with drive 50, volume 12 alone, volume 13 alone,
    // and drive 51 alone.
    const auto setUpJob = [&](long long job) {
        addHolder(addReservation([](MMResource_t& r) { r.VolumeId = 12, r.DriveId = 50; }), job, 1);
        addHolder(addReservation([](MMResource_t& r) { r.VolumeId = 12; }), job, 1);
        addHolder(addReservation([](MMResource_t& r) { r.VolumeId = 13; }), job, 1);
        addHolder(addReservation([](MMResource_t& r) { r.DriveId = 51; }), job, 1);
    };
    // A negative volume or drive means any; a 0 beside a negative one selects reservations
    // without that resource; a 0 beside anything else selects nothing.
    const struct {
        int volume;
        int drive;
        long long job;
        MmStatus answer;
        long long left;
    } selectors[] = {{-1, -1, 70, 0, 0}, {12, -1, 71, 0, 2}, {12, 50, 72, 0, 3}, {-1, 50, 73, 0, 3},
                     {0, 0, 74, -1, 4},  {0, -1, 75, 0, 3},  {-1, 0, 77, 0, 2},  {12, 0, 76, -1, 4},
                     {0, 50, 78, -1, 4}};
    // Examples: (12, -1) selects both volume 12 rows, leaving 2; (-1, 0) selects the two rows
    // without a drive, leaving 2; (0, -1) selects only the drive 51 row, leaving 3.
    for (const auto& test : selectors) {
        SCOPED_TRACE(test.job);
        setUpJob(test.job);
        EXPECT_EQ(holders.release(test.volume, test.drive, test.job, true, RSV_BIT_NONE, nullptr), test.answer);
        EXPECT_EQ(holdersOf(test.job), test.left);
    }
    // Job 0 is refused as an invalid argument.
    EXPECT_EQ(holders.release(12, 50, 0LL, true, RSV_BIT_NONE, nullptr), -1);
    EXPECT_EQ(holders.getErrorCode(), MM_STATUS_INVALID_ARGUMENT);

    // By volume: only the volume is taken out where a drive is also held; interrupting rows stay.
    clearAll();
    // Media 200 gives the volume-and-drive row a media to read.
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId, BarCode) VALUES (200, 7, 'T1')");
    const int both = addReservation([](MMResource_t& r) { r.VolumeId = 12, r.MediaId = 200, r.DriveId = 50; });
    const int volumeOnly = addReservation([](MMResource_t& r) { r.VolumeId = 12; });
    const int interrupting = addReservation([](MMResource_t& r) { r.VolumeId = 12, r.HasJobInterrupted = 1; });
    for (int r : {both, volumeOnly, interrupting}) addHolder(r, 7, 1);
    // Job 7 holds all three reservations of volume 12.
    ASSERT_EQ(holders.releaseByVolId(7, 12, true, RSV_BIT_NONE, nullptr), 0);
    // 50 decodes as VolumeId 0 and DriveId 50: only the volume was taken out.
    EXPECT_EQ(value("SELECT VolumeId * 100 + DriveId FROM MMResource WHERE ReservationId = " + std::to_string(both)), 50);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResource WHERE ReservationId = " + std::to_string(volumeOnly)), 0);
    // The two left are the volume-and-drive row's holder and the interrupting row's holder.
    EXPECT_EQ(holdersOf(7), 2);
    // With its volume gone, releasing by drive removes the whole reservation.
    ASSERT_EQ(holders.releaseByDriveId(7, 50, true, RSV_BIT_NONE, nullptr), 0);  // holds no volume now
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResource WHERE ReservationId = " + std::to_string(both)), 0);
    EXPECT_EQ(holders.releaseVolByResId(interrupting, 7, true, RSV_BIT_NONE, nullptr), 0);
    // The call answers 0, and job 7 still has one holder row, the same count as before it.
    EXPECT_EQ(holdersOf(7), 1);
}

TEST_F(HolderRelease, ReleaseByReservationTakesEachJobOnce) {
    // Two jobs: both go, whatever job is named.
    const int two = addReservation([](MMResource_t& r) { r.VolumeId = 12; });
    addHolder(two, 7, 1);
    addHolder(two, 8, 1);
    // Job 99 holds nothing, yet both holders and the reservation go.
    ASSERT_EQ(holders.releaseByResId(two, 99, true, RSV_BIT_NONE, nullptr), 0);
    EXPECT_EQ(rowCount("MMResourceToJob"), 0);
    EXPECT_EQ(rowCount("MMResource"), 0);

    // One job reading twice beside another holder: only its first read holding goes.
    const int reads = addReservation();
    // Job 7 reads twice and job 8 holds once.
    const int firstRead = addHolder(reads, 7, 1, [](MMResourceToJob_t& h) { h.ReservationType = 1; });
    addHolder(reads, 7, 1, [](MMResourceToJob_t& h) { h.ReservationType = 1; });
    addHolder(reads, 8, 1);
    ASSERT_EQ(holders.releaseByResId(reads, 7, true, RSV_BIT_NONE, nullptr), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE RCID = " + std::to_string(firstRead)), 0);
    // Of three rows, only firstRead is removed.
    EXPECT_EQ(rowCount("MMResourceToJob"), 2);

    // One job holding it through two write rows: released once, no failure after the work.
    clearAll();
    const int twice = addReservation([](MMResource_t& r) { r.VolumeId = 12, r.DriveId = 50; });
    addHolder(twice, 7, 1);
    addHolder(twice, 7, 1);
    // The job interrupted a reservation of the volume: handed back once nothing holds this one.
    const int victim = addReservation([](MMResource_t& r) { r.VolumeId = 12, r.IntrJobId_l = 7; });
    addHolder(victim, 6, 1);
    // This reservation has volume and drive 0, so it does not match volume 12.
    const int elsewhere = addReservation([](MMResource_t& r) { r.VolumeId = 0, r.DriveId = 0, r.IntrJobId_l = 7; });
    addHolder(elsewhere, 6, 1);
    // One whose own holders are gone already ends with the release.
    const int ownersGone = addReservation([](MMResource_t& r) { r.VolumeId = 12, r.IntrJobId_l = 7, r.Released = 1; });
    ASSERT_EQ(holders.releaseByResId(twice, 7, true, RSV_BIT_NONE, nullptr), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResource WHERE ReservationId = " + std::to_string(twice)), 0);
    // The victim is handed back: IntrJobId_l becomes 0.
    EXPECT_EQ(value("SELECT IntrJobId_l FROM MMResource WHERE ReservationId = " + std::to_string(victim)), 0);
    // Zero means none: a reservation without volume or drive is not handed back by volume 12.
    EXPECT_EQ(value("SELECT IntrJobId_l FROM MMResource WHERE ReservationId = " + std::to_string(elsewhere)), 7);
    // The reservation whose holders were already gone is deleted.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResource WHERE ReservationId = " + std::to_string(ownersGone)), 0);
}

TEST_F(HolderRelease, ReleaseByJobOrTokenFreesWhatTheJobInterruptedThenItsHolderRows) {
    // Job 7 holds two reservations under tokens 1 and 2, and interrupted two others: one already
    // Released by its own holders, one still held by job 6.
    const int tokenOne = addReservation();
    addHolder(tokenOne, 7, 1, [](MMResourceToJob_t& h) { h.ClientTokenId = 1; });
    const int tokenTwo = addReservation();
    addHolder(tokenTwo, 7, 1, [](MMResourceToJob_t& h) { h.ClientTokenId = 2; });
    const int releasedVictim = addReservation([](MMResource_t& r) { r.IntrJobId_l = 7, r.Released = 1; });
    const int heldVictim = addReservation([](MMResource_t& r) { r.IntrJobId_l = 7; });
    addHolder(heldVictim, 6, 1);
    const auto exists = [&](int r) {
        return value("SELECT COUNT(*) FROM MMResource WHERE ReservationId = " + std::to_string(r));
    };
    // Token 1 selects only tokenOne among job 7's holdings.
    ASSERT_EQ(holders.releaseByTokenId(7, 1, false, true, RSV_BIT_NONE, nullptr), 0);
    EXPECT_EQ(exists(tokenOne), 0);
    EXPECT_EQ(exists(tokenTwo), 1);
    // The Released victim goes, while the one job 6 still holds stays.
    EXPECT_EQ(exists(releasedVictim), 0);
    EXPECT_EQ(exists(heldVictim), 1);
    // The row left is job 7's holder under token 2.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE JobId_l = 7"), 1);

    // Releasing by job alone takes job 7's remaining reservation; job 6's holder is untouched.
    ASSERT_EQ(holders.release(7LL, false, true, RSV_BIT_NONE, nullptr), 0);
    EXPECT_EQ(exists(tokenTwo), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE JobId_l = 7"), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE JobId_l = 6"), 1);

    // A logical release keeps both the job's reservation and its Released victim, marked.
    const int logicalOwn = addReservation();
    addHolder(logicalOwn, 9, 1, [](MMResourceToJob_t& h) { h.ClientTokenId = 4; });
    const int logicalVictim = addReservation([](MMResource_t& r) { r.IntrJobId_l = 9, r.Released = 1; });
    // The third argument true asks for a logical release.
    ASSERT_EQ(holders.releaseByTokenId(9, 4, true, true, RSV_BIT_NONE, nullptr), 0);
    for (int r : {logicalOwn, logicalVictim}) {
        EXPECT_EQ(value("SELECT LogicalRelease FROM MMResource WHERE ReservationId = " + std::to_string(r)), 1) << r;
    }
    // The rows are only marked, but job 9's holder rows are still removed.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE JobId_l = 9"), 0);

    // A failing holder list answers -1 and releases nothing more.
    const int kept = addReservation();
    addHolder(kept, 7, 1, [](MMResourceToJob_t& h) { h.ClientTokenId = 3; });
    // Opening the holder list fails, so the token release stops with -1.
    db::injectFailure("MMResourceToJob", 1012, {.operations = db::Op::Open});
    EXPECT_EQ(holders.releaseByTokenId(7, 3, false, true, RSV_BIT_NONE, nullptr), -1);
    db::clearInjectedFailures();
    EXPECT_EQ(exists(kept), 1);
}

TEST_F(HolderRelease, ReleaseDriveByReservationTakesOnlyTheDriveWhereAVolumeIsHeld) {
    // Interrupting reservations are not passed over: the drive comes out all the same.
    const int both = addReservation([](MMResource_t& r) { r.VolumeId = 12, r.DriveId = 50, r.HasJobInterrupted = 1; });
    addHolder(both, 7, 1);
    // HasJobInterrupted is set, yet the drive is removed.
    ASSERT_EQ(holders.releaseDriveByResId(both, 7, true, RSV_BIT_NONE, nullptr), 0);
    // 1200 decodes as volume 12 and drive 0.
    EXPECT_EQ(value("SELECT VolumeId * 100 + DriveId FROM MMResource WHERE ReservationId = " + std::to_string(both)),
              1200);
    // Job 7's holder stays because the volume is still held.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE ReservationId = " + std::to_string(both)), 1);

    // No volume: every holder of the reservation goes, and with them the reservation.
    const int driveOnly = addReservation([](MMResource_t& r) { r.DriveId = 50; });
    addHolder(driveOnly, 7, 1);
    addHolder(driveOnly, 8, 1);
    // Job 99 holds nothing, yet both holders go.
    ASSERT_EQ(holders.releaseDriveByResId(driveOnly, 99, true, RSV_BIT_NONE, nullptr), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResource WHERE ReservationId = " + std::to_string(driveOnly)), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE ReservationId = " + std::to_string(driveOnly)), 0);

    // An unknown id fails with ROW_NOT_FOUND.
    EXPECT_EQ(holders.releaseDriveByResId(9999, 7, true, RSV_BIT_NONE, nullptr), -1);
    EXPECT_EQ(holders.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // A failed write of the released half is the caller's failure, with the reservation's status.
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId, BarCode) VALUES (200, 7, 'T1')");
    // 1250 below decodes as volume 12 and drive 50, i.e. the row is unchanged.
    const int kept = addReservation([](MMResource_t& r) { r.VolumeId = 12, r.MediaId = 200, r.DriveId = 50; });
    addHolder(kept, 7, 1);
    const struct {
        const char* half;
        std::function<MmStatus()> release;
    } halves[] = {
        {"drive", [&] { return holders.releaseDriveByResId(kept, 7, true, RSV_BIT_NONE, nullptr); }},
        {"volume", [&] { return holders.releaseVolByResId(kept, 7, true, RSV_BIT_NONE, nullptr); }},
    };
    // Each half re-arms the update failure and clears it afterwards, so the second half gets its
    // own failure.
    for (const auto& test : halves) {
        SCOPED_TRACE(test.half);
        db::injectFailure("MMResource", 1105, {.operations = db::Op::Update});
        // The failed update is reported as -1 with UPDATE_FAILED.
        EXPECT_EQ(test.release(), -1);
        EXPECT_EQ(holders.getErrorCode(), MM_STATUS_UPDATE_FAILED);
        db::clearInjectedFailures();
        EXPECT_EQ(value("SELECT VolumeId * 100 + DriveId FROM MMResource WHERE ReservationId = " + std::to_string(kept)),
                  1250);
    }
}

TEST_F(HolderRelease, BitMasksOfAllHolders) {
    const int r = addReservation();
    // Both holders carry ReleaseTime 5.
    const int a = addHolder(r, 7, 1, [](MMResourceToJob_t& h) { h.ReleaseTime = 5; });
    const int b = addHolder(r, 7, 2, [](MMResourceToJob_t& h) { h.ReleaseTime = 5; });
    // Bit 4 is added to each mask, 1 to 5 and 2 to 6, and both release times reset to 0 (5 + 5
    // becomes 0).
    ASSERT_EQ(holders.setReserveBitMask(r, 0, RSV_BIT_DRIVE2, nullptr), 0);
    EXPECT_EQ(value("SELECT ReserveBitMask FROM MMResourceToJob WHERE RCID = " + std::to_string(a)), 5);
    EXPECT_EQ(value("SELECT ReserveBitMask FROM MMResourceToJob WHERE RCID = " + std::to_string(b)), 6);
    EXPECT_EQ(value("SELECT SUM(ReleaseTime) FROM MMResourceToJob"), 0);

    const int zero = addReservation();
    // A holder with mask 0 and RSV_BIT_NONE makes the call fail.
    addHolder(zero, 8, 0);
    EXPECT_EQ(holders.setReserveBitMask(zero, 0, RSV_BIT_NONE, nullptr), -1);

    // The DM bit leaves the jobs that keep bit 1; bits other than 2 do nothing.
    const int dm = addReservation();
    // The keeper holds bits 1 and 2; dmOnly holds only bit 2.
    const int keeper = addHolder(dm, 7, 3);
    const int dmOnly = addHolder(dm, 8, 2);
    ASSERT_EQ(holders.resetDMMaskOnAllJobs(dm, RSV_BIT_DRIVE, true, nullptr), 0);
    EXPECT_EQ(value("SELECT ReserveBitMask FROM MMResourceToJob WHERE RCID = " + std::to_string(keeper)), 3);
    ASSERT_EQ(holders.resetDMMaskOnAllJobs(dm, RSV_BIT_DM, true, nullptr), 0);
    // 3 becomes 1, while dmOnly keeps its 2 because it lacks bit 1.
    EXPECT_EQ(value("SELECT ReserveBitMask FROM MMResourceToJob WHERE RCID = " + std::to_string(keeper)), 1);
    EXPECT_EQ(value("SELECT ReserveBitMask FROM MMResourceToJob WHERE RCID = " + std::to_string(dmOnly)), 2);
}

}  // namespace
}  // namespace mmdb::test

namespace mmdb::test {
namespace {

// Uses the base fixture without the Reserving pools, since no counter is touched here.
class MountPathDecisions : public ReservationFixture {};

TEST_F(MountPathDecisions, FlagsFollowWhatTheJobInterruptedAndNoCounterChanges) {
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId, BarCode) VALUES (200, 10001, 'D1')");
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId, BarCode) VALUES (201, 7, 'T1')");
    // The reservation on media 200 has IntrJobId_l 8 and ReservationType 2.
    addReservation([](MMResource_t& r) { r.MediaId = 200, r.IntrJobId_l = 8, r.ReservationType = 2; });
    // The flags are preset so each call's writes show.
    bool first = true, second = true, third = false;
    // A read request on mount path type 2 by job 8 sets the third flag and clears the first two.
    ASSERT_EQ(reservations.shouldIncrMPCounters(200, RESERVATION_TYPE_READ, static_cast<MountPathType>(2), 8, first,
                                                 second, third, nullptr),
              0);
    EXPECT_TRUE(third);
    EXPECT_FALSE(first || second);
    ASSERT_EQ(reservations.shouldIncrMPCounters(200, RESERVATION_TYPE_WRITE, static_cast<MountPathType>(2), 8, first,
                                                 second, third, nullptr),
              0);
    EXPECT_FALSE(third);  // the new reservation takes the interrupted one's count over
    third = true;
    // On mount path type 0 with job 9, the call answers 0 without writing the third flag.
    ASSERT_EQ(reservations.shouldIncrMPCounters(200, RESERVATION_TYPE_WRITE, static_cast<MountPathType>(0), 9, first,
                                                 second, third, nullptr),
              0);
    EXPECT_TRUE(third);  // left as the caller set it

    bool needed = false;
    // The reservation interrupted by job 8 on media 200 makes the check report that a decrement is
    // needed.
    ASSERT_EQ(reservations.checkIfNeedDecrement(200, RESERVATION_TYPE_WRITE, 0, 8, needed, nullptr), 0);
    EXPECT_TRUE(needed);  // job 8 holds no interrupting reservation
    // Job 8 now holds a HasJobInterrupted reservation.
    addHolder(addReservation([](MMResource_t& r) { r.HasJobInterrupted = 1; }), 8, 1);
    ASSERT_EQ(reservations.checkIfNeedDecrement(200, RESERVATION_TYPE_WRITE, 0, 8, needed, nullptr), 0);
    EXPECT_FALSE(needed);  // one interrupting, one interrupted

    // The log is captured for the mount path error line.
    CaptureLog log;
    MMResource_t row;
    // A default row has no volume.
    ASSERT_EQ(reservations.decrementMPCounters(row, nullptr), 0);  // no volume: nothing read
    row.VolumeId = 100;
    row.MediaId = 201;
    ASSERT_EQ(reservations.decrementMPCounters(row, nullptr), 0);  // tape: no mount path read
    row.MediaId = 200;
    // Volume 100 on media 200 has no mount path rows, so the read fails with -1 and the line below
    // is logged.
    EXPECT_EQ(reservations.decrementMPCounters(row, nullptr), -1);  // disk: its mount path is missing
    EXPECT_TRUE(log.contains("Error getting MountPath Info For VolumeId 100"));
    row.Released = 1;
    // With Released set, the same row answers 0, so it is skipped before any mount path read.
    ASSERT_EQ(reservations.decrementMPCounters(row, nullptr), 0);
}

}  // namespace
}  // namespace mmdb::test
