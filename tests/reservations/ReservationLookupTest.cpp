// Reservation look-ups: job halves, the lists, counts and presence checks over one fixture, the
// procedure reads and the failure answers.
#include <functional>
#include <string>
#include <vector>

#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/reservations/ReservationFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

using IdList = std::vector<int>;

// An empty fixture: each test using it adds its own reservations and holders, so the counts it
// asserts depend only on rows that test writes.
class ReservationLookups : public ReservationFixture {};

// Each job id gets its own reservation (client 9) with one holder of mask 1; the full-id look-ups
// must then find exactly that pair, while the procedure-backed list sees only the low half.
TEST_F(ReservationLookups, JobIdsOfEveryRangeAreWrittenFoundAndRebuilt) {
    // Small, just above 2^31, just above 2^32, and negative; 2^32 + 5 shares the low half 5 with
    // the first id, and 2^31 + 1 = 2147483649 has a low half that reads back as -2147483647.
    const long long jobs[] = {5, (1LL << 31) + 1, (1LL << 32) + 5, -1};
    std::vector<int> reservationOf;
    for (long long job : jobs) {
        const int r = addReservation([](MMResource_t& row) { row.ClientId = 9; });
        addHolder(r, job, 1);
        reservationOf.push_back(r);
    }
    for (std::size_t i = 0; i < std::size(jobs); ++i) {
        SCOPED_TRACE(jobs[i]);
        MMResource_t* list = nullptr;
        int count = 0;
        // Even 5 and 2^32 + 5 each answer only their own reservation here, so this look-up matches
        // on both halves.
        ASSERT_EQ(reservations.getListByJobId(jobs[i], list, count, nullptr), 0);
        EXPECT_EQ(ids(list, count), IdList{reservationOf[i]});
        MMResourceToJob_t* held = nullptr;
        // count is reused; it must be exactly one holder for the job on its own reservation.
        ASSERT_EQ(holders.getListByJobAndResId(jobs[i], reservationOf[i], held, count, nullptr), 0);
        EXPECT_EQ(count, 1);
        // The stored high and low halves, joined again, must give back the original 64-bit id,
        // including -1.
        EXPECT_EQ(MMJobHalves::join(held[0].JobId_h, held[0].JobId_l), jobs[i]);
        // ids() frees reservation lists; holder lists are freed by hand.
        holders.DeleteList(held, __FILE__, __LINE__);
    }
    std::set<long long> using9;
    // All four holders sit on reservations with ClientId 9, so the set must hold all four full
    // ids.
    ASSERT_EQ(holders.getListOfJobsUsingMA(9, using9, nullptr), 0);
    EXPECT_EQ(using9, (std::set<long long>{jobs[0], jobs[1], jobs[2], jobs[3]}));

    // The procedures receive the low 32 bits.
    std::vector<long long> received;
    // Kept so the wrapper can forward each call to it and so it can be put back afterwards.
    const auto shipped = db::registeredProcedure("MMGetReservationInfoList");
    // The wrapper records only the first input, the job id as it reaches the procedure, and leaves
    // the rows it returns unchanged.
    db::registerProcedure("MMGetReservationInfoList", [&](db::ProcedureCall& call) {
        received.push_back(db::asInt(call.input(0)));
        return shipped(call);
    });
    // The procedure selects by the low half: 5 and 2^32 + 5 meet; -1 selects no job.
    const int expectedCounts[] = {2, 1, 2, 4};
    // Worked counts: job 5 and 2^32 + 5 both reach the procedure as 5 and match two reservations
    // each; 2^31 + 1 matches only its own; -1 matches all four.
    for (std::size_t i = 0; i < std::size(jobs); ++i) {
        MMResource_t* list = nullptr;
        int count = 0;
        // Every filter except the job is -1, so only the job id narrows the list.
        ASSERT_EQ(reservations.getList(jobs[i], -1, -1, -1, -1, -1, -1, -1, list, count, nullptr), 0);
        EXPECT_EQ(count, expectedCounts[i]) << jobs[i];
        reservations.DeleteList(list, __FILE__, __LINE__);
    }
    // Put back so later calls in this process use the original procedure rather than the recording
    // wrapper.
    db::registerProcedure("MMGetReservationInfoList", shipped);
    // Worked halves: 2147483649 keeps its low 32 bits, which read as -2147483647; 2^32 + 5 loses
    // its high half and arrives as 5.
    EXPECT_EQ(received, (std::vector<long long>{5, -2147483647, 5, -1}));
}

