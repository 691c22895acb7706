// Holder rows: numbering, the holder look-ups and counts, per-job priority and pre-emptability,
// one holder with its reservation through the procedure; pre-emption candidates, setters and
// resets of interrupt marks.
#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/reservations/ReservationFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

using IdList = std::vector<int>;

class Holders : public ReservationFixture {};

// With the draw flag off, the caller's RCID 77 is kept. With it on, a fresh RCID replaces 77 in
// both the row and the out value, and a later getNextRCID returns a larger one. Inserting 77 again
// without drawing is refused as a duplicate, the out value becomes -1, and only the two earlier
// rows remain.
TEST_F(Holders, AGivenRcidIsKeptADrawnOneOverwritesTheRowsAndADuplicateIsRefused) {
    const int r = addReservation();
    MMResourceToJob_t row;
    row.ReservationId = r;
    row.RCID = 77;
    int rcid = 0;
    ASSERT_EQ(holders.addResourceToJob(row, false, rcid, nullptr), 0);
    EXPECT_EQ(rcid, 77);

    row.RCID = 77;
    ASSERT_EQ(holders.addResourceToJob(row, true, rcid, nullptr), 0);
    EXPECT_NE(rcid, 77);
    EXPECT_EQ(row.RCID, rcid);
    int next = 0;
    ASSERT_EQ(holders.getNextRCID(next), 0);
    EXPECT_GT(next, rcid);

    row.RCID = 77;
    EXPECT_EQ(holders.addResourceToJob(row, false, rcid, nullptr), -1);
    EXPECT_EQ(rcid, -1);
    EXPECT_EQ(holders.getErrorCode(), MM_STATUS_DUPLICATE_ROW);
    EXPECT_EQ(rowCount("MMResourceToJob"), 2);
}

TEST_F(Holders, AFailedDrawInsertsNothing) {
    // Failing every ZTCounter statement with database error 1105 makes the draw fail before any
    // insert, giving -1, an out value of -1 and no row.
    db::injectFailure("ZTCounter", 1105);
    MMResourceToJob_t row;
    int rcid = 0;
    EXPECT_EQ(holders.addResourceToJob(row, true, rcid, nullptr), -1);
    EXPECT_EQ(rcid, -1);
    EXPECT_EQ(rowCount("MMResourceToJob"), 0);
}

