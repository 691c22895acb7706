// Sweeps of holder rows on a fixed clock, the dangling clean-up, exchanges of a reservation's
// resources, the free and active streams of a copy, and the table dump.
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMArchStreamDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/reservations/ReservationFixture.h"
#include "tests/support/CaptureLog.h"
#include "tests/support/FakeTimeSource.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

using IdList = std::vector<int>;
// Tests the reservation sweeps, the resource exchanges and the archive-stream queries against the
// fixture's database. Each test seeds rows with sql, addReservation and addHolder, calls one
// method of the holder, reservation or stream DB class, and then reads the tables back with value,
// rowCount or queryRows. Sweeps and Exchanges hold a FakeTimeSource at kNow, so release cut-offs
// and written ReservationTime columns can be checked against exact numbers. Failures are forced
// with db::injectFailure, and stored procedures are swapped with db::registerProcedure, to reach
// the error and ordering paths.
constexpr std::time_t kNow = 1'800'000'000;

// Its clock stays at kNow, so with a 600-second timeout a ReleaseTime of kNow - 1000 counts as
// timed out and one of kNow - 10 does not.
class Sweeps : public ReservationFixture {
protected:
    FakeTimeSource clock{kNow};
};

TEST_F(Sweeps, TimedOutSelectionReleasesTwoThenFourThenOneAndHandsBackTheRowsAsRead) {
    // Only job 7 gets a JMJobInfo row, so jobs 8 to 11 count as ended while job 7 is alive.
    sql("INSERT INTO JMJobInfo (jobId, tarrovinId) VALUES (7, 2)");
    sql("INSERT INTO MMDrive (DriveId, DriveOccupied, MountStatus) VALUES (50, 1, 0)");
    sql("INSERT INTO MMDrive (DriveId, DriveOccupied, MountStatus) VALUES (51, 0, 0)");
    // 1000 seconds back is past the 600-second timeout passed below, and 10 seconds back is not.
    const int old = static_cast<int>(kNow) - 1000;
    const int fresh = static_cast<int>(kNow) - 10;
    // Drive 50 is seeded as occupied and drive 51 as free. For holders of ended jobs with mask 2,
    // the drive decides the outcome: only the one on the free drive is chosen.
    const int onOccupied = addReservation([](MMResource_t& r) { r.DriveId = 50; });
    const int onFree = addReservation([](MMResource_t& r) { r.DriveId = 51; });
    // One holder row per case. chosen says whether the sweep must return and delete it, and rcid
    // is filled in once the row has been inserted.
    struct Case {
        const char* name;
        int reservation;
        long long job;
        int mask;
        int releaseTime;
        bool chosen;
        int rcid = 0;
    };
    // Cases are in insertion order, and the chosen ones are expected back in that same order.
    // Among live-job holders, only the timed-out one is taken. Among ended-job holders, only mask
    // 2 on the occupied drive survives.
    std::vector<Case> cases = {
        {"6 timed out", onOccupied, 7, 6, old, true},
        {"4 fresh", onOccupied, 7, 4, fresh, false},
        {"4 never released, job alive", onOccupied, 7, 4, 0, false},
        {"1 of an ended job", onFree, 8, 1, 0, true},
        {"5 of an ended job, released", onFree, 9, 5, fresh, true},
        {"2 of an ended job on an occupied drive", onOccupied, 10, 2, 0, false},
        {"2 of an ended job on a free drive", onFree, 11, 2, 0, true},
    };
    // The lambda captures test by reference, so each holder gets the release time of its own case.
    for (auto& test : cases)
        test.rcid = addHolder(test.reservation, test.job, test.mask, [&](MMResourceToJob_t& h) { h.ReleaseTime = test.releaseTime; });
    CaptureLog log;
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    // With a null transaction the call works in its own transaction. The second test shows that
    // this transaction is rolled back on failure.
    ASSERT_EQ(holders.releaseAllTimedOut(600, list, count, nullptr), 0);
    IdList chosen;
    IdList expected;
    for (const auto& test : cases)
        if (test.chosen) expected.push_back(test.rcid);
    // The RCIDs of the returned rows, compared as an ordered list.
    for (int i = 0; i < count; ++i) chosen.push_back(list[i].RCID);
    EXPECT_EQ(chosen, expected);
    EXPECT_EQ(list[0].ReserveBitMask, 6);  // as read, before the release
    // The returned array goes back through DeleteList with the file and line of the call.
    holders.DeleteList(list, __FILE__, __LINE__);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Every chosen holder must be deleted and every other holder must still be present.
        const long long left = value("SELECT COUNT(*) FROM MMResourceToJob WHERE RCID = " + std::to_string(test.rcid));
        EXPECT_EQ(left, test.chosen ? 0 : 1);
    }
    // The ended job's reservation on the free drive had no holder left: released too.
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResource WHERE ReservationId = " + std::to_string(onFree)), 0);

    // Nothing to release: 0, null list.
    ASSERT_EQ(holders.releaseAllTimedOut(600, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

// Two independent holders of ended jobs, each on its own reservation, so the sweep has two
// releases to make.
TEST_F(Sweeps, AFailureInTheSecondReleaseRollsTheOwnTransactionBackAndACallersIsNotCommitted) {
    const int r = addReservation();
    addHolder(r, 8, 1);
    addHolder(addReservation(), 9, 1);
    // passFirst = 1 lets the first delete on MMResourceToJob succeed and fails the next one, so
    // the failure lands after one holder is already gone inside the transaction.
    db::injectFailure("MMResourceToJob", 1105, {.operations = db::Op::Delete, .passFirst = 1});
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    // The list is still handed to DeleteList after the failed call.
    EXPECT_EQ(holders.releaseAllTimedOut(600, list, count, nullptr), -1);
    holders.DeleteList(list, __FILE__, __LINE__);
    db::clearInjectedFailures();
    // Both holders and both reservations are back, so the release that had succeeded was undone
    // too.
    EXPECT_EQ(rowCount("MMResourceToJob"), 2);
    EXPECT_EQ(rowCount("MMResource"), 2);

    {
        // With a caller's transaction the sweep deletes inside it and does not commit. The rows
        // are gone while the transaction is open and back after rollbackTran.
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(holders.releaseAllTimedOut(600, list, count, &tran), 0);
        holders.DeleteList(list, __FILE__, __LINE__);
        EXPECT_EQ(rowCount("MMResourceToJob"), 0);
        tran.rollbackTran();
    }
    EXPECT_EQ(rowCount("MMResourceToJob"), 2);
}

TEST_F(Sweeps, CachedSelectionByApplicationPolicyAndEndedReaders) {
    sql("INSERT INTO JMJobInfo (jobId, tarrovinId) VALUES (7, 2)");
    sql("INSERT INTO JMJobInfo (jobId, tarrovinId) VALUES (8, 2)");
    // Job 7 runs under application 40, and copy 4 belongs to archive group 44. The two later
    // sweeps match on these links.
    sql("INSERT INTO JMBkpStats (TarrovinId, appId, jobId) VALUES (2, 40, 7)");
    sql("INSERT INTO archGroupCopy (id, archGroupId) VALUES (4, 44)");
    const int policyCopy = addReservation([](MMResource_t& r) { r.CopyId = 4; });
    const int other = addReservation();
    // Cached holders have been released at time 5 and are not in use.
    const auto cached = [&](int r, long long job) {
        return addHolder(r, job, 1, [](MMResourceToJob_t& h) { h.ReleaseTime = 5, h.InUse = 0; });
    };
    const int app = cached(other, 7);
    const int policy = cached(policyCopy, 8);
    const int inUse = addHolder(policyCopy, 8, 1, [](MMResourceToJob_t& h) { h.ReleaseTime = 5, h.InUse = 1; });
    // ReservationType 1 holders: job 9 has no JMJobInfo row, while job 8 has one.
    const int endedReader = addHolder(other, 9, 1, [](MMResourceToJob_t& h) { h.ReservationType = 1; });
    const int liveReader = addHolder(other, 8, 1, [](MMResourceToJob_t& h) { h.ReservationType = 1; });
    const auto present = [&](int rcid) {
        return value("SELECT COUNT(*) FROM MMResourceToJob WHERE RCID = " + std::to_string(rcid)) == 1;
    };
    // With both arguments zero, only the holder of the ended job goes. The cached holders of live
    // jobs stay.
    ASSERT_EQ(holders.releaseAllCachedResources(0, 0, nullptr), 0);
    EXPECT_FALSE(present(endedReader));
    EXPECT_TRUE(present(app) && present(policy) && present(liveReader));
    ASSERT_EQ(holders.releaseAllCachedResources(40, 44, nullptr), 0);  // the application wins
    EXPECT_FALSE(present(app));
    // Group 44 was passed as well, yet the cached holder on its copy 4 stays while an application
    // is named.
    EXPECT_TRUE(present(policy));
    // Naming only group 44 releases the cached holder on copy 4 but leaves the one with InUse = 1.
    ASSERT_EQ(holders.releaseAllCachedResources(0, 44, nullptr), 0);
    EXPECT_FALSE(present(policy));
    EXPECT_TRUE(present(inUse));
}

TEST_F(Sweeps, DanglingReservationsByEachCriterion) {
    // Every reservation here except held has no holder. The sweep keeps one with LogicalRelease
    // set or one interrupted by the live job 9, and drops the plain one, the one interrupted by
    // the ended job 8 and the one marked as interrupting.
    const int plain = addReservation();
    const int logical = addReservation([](MMResource_t& r) { r.LogicalRelease = 1; });
    const int interruptedByGone = addReservation([](MMResource_t& r) { r.IntrJobId_l = 8; });
    const int interruptedByLive = addReservation([](MMResource_t& r) { r.IntrJobId_l = 9; });
    const int interrupting = addReservation([](MMResource_t& r) { r.HasJobInterrupted = 1; });
    const int held = addReservation();
    addHolder(held, 9, 1);
    ASSERT_EQ(reservations.releaseAllDanglings(nullptr), 0);
    const auto present = [&](int r) {
        return value("SELECT COUNT(*) FROM MMResource WHERE ReservationId = " + std::to_string(r)) == 1;
    };
    EXPECT_FALSE(present(plain));
    EXPECT_TRUE(present(logical));
    EXPECT_FALSE(present(interruptedByGone));
    EXPECT_TRUE(present(interruptedByLive));
    EXPECT_FALSE(present(interrupting));
    EXPECT_TRUE(present(held));
    // A second sweep over the survivors finds nothing to drop and still returns 0.
    ASSERT_EQ(reservations.releaseAllDanglings(nullptr), 0);

    // Each releaseAllStreams empties its own table, whatever holders or flags the rows have. On an
    // empty table it still returns 0.
    ASSERT_EQ(reservations.releaseAllStreams(nullptr), 0);
    ASSERT_EQ(holders.releaseAllStreams(nullptr), 0);
    EXPECT_EQ(rowCount("MMResource") + rowCount("MMResourceToJob"), 0);
    ASSERT_EQ(reservations.releaseAllStreams(nullptr), 0);
}

class Exchanges : public ReservationFixture {
protected:
    void SetUp() override {
        ReservationFixture::SetUp();
        // Volume 101 belongs to media group 60, and volume 102 to group 0. Pool 21's master is 31.
        // The exchanges below read these rows to fill the derived columns.
        sql("INSERT INTO MMMediaGroup (MediaGroupId) VALUES (60)");
        sql("INSERT INTO MMVolume (VolumeId, MediaGroupId) VALUES (101, 60)");
        sql("INSERT INTO MMVolume (VolumeId, MediaGroupId) VALUES (102, 0)");
        sql("INSERT INTO MMDrivePool (DrivePoolId, MasterPoolId) VALUES (21, 31)");
        r = addReservation([](MMResource_t& row) {
            row.VolumeId = 100, row.MediaId = 200, row.DriveId = 50, row.DrivePoolId = 20, row.MasterPoolId = 30,
            row.MediaGroupId = 59, row.CopyId = 4;
        });
        addHolder(r, 7, 5, [](MMResourceToJob_t& h) { h.ReleaseTime = 5; });
    }
    // The reservation's columns joined by commas in the order VolumeId, MediaId, DriveId,
    // DrivePoolId, MasterPoolId, MediaGroupId, ReservationTime, which is how the expected strings
    // below are laid out.
    std::string row() {
        return rowText(queryRows("SELECT VolumeId, MediaId, DriveId, DrivePoolId, MasterPoolId, MediaGroupId, "
                                 "ReservationTime FROM MMResource WHERE ReservationId = " + std::to_string(r))[0]);
    }
    // There is a single holder row, so this reads its release time. Successful exchanges are
    // expected to reset it to 0.
    long long releaseTime() { return value("SELECT ReleaseTime FROM MMResourceToJob"); }
    FakeTimeSource clock{kNow};
    int r = 0;
};

TEST_F(Exchanges, EachVariantWritesItsColumnsAndResetsTheHolders) {
    const std::string now = std::to_string(kNow);
    // Volume 100 becomes 101 with media 201, drive 50 becomes 51, and pool 20 becomes 21. Master
    // pool 31 comes from pool 21's row, media group 60 comes from volume 101's row, and
    // ReservationTime takes the clock's kNow.
    ASSERT_EQ(reservations.exchangeVolumeAndDrive(r, 100, 101, 201, 50, 51, 20, 21, nullptr), 0);
    EXPECT_EQ(row(), "101,201,51,21,31,60," + now);
    EXPECT_EQ(releaseTime(), 0);
    sql("UPDATE MMResourceToJob SET ReleaseTime = 5");
    // Here master pool 33 is passed and written as given. Pool 22 has no row, so it could not have
    // been looked up.
    ASSERT_EQ(reservations.exchangeVolumeAndDrive(r, 101, 101, 202, 51, 52, 21, 22, 33, nullptr), 0);
    EXPECT_EQ(row(), "101,202,52,22,33,60," + now);
    // This overload changes media and drive only: pool 22 and master 33 stay.
    ASSERT_EQ(reservations.exchangeVolumeAndDrive(r, 101, 101, 203, 52, 53, nullptr), 0);
    EXPECT_EQ(row(), "101,203,53,22,33,60," + now);
    // The volume stays 101, so only the media column changes.
    ASSERT_EQ(reservations.exchangeVolume(r, 101, 101, 204, nullptr), 0);
    EXPECT_EQ(row(), "101,204,53,22,33,60," + now);

    // Kept as written: an exchange of a volume the reservation no longer holds still resets.
    sql("UPDATE MMResourceToJob SET ReleaseTime = 5");
    ASSERT_EQ(reservations.exchangeVolume(r, 999, 101, 205, nullptr), 0);
    // Old volume 999 does not match the stored 101, so every column stays as after the previous
    // call.
    EXPECT_EQ(row(), "101,204,53,22,33,60," + now);
    EXPECT_EQ(releaseTime(), 0);

    // A new volume without a media group changes nothing.
    CaptureLog log;
    sql("UPDATE MMResourceToJob SET ReleaseTime = 5");
    EXPECT_EQ(reservations.exchangeVolume(r, 101, 103, 206, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(releaseTime(), 5);
    EXPECT_TRUE(log.contains("Error getting media group info for volume: 103"));

    // By job: 282 without, 294 with two.
    EXPECT_EQ(reservations.exchangeVolume(8LL, 101, 101, 207, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), 282);
    // A second reservation of job 7 on volume 101 makes the job match two reservations.
    addHolder(addReservation([](MMResource_t& row) { row.VolumeId = 101; }), 7, 1);
    EXPECT_EQ(reservations.exchangeVolume(7LL, 101, 101, 207, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), 294);
}

TEST_F(Exchanges, SingleResourceSettersAndAllocatedStreams) {
    sql("INSERT INTO MMMedia (MediaId, MediaTypeId, BarCode) VALUES (200, 7, 'T1')");
    ASSERT_EQ(reservations.releaseVolume(r, nullptr), 0);
    // releaseVolume zeroes volume, media and ReservationTime. Drive 50, pools 20 and 30 and media
    // group 59 are untouched.
    EXPECT_EQ(row(), "0,0,50,20,30,59,0");
    ASSERT_EQ(reservations.setVolume(r, 100, 200, nullptr), 0);
    ASSERT_EQ(reservations.releaseDrive(r, true, nullptr), -1);  // pool 20 has no row
    sql("INSERT INTO MMDrivePool (DrivePoolId, MasterPoolId) VALUES (20, 30)");
    // Once pool 20 has a row, releaseDrive with true zeroes drive, pool and master pool, and media
    // group 59 still stays.
    ASSERT_EQ(reservations.releaseDrive(r, true, nullptr), 0);
    EXPECT_EQ(row(), "100,200,0,0,0,59,0");
    ASSERT_EQ(reservations.setCopyAndStream(r, 5, 2, nullptr), 0);
    ASSERT_EQ(reservations.setStream(r, 3, nullptr), 0);
    ASSERT_EQ(reservations.setResourceFlag(r, 8, nullptr), 0);
    // Packs the three columns into one number: copy 5, stream 3 and flag 8 give 5*100 + 3*10 + 8 =
    // 538. setStream overwrote the 2 written by setCopyAndStream.
    EXPECT_EQ(value("SELECT CopyId * 100 + StreamId * 10 + ResourceFlag FROM MMResource WHERE ReservationId = " +
                    std::to_string(r)),
              538);

    const int other = addReservation([](MMResource_t& row) { row.CopyId = 6; });
    addHolder(other, 7, 1, [](MMResourceToJob_t& h) { h.InUse = 1, h.ClientTokenId = 3; });
    addHolder(addReservation([](MMResource_t& row) { row.CopyId = 6, row.HasJobInterrupted = 1; }), 7, 1);
    // Copy 0 and inUse -1 match any copy or use, and a token keeps only holders with that
    // ClientTokenId. The reservation with HasJobInterrupted set is never listed, even though job 7
    // holds it.
    const struct {
        int copy;
        int inUse;
        int token;  // -1: by copy and use alone
        IdList expected;
    } cases[] = {{0, -1, -1, {r, other}}, {6, -1, -1, {other}}, {0, 0, -1, {r}}, {0, 1, -1, {other}},
                 {0, -1, 3, {other}},     {5, 0, 3, {}},        {6, 1, 3, {other}}, {0, 0, 3, {}}};
    for (const auto& test : cases) {
        MMResource_t* list = nullptr;
        int count = 0;
        if (test.token < 0)
            ASSERT_EQ(reservations.getListForAllocatedStreams(7, test.copy, test.inUse, list, count, nullptr), 0);
        else
            ASSERT_EQ(reservations.getAllocatedStreamsByClientToken(7, test.copy, test.inUse, test.token, list, count,
                                                                    nullptr),
                      0);
        // The case's copy, use and token are printed when a comparison fails.
        EXPECT_EQ(ids(list, count), test.expected) << test.copy << "/" << test.inUse << "/" << test.token;
    }
}

class Streams : public ReservationFixture {
protected:
    void SetUp() override {
        ReservationFixture::SetUp();
        // Stream n gets lastUsedTime 100 + n and size 10 - n GB, so stream 3 reads 103 and stream
        // 5 is the smallest active stream at 5 GB. Stream 6 is the only inactive one, and every
        // row has flags 7.
        for (int stream = 1; stream <= 6; ++stream)
            sql("INSERT INTO archStream (archGroupId, archGroupCopyId, stream, mediaGroupId, isActive, lastUsedTime, "
                "physicalDataSizeInGB, flags) VALUES (1, 4, " + std::to_string(stream) + ", 60, " +
                (stream == 6 ? "0" : "1") + ", " + std::to_string(100 + stream) + ", " + std::to_string(10 - stream) +
                ", 7)");
    }
    // The stream member of each returned row, in the order returned.
    IdList streamsOf(ArchStream_t*& list, int count) {
        return listed(archStreams, list, count, &ArchStream_t::stream);
    }
    MMArchStreamDB archStreams{logger};
};

TEST_F(Streams, FreeStreamsAndTheirOrders) {
    addReservation([](MMResource_t& r) { r.CopyId = 5, r.StreamId = 1; });               // another copy
    addReservation([](MMResource_t& r) { r.CopyId = 4, r.StreamId = 2, r.Released = 1; });  // still holds
    ArchStream_t* list = nullptr;
    int count = 0;
    // Active streams of copy 4 are 1 to 5, and only stream 2 is taken by a copy-4 reservation.
    ASSERT_EQ(archStreams.getActiveStreamsNotReserved(4, list, count, nullptr), 0);
    EXPECT_EQ(streamsOf(list, count), (IdList{1, 3, 4, 5}));
    // With a stream number only that stream is checked. Stream 6 comes back even though its
    // isActive is 0, and the reserved stream 2 gives a null list.
    ASSERT_EQ(archStreams.getActiveStreamsNotReserved(4, 6, list, count, nullptr), 0);
    EXPECT_EQ(streamsOf(list, count), IdList{6});
    ASSERT_EQ(archStreams.getActiveStreamsNotReserved(4, 2, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);

    // A local clock whose randomValue seeds the shuffle. Equal seeds must give equal orders, and
    // another seed must still return the same four streams.
    FakeTimeSource clock;
    std::vector<IdList> orders;
    for (int seed : {1, 1, 2}) {
        clock.randomValue = seed;
        ASSERT_EQ(archStreams.getActiveStreamsNotReservedRandom(4, list, count, nullptr), 0);
        orders.push_back(streamsOf(list, count));
    }
    EXPECT_EQ(orders[0], orders[1]);
    IdList sorted = orders[2];
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (IdList{1, 3, 4, 5}));
}

TEST_F(Streams, SingleStreamsByCopyMediaGroupAndActiveVolumeTakeTheLowestStream) {
    // Copy 5 writes to media group 61 through streams 3 and 2; volume 90 is the group's active volume.
    for (int stream : {3, 2})
        sql("INSERT INTO archStream (archGroupId, archGroupCopyId, stream, mediaGroupId, isActive) VALUES (1, 5, " +
            std::to_string(stream) + ", 61, 1)");
    sql("INSERT INTO MMVolume (VolumeId, MediaGroupId, VolumeFlags) VALUES (90, 61, 1), (91, 61, 0)");
    ArchStream_t row;
    // Stream 3 of copy 4 was seeded with lastUsedTime 100 + 3.
    ASSERT_EQ(archStreams.getInfo(4, 3, row, nullptr), 0);
    EXPECT_EQ(row.lastUsedTime, 103);
    ASSERT_EQ(archStreams.getInfoByCopyAndMedGrp(5, 61, row, nullptr), 0);
    // Computed as 5*100 + 2: the lower stream 2 is returned although stream 3 was inserted first.
    EXPECT_EQ(row.archGroupCopyId * 100 + row.stream, 502);
    // Volume 90 has VolumeFlags 1 and volume 91 has 0, so only 90 leads to group 61's streams.
    ASSERT_EQ(archStreams.getInfoByCopyAndActiveVol(5, 90, row, nullptr), 0);
    EXPECT_EQ(row.archGroupCopyId * 100 + row.stream, 502);
    row.stream = 77;
    EXPECT_EQ(archStreams.getInfoByCopyAndActiveVol(5, 91, row, nullptr), -1) << "not the active volume";
    EXPECT_EQ(archStreams.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // Copy 4 writes to group 60, not 61, so neither lookup finds a row.
    EXPECT_EQ(archStreams.getInfoByCopyAndActiveVol(4, 90, row, nullptr), -1) << "another copy's group";
    EXPECT_EQ(archStreams.getInfoByCopyAndMedGrp(4, 61, row, nullptr), -1);

    char where[] = "archGroupCopyId = 4 AND stream > 4";
    char set[] = "isActive = 0";
    int code = -1;
    ASSERT_EQ(archStreams.executeUpdateQuery(where, set, code, nullptr), 0);
    // Before the update, five active rows of copy 4 plus two of copy 5 make 7. Stream 5 is
    // switched off, stream 6 was already 0, so 6 active rows remain.
    EXPECT_EQ(value("SELECT COUNT(*) FROM archStream WHERE isActive = 1"), 6);
    char none[] = "archGroupCopyId = 99";
    // A WHERE clause that matches no row still returns 0, and the status is reported as 100
    // through code.
    EXPECT_EQ(archStreams.executeUpdateQuery(none, set, code, nullptr), 0);
    EXPECT_EQ(code, 100);
    db::injectFailure("archStream", 1105, {.operations = db::Op::Update});
    // With every archStream update failing, the call returns -1, and the injected 1105 comes out
    // through code.
    EXPECT_EQ(archStreams.executeUpdateQuery(where, set, code, nullptr), -1);
    EXPECT_EQ(archStreams.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_EQ(code, 1105);
}

TEST_F(Streams, TheActiveStreamListKeepsTheProceduresOrderAndLeavesSizeAndFlagsZero) {
    ArchStream_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(archStreams.getActiveStreamList(4, 0, list, count, nullptr), 0);
    ASSERT_EQ(count, 5);
    EXPECT_EQ(list[0].stream, 5);  // the smallest data size first
    EXPECT_EQ(list[0].lastUsedTime, 105);
    // Stored size 5 and flags 7 are not carried into the list, so both read 0.
    EXPECT_EQ(list[0].physicalDataSizeInGB + list[0].flags, 0);
    // Sizes of 5, 6, 7, 8 and 9 GB put the streams in reverse number order.
    EXPECT_EQ(streamsOf(list, count), (IdList{5, 4, 3, 2, 1}));

    // Swaps the procedure for one returning streams 3, 1, 3. The list keeps that order and the
    // duplicate, so the method neither sorts nor removes duplicates. The saved procedure is
    // registered again afterwards.
    const auto shipped = db::registeredProcedure("ArchCopyGetActiveStreamOnDataSize");
    db::registerProcedure("ArchCopyGetActiveStreamOnDataSize", [](db::ProcedureCall&) {
        db::ProcedureResult result;
        for (int stream : {3, 1, 3})
            result.rows.push_back({std::int64_t{1}, std::int64_t{4}, std::int64_t{stream}, std::int64_t{60},
                                   std::int64_t{1}, std::int64_t{0}});
        return result;
    });
    ASSERT_EQ(archStreams.getActiveStreamList(4, 0, list, count, nullptr), 0);
    EXPECT_EQ(streamsOf(list, count), (IdList{3, 1, 3}));
    db::registerProcedure("ArchCopyGetActiveStreamOnDataSize", shipped);

    // Copy 9 has no streams, which gives 0 with a null list.
    ASSERT_EQ(archStreams.getActiveStreamList(9, 0, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    // The first fetch passes and the next one fails, so the error comes from partway through
    // reading the procedure's rows.
    db::injectFailure("ArchCopyGetActiveStreamOnDataSize", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    EXPECT_EQ(archStreams.getActiveStreamList(4, 0, list, count, nullptr), -1);
    EXPECT_EQ(archStreams.getErrorCode(), MM_STATUS_FETCH_FAILED);
}

TEST_F(Sweeps, DumpWritesHeadingsAndOneLinePerRow) {
    CaptureLog log;
    reservations.Dump();
    EXPECT_TRUE(log.contains("Resource Table Dump"));
    EXPECT_TRUE(log.contains("ResourceToJob Table Dump"));
    // With both tables empty, only the headings are logged. Row lines start with their 1-based
    // position.
    EXPECT_FALSE(log.contains("1: ReservationId["));
    const int r = addReservation([](MMResource_t& row) { row.CopyId = 4, row.DoNotInterrupt = 1; });
    addHolder(r, 7, 3, [](MMResourceToJob_t& h) { h.PrimaryRCID = 12; });
    log.clear();
    reservations.Dump();
    // The holder's line also shows Priority 5, PreEmptable 1, ReservationType 2 and RCID 1001,
    // none of which this test set.
    EXPECT_TRUE(log.contains("1: ReservationId[" + std::to_string(r) + "], CopyId[4], StreamId[0]"));
    EXPECT_TRUE(log.contains("LogicalRelease[0], DoNotInterrupt[1]"));
    EXPECT_TRUE(log.contains("1: ReservationId[" + std::to_string(r) +
                             "], JobId_h[0], JobId_l[7], Priority[5], PreEmptable[1], InUse[0], ReserveBitMask[3], "
                             "ReleaseTime[0], ReservationType[2], RCID[1001], PrimaryRCID[12]"));
}

}  // namespace
}  // namespace mmdb::test