// One fixture for the look-ups: what each list, count and check keeps and leaves out.
class LookupTable : public ReservationFixture {
protected:
    // Seven reservations chosen so that each look-up below keeps some and drops others; the holder
    // RCIDs run from 1001 to 1006 in the order the addHolder calls are made.
    void SetUp() override {
        ReservationFixture::SetUp();
        // Master pool 30 lies in library 300, which lets isLibraryReserved(300) reach the
        // reservations through their master pool.
        sql("INSERT INTO MMMasterPool (MasterPoolId, LibraryId) VALUES (30, 300)");
        // Two data paths of copy 10 on host 9, with drive pools 20 and 21 and Flag values 4 and 0;
        // the failover cases for copy 10 rely on them.
        sql("INSERT INTO MMDataPath (DataPathId, CopyId, DrivePoolId, HostClientId, Flag) VALUES (1, 10, 20, 9, 4)");
        sql("INSERT INTO MMDataPath (DataPathId, CopyId, DrivePoolId, HostClientId, Flag) VALUES (2, 10, 21, 9, 0)");
        // plain: copy 10 stream 1, volume 100 on media 200, drive 50, pools 20/30, host 9.
        plain = addReservation([](MMResource_t& r) {
            // The comma operator chains the field assignments into one statement; fields not set
            // keep MMResource_t's defaults.
            r.CopyId = 10, r.StreamId = 1, r.VolumeId = 100, r.MediaId = 200, r.DriveId = 50, r.DrivePoolId = 20,
            r.MasterPoolId = 30, r.ClientId = 9, r.MediaGroupId = 60;
        });
        // interrupted by job 8, same resources.
        interrupted = addReservation([](MMResource_t& r) {
            // IntrJobId_l = 8 marks this reservation as interrupted by job 8; unlike plain, it has
            // no ClientId, so host 9 leaves it out.
            r.CopyId = 10, r.StreamId = 1, r.VolumeId = 100, r.MediaId = 200, r.DriveId = 50, r.DrivePoolId = 20,
            r.MasterPoolId = 30, r.IntrJobId_l = 8;
        });
        // interrupting: job 8's reservation that took the drive.
        interrupting = addReservation([](MMResource_t& r) {
            // HasJobInterrupted marks job 8's reservation as the interrupter; it has no StreamId,
            // so copy 10 stream 1 leaves it out.
            r.CopyId = 10, r.VolumeId = 100, r.MediaId = 200, r.DriveId = 50, r.DrivePoolId = 20, r.MasterPoolId = 30,
            r.HasJobInterrupted = 1;
        });
        // released is on volume 101 and media 201, with Released set and ReservationType 1 rather
        // than the write default.
        released = addReservation([](MMResource_t& r) {
            r.CopyId = 11, r.VolumeId = 101, r.MediaId = 201, r.Released = 1, r.ReservationType = 1;
        });
        // logical shares volume 101 with released but has no holder row, so no job look-up returns
        // it.
        logical = addReservation([](MMResource_t& r) { r.CopyId = 11, r.VolumeId = 101, r.LogicalRelease = 1; });
        // driveOnly has no volume or media, only drive 51, drive pool 21 and master pool 30.
        driveOnly = addReservation([](MMResource_t& r) { r.DriveId = 51, r.DrivePoolId = 21, r.MasterPoolId = 30; });
        // stream is the only reservation in media group 61 and on copy 12.
        stream = addReservation([](MMResource_t& r) { r.CopyId = 12, r.StreamId = 3, r.MediaGroupId = 61; });
        // Job 7 holds plain, released and driveOnly, and job 6 holds interrupted and stream; the
        // "claimed by 7" count of 3 and the "claimed by 6" count of 1 come from these rows.
        addHolder(plain, 7, 1);
        addHolder(interrupted, 6, 3);
        addHolder(interrupting, 8, 1);
        // This is the only holder with a ReleaseTime; "job 7 active" drops released where "job 7"
        // keeps it.
        addHolder(released, 7, 2, [](MMResourceToJob_t& h) { h.ReleaseTime = 99; });
        addHolder(driveOnly, 7, 2);
        addHolder(stream, 6, 0);
    }
    // ReservationIds filled in by SetUp, so the expected lists below can name the reservations.
    int plain = 0, interrupted = 0, interrupting = 0, released = 0, logical = 0, driveOnly = 0, stream = 0;
};

