// Reservations (the look-up for the jobs that still count), the mounted copy a job reserved,
// and the size totals of a job's volumes.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Db/Tbl/SMMetaData.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/SMSnapResourceDB.h"
#include "MediaManager/DBInterface/SMVolumeDB.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/catalogue/CatalogueFixture.h"
#include "tests/support/ListedValues.h"

namespace mmdb::test {
namespace {

// Tests the snapshot reservation table (SMSnapResource) and two SMVolumeDB queries that read
// reservation and volume data. Reservations adds rows through SMSnapResourceDB and inserts job
// rows directly into JMJobInfo. It then reads the counting-jobs look-up back as a plain list of
// job ids. MountedCopies adds SMMountVolume rows and reserves each one by its Id. SizeTotals
// builds archive files, volumes and size metadata rows that getHostVolumeSizeDetails sums. Forced
// read failures come from db::injectFailure, and log checks go through linesOf.
class Reservations : public CatalogueTest {
protected:
    // Adds one reservation and returns the id that addSnapResource writes back. A failed add is
    // recorded as a test failure, and the id is still returned; because it starts at 0, a failure
    // that leaves it alone returns 0.
    int reserve(int jobId, int snapShotId, int volumeId = 4, int flags = 0) {
        SMSnapResource_t row;
        row.JobId = jobId;
        row.SnapShotId = snapShotId;
        row.SMVolumeId = volumeId;
        row.Flags = flags;
        int id = 0;
        EXPECT_EQ(reservations.addSnapResource(row, id, nullptr), 0);
        return id;
    }
    // Inserts a job with the given state directly into JMJobInfo, always with tarrovinId 2. A
    // reservation whose job has no such row is treated as a job that is gone.
    static void job(int jobId, int state) {
        queryRows("INSERT INTO JMJobInfo (jobId, tarrovinId, state) VALUES (?, 2, ?)",
                  {std::int64_t{jobId}, std::int64_t{state}});
    }
    // Runs the counting-jobs look-up for one snapshot, passing kSMAllCountingJobs instead of a job
    // id. Returns the JobId of each listed reservation in list order. Count starts at -1, so an
    // untouched count stands out.
    std::vector<int> counting(int snapShotId) {
        SMSnapResource_t* list = nullptr;
        int count = -1;
        EXPECT_EQ(reservations.getListBySnapShotIdJobId(snapShotId, kSMAllCountingJobs, list, count, nullptr), 0);
        return listed(reservations, list, count, &SMSnapResource_t::JobId);
    }