// The writer holds an open transaction that has inserted a resource row, draws an RCID inside it,
// waits 50 ms and then commits. Meanwhile the other thread waits for the flag and draws. Both
// draws must succeed with distinct positive values, so a draw taken while a write transaction is
// open does not collide with another draw.
TEST_F(Holders, TwoThreadsDrawDistinctRcidsWhileOneIsInsideAWriteTransaction) {
    std::vector<int> drawn(2, -1);
    std::atomic<bool> inside{false};
    std::thread writer([&] {
        // Each thread uses its own log and data-access objects rather than the fixture's.
        MMDebug log;
        MMResourceToJobDB mine(log);
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        MMResourceDB res(log);
        MMResource_t row;
        ASSERT_EQ(res.addResourceToDB(row, &tran), 0);
        // The flag is set only after the insert, so the other thread draws while the transaction
        // holds its write.
        inside = true;
        EXPECT_EQ(mine.getNextRCID(drawn[0]), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(tran.commitTran(), 0);
    });
    std::thread other([&] {
        while (!inside) std::this_thread::yield();
        MMDebug log;
        MMResourceToJobDB mine(log);
        EXPECT_EQ(mine.getNextRCID(drawn[1]), 0);
    });
    writer.join();
    other.join();
    EXPECT_GT(drawn[0], 0);
    EXPECT_GT(drawn[1], 0);
    EXPECT_NE(drawn[0], drawn[1]);
}

// The holder inserted with a drawn RCID is rolled back, but the counter is not: the next draw is
// still larger than the one handed out inside the transaction.
TEST_F(Holders, ADrawInsideARolledBackTransactionIsNotHandedOutAgain) {
    int inside = 0;
    {
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        MMResourceToJob_t row;
        ASSERT_EQ(holders.addResourceToJob(row, true, inside, &tran), 0);
        tran.rollbackTran();
    }
    EXPECT_EQ(rowCount("MMResourceToJob"), 0);
    int after = 0;
    ASSERT_EQ(holders.getNextRCID(after), 0);
    EXPECT_GT(after, inside);
}

TEST_F(Holders, ListsCountsAndTheirSelections) {
    // Reservation a is on copy 4, media group 40, drive pool 20, volume 100, media 200, library 3
    // and host 9. Reservation b shares the copy, pool and media but is logically released and
    // marked interrupted. The third addHolder argument becomes the holder's ReserveBitMask, so h1
    // has 3, h2 has 6, and h3 and h4 have 1.
    const int a = addReservation([](MMResource_t& r) { r.CopyId = 4, r.MediaGroupId = 40, r.DrivePoolId = 20,
                                                       r.VolumeId = 100, r.MediaId = 200, r.LibraryId = 3, r.ClientId = 9; });
    const int b = addReservation([](MMResource_t& r) { r.CopyId = 4, r.LogicalRelease = 1, r.HasJobInterrupted = 1,
                                                       r.DrivePoolId = 20, r.MediaId = 200; });
    const int h1 = addHolder(a, 7, 3, [](MMResourceToJob_t& h) { h.Priority = 9, h.PreEmptable = 0, h.ClientTokenId = 5, h.InUse = 1; });
    const int h2 = addHolder(a, 7, 6, [](MMResourceToJob_t& h) { h.Priority = 2, h.PrimaryRCID = 1001, h.ReservationType = 1; });
    const int h3 = addHolder(a, 8, 1, [](MMResourceToJob_t& h) { h.Priority = 4, h.PreEmptable = 0; });
    const int h4 = addHolder(b, 7, 1, [](MMResourceToJob_t& h) { h.ClientTokenId = 5, h.ReleaseTime = 0; });
    using Lister = std::function<MmStatus(MMResourceToJob_t*&, int&)>;
    auto& j = holders;
    // Expected lists are in the order each look-up returns them. The priority cases come ascending
    // (h3 at 4 before h1 at 9; h2 at 2, h3 at 4, h1 at 9). An InUse of -1 matches any holder,
    // while 0 leaves out h1, whose InUse is 1. No holder has both token 5 and primary 1001, so
    // that case is empty.
    const struct {
        const char* name;
        Lister list;
        IdList expected;
    } cases[] = {
        {"all", [&](auto& l, auto& c) { return j.getList(l, c, nullptr); }, {h1, h2, h3, h4}},
        {"res", [&](auto& l, auto& c) { return j.getListByResId(a, l, c, nullptr); }, {h1, h2, h3}},
        {"res+job", [&](auto& l, auto& c) { return j.getList(a, 7LL, l, c, nullptr); }, {h1, h2}},
        {"res+job any use", [&](auto& l, auto& c) { return j.getList(a, 7LL, -1, l, c, nullptr); }, {h1, h2}},
        {"res+job not in use", [&](auto& l, auto& c) { return j.getList(a, 7LL, 0, l, c, nullptr); }, {h2}},
        {"job", [&](auto& l, auto& c) { return j.getListByJobId(7, l, c, nullptr); }, {h1, h2, h4}},
        {"token", [&](auto& l, auto& c) { return j.getListByJobandTokenId(7, 5, l, c, nullptr); }, {h1, h4}},
        {"job primary", [&](auto& l, auto& c) { return j.getListByJobAndPrimaryRCID(7, 1001, l, c, nullptr); }, {h2}},
        {"token primary", [&](auto& l, auto& c) { return j.getListByJobTokenAndPrimaryRCID(7, 5, 1001, l, c, nullptr); },
         {}},
        {"primary", [&](auto& l, auto& c) { return j.getListByPrimaryRCID(1001, l, c, nullptr); }, {h2}},
        {"res type read", [&](auto& l, auto& c) { return j.getListByJobAndResType(7, 1, l, c, nullptr); }, {h2}},
        {"copy", [&](auto& l, auto& c) { return j.getListByJobAndCopy(7, 4, l, c, nullptr); }, {h1, h2, h4}},
        {"allocated", [&](auto& l, auto& c) { return j.getAllocatedListByJobAndCopy(7, 4, l, c, nullptr); }, {h1, h2}},
        {"media group", [&](auto& l, auto& c) { return j.getListByJobAndMediaGroup(7, 40, l, c, nullptr); }, {h1, h2}},
        {"vol+pool", [&](auto& l, auto& c) { return j.getListByJobVolDrvPoolId(8, 100, 20, l, c, nullptr); }, {h3}},
        {"host", [&](auto& l, auto& c) { return j.getListByHostId(9, l, c, nullptr); }, {h1, h2, h3}},
        {"volume", [&](auto& l, auto& c) { return j.getListByVolId(100, l, c, nullptr); }, {h1, h2, h3}},
        {"library", [&](auto& l, auto& c) { return j.getListByLibraryId(3, l, c, nullptr); }, {h1, h2, h3}},
        {"non-pre-emptable by priority", [&](auto& l, auto& c) { return j.getNonPreemtableJobList(a, l, c, nullptr); },
         {h3, h1}},
        {"by priority", [&](auto& l, auto& c) { return j.getListByPriority(a, l, c, nullptr); }, {h2, h3, h1}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        MMResourceToJob_t* list = nullptr;
        int count = -1;
        ASSERT_EQ(test.list(list, count), 0);
        EXPECT_EQ(rcids(list, count), test.expected);
    }
    // Masks 3 and 6 share the bit of value 2, which gives the DM-bit count of 2. Only h2 kept its
    // default PreEmptable among a's holders, giving 1 pre-emptable. The drive pool count of 3
    // leaves out h4, whose reservation b is marked interrupted.
    const struct {
        const char* name;
        std::function<MmStatus(int&)> count;
        int expected;
    } counts[] = {
        {"by res", [&](int& c) { return j.getJobCountByResId(a, c, nullptr); }, 3},
        {"by res and type", [&](int& c) { return j.getJobCountByResTypeAndResId(a, 2, c, nullptr); }, 2},
        {"pre-emptable", [&](int& c) { return j.getCountByPreemptability(a, 1, c, nullptr); }, 1},
        {"DM bit (3 and 6)", [&](int& c) { return j.getDMMaskSetCountByResId(a, c, nullptr); }, 2},
        {"drive pool, interrupting left out", [&](int& c) { return j.getJobCountByDrivePool(20, c, nullptr); }, 3},
        {"writers of media", [&](int& c) { return j.getWriteJobCountByMediaId(200, c, nullptr); }, 2},
    };
    for (const auto& test : counts) {
        int count = -1;
        ASSERT_EQ(test.count(count), 0) << test.name;
        EXPECT_EQ(count, test.expected) << test.name;
    }
    MMResourceToJob_t one;
    ASSERT_EQ(holders.getInfo(h3, one, nullptr), 0);
    EXPECT_EQ(one.JobId_l, 8);
    EXPECT_EQ(holders.getInfo(5, one, nullptr), -1);
    EXPECT_EQ(holders.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    bool isRead = true;
    MMResourceToJob_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(holders.getListByJobId(7, list, count, nullptr), 0);
    // A count of 0 gives false even with a list in hand. Job 7's list includes h2, whose
    // ReservationType of 1 makes the answer true.
    EXPECT_EQ(holders.isResTypeRead(list, 0, isRead, nullptr), 0);
    EXPECT_FALSE(isRead);
    EXPECT_EQ(holders.isResTypeRead(list, count, isRead, nullptr), 0);
    EXPECT_TRUE(isRead);
    holders.DeleteList(list, __FILE__, __LINE__);

    // Setting a destination media group for an RCID with no holder still returns 0 and writes
    // nothing, as the count of 0 for 45 shows. The check packs two columns into one number, 44 *
    // 1000 + a.
    ASSERT_EQ(holders.setDestMedGrpId(h4, 44, nullptr), 0);
    ASSERT_EQ(holders.setDestMedGrpId(9999, 45, nullptr), 0);
    ASSERT_EQ(holders.setReservationIdByRCID(h4, a, nullptr), 0);
    EXPECT_EQ(value("SELECT DestMediaGroupId * 1000 + ReservationId FROM MMResourceToJob WHERE RCID = " +
                    std::to_string(h4)),
              44 * 1000 + a);
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE DestMediaGroupId = 45"), 0);
}

// Job 7 shares the pre-emptable reservation "shared" with job 8 and alone holds "own", whose
// holder and reservation are both not pre-emptable.
TEST_F(Holders, PriorityIsNeverRaisedAndPreEmptabilityNeedsEveryHolder) {
    const int shared = addReservation([](MMResource_t& r) { r.Priority = 5, r.PreEmptable = 1; });
    const int own = addReservation([](MMResource_t& r) { r.Priority = 5, r.PreEmptable = 0; });
    addHolder(shared, 7, 1);
    addHolder(shared, 8, 1);  // another job, pre-emptable
    addHolder(own, 7, 1, [](MMResourceToJob_t& h) { h.PreEmptable = 0; });
    const auto resPriority = [&](int r) {
        return value("SELECT Priority FROM MMResource WHERE ReservationId = " + std::to_string(r));
    };
    const auto resPreEmptable = [&](int r) {
        return value("SELECT PreEmptable FROM MMResource WHERE ReservationId = " + std::to_string(r));
    };
    // The holders' priority follows the call, so both of job 7's holders read 3. A reservation's
    // priority only ever moves to a smaller number: 10 leaves shared at 5, 3 takes it to 3, and
    // own, which is not pre-emptable, stays at 5.
    ASSERT_EQ(holders.setPriorityForJob(7, 10, nullptr), 0);
    EXPECT_EQ(resPriority(shared), 5);
    ASSERT_EQ(holders.setPriorityForJob(7, 3, nullptr), 0);
    EXPECT_EQ(resPriority(shared), 3);
    EXPECT_EQ(resPriority(own), 5);  // not pre-emptable: keeps its priority
    EXPECT_EQ(value("SELECT COUNT(*) FROM MMResourceToJob WHERE JobId_l = 7 AND Priority = 3"), 2);

    // Kept as written: job 7 alone cannot make the shared reservation non-pre-emptable.
    ASSERT_EQ(holders.setPremptabilityForJob(7, 0, nullptr), 0);
    EXPECT_EQ(resPreEmptable(shared), 1);
    // Own follows at once because job 7 is its only holder.
    ASSERT_EQ(holders.setPremptabilityForJob(8, 0, nullptr), 0);
    EXPECT_EQ(resPreEmptable(shared), 0);
    // Back to 1: own follows, shared once no holder keeps 0.
    ASSERT_EQ(holders.setPremptabilityForJob(7, 1, nullptr), 0);
    EXPECT_EQ(resPreEmptable(own), 1);
    EXPECT_EQ(resPreEmptable(shared), 0);
    ASSERT_EQ(holders.setPremptabilityForJob(8, 1, nullptr), 0);
    EXPECT_EQ(resPreEmptable(shared), 1);
}

// A job with no holders is interruptable. One of its reservations with IntrJobId_h 1 makes it not.
// When opening MMResource fails, the call returns -1 with 283 and sets the flag false rather than
// leaving it true.
TEST_F(Holders, AJobIsInterruptableOnlyWhileNoneOfItsReservationsIsMarked) {
    bool interruptable = false;
    ASSERT_EQ(holders.isJobInterruptable(7, interruptable, nullptr), 0);
    EXPECT_TRUE(interruptable);
    const int r = addReservation();
    addHolder(r, 7, 1);
    ASSERT_EQ(holders.isJobInterruptable(7, interruptable, nullptr), 0);
    EXPECT_TRUE(interruptable);
    const int marked = addReservation([](MMResource_t& row) { row.IntrJobId_h = 1; });
    addHolder(marked, 7, 1);
    ASSERT_EQ(holders.isJobInterruptable(7, interruptable, nullptr), 0);
    EXPECT_FALSE(interruptable);
    db::injectFailure("MMResource", 1105, {.operations = db::Op::Open});
    interruptable = true;
    EXPECT_EQ(holders.isJobInterruptable(8, interruptable, nullptr), -1);
    EXPECT_FALSE(interruptable);
    EXPECT_EQ(holders.getErrorCode(), 283);
}

// Every value is distinct, so a column read into the wrong field shows up. The job id 2^32 + 41
// and ScheduleRunId 2^35 + 22 exceed 32 bits, and ScheduleRunId must come back whole. The third
// addHolder argument comes back as ReserveBitMask, which is 6 here.
TEST_F(Holders, OneHolderAndItsReservationComeApartByTheProcedure) {
    // Every same-named column differs between the holder and the reservation.
    const int r = addReservation([](MMResource_t& row) {
        row.CopyId = 2, row.StreamId = 3, row.VolumeId = 4, row.MediaId = 5, row.DriveId = 6, row.ClientId = 7,
        row.DrivePoolId = 8, row.MasterPoolId = 9, row.MediaGroupId = 10, row.IntrJobId_h = 3, row.IntrJobId_l = 11,
        row.HasJobInterrupted = 1, row.ReservationType = 1, row.ReservationTime = 12, row.Priority = 13,
        row.PreEmptable = 0, row.IsResDummy = 1, row.Released = 1, row.ResourceFlag = 14, row.PrimaryResId = 15,
        row.IntrResId = 16, row.LogicalRelease = 1, row.DoNotInterrupt = 1, row.LibraryId = 17,
        row.LibraryTypeId = 18, row.SpareGroupId = 19, row.MountPathId = 20, row.DriveInUseByDM = 21,
        row.ScheduleRunId = (1LL << 35) + 22, row.NoOtherSchedule = 23, row.ReleaseTime = 24, row.Flag = 25;
    });
    const long long job = (1LL << 32) + 41;
    addHolder(r, job, 6, [](MMResourceToJob_t& h) {
        h.Priority = 31, h.PreEmptable = 1, h.InUse = 32, h.ReleaseTime = 33, h.ReservationType = 2, h.RCID = 34,
        h.PrimaryRCID = 35, h.ClientTokenId = 36, h.DestMediaGroupId = 37, h.LogicalReleased = 38, h.Flag = 39,
        h.CIEngineCoreId = 40, h.AppClientId = 42;
    });
    MMResource_t res;
    MMResourceToJob_t holder;
    ASSERT_EQ(holders.getInfo(job, 34, res, holder, nullptr), 0);
    EXPECT_EQ(holder.ReservationId, r);
    EXPECT_EQ(holder.JobId_h, 0);
    EXPECT_EQ(holder.JobId_l, 41);
    EXPECT_EQ((IdList{holder.Priority, holder.PreEmptable, holder.InUse, holder.ReserveBitMask, holder.ReleaseTime,
                      holder.ReservationType, holder.RCID, holder.PrimaryRCID, holder.ClientTokenId,
                      holder.DestMediaGroupId, holder.LogicalReleased, holder.Flag, holder.CIEngineCoreId,
                      holder.AppClientId}),
              (IdList{31, 1, 32, 6, 33, 2, 34, 35, 36, 37, 38, 39, 40, 42}));
    EXPECT_EQ(res.ReservationId, r);
    EXPECT_EQ(res.IntrJobId_h, 0);
    EXPECT_EQ(res.IntrJobId_l, 11);
    EXPECT_EQ((IdList{res.CopyId, res.StreamId, res.VolumeId, res.MediaId, res.DriveId, res.ClientId, res.DrivePoolId,
                      res.MasterPoolId, res.MediaGroupId, res.HasJobInterrupted, res.ReservationType,
                      res.ReservationTime, res.Priority, res.PreEmptable, res.IsResDummy, res.Released,
                      res.ResourceFlag, res.PrimaryResId, res.IntrResId, res.LogicalRelease, res.DoNotInterrupt,
                      res.LibraryId, res.LibraryTypeId, res.SpareGroupId, res.MountPathId, res.DriveInUseByDM,
                      res.NoOtherSchedule, res.ReleaseTime, res.Flag}),
              (IdList{2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 1, 12, 13, 0, 1, 1, 14, 15, 16, 1, 1, 17, 18, 19, 20, 21, 23, 24,
                      25}));
    EXPECT_EQ(res.ScheduleRunId, (1LL << 35) + 22);

    // A job and RCID that do not pair return -1 with 282, record database error 100, and log a
    // line naming the job, the RCID and that error.
    CaptureLog log;
    EXPECT_EQ(holders.getInfo(41, 99, res, holder, nullptr), -1);
    EXPECT_EQ(holders.getErrorCode(), 282);
    EXPECT_EQ(holders.getDBError(), 100);
    EXPECT_TRUE(log.contains("Error retrieving reservation information for job 41, rcId [99], error [100]"));
}

// Pre-emption candidates, setters and resets.
class Preemption : public ReservationFixture {};

// Each candidate is on drive pool 20, master pool 30 and media 200, with one holder of job 100 +
// its id and the given mask; the requester's priority is 5. No look-up returns the unnamed
// candidates: priority 5 equal to the requester's, DoNotInterrupt, LogicalRelease, a non-zero
// IntrJobId_l, HasJobInterrupted or PreEmptable 0.
TEST_F(Preemption, CandidatesComeLowestPriorityFirstThenCopyThenOldest) {
    auto candidate = [&](int copy, int priority, int time, int mask, const std::function<void(MMResource_t&)>& more = {}) {
        const int r = addReservation([&](MMResource_t& row) {
            row.DrivePoolId = 20, row.MasterPoolId = 30, row.MediaId = 200, row.CopyId = copy, row.Priority = priority,
            row.ReservationTime = time;
            if (more) more(row);
        });
        addHolder(r, 100 + r, mask);
        return r;
    };
    const int old2 = candidate(2, 8, 100, 3);
    const int new2 = candidate(2, 8, 200, 3);
    const int copy1 = candidate(1, 8, 300, 3);
    const int low = candidate(3, 9, 400, 3);
    candidate(1, 5, 10, 3);                                              // priority equal to the requester's
    candidate(1, 9, 10, 3, [](MMResource_t& r) { r.DoNotInterrupt = 1; });
    candidate(1, 9, 10, 3, [](MMResource_t& r) { r.LogicalRelease = 1; });
    candidate(1, 9, 10, 3, [](MMResource_t& r) { r.IntrJobId_l = 4; });
    candidate(1, 9, 10, 3, [](MMResource_t& r) { r.HasJobInterrupted = 1; });
    candidate(1, 9, 10, 3, [](MMResource_t& r) { r.PreEmptable = 0; });
    const int bit1 = candidate(4, 9, 10, 1);
    const int released = candidate(4, 9, 10, 3);
    sql("UPDATE MMResourceToJob SET ReleaseTime = 5 WHERE ReservationId = " + std::to_string(released));

    MMResource_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(reservations.getInterruptibleListByDrivePool(20, 5, list, count, nullptr), 0);
    // By drive pool, priority 9 comes first, then copy ascending, then the oldest time: low (copy
    // 3) before released (copy 4), then copy1 before old2 at 100 and new2 at 200. bit1 with mask 1
    // is missing here, while released, whose holder has ReleaseTime 5, is kept.
    EXPECT_EQ(ids(list, count), (IdList{low, released, copy1, old2, new2}));
    ASSERT_EQ(reservations.getInterruptibleListByMasterPool(30, 5, list, count, nullptr), 0);
    // By master pool, bit1 is in and released is out, in the same priority, copy and time order.
    EXPECT_EQ(ids(list, count), (IdList{low, bit1, copy1, old2, new2}));
    ASSERT_EQ(reservations.getInterruptibleListByMedia(200, 5, list, count, nullptr), 0);
    // By media, the order is priority and then reservation time only: bit1 at 10 comes before low
    // at 400, and copy1 at 300 comes after new2 at 200. released is out.
    EXPECT_EQ(ids(list, count), (IdList{bit1, low, old2, new2, copy1}));
    ASSERT_EQ(reservations.getInterruptibleListByCopy(2, 5, list, count, nullptr), 0);
    // Only the two copy-2 candidates are returned, older first.
    EXPECT_EQ(ids(list, count), (IdList{old2, new2}));
}

// Copy 1 may multiplex 4 ways and copy 2 only once. By copy 1 only mx qualifies, so the stream-0
// and interrupted reservations on that copy are left out. Pool 21 has no candidates, and a
// requester of priority 9 finds nothing.
TEST_F(Preemption, MultiplexingAndRestoreCandidates) {
    sql("INSERT INTO archGroupCopy (id, maxMultiplex) VALUES (1, 4)");
    sql("INSERT INTO archGroupCopy (id, maxMultiplex) VALUES (2, 1)");
    const int mx = addReservation([](MMResource_t& r) { r.CopyId = 1, r.StreamId = 2, r.Priority = 9, r.DrivePoolId = 20; });
    addReservation([](MMResource_t& r) { r.CopyId = 2, r.StreamId = 2, r.Priority = 9, r.DrivePoolId = 20; });
    addReservation([](MMResource_t& r) { r.CopyId = 1, r.StreamId = 0, r.Priority = 9, r.DrivePoolId = 20; });
    addReservation([](MMResource_t& r) { r.CopyId = 1, r.StreamId = 3, r.Priority = 9, r.HasJobInterrupted = 1; });
    MMResource_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(reservations.getMXableResourceByCopyAndPriority(1, 5, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), IdList{mx});
    ASSERT_EQ(reservations.getMXableResourceByDPAndPriority(20, 5, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), IdList{mx}) << "a copy that multiplexes once is no candidate";
    ASSERT_EQ(reservations.getMXableResourceByDPAndPriority(21, 5, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), IdList{});
    ASSERT_EQ(reservations.getMXableResourceByDPAndPriority(20, 9, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), IdList{});

    // A restore on the copy's active volume, on the host of a drive pool its media groups use.
    sql("INSERT INTO archStream (archGroupId, archGroupCopyId, stream, mediaGroupId, isActive) VALUES (1, 1, 1, 60, 1)");
    sql("INSERT INTO MMVolume (VolumeId, MediaGroupId, VolumeFlags) VALUES (100, 60, 1)");
    sql("INSERT INTO MMMediaGroup (MediaGroupId, DrivePoolId) VALUES (60, 20)");
    sql("INSERT INTO MMDrivePool (DrivePoolId, ClientId) VALUES (20, 9)");
    const int restore = addReservation([](MMResource_t& r) { r.VolumeId = 100, r.ClientId = 9, r.HasJobInterrupted = 1; });
    addHolder(restore, 7, 2);
    const int combined = addReservation([](MMResource_t& r) { r.VolumeId = 100, r.ClientId = 9; });
    addHolder(combined, 7, 3);
    const int otherHost = addReservation([](MMResource_t& r) { r.VolumeId = 100, r.ClientId = 8; });
    addHolder(otherHost, 7, 1);
    sql("INSERT INTO MMVolume (VolumeId, MediaGroupId, VolumeFlags) VALUES (101, 60, 0), (102, 61, 1)");
    for (int volume : {101, 102}) {
        const int notActive = addReservation([volume](MMResource_t& r) { r.VolumeId = volume, r.ClientId = 9; });
        addHolder(notActive, 7, 2);
    }
    // Copy 1's active stream writes to media group 60, volume 100 of that group has flags 1, and
    // group 60 is on drive pool 20, hosted by client 9. Only restore is returned: combined differs
    // in mask 3 and no interrupted mark, otherHost is on host 8, and the other two are on a volume
    // with flags 0 or one in group 61.
    ASSERT_EQ(reservations.getListForMXableRestores(1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), IdList{restore});
}

// setIntrJobId splits the job 2^32 + 8 into halves 1 and 8, which read as 1*100 + 8 = 108. Own's
// four columns pack to 1*1000 + 1*100 + 2*10 + 0 = 1120. setPreEmptability on an unknown id still
// returns 0.
TEST_F(Preemption, SettersWriteTheirColumnsAndResetsCountInsideTheCallersTransaction) {
    const long long job = (1LL << 32) + 8;
    const int victim = addReservation([](MMResource_t& r) { r.MediaId = 200, r.DriveId = 50, r.VolumeId = 100; });
    const int own = addReservation([](MMResource_t& r) { r.DriveId = 50, r.VolumeId = 100; });
    addHolder(own, job, 1);
    ASSERT_EQ(reservations.setIntrJobId(victim, job, nullptr), 0);
    ASSERT_EQ(reservations.setHasJobInterrupted(own, true, nullptr), 0);
    ASSERT_EQ(reservations.setDonotInterrupt(own, true, nullptr), 0);
    ASSERT_EQ(reservations.setPriorityAndPreEmptability(own, 2, 0, nullptr), 0);
    ASSERT_EQ(reservations.setPreEmptability(9999, 1, nullptr), 0);
    EXPECT_EQ(value("SELECT IntrJobId_h * 100 + IntrJobId_l FROM MMResource WHERE ReservationId = " +
                    std::to_string(victim)),
              108);
    EXPECT_EQ(value("SELECT HasJobInterrupted * 1000 + DoNotInterrupt * 100 + Priority * 10 + PreEmptable FROM "
                    "MMResource WHERE ReservationId = " + std::to_string(own)),
              1120);

    MMResource_t row;
    int rc = 0;
    // The interrupted look-ups find victim by the job with media 200 or by drive 50, and by volume
    // 100 the answer is own. Another volume or drive gives -1 with rc 100.
    ASSERT_EQ(reservations.getResInfoInterruptedByJob(job, 200, row, rc, nullptr), 0);
    EXPECT_EQ(row.ReservationId, victim);
    ASSERT_EQ(reservations.getInfoForInterruptedDrive(50, job, row, rc, nullptr), 0);
    EXPECT_EQ(row.ReservationId, victim);
    ASSERT_EQ(reservations.getInfoByInterruptedDrive(50, row, rc, nullptr), 0);
    ASSERT_EQ(reservations.getResInfoInterruptedVol(100, row, rc, nullptr), 0);
    EXPECT_EQ(row.ReservationId, own);
    EXPECT_EQ(reservations.getResInfoInterruptedVol(101, row, rc, nullptr), -1) << "another volume";
    EXPECT_EQ(rc, 100);
    EXPECT_EQ(reservations.getResInfoInterruptedDrive(51, row, rc, nullptr), -1) << "another drive";
    EXPECT_EQ(rc, 100);
    bool only = false;
    ASSERT_EQ(reservations.isVolumeOnlyReservedByInterruptingJob(100, job, only, nullptr), 0);
    EXPECT_TRUE(only);
    MMResource_t* list = nullptr;
    int count = 0;
    // Victim carries the job's interrupt mark, and own is the write reservation the job holds.
    ASSERT_EQ(reservations.getInterruptingJobs(list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), IdList{victim});
    ASSERT_EQ(reservations.getListCausingInterruption(job, RESERVATION_TYPE_WRITE, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), IdList{own});

    // Either half above 0 marks an interrupt.
    sql("UPDATE MMResource SET IntrJobId_h = 0 WHERE ReservationId = " + std::to_string(victim));
    ASSERT_EQ(reservations.getInfoByInterruptedMedia(200, row, rc, nullptr), 0);
    EXPECT_EQ(row.ReservationId, victim);
    ASSERT_EQ(reservations.getInfoByInterruptedDrive(50, row, rc, nullptr), 0);
    EXPECT_EQ(row.ReservationId, victim);
    // A negative half is no interrupt mark for the "> 0" look-ups.
    sql("UPDATE MMResource SET IntrJobId_h = 0, IntrJobId_l = -3 WHERE ReservationId = " + std::to_string(victim));
    EXPECT_EQ(reservations.getInfoByInterruptedMedia(200, row, rc, nullptr), -1);
    EXPECT_EQ(rc, 100);
    // Restores the mark cleared above so the transaction below has one to reset, and IntrJobId_l
    // reads 8 again.
    ASSERT_EQ(reservations.setInterruptJobId(victim, job, nullptr), 0);

    {
        // Inside one transaction each reset counts what it changed. The second interrupt reset
        // finds 0 because the first is visible, and drive 51 matches nothing since own is on drive
        // 50. Type 2 clears own's HasJobInterrupted, so the plain reset then finds 0. The rollback
        // restores both columns, as the reads after the block show.
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        int reset = -1;
        ASSERT_EQ(reservations.resetInterruptJobId(job, reset, &tran), 0);
        EXPECT_EQ(reset, 1);
        ASSERT_EQ(reservations.resetInterruptJobId(job, reset, &tran), 0);
        EXPECT_EQ(reset, 0);  // the first reset is seen inside the transaction
        ASSERT_EQ(reservations.resetHasInterruptedJobByDrive(job, 51, reset, &tran), 0);
        EXPECT_EQ(reset, 0);
        ASSERT_EQ(reservations.resetHasInterruptedJobByReservationType(job, 2, reset, &tran), 0);
        EXPECT_EQ(reset, 1);
        ASSERT_EQ(reservations.resetHasInterruptedJob(job, reset, &tran), 0);
        EXPECT_EQ(reset, 0);
        tran.rollbackTran();
    }
    EXPECT_EQ(value("SELECT IntrJobId_l FROM MMResource WHERE ReservationId = " + std::to_string(victim)), 8);
    EXPECT_EQ(value("SELECT HasJobInterrupted FROM MMResource WHERE ReservationId = " + std::to_string(own)), 1);
    // Failing the count on MMResource makes the reset return -1 with MM_STATUS_GET_ROWS_FAILED.
    db::injectFailure("MMResource", 1105, {.operations = db::Op::Count});
    int reset = 0;
    EXPECT_EQ(reservations.resetHasInterruptedJob(job, reset, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_GET_ROWS_FAILED);
}

}  // namespace
}  // namespace mmdb::test