// Each case pairs one lister with the ReservationIds it must answer, in the order expected; an
// empty list must also leave the pointer null.
TEST_F(LookupTable, ListsKeepAndLeaveOutTheRightReservations) {
    using Lister = std::function<MmStatus(MMResource_t*&, int&)>;
    auto& r = reservations;
    const struct {
        const char* name;
        Lister list;
        IdList expected;
    } cases[] = {
        {"all", [&](auto& l, auto& c) { return r.getList(l, c, nullptr); },
         {plain, interrupted, interrupting, released, logical, driveOnly, stream}},
        {"vol+drive", [&](auto& l, auto& c) { return r.getList(100, 50, l, c, nullptr); },
         {plain, interrupted, interrupting}},
        {"copy", [&](auto& l, auto& c) { return r.getListByCopyId(10, l, c, nullptr); }, {plain}},
        {"copy+stream", [&](auto& l, auto& c) { return r.getListByCopyAndStream(10, 1, l, c, nullptr); }, {plain}},
        {"copy+pool", [&](auto& l, auto& c) { return r.getListByCopyAndDrivePool(10, 20, l, c, nullptr); }, {plain}},
        {"copy+job 6", [&](auto& l, auto& c) { return r.getListByCopyAndJob(10, 6, l, c, nullptr); }, {}},
        {"copy+job 8", [&](auto& l, auto& c) { return r.getListByCopyAndJob(10, 8, l, c, nullptr); }, {interrupting}},
        {"job 7", [&](auto& l, auto& c) { return r.getListByJobId(7, l, c, nullptr); }, {plain, released, driveOnly}},
        {"job 7 active", [&](auto& l, auto& c) { return r.getListByJobIdIfActive(7, l, c, nullptr); },
         {plain, driveOnly}},
        {"job 6 volume", [&](auto& l, auto& c) { return r.getListByVolumeId(6LL, 100, l, c, nullptr); }, {interrupted}},
        {"drive", [&](auto& l, auto& c) { return r.getListByDriveId(50, l, c, nullptr); },
         {plain, interrupted, interrupting}},
        {"job 8 drive", [&](auto& l, auto& c) { return r.getListByDriveId(8LL, 50, l, c, nullptr); }, {interrupting}},
        {"media", [&](auto& l, auto& c) { return r.getListByMediaId(200, l, c, nullptr); }, {plain, interrupted}},
        {"write media", [&](auto& l, auto& c) { return r.getWriteListByMediaId(201, l, c, nullptr); }, {}},
        {"host", [&](auto& l, auto& c) { return r.getListByHostId(9, l, c, nullptr); }, {plain}},
        {"master pool", [&](auto& l, auto& c) { return r.getListByMasterPool(30, l, c, nullptr); },
         {plain, interrupted, interrupting, driveOnly}},
        {"vol+job 8 not interrupting", [&](auto& l, auto& c) { return r.getListByVolAndJobId(100, 8, l, c, nullptr); },
         {}},
        {"vol+job 8 all", [&](auto& l, auto& c) { return r.getAllListByVolAndJobId(100, 8, l, c, nullptr); },
         {interrupting}},
        {"7 not 6", [&](auto& l, auto& c) { return r.getListResByOneNotByAnother(7, 6, l, c, nullptr); },
         {plain, released, driveOnly}},
        {"failover", [&](auto& l, auto& c) { return r.getListByFailoverEnabledCopy(10, l, c, nullptr); },
         {plain, interrupted, interrupting}},
        {"failover host 8", [&](auto& l, auto& c) { return r.getListByFailoverEnabledCopyAndClient(10, 8, l, c, nullptr); },
         {}},
        {"failover for the component",
         [&](auto& l, auto& c) { return r.getListByFailoverEnabledCopyForSC(10, 5, 1, 0, l, c, nullptr); },
         {plain, interrupted, interrupting}},
        {"failover for the component, last integer unused",
         [&](auto& l, auto& c) { return r.getListByFailoverEnabledCopyForSC(10, 5, 1, 99, l, c, nullptr); },
         {plain, interrupted, interrupting}},
        {"failover for another data type",
         [&](auto& l, auto& c) { return r.getListByFailoverEnabledCopyForSC(10, 5, 2, 0, l, c, nullptr); }, {}},
        {"failover for the component on host 9",
         [&](auto& l, auto& c) { return r.getListByFailoverEnabledCopyAndClientForSC(10, 9, 5, 1, 7, l, c, nullptr); },
         {plain, interrupted, interrupting}},
        {"failover for the component on host 8",
         [&](auto& l, auto& c) { return r.getListByFailoverEnabledCopyAndClientForSC(10, 8, 5, 1, 0, l, c, nullptr); },
         {}},
        {"drive pool", [&](auto& l, auto& c) { return r.getListByDrivePool(21, l, c, nullptr); }, {driveOnly}},
        {"vol+pool job 7", [&](auto& l, auto& c) { return r.getListByVolAndDrivePool(7, 100, 20, l, c, nullptr); },
         {plain}},
        {"vol+pool job 8 interrupting",
         [&](auto& l, auto& c) { return r.getListByVolAndDrivePool(8, 100, 20, l, c, nullptr); }, {}},
        {"primary holder of job 7", [&](auto& l, auto& c) { return r.getListByPrimaryRCID(5, 7, l, c, nullptr); },
         {plain}},
        {"primary holder of job 6", [&](auto& l, auto& c) { return r.getListByPrimaryRCID(5, 6, l, c, nullptr); },
         {interrupted}},
        {"another primary holder", [&](auto& l, auto& c) { return r.getListByPrimaryRCID(4, 7, l, c, nullptr); }, {}},
        {"storage policy of job 7", [&](auto& l, auto& c) { return r.getListByArchGroup(7, 40, l, c, nullptr); },
         {plain}},
        {"storage policy of job 8", [&](auto& l, auto& c) { return r.getListByArchGroup(8, 40, l, c, nullptr); },
         {interrupting}},
        {"interrupted by 8 on volume", [&](auto& l, auto& c) { return r.getListByIntrVolJob(8, 100, l, c, nullptr); },
         {interrupted}},
        {"interrupted by 8 on another volume",
         [&](auto& l, auto& c) { return r.getListByIntrVolJob(8, 101, l, c, nullptr); }, {}},
        {"8 interrupting on volume", [&](auto& l, auto& c) { return r.getListByVolForInterruptingJob(8, 100, l, c, nullptr); },
         {interrupting}},
        {"7 interrupting on volume", [&](auto& l, auto& c) { return r.getListByVolForInterruptingJob(7, 100, l, c, nullptr); },
         {}},
        {"multiplexable above 4", [&](auto& l, auto& c) { return r.getMXableResourceByMPAndPriority(30, 4, l, c, nullptr); },
         {plain, interrupted}},
        {"multiplexable above 5", [&](auto& l, auto& c) { return r.getMXableResourceByMPAndPriority(30, 5, l, c, nullptr); },
         {}},
    };
    // Component 5 with data type 1 reaches both data paths of copy 10, so the "for the component"
    // cases with data type 1 match and the case with data type 2 does not.
    sql("INSERT INTO APP_AppToDataPath (componentNameId, dataType, dataPathId, backupType) VALUES (5, 1, 1, 0), (5, 1, 2, 0)");
    // Copy 10 belongs to storage policy 40 with maxMultiplex 2, and copy 11 to policy 41; the
    // storage-policy and multiplex cases rely on these rows.
    sql("INSERT INTO archGroupCopy (id, archGroupId, maxMultiplex) VALUES (10, 40, 2), (11, 41, 1)");
    // Only the holders of plain and interrupted get PrimaryRCID 5, which is why the primary-holder
    // cases answer one of them per job and nothing for 4.
    sql("UPDATE MMResourceToJob SET PrimaryRCID = 5 WHERE ReservationId IN (" + std::to_string(plain) + ", " +
        std::to_string(interrupted) + ")");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        MMResource_t* list = nullptr;
        // Starts at -1 so that a lister which fails to set the count cannot pass by accident.
        int count = -1;
        ASSERT_EQ(test.list(list, count), 0);
        // Beyond a zero count, an empty answer must not hand back an allocated pointer.
        if (test.expected.empty()) {
            EXPECT_EQ(list, nullptr);
        }
        // ids() also frees the list, so each case leaves nothing allocated.
        EXPECT_EQ(ids(list, count), test.expected);
    }
}

