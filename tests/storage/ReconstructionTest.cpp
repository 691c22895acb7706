// Prune status of reconciled chunks and the checks of deduplication-database reconstruction jobs.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/storage/StorageFixture.h"

namespace mmdb::test {
namespace {

class Reconstruction : public StorageFixture {
protected:
    // A reconstruction-like job: its opType, installation domain and the store it works on.
    static void job(int jobId, int opType, int tarrovinId, int storeId) {
        // The job row holds the operation and installation that the running checks filter on.
        sql("INSERT INTO JMJobInfo (jobId, tarrovinId, opType) VALUES (" + std::to_string(jobId) + ", " +
            std::to_string(tarrovinId) + ", " + std::to_string(opType) + ")");
        // The store id is stored as the value of option 1777365717, which ties the job to its
        // store.
        sql("INSERT INTO JMJobOptions (jobId, optionId, value) VALUES (" + std::to_string(jobId) + ", 1777365717, " +
            std::to_string(storeId) + ")");
    }
};

TEST_F(Reconstruction, PruneStatusOfOneChunkOrOfTheWholeVolume) {
    // Chunk 1 exists on volumes 10 and 11, so an update must match on the volume as well as the
    // chunk.
    sql("INSERT INTO MMVolReconChunkList (ChunkId, VolumeId, PruneStatus, PruneTime) VALUES (1, 10, 0, 0), "
        "(2, 10, 0, 0), (1, 11, 0, 0)");
    // Only chunk 2 of volume 10 becomes 3:300; the other rows keep 0:0.
    ASSERT_EQ(misc.setMagLibVolReconPruneStatus(10, 2, 3, 300, nullptr), 0);
    EXPECT_EQ(joined("SELECT PruneStatus || ':' || PruneTime FROM MMVolReconChunkList ORDER BY VolumeId, ChunkId"),
              "0:0,3:300,0:0");
    // Chunk id -1 updates every chunk of volume 10, overwriting chunk 2's 3:300 with 4:400.
    ASSERT_EQ(misc.setMagLibVolReconPruneStatus(10, -1, 4, 400, nullptr), 0);
    // Chunk 77 matches no row, yet the call answers 0 and the table is unchanged.
    ASSERT_EQ(misc.setMagLibVolReconPruneStatus(10, 77, 5, 500, nullptr), 0);  // not in the list
    EXPECT_EQ(joined("SELECT PruneStatus || ':' || PruneTime FROM MMVolReconChunkList ORDER BY VolumeId, ChunkId"),
              "4:400,4:400,0:0");
    // A failing update answers -1 with MM_STATUS_UPDATE_FAILED but keeps the error text set before
    // it.
    db::injectFailure("MMVolReconChunkList", 1105);
    misc.setErrorText("earlier");
    EXPECT_EQ(misc.setMagLibVolReconPruneStatus(10, 0, 6, 600, nullptr), -1);
    EXPECT_EQ(misc.getErrorCode(), MM_STATUS_UPDATE_FAILED);
    EXPECT_STREQ(misc.getLastErrorText(), "earlier");
}

TEST_F(Reconstruction, TheAutomaticReconstructionFlagOfAVolumesStore) {
    // Sealed stores follow only the MMCONFIG setting and report copy 8 only when it is 1; unsealed
    // version-1 stores give 0 and false; unsealed version-2 stores report copy 8 with the flag
    // taken from dedupe bit 0x2000000.
    struct Case {
        const char* name;
        int sealedTime, version, setting;  // setting -1: absent
        bool copy;
        int dedupeFlags, answer, copyId;
        bool flag;
    } cases[] = {
        {"sealed, no setting", 5, 2, -1, true, 0x2000000, 0, 0, false},
        {"sealed, setting 0", 5, 2, 0, true, 0x2000000, 0, 0, false},
        {"sealed, setting 1", 5, 2, 1, true, 0x2000000, 0, 8, true},
        {"version 1", 0, 1, -1, true, 0x2000000, 0, 0, false},
        {"version 2 without the bit", 0, 2, -1, true, 0x40000, 0, 8, false},
        {"version 2 with the bit", 0, 2, -1, true, 0x2000000, 0, 8, true},
        {"no copy", 0, 2, -1, false, 0, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("DELETE FROM MMVolume");
        sql("DELETE FROM IdxSIDBStore");
        sql("DELETE FROM archGroupCopy");
        sql("DELETE FROM archCopySIDBStore");
        sql("DELETE FROM MMConfigs");
        sql("INSERT INTO MMVolume (VolumeId, SIDBStoreId, origTRtarrovinID) VALUES (10, 40, 2)");
        sql("INSERT INTO IdxSIDBStore (SIDBStoreId, TarrovinId, SealedTime, Version) VALUES (40, 2, " +
            std::to_string(c.sealedTime) + ", " + std::to_string(c.version) + ")");
        if (c.setting >= 0)
            sql("INSERT INTO MMConfigs (name, value) VALUES ('MMCONFIG_ALLOW_SIDB_RECONSTRUCT_FOR_SEALEDSTORES', " +
                std::to_string(c.setting) + ")");
        if (c.copy) {
            // Copy 9 links to store 41, so the look-up must follow volume 10's store 40 to reach
            // copy 8.
            sql("INSERT INTO archGroupCopy (id, archGroupId, dedupeFlags) VALUES (9, 1, 0), (8, 1, " +
                std::to_string(c.dedupeFlags) + ")");
            sql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (9, 41, 2, 0), "
                "(8, 40, 2, 0)");
        }
        // Outputs start at -1 and true, so the expected 0 and false prove the call writes them
        // even when it finds no copy.
        int copyId = -1;
        bool flag = true;
        EXPECT_EQ(misc.getAutoSIDBReconstructFlag(10, copyId, flag, nullptr), c.answer);
        EXPECT_EQ(copyId, c.copyId);
        EXPECT_EQ(flag, c.flag);
        if (!c.copy) {
            EXPECT_EQ(misc.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
            EXPECT_STREQ(misc.getLastErrorText(),
                         "No ArchGroupCopy record found for VolumeId[10] via SIDBStoreId[40]. Copy may have been "
                         "deleted.");
        }
    }
    int copyId = -1;
    bool flag = true;
    // An unknown volume answers -1, resets copyId to 0 and clears the flag.
    EXPECT_EQ(misc.getAutoSIDBReconstructFlag(99, copyId, flag, nullptr), -1);  // no volume
    EXPECT_EQ(copyId, 0);
    EXPECT_FALSE(flag);
}

TEST_F(Reconstruction, RunningChecksCountOnlyReconstructionJobsOfTheOwnInstallation) {
    job(1, 80, 3, 40);  // other installation
    job(2, 81, 2, 40);  // other operation
    job(3, 80, 2, 41);  // store 41
    job(4, 80, 2, 43);  // store 43, linked without bit 4
    // Copy 7 links to store 40 with flags 4 and to store 43 with flags 2; copy 8 links to store 41
    // with flags 4.
    sql("INSERT INTO archCopySIDBStore (CopyId, SIDBStoreId, TarrovinId, flags) VALUES (7, 40, 2, 4), "
        "(7, 43, 2, 2), (8, 41, 2, 4)");

    struct Case {
        int store;
        bool running;
    } stores[] = {{40, false}, {41, true}, {43, true}};
    // Store 40's jobs are from another installation or another operation, so it shows no run;
    // store 43 counts although its link lacks flag 4, because the store checks ignore link flags.
    for (const auto& c : stores) {
        bool running = !c.running;
        ASSERT_EQ(misc.isReconstructionRunningForStore(c.store, running), 0);
        EXPECT_EQ(running, c.running) << c.store;
        running = !c.running;
        ASSERT_EQ(misc.isReconstructionRunningForStoreAndSubStore(c.store, 1, running), 0);
        EXPECT_EQ(running, c.running) << c.store;
    }
    bool running = true;
    ASSERT_EQ(misc.isReconstructionRunningForCopy(7, running), 0);
    EXPECT_FALSE(running);  // the job of store 43 runs, but its link lacks bit 4
    ASSERT_EQ(misc.isReconstructionRunningForCopy(8, running), 0);
    EXPECT_TRUE(running);

    // Job 4 on store 43 is listed for copy 7 although isReconstructionRunningForCopy answered
    // false, so the list does not filter on the link's flag 4.
    auto [status, jobs] = misc.getRunningDDBReconJobListForACopy(7);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].jobId, 4);
    // A second opType 80 job in installation 2, on store 40, adds another entry for copy 7.
    job(5, 80, 2, 40);
    std::tie(status, jobs) = misc.getRunningDDBReconJobListForACopy(7);
    EXPECT_EQ(jobs.size(), 2u);
}

TEST_F(Reconstruction, AFailedCheckLeavesTheFlag) {
    bool running = true;
    // Each failing look-up answers -1, and the flag preset to true stays true through all of them.
    db::injectFailure("JMJobInfo", 1105);
    EXPECT_EQ(misc.isReconstructionRunningForStore(40, running), -1);
    db::injectFailure("archCopySIDBStore", 1105);
    EXPECT_EQ(misc.isReconstructionRunningForCopy(7, running), -1);
    // getDBError reports the number of the injected database failure.
    EXPECT_EQ(misc.getDBError(), 1105);
    db::injectFailure("MMIsReconRunningForStoreAndSubStore", 1105);
    EXPECT_EQ(misc.isReconstructionRunningForStoreAndSubStore(40, 1, running), -1);
    EXPECT_TRUE(running);
    // A procedure that answers no row is a failure too.
    db::clearInjectedFailures();
    // Keeps the registered procedure so it can be restored afterwards for later tests.
    const auto shipped = db::registeredProcedure("MMIsReconRunningForStoreAndSubStore");
    // Replaces the procedure with a query that answers no row, which the call must treat as a
    // failure.
    db::registerProcedureSql("MMIsReconRunningForStoreAndSubStore", "SELECT 1 WHERE 1 = 0");
    EXPECT_EQ(misc.isReconstructionRunningForStoreAndSubStore(40, 1, running), -1);
    db::registerProcedure("MMIsReconRunningForStoreAndSubStore", shipped);
    EXPECT_TRUE(running);
}

}  // namespace
}  // namespace mmdb::test
