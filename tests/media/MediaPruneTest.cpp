// Pruning jobs from media: the procedure's verdicts as statuses, the retries of the chunk clean-up
// under the fake clock, what becomes of the volumes, the side-following volume id, and recopying.
#include <string>
#include <vector>

#include "Platform/DB/StandIns.h"
#include "tests/media/MediaFixture.h"

namespace mmdb::test {
namespace {

class MediaPrune : public MediaFixture {
protected:
    void SetUp() override {
        MediaFixture::SetUp();
        addType(3, "LTO3");
    }
    // Undoes every procedure replacement made in the test through answer or registerProcedure,
    // before the base tear-down runs.
    void TearDown() override {
        db::installBuiltIns();  // the shipped stand-ins again
        MediaFixture::TearDown();
    }
    // Replaces the pruning procedure with one answering the given rows.
    static void answer(const char* name, std::vector<db::ResultRow> rows) {
        // The lambda holds its own copy of rows, so every call of the procedure answers rc 0 and
        // the same rows.
        db::registerProcedure(name, [rows](db::ProcedureCall&) { return db::ProcedureResult{.rc = 0, .rows = rows, .error = {}}; });
    }
    // A five-column row with -1 first, the app id second and the verdict third. In the verdict
    // test it follows a job row whose first column is 7.
    static db::ResultRow statusRow(int appId, int verdict) {
        return {std::int64_t{-1}, std::int64_t{appId}, std::int64_t{verdict}, std::int64_t{0}, std::int64_t{0}};
    }
};

// Traced from the table: verdicts 1 to 6 with app id 0 give 471, 472, 473, 480, 65102 and 21001.
// App id -1000 gives 20134, app id 55 gives 106, and verdict 9 gives 259. Each case answers -1
// with pruned false, and the volume's flags 2 stay as they were.
TEST_F(MediaPrune, VerdictsBecomeStatusesAndLeaveTheVolumes) {
    const int id = addMedia({});
    addVolume(id, addSide(id), 2);
    struct Case {
        int appId;
        int verdict;
        int status;
    };
    for (const Case& c : {Case{0, 1, 471}, Case{0, 2, 472}, Case{0, 3, 473}, Case{0, 4, 480}, Case{0, 5, 65102},
                          Case{0, 6, 21001}, Case{-1000, 0, 20134}, Case{55, 0, 106}, Case{0, 9, 259}}) {
        answer("ArchDeleteBackupByMedia",
               {{std::int64_t{7}, std::int64_t{1}, std::int64_t{0}, std::int64_t{0}, std::int64_t{0}},
                statusRow(c.appId, c.verdict)});
        bool pruned = true;
        int volumeId = 0;
        std::vector<ArchDeleteBackupByMedia_t> jobs;
        // A new MMMediaDB per case, so the error code read belongs to that case.
        MMMediaDB pruner(logger);
        EXPECT_EQ(pruner.deleteAllBackupsFromOldMedia(id, 3600, pruned, volumeId, false, true, nullptr, &jobs), -1);
        EXPECT_EQ(pruner.getErrorCode(), c.status) << c.appId << "/" << c.verdict;
        EXPECT_FALSE(pruned);
        EXPECT_EQ(jobs.size(), 1u);  // the job read before the status row
    }
    EXPECT_EQ(rows<MMVolume>("VolumeFlags = 2"), 1);
}

// The procedure's second input is the cut-off: seconds -1 pass through as -1, and seconds 100 give
// kNow - 100.
TEST_F(MediaPrune, CutOffIsNowMinusTheSecondsOrMinusOne) {
    const int id = addMedia({});
    std::vector<long long> seen;
    db::registerProcedure("ArchDeleteBackupByMedia", [&seen](db::ProcedureCall& call) {
        seen.push_back(std::get<std::int64_t>(call.input(1)));
        // An empty result with no rows counts as success, and pruned comes back true.
        return db::ProcedureResult{};
    });
    bool pruned = false;
    int volumeId = 0;
    ASSERT_EQ(media.deleteAllBackupsFromOldMedia(id, -1, pruned, volumeId, true, false, nullptr, nullptr), 0);
    ASSERT_EQ(media.deleteAllBackupsFromOldMedia(id, 100, pruned, volumeId, true, false, nullptr, nullptr), 0);
    EXPECT_TRUE(pruned);
    EXPECT_EQ(seen, (std::vector<long long>{-1, kNow - 100}));
}

// An aged spare media is detached: IsAged is cleared, its volume leaves group 40, its byte counts
// go from 70 and 50 to 0, and volumeId keeps the volume's id. A grouped media's volume instead
// gets VolumeFullReason 42021, and volumeId stays 0.
TEST_F(MediaPrune, AgedSpareMediaIsDetachedOthersAreRecycledAndTheVolumeIdFollowsTheSide) {
    const int spare = addMedia({.barCode = "SP"});
    sql("UPDATE MMMedia SET IsAged = 1 WHERE MediaId = " + std::to_string(spare));
    const int side = addSide(spare);
    const int volume = addVolume(spare, side, 2, 40);
    sql("UPDATE MMVolume SET LogicalBytesMB = 70, PhysicalBytesMB = 50 WHERE VolumeId = " + std::to_string(volume));
    bool pruned = false;
    int volumeId = volume;
    ASSERT_EQ(media.deleteAllBackupsFromOldMedia(spare, -1, pruned, volumeId, true, true, nullptr, nullptr), 0);
    EXPECT_TRUE(pruned);
    EXPECT_EQ(read(spare).IsAged, 0);
    EXPECT_EQ(rows<MMVolume>("MediaId = " + std::to_string(spare) + " AND MediaGroupId = 0 AND LogicalBytesMB = 0 "
                             "AND PhysicalBytesMB = 0"),
              1);
    EXPECT_EQ(volumeId, volume);

    const int grouped = addMedia({.barCode = "GR", .inGroup = 1});
    const int groupedVolume = addVolume(grouped, addSide(grouped), 2, 41);
    volumeId = 0;
    ASSERT_EQ(media.deleteAllBackupsFromOldMedia(grouped, -1, pruned, volumeId, false, true, nullptr, nullptr), 0);
    EXPECT_EQ(volumeId, 0);
    EXPECT_EQ(rows<MMVolume>("VolumeId = " + std::to_string(groupedVolume) + " AND VolumeFullReason = 42021"), 1);
}

// Traced: code 1021 three times gives one try and two retries, two sleeps, then
// MM_STATUS_FETCH_FAILED. Code 1012 once gives one sleep and then success, and 1105 fails with no
// sleep. A row whose first column is 3 gives error 410 and keeps ExtendedAttributes 2; success
// clears it to 0.
TEST_F(MediaPrune, ChunkCleanUpRetriesItsCodesTwiceThenFailsAndKeepsTheTrailerMarkOnARefusal) {
    const int id = addMedia({});
    sql("UPDATE MMMedia SET ExtendedAttributes = 2 WHERE MediaId = " + std::to_string(id));
    db::injectFailure("archCleanChunksInAgedMedia", 1021, {.operations = db::Op::Call, .failCount = 3});
    bool cleaned = true;
    int volumeId = 0;
    EXPECT_EQ(media.cleanAllChunksFromAgedMedia(id, cleaned, volumeId, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_FALSE(cleaned);
    EXPECT_EQ(clock.sleeps.size(), 2u);
    db::clearInjectedFailures();

    answer("archCleanChunksInAgedMedia", {{std::int64_t{3}, std::int64_t{0}}});
    EXPECT_EQ(media.cleanAllChunksFromAgedMedia(id, cleaned, volumeId, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), 410);
    EXPECT_EQ(read(id).ExtendedAttributes, 2);

    // Putting the built-ins back removes the answer that gave 410, and clearing the sleeps lets
    // this run count its own.
    db::installBuiltIns();
    clock.sleeps.clear();
    db::injectFailure("archCleanChunksInAgedMedia", 1012, {.operations = db::Op::Call, .failCount = 1});
    ASSERT_EQ(media.cleanAllChunksFromAgedMedia(id, cleaned, volumeId, nullptr), 0);
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(clock.sleeps.size(), 1u);
    EXPECT_EQ(read(id).ExtendedAttributes, 0);

    // Any other code fails at once.
    clock.sleeps.clear();
    db::injectFailure("archCleanChunksInAgedMedia", 1105, {.operations = db::Op::Call, .failCount = 1});
    EXPECT_EQ(media.cleanAllChunksFromAgedMedia(id, cleaned, volumeId, nullptr), -1);
    EXPECT_EQ(media.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_TRUE(clock.sleeps.empty());
}

// Rows (5,1) and (6,2) become the job list, replacing the 99 put in beforehand. The -100 row is
// not taken as a job, and copy comes back 2, the second column of job 6's row.
TEST_F(MediaPrune, JobStatesAndRecopy) {
    const int id = addMedia({});
    answer("archModifyJobStateByMedia", {{std::int64_t{5}, std::int64_t{1}}, {std::int64_t{6}, std::int64_t{2}},
                                         {std::int64_t{-100}, std::int64_t{0}}});
    std::vector<int> jobs{99};
    int copy = -1;
    ASSERT_EQ(media.modifyJobStateByMedia(id, true, jobs, copy, nullptr), 0);
    EXPECT_EQ(jobs, (std::vector<int>{5, 6}));
    EXPECT_EQ(copy, 2);

    struct Case {
        int retVal;
        int answer;
        int status;
    };
    // retVal 0, -3 and 100 answer 0 with no error. Values 1, 3 and 4 answer -1 with 1302, 1304 and
    // 1305, and 7 answers -1 with 259.
    for (const Case& c : {Case{0, 0, 0}, Case{-3, 0, 0}, Case{100, 0, 0}, Case{1, -1, 1302}, Case{3, -1, 1304},
                          Case{4, -1, 1305}, Case{7, -1, 259}}) {
        answer("archRecopyJobsByMedia", {{std::int64_t{c.retVal}, std::int64_t{0}}});
        MMMediaDB recopy(logger);
        EXPECT_EQ(recopy.recopyJobsByMedia(id, 1, nullptr), c.answer) << c.retVal;
        EXPECT_EQ(recopy.getErrorCode(), c.status) << c.retVal;
    }
}

}  // namespace
}  // namespace mmdb::test