// Counts and boolean checks against the same seven reservations, followed by type answers by
// volume.
TEST_F(LookupTable, CountsAndPresenceChecks) {
    auto& r = reservations;
    const struct {
        const char* name;
        std::function<MmStatus(int&)> count;
        int expected;
    } counts[] = {
        {"claimed by 7", [&](int& c) { return r.getNoOfClaimedResources(7, c, nullptr); }, 3},
        {"claimed by 6", [&](int& c) { return r.getNoOfClaimedResources(6, c, nullptr); }, 1},
        {"all of master pool", [&](int& c) { return r.getNumRsvsByMasterPool(30, c, nullptr); }, 4},
        {"master pool", [&](int& c) { return r.getResCountByMasterPool(30, c, nullptr); }, 3},
        {"write master pool", [&](int& c) { return r.getWriteResCountByMasterPool(30, c, nullptr); }, 3},
        {"drive pool", [&](int& c) { return r.getResCountByDrivePool(20, c, nullptr); }, 2},
        {"write drive pool", [&](int& c) { return r.getWriteResCountByDrivePool(20, c, nullptr); }, 2},
        {"write drive pool 21", [&](int& c) { return r.getWriteResCountByDrivePool(21, c, nullptr); }, 1},
        {"interrupting of 8", [&](int& c) { return r.getResCountByIntrJob(0, 8, c, nullptr); }, 1},
        {"interrupted by 8", [&](int& c) { return r.getInterruptedCountByJob(0, 8, RESERVATION_TYPE_WRITE, c, nullptr); },
         1},
        {"not released by 8", [&](int& c) { return r.getInterruptedNotReleasedByJob(0, 8, c, nullptr); }, 1},
    };
    for (const auto& test : counts) {
        // Starts at -1 so a count the call never writes shows as a failure.
        int count = -1;
        ASSERT_EQ(test.count(count), 0) << test.name;
        EXPECT_EQ(count, test.expected) << test.name;
    }
    // Volumes 101 and 102 both lie in store 77 and sit on sides 6 and 7; side 7's media 202 has no
    // reservation, which makes it the negative media-side case.
    sql("INSERT INTO MMVolume (VolumeId, SIDBStoreId, MediaSideId) VALUES (101, 77, 6), (102, 77, 7)");
    sql("INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (6, 201), (7, 202)");
    const struct {
        const char* name;
        std::function<MmStatus(bool&)> check;
        bool expected;
    } checks[] = {
        {"drive 50 (bits 1)", [&](bool& b) { return r.isDriveReserved(50, b, nullptr); }, true},
        {"drive 51 (bit 2 only)", [&](bool& b) { return r.isDriveReserved(51, b, nullptr); }, false},
        {"library 300", [&](bool& b) { return r.isLibraryReserved(300, b, nullptr); }, true},
        {"store 77", [&](bool& b) { return r.isStoreReserved(77, b, nullptr); }, true},
        {"store 78", [&](bool& b) { return r.isStoreReserved(78, b, nullptr); }, false},
        {"copy 12", [&](bool& b) { return r.isCopyReserved(12, b, nullptr); }, true},
        {"reservation present", [&](bool& b) { return r.isReservationPresent(logical, b, nullptr); }, true},
        {"volume 100", [&](bool& b) { return r.isVolumeReserved(100, b, nullptr); }, true},
        {"volume 100 by 7", [&](bool& b) { return r.isVolumeReservedByJob(100, 7, b, nullptr); }, true},
        {"volume 101 by 6", [&](bool& b) { return r.isVolumeReservedByJob(101, 6, b, nullptr); }, false},
        {"drive pool 21", [&](bool& b) { return r.isDrivePoolReserved(21, b, nullptr); }, true},
        {"drive pool 22", [&](bool& b) { return r.isDrivePoolReserved(22, b, nullptr); }, false},
        {"master pool 30", [&](bool& b) { return r.isMasterPoolReserved(30, b, nullptr); }, true},
        {"master pool 31", [&](bool& b) { return r.isMasterPoolReserved(31, b, nullptr); }, false},
        {"side of volume 101", [&](bool& b) { return r.isMediaSideReserved(6, b, nullptr); }, true},
        {"side without reservations", [&](bool& b) { return r.isMediaSideReserved(7, b, nullptr); }, false},
    };
    for (const auto& test : checks) {
        // Starts at the opposite of the expected value, so each check must actually write its
        // answer.
        bool held = !test.expected;
        ASSERT_EQ(test.check(held), 0) << test.name;
        EXPECT_EQ(held, test.expected) << test.name;
    }
    // Answers a type directly rather than a status; volume 101 and volume 555, which has no
    // reservation, both answer READ, while volume 100 answers WRITE.
    EXPECT_EQ(r.getReservationType(101), RESERVATION_TYPE_READ);
    EXPECT_EQ(r.getReservationType(100), RESERVATION_TYPE_WRITE);
    EXPECT_EQ(r.getReservationType(555), RESERVATION_TYPE_READ);
}