    SMSnapResourceDB reservations{logger};
};

// The expectations below describe which reservations count. Jobs in state 2 come first, in the
// order they were reserved, followed by jobs with no JMJobInfo row. A job in another state is
// listed only when it is the sole reservation on the snapshot.
TEST_F(Reservations, TheJobsThatStillCountComeStateTwoFirst) {
    job(10, 2);
    job(11, 5);
    job(12, 2);
    // Snapshot 1: none. 2: one of a job in another state. 3: one of a gone job.
    reserve(11, 2);
    reserve(99, 3);
    // 4: a gone job, a state-2 job, a job in another state, another state-2 job.
    reserve(98, 4);
    reserve(12, 4);
    reserve(11, 4);
    reserve(10, 4);
    // 5: two jobs in another state.
    reserve(11, 5);
    reserve(11, 5);

    // A snapshot with no reservations gives an empty list, not a failure.
    EXPECT_EQ(counting(1), std::vector<int>{});
    // A lone reservation of job 11 (state 5) is listed. Snapshot 5 below, with two reservations of
    // that same job, lists nothing.
    EXPECT_EQ(counting(2), std::vector<int>{11});
    EXPECT_EQ(counting(3), std::vector<int>{99});
    // On snapshot 4, state-2 jobs 12 and 10 come in reservation order, then the gone job 98; job
    // 11 is left out.
    EXPECT_EQ(counting(4), (std::vector<int>{12, 10, 98}));
    EXPECT_EQ(counting(5), std::vector<int>{});

    SMSnapResource_t* list = nullptr;
    int count = 0;
    // With a real job id instead of kSMAllCountingJobs, the call returns that job's own
    // reservation on the snapshot. The caller frees the list with DeleteList.
    ASSERT_EQ(reservations.getListBySnapShotIdJobId(4, 11, list, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    reservations.DeleteList(list, __FILE__, __LINE__);
}

TEST_F(Reservations, OtherJobIdsAndFailedReadsAnswerMinusOneWithNoList) {
    reserve(98, 4);
    reserve(97, 4);
    // Presetting error code 77 lets the test show that the refusals below leave an earlier code
    // unchanged.
    reservations.setErrorCode(77);
    for (int jobId : {0, -1}) {
        // The list starts as a non-null dummy pointer, so the test shows the call resets it to
        // null rather than leaving it alone.
        SMSnapResource_t* list = reinterpret_cast<SMSnapResource_t*>(this);
        int count = 5;
        EXPECT_EQ(reservations.getListBySnapShotIdJobId(4, jobId, list, count, nullptr), -1);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(reservations.getErrorCode(), 77);
    }
    // The second and the third read of the look-up fail in turn.
    for (int pass : {1, 2}) {
        // passFirst lets that many opens succeed before the injected failure, so pass 1 fails the
        // second read and pass 2 the third. In both cases the look-up returns -1 with no partial
        // list, count 0 and MM_STATUS_OPEN_FAILED.
        db::injectFailure("SMSnapResource", 1105, {.operations = db::Op::Open, .passFirst = pass});
        SMSnapResource_t* list = nullptr;
        int count = 5;
        EXPECT_EQ(reservations.getListBySnapShotIdJobId(4, kSMAllCountingJobs, list, count, nullptr), -1);
        EXPECT_EQ(list, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_OPEN_FAILED);
        // The seam is cleared so the next pass starts with only its own injected failure.
        db::clearInjectedFailures();
    }
}

// Of job 41's rows, deleteSnapResourceByJobVol(41, 4) keeps the volume-4 row with Flags 32 and the
// volume-5 row, so two rows remain. Removing or flagging an unknown id still returns 0.
TEST_F(Reservations, DeletesKeepFlags32AndMissesAreNoFailure) {
    reserve(41, 1, 4, 32);
    reserve(41, 2, 4, 0);
    reserve(41, 3, 5, 0);
    ASSERT_EQ(reservations.deleteSnapResourceByJobVol(41, 4, nullptr), 0);
    EXPECT_EQ(rows("SMSnapResource"), 2u);
    EXPECT_EQ(rows("SMSnapResource", "Flags = 32"), 1u);
    EXPECT_EQ(reservations.removeSnapResource(999, nullptr), 0);
    EXPECT_EQ(reservations.setFlags(999, 1, nullptr), 0);

    SMSnapResource_t row;
    // Mount volume id 3 matches the row whose SnapShotId is 3, which is the same row
    // getInfoByJobIdAndSnapShotId returns.
    ASSERT_EQ(reservations.getInfoByJobIdAndMountVolumeId(41, 3, row, nullptr), 0);
    SMSnapResource_t same;
    ASSERT_EQ(reservations.getInfoByJobIdAndSnapShotId(41, 3, same, nullptr), 0);
    EXPECT_EQ(row.SMResourceId, same.SMResourceId);
    // An id with no row makes the whole-row update fail with MM_STATUS_UPDATE_FAILED, unlike
    // removeSnapResource and setFlags, which return 0 on a miss.
    row.SMResourceId += 100;
    EXPECT_EQ(reservations.updateSnapResourceRow(row, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    // setLongLongValueForField writes the named column, and setReserveField writes ReserveField1,
    // as the single row matching both values shows.
    ASSERT_EQ(reservations.setLongLongValueForField(same.SMResourceId, "ReserveField2", 5, nullptr), 0);
    ASSERT_EQ(reservations.setReserveField(same.SMResourceId, 6, nullptr), 0);
    EXPECT_EQ(rows("SMSnapResource", "ReserveField1 = 6 AND ReserveField2 = 5"), 1u);
}

TEST_F(Reservations, ListsAndDeletesSelectByJobSnapshotOrVolume) {
    // addSnapResourceRow writes the new id back into the row. ReserveField1 carries a tag so the
    // delete cases can name which rows survive.
    auto with = [&](int jobId, int snapShotId, int volumeId, int tag) {
        SMSnapResource_t row;
        row.JobId = jobId;
        row.SnapShotId = snapShotId;
        row.SMVolumeId = volumeId;
        row.ReserveField1 = tag;
        EXPECT_EQ(reservations.addSnapResourceRow(row, nullptr), 0);
        return row.SMResourceId;
    };
    const int a = with(41, 1, 4, 1);
    const int b = with(41, 2, 5, 2);
    const int c = with(42, 1, 4, 3);
    const int d = with(42, 3, 4, 4);
    using L = SMSnapResource_t*&;
    // Runs each named list call and compares the SMResourceId of every listed row with the
    // expected ids. The swapped volume-and-job call matches nothing.
    expectLists<SMSnapResourceDB, SMSnapResource_t>(
        reservations, &SMSnapResource_t::SMResourceId,
        {
            {"all", [&](L l, int& n) { return reservations.getList(l, n, nullptr); }, {a, b, c, d}},
            {"job", [&](L l, int& n) { return reservations.getListByJobId(42, l, n, nullptr); }, {c, d}},
            {"snapshot", [&](L l, int& n) { return reservations.getListBySnapShotId(1, l, n, nullptr); }, {a, c}},
            {"volume", [&](L l, int& n) { return reservations.getListBySMVolumeId(4, l, n, nullptr); }, {a, c, d}},
            // The volume comes first, then the job.
            {"volume and job",
             [&](L l, int& n) { return reservations.getListBySMVolumeIdJobId(4, 42, l, n, nullptr); }, {c, d}},
            {"job and volume swapped",
             [&](L l, int& n) { return reservations.getListBySMVolumeIdJobId(42, 4, l, n, nullptr); }, {}},
        });
    SMSnapResource_t found;
    // Job 41 on volume 5 is row b.
    ASSERT_EQ(reservations.getInfoByJobIdAndSMVolumeId(41, 5, found, nullptr), 0);
    EXPECT_EQ(found.SMResourceId, b);
    // Swapping the job and the volume matches nothing and sets MM_STATUS_ROW_NOT_FOUND.
    EXPECT_EQ(reservations.getInfoByJobIdAndSMVolumeId(5, 41, found, nullptr), -1);
    EXPECT_EQ(reservations.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);

    // Rebuilds the same four rows with tags 1 to 4. Each delete case's expected list is the set of
    // ReserveField1 tags left afterwards.
    auto seed = [&] {
        with(41, 1, 4, 1);
        with(41, 2, 5, 2);
        with(42, 1, 4, 3);
        with(42, 3, 4, 4);
    };
    // Deleting by volume 4 leaves only tag 2, the one row on volume 5. Deleting job 42's mounted
    // volume 1 removes only tag 3. A volume or job with no matching rows deletes nothing.
    expectDeletes("SMSnapResource", "ReserveField1", seed,
                  {
                      {"volume", [&] { return reservations.deleteSnapResourceByVol(4, nullptr); }, {2}},
                      {"volume without rows", [&] { return reservations.deleteSnapResourceByVol(6, nullptr); },
                       {1, 2, 3, 4}},
                      // The mounted volume's id stands in SnapShotId.
                      {"job and mounted volume",
                       [&] { return reservations.deleteSnapResourceByJobMountVol(42, 1, nullptr); }, {1, 2, 4}},
                      {"mounted volume of another job",
                       [&] { return reservations.deleteSnapResourceByJobMountVol(41, 3, nullptr); }, {1, 2, 3, 4}},
                  });
}

// Adds an SMVolumeDB so mount rows can be created; each reservation then uses a mount row's Id as
// its SnapShotId.
class MountedCopies : public Reservations {
protected:
    // Adds one mount row, always with TarrovinId 2 and MountJobId 70, and returns the Id that
    // addMountVolume writes back.
    int mount(int volumeId, int status, long long flags, int hostId = 6) {
        SMMountVolume_t row;
        row.SMVolumeId = volumeId;
        row.TarrovinId = 2;
        row.MountHostId = hostId;
        row.MountStatus = status;
        row.MountFlags = flags;
        row.MountJobId = 70;
        EXPECT_EQ(volumes.addMountVolume(row, nullptr), 0);
        return row.Id;
    }

    SMVolumeDB volumes{logger};
};

TEST_F(MountedCopies, TheReservedMountIsFoundByStatusHostAndFlags) {
    // Three mounts of volume 4 on host 6 are created: status 59 with flags 0, status 59 with flags
    // 5, and status 58 with flags 4. Job 41 reserves each one with Flags 16.
    const int plain = mount(4, 59, 0);
    const int flagged = mount(4, 59, 4 | 1);
    const int unmounted = mount(4, 58, 4);
    for (int id : {plain, flagged, unmounted}) reserve(41, id, 4, 16);

    SMMountVolume_t row;
    int rc = -5;
    // Asking for mount flags 0 picks the plain mount rather than the flagged one, and rc reports
    // 0.
    ASSERT_EQ(volumes.getMountedVolumeInfo(4, 41, 6, 16, 0, row, rc, nullptr), 0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(row.Id, plain);
    // Asking for 4 finds the status-59 mount whose flags 5 include 4. The status-58 mount with
    // flags 4 is passed over, so status also decides the match.
    ASSERT_EQ(volumes.getMountedVolumeInfo(4, 41, 6, 16, 4, row, rc, nullptr), 0);
    EXPECT_EQ(row.Id, flagged);

    SMMountVolume_t untouched;
    untouched.Id = -3;
    // No mount carries flag 2, so the call returns -1 with rc 100 and MM_STATUS_ROW_NOT_FOUND. The
    // output row is left untouched (Id stays -3).
    EXPECT_EQ(volumes.getMountedVolumeInfo(4, 41, 6, 16, 2, untouched, rc, nullptr), -1);
    EXPECT_EQ(rc, 100);
    EXPECT_EQ(volumes.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(untouched.Id, -3);
    // Reservation flags 17 or host 7 match none of the reservations or mounts either.
    EXPECT_EQ(volumes.getMountedVolumeInfo(4, 41, 6, 17, 0, untouched, rc, nullptr), -1);
    EXPECT_EQ(volumes.getMountedVolumeInfo(4, 41, 7, 16, 0, untouched, rc, nullptr), -1);

    // Deleting job 70's mounts of volume 4 removes all three mount rows but leaves the three
    // reservations in place.
    ASSERT_EQ(volumes.deleteMountVolume(70, 4, nullptr), 0);
    EXPECT_EQ(rows("SMMountVolume"), 0u);
    EXPECT_EQ(rows("SMSnapResource"), 3u);
}

class SizeTotals : public CatalogueTest {
protected:
    // A volume of job 41 on a valid archive file of the job, with its size text (null: none).
    int volume(const char* sizes, bool valid = true, int jobId = 41) {
        // Each volume gets its own archive file row, and its id is read back as the table's
        // largest id.
        queryRows("INSERT INTO archFile (jobId, isValid) VALUES (?, ?)", {std::int64_t{jobId}, std::int64_t{valid ? 1 : 0}});
        // The id comes back as text, is converted with atoll, and is narrowed to int for
        // ArchFileId.
        const long long archFile = std::atoll(rowText(queryRows("SELECT max(id) FROM archFile")[0]).c_str());
        SMVolume_t row;
        row.SourceClientId = 2;
        row.JobId = jobId;
        row.ArchFileId = static_cast<int>(archFile);
        std::snprintf(row.SourcePath, sizeof row.SourcePath, "/v");
        int id = 0;
        EXPECT_EQ(volumes.addVolume(row, id, nullptr), 0);
        // The size text is stored as a metadata row with RefType 1 and MetaDataType 47 that points
        // at the new volume id. A null text stores no row.
        if (sizes != nullptr) {
            SMMetaData_t size;
            size.RefType = 1;
            size.MetaDataType = 47;
            size.RefId = id;
            size.MetaData = mmdb::rowmodel::duplicateText(sizes);
            SMMetaData* selector = nullptr;
            int rc = 0;
            EXPECT_EQ(volumes.baseRowInsert(selector, size, rc, nullptr), 0);
        }
        return id;
    }

    SMVolumeDB volumes{logger};
};

TEST_F(SizeTotals, SumsFollowTheParsingRulesAndStopAtTheFirstBadVolume) {
    struct Case {
        std::vector<const char*> sizes;  // null: no metadata row
        int answer;
        int status;
        unsigned long long used, total;
        const char* message;
    };
    // Each volume's text is read as used|total and summed: "100|400" plus "50|600" gives 150 and
    // 1000, and a third field is ignored. -1 reads as ULLONG_MAX, letters as 0, an overlong number
    // as ULLONG_MAX, and +5 as 5. A text without a separator, or a missing row, stops the sum with
    // 60309 after the first volume's 1 and 2.
    const Case cases[] = {
        {{"100|400", "50|600"}, 0, 0, 150, 1000, nullptr},
        {{"7|8|9"}, 0, 0, 7, 8, nullptr},
        {{" -1|abc"}, 0, 0, ULLONG_MAX, 0, nullptr},
        {{"99999999999999999999999|+5"}, 0, 0, ULLONG_MAX, 5, nullptr},
        {{"1|2", "100"}, -1, 60309, 1, 2, "Failed to parse Volume Size details for Vol["},
        {{"1|2", nullptr, "3|4"}, -1, 60309, 1, 2, "Failed to get Volume Size details for Vol["},
    };
    int jobId = 100;
    for (const Case& c : cases) {
        log.clear();
        // Each case gets a new job id from 101 upward, so volumes from earlier cases stay out of
        // the sum.
        ++jobId;
        for (const char* sizes : c.sizes) volume(sizes, true, jobId);
        // Both totals start at 1, so the test shows they are overwritten rather than added to.
        unsigned long long used = 1, total = 1;
        EXPECT_EQ(volumes.getHostVolumeSizeDetails(jobId, 0, used, total, nullptr), c.answer) << c.sizes[0];
        EXPECT_EQ(used, c.used) << c.sizes[0];
        EXPECT_EQ(total, c.total) << c.sizes[0];
        // Success cases end here. Failure cases also check the status, the text of the last error,
        // and that exactly one log line was written.
        if (c.message == nullptr) continue;
        EXPECT_EQ(volumes.getErrorCode(), c.status);
        EXPECT_NE(std::string(volumes.getLastErrorText()).find(c.message), std::string::npos)
            << volumes.getLastErrorText();
        EXPECT_EQ(linesOf("SMVolumeDB::getHostVolumeSizeDetails", c.message).size(), 1u);
    }
}

TEST_F(SizeTotals, NoValidVolumeOrAFailedListGives60308) {
    // The only volume sits on an invalid archive file. The result is -1 with
    // SM_STATUS_NO_VALID_VOLUMES, both totals zeroed, no log line, and the earlier error text
    // kept.
    volume("1|2", false);
    volumes.setErrorText("earlier");
    unsigned long long used = 1, total = 1;
    EXPECT_EQ(volumes.getHostVolumeSizeDetails(41, 0, used, total, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), SM_STATUS_NO_VALID_VOLUMES);
    EXPECT_STREQ(volumes.getLastErrorText(), "earlier");
    EXPECT_EQ(used + total, 0u);
    EXPECT_TRUE(linesOf("SMVolumeDB::getHostVolumeSizeDetails").empty());

    volume("1|2");
    // With no passFirst the first open of SMVolume fails. The code stays
    // SM_STATUS_NO_VALID_VOLUMES, but this time the error text and one log line are written.
    db::injectFailure("SMVolume", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(volumes.getHostVolumeSizeDetails(41, 0, used, total, nullptr), -1);
    EXPECT_EQ(volumes.getErrorCode(), SM_STATUS_NO_VALID_VOLUMES);
    EXPECT_NE(std::string(volumes.getLastErrorText()).find("Failed to valid snap volumes for Job[41] with Err[1105-283-"),
              std::string::npos)
        << volumes.getLastErrorText();
    EXPECT_EQ(linesOf("SMVolumeDB::getHostVolumeSizeDetails", "Failed to valid snap volumes").size(), 1u);
}

}  // namespace
}  // namespace mmdb::test