// Device and running-job checks only answer true once the joining rows they read exist.
TEST_F(LookupTable, DeviceAndRunningJobChecksFollowTheirJoins) {
    // Side 5 on media 200 leads through mount path 15 to device 25, so the reservations on media
    // 200 make device 25 reserved.
    sql("INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (5, 200)");
    sql("INSERT INTO MMMountPath (MountPathId, MediaSideId) VALUES (15, 5)");
    sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, DeviceId) VALUES (15, 25)");
    bool held = false;
    ASSERT_EQ(reservations.isDeviceReservedByJob(25, held, nullptr), 0);
    EXPECT_TRUE(held);
    ASSERT_EQ(reservations.isDeviceReservedByJob(26, held, nullptr), 0);
    EXPECT_FALSE(held);

    // Reset to true so the false answer for drive 50 must be written by the call.
    held = true;
    ASSERT_EQ(reservations.isDriveReservedForRunningJob(50, held, nullptr), 0);
    EXPECT_FALSE(held);  // jobs 7 and 8 are not running
    // A JMJobInfo row for job 8 makes its interrupting reservation on drive 50 count as held by a
    // running job.
    sql("INSERT INTO JMJobInfo (jobId, tarrovinId) VALUES (8, 2)");
    ASSERT_EQ(reservations.isDriveReservedForRunningJob(50, held, nullptr), 0);
    EXPECT_TRUE(held);

    MMResource_t* list = nullptr;
    int count = 0;
    // Side 5 is on media 200, and the answer matches the "media" case: plain and interrupted,
    // without interrupting.
    ASSERT_EQ(reservations.getListByMediaSideId(5, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (IdList{plain, interrupted}));
}

// A failed count makes each check return -1, with the error GET_ROWS_FAILED, yet the bools end
// differently: drive and media become false, running job becomes true, and the present and device
// checks keep their incoming value.
TEST_F(LookupTable, AFailedCountSetsEachPresenceBoolAsItsCallersExpect) {
    const struct {
        const char* name;
        std::function<MmStatus(bool&)> check;
        bool before;
        bool after;
    } cases[] = {
        {"drive", [&](bool& b) { return reservations.isDriveReserved(50, b, nullptr); }, true, false},
        {"media", [&](bool& b) { return reservations.isMediaReserved(200, b, nullptr); }, true, false},
        {"running job", [&](bool& b) { return reservations.isDriveReservedForRunningJob(50, b, nullptr); }, false,
         true},
        {"present, was false", [&](bool& b) { return reservations.isReservationPresent(plain, b, nullptr); }, false,
         false},
        {"present, was true", [&](bool& b) { return reservations.isReservationPresent(plain, b, nullptr); }, true,
         true},
        {"device", [&](bool& b) { return reservations.isDeviceReservedByJob(1, b, nullptr); }, true, true},
    };
    for (const auto& test : cases) {
        // Injected for each case and cleared at the end of the loop, so each check meets exactly
        // one failing count.
        db::injectFailure("MMResource", 1105, {.operations = db::Op::Count});
        bool held = test.before;
        EXPECT_EQ(test.check(held), -1) << test.name;
        EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_GET_ROWS_FAILED) << test.name;
        EXPECT_EQ(held, test.after) << test.name;
        db::clearInjectedFailures();
    }
    // The checks that read a list leave false after a failed list.
    const struct {
        const char* object;
        std::function<MmStatus(bool&)> check;
    } listed[] = {
        {"MMGetReservationInfoList", [&](bool& b) { return reservations.isVolumeReserved(100, b, nullptr); }},
        {"MMResource", [&](bool& b) { return reservations.isVolumeReservedByJob(100, 6, b, nullptr); }},
    };
    // Each check first succeeds and answers true, then fails on the named procedure or table and
    // must turn held back to false.
    for (const auto& test : listed) {
        bool held = true;
        ASSERT_EQ(test.check(held), 0) << test.object;
        ASSERT_TRUE(held) << test.object;
        // No operation restriction is given here, unlike the count case above.
        db::injectFailure(test.object, 1105);
        EXPECT_EQ(test.check(held), -1) << test.object;
        EXPECT_FALSE(held) << test.object;
        db::clearInjectedFailures();
    }
}

// The call succeeds only when exactly one reservation matches; two matches give error 294, none
// give 282, and the caller's row is left untouched in both failures.
TEST_F(LookupTable, NonInterruptedInfoAnswersOnlyASingleMatch) {
    MMResource_t row;
    // A sentinel that shows whether a failed call wrote to the row.
    row.ReservationId = -5;
    ASSERT_EQ(reservations.getNonInterruptedInfo(101, 0, row, nullptr), -1);  // released and logical: two
    EXPECT_EQ(reservations.getErrorCode(), 294);
    EXPECT_EQ(row.ReservationId, -5);
    // Volume 102 has no reservation at all, so this is the no-match case.
    ASSERT_EQ(reservations.getNonInterruptedInfo(102, 0, row, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), 282);
    EXPECT_EQ(row.ReservationId, -5);
    // With volume 0 and drive 51 the only match is driveOnly, so the row is filled and the call
    // succeeds.
    ASSERT_EQ(reservations.getNonInterruptedInfo(0, 51, row, nullptr), 0);
    EXPECT_EQ(row.ReservationId, driveOnly);
    // Of the three on volume 100 / drive 50, the interrupted one is left out and two remain.
    EXPECT_EQ(reservations.getNonInterruptedInfo(100, 50, row, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), 294);
}

// Single-row reads answer 0 with rc 0 on a hit, and -1 with rc 100 on a miss.
TEST_F(LookupTable, SingleRowsAndTheirMisses) {
    MMResource_t row;
    int rc = -1;
    // RCID 1001 is the first holder added in SetUp, plain's.
    ASSERT_EQ(reservations.getInfoByRCID(1001, row, rc, nullptr), 0);
    EXPECT_EQ(row.ReservationId, plain);
    EXPECT_EQ(rc, 0);
    // No holder has RCID 5; the value set at 261 is PrimaryRCID, not RCID. The miss gives rc 100
    // and ROW_NOT_FOUND.
    EXPECT_EQ(reservations.getInfoByRCID(5, row, rc, nullptr), -1);
    EXPECT_EQ(rc, 100);
    EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    // Only stream is in media group 61.
    ASSERT_EQ(reservations.getInfoByMGId(61, row, nullptr), 0);
    EXPECT_EQ(row.ReservationId, stream);
    // Starting from the interrupted reservation, the call answers the reservation of the job that
    // interrupted it.
    ASSERT_EQ(reservations.getResInfoForInterruptingJob(interrupted, row, rc, nullptr), 0);
    EXPECT_EQ(row.ReservationId, interrupting);
    // The drive's reservation that interrupted another and is not interrupted itself.
    ASSERT_EQ(reservations.getResInfoInterruptedDrive(50, row, rc, nullptr), 0);
    EXPECT_EQ(row.ReservationId, interrupting);
    // No reservation on drive 51 interrupted another, so the call misses.
    EXPECT_EQ(reservations.getResInfoInterruptedDrive(51, row, rc, nullptr), -1);
    EXPECT_EQ(rc, 100);
}

// The procedure's rows come back in its order with every field copied, including a ScheduleRunId
// too wide for 32 bits.
TEST_F(ReservationLookups, ProcedureRowsComeInItsOrderWithTheWholeScheduleRunId) {
    // 2^40 + 3 needs more than 32 bits, so reading back this exact value shows it is not cut down
    // to a low half.
    const int first = addReservation([](MMResource_t& r) { r.VolumeId = 4, r.ScheduleRunId = (1LL << 40) + 3; });
    addReservation([](MMResource_t& r) { r.VolumeId = 5; });
    // The Flag of 12 must come back as written on the second row returned.
    const int third = addReservation([](MMResource_t& r) { r.VolumeId = 4, r.Flag = 12; });
    MMResource_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(reservations.getListByVolumeId(4, list, count, nullptr), 0);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[0].ReservationId, first);
    EXPECT_EQ(list[0].ScheduleRunId, (1LL << 40) + 3);
    EXPECT_EQ(list[1].ReservationId, third);
    EXPECT_EQ(list[1].Flag, 12);
    reservations.DeleteList(list, __FILE__, __LINE__);

    // With no reservation on volume 6 the call still succeeds, with a null list and a count of 0.
    ASSERT_EQ(reservations.getListByVolumeId(6, list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    // The first fetch passes and a later one fails, so a part of the list has already been read
    // when the error comes.
    db::injectFailure("MMGetReservationInfoList", 1105, {.operations = db::Op::Fetch, .passFirst = 1});
    // Set to 7 so the reset to 0 after the failure can be seen.
    count = 7;
    // Rows fetched before the failure are not returned: the list stays null and the count is
    // zeroed.
    EXPECT_EQ(reservations.getListByVolumeId(4, list, count, nullptr), -1);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_FETCH_FAILED);
    bool held = true;
    // Fails the procedure call itself; isVolumeReserved then answers -1 and clears held from true.
    db::injectFailure("MMGetReservationInfoList", 1105, {.operations = db::Op::Call});
    EXPECT_EQ(reservations.isVolumeReserved(4, held, nullptr), -1);
    EXPECT_FALSE(held);
}

// Job 3 holds no reservation, so the count is 0 with a success status.
TEST_F(ReservationLookups, InterruptCountsOfAJobThatHoldsNothingAreZero) {
    int count = -1;
    ASSERT_EQ(reservations.getResCountByIntrJob(0, 3, RESERVATION_TYPE_READ, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    // Deleting an already-null list must leave it null.
    MMResource_t* list = reinterpret_cast<MMResource_t*>(0);
    reservations.DeleteList(list, __FILE__, __LINE__);
    EXPECT_EQ(list, nullptr);
}

}  // namespace
}  // namespace mmdb::test
