// Mount paths: writer counts against their bound, space setters, freeing at service start, disk
// availability for a host and the candidate lists of volume selection.
#include <atomic>
#include <thread>
#include <vector>

#include "Db/Tbl/MMVolume.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "Platform/DB/StandIns.h"
#include "tests/mountpaths/MountPathFixture.h"
#include "tests/support/CaptureLog.h"

namespace mmdb::test {
namespace {

class Writers : public MountPathTest {
protected:
    void SetUp() override {
        MountPathTest::SetUp();
        // Two media types with their own writer bounds. These apply when a path's
        // MaxConcurrentWriters is -1.
        sql("INSERT INTO MMMediaType (MediaTypeId, MaxConcurrentWriters) VALUES (10001, 5), (10002, 1)");
        addLibrary(1);
        addMountPath(1, 0, 1);                              // bound 4
        addMountPath(2, 0, 1, 0, kOwnDomain, 10002);        // media of another type
    }
    int writers(int id) { return stored(id).NumberOfWriters; }
};

// An increment is refused when the current count plus the request would pass the bound: 3 + 2 = 5
// > 4 is refused and the count stays 3, while 3 + 1 = 4 is admitted.
TEST_F(Writers, IncrementStaysWithinTheBound) {
    sql("UPDATE MMMountPath SET NumberOfWriters = 3 WHERE MountPathId = 1");
    EXPECT_EQ(mountPaths.incrementWriters(1, 2, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_TOO_MANY_WRITERS);
    EXPECT_EQ(writers(1), 3);
    ASSERT_EQ(mountPaths.incrementWriters(1, 1, nullptr), 0);
    EXPECT_EQ(writers(1), 4);

    // -1: the media type's bound (5).
    sql("UPDATE MMMountPath SET MaxConcurrentWriters = -1 WHERE MountPathId = 1");
    // From 4 writers, +1 gives 5, which the bound of 5 allows. The next +1 would make 6 and is
    // refused, leaving 5.
    ASSERT_EQ(mountPaths.incrementWriters(1, 1, nullptr), 0);
    EXPECT_EQ(mountPaths.incrementWriters(1, 1, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_TOO_MANY_WRITERS);
    EXPECT_EQ(writers(1), 5);

    // Even a request for 0 writers needs the bound, so when the media type table cannot be opened
    // the increment fails.
    db::injectFailure("MMMediaType", 1105, {.operations = db::Op::Open});
    EXPECT_EQ(mountPaths.incrementWriters(1, 0, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);  // the media type's status

    EXPECT_EQ(mountPaths.incrementWriters(99, 1, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// Two threads race for a bound of 1 on path 1. Exactly one must be admitted and the stored count
// must end at 1, so the check and the raise have to act as one step. Five rounds give the race
// more chances to show.
TEST_F(Writers, TwoThreadsNeverRaiseAPathPastItsBound) {
    sql("UPDATE MMMountPath SET MaxConcurrentWriters = 1 WHERE MountPathId = 1");
    for (int round = 0; round < 5; ++round) {
        sql("UPDATE MMMountPath SET NumberOfWriters = 0 WHERE MountPathId = 1");
        std::atomic<int> admitted{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 2; ++t) {
            // Each thread builds its own log and MMMountPathDB, so the two calls share no object
            // between them.
            threads.emplace_back([&] {
                MMDebug log;
                MMMountPathDB db(log);
                if (db.incrementWriters(1, 1, nullptr) == 0) ++admitted;
            });
        }
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(admitted.load(), 1);
        EXPECT_EQ(writers(1), 1);
    }
}

TEST_F(Writers, DecrementRemovesANonMagneticPathWithItsLastWriter) {
    sql("UPDATE MMMountPath SET NumberOfWriters = 1");
    // Path 1 drops to 0 writers but its row stays. Path 2, on media of the other type, is deleted
    // when its count reaches zero.
    ASSERT_EQ(mountPaths.decrementWriters(1, 1, nullptr), 0);
    EXPECT_EQ(writers(1), 0);  // magnetic: kept

    // Inside a caller's transaction nothing is committed.
    {
        // Given a caller's transaction, the delete happens inside it without a commit. Rolling
        // back brings path 2 back with its 1 writer.
        DBtran tran(false);
        ASSERT_EQ(tran.startTran(), 0);
        ASSERT_EQ(mountPaths.decrementWriters(2, 1, &tran), 0);
        EXPECT_EQ(rows<MMMountPath>("MountPathId = 2"), 0);
        tran.rollbackTran();
    }
    EXPECT_EQ(writers(2), 1);

    // A decrement that arrives before its increment nets to no writers: the path goes.
    ASSERT_EQ(mountPaths.decrementWriters(2, 2, nullptr), 0);
    EXPECT_EQ(rows<MMMountPath>("MountPathId = 2"), 0);
    EXPECT_EQ(rows<MMMountPath>("MountPathId = 1"), 1);
}

// Path 3 is moved onto side 1001 so that setFileMarkerBySideId reaches paths 1 and 3 and leaves
// path 2 at 0. A setter aimed at missing path 99 still returns 0.
TEST_F(Writers, SettersWriteTheirColumnAndMissingPathsAreNoFailure) {
    addMountPath(3, 0, 1);
    sql("UPDATE MMMountPath SET MediaSideId = 1001 WHERE MountPathId = 3");
    ASSERT_EQ(mountPaths.setMaxDataToWrite(1, 100, nullptr), 0);
    ASSERT_EQ(mountPaths.setMagneticReserveSpace(1, 200, nullptr), 0);
    ASSERT_EQ(mountPaths.setChunkFileIncrSizeMB(1, 300, nullptr), 0);
    ASSERT_EQ(mountPaths.setFileMarkerBySideId(1001, 7, nullptr), 0);
    EXPECT_EQ(mountPaths.setMaxDataToWrite(99, 1, nullptr), 0);
    const MMMountPath_t one = stored(1);
    EXPECT_EQ(one.MaxDataToWriteMB, 100);
    EXPECT_EQ(one.MagneticSpaceRsrvInMB, 200);
    EXPECT_EQ(one.MagneticChunkFileIncrSizeMB, 300);
    EXPECT_EQ(one.CurrentFileMarker, 7);
    EXPECT_EQ(stored(3).CurrentFileMarker, 7);
    EXPECT_EQ(stored(2).CurrentFileMarker, 0);
}

// The case table: lowering the bound, 4 → 2, marks volumes 1 and 2 full and leaves volume 3.
// Raising it, setting it from -1, or keeping it equal marks nothing.
TEST_F(Writers, LoweringTheBoundMarksTheActiveVolumesOfThePathsMediaFullFirst) {
    // Path 1 stands on media 1001: an active, an appendable and an idle volume.
    sql("INSERT INTO MMVolume (VolumeId, MediaId, MediaSideId, RecordingFormatId, VolumeFlags, Attributes, "
        "VolumeFullReason) VALUES (1, 1001, 1001, 10001, 1, 0, 0), (2, 1001, 1001, 10001, 7, 0, 0), (3, 1001, 1001, "
        "10001, 5, 0, 0)");
    // For each volume, 2 when it now carries VolumeFlags 2 with full reason 42000, otherwise 0.
    auto flags = [&] {
        std::vector<int> out;
        for (int id : {1, 2, 3}) {
            const std::string where = "VolumeId = " + n(id) + " AND VolumeFlags = 2 AND VolumeFullReason = 42000";
            out.push_back(rows<MMVolume>(where.c_str()) == 1 ? 2 : 0);
        }
        return out;
    };
    struct Case {
        int from;
        int to;
        std::vector<int> full;  // per volume: 2 marked full with 42000, 0 left
    };
    for (const Case& c : {Case{4, 2, {2, 2, 0}}, Case{2, 4, {0, 0, 0}}, Case{-1, 3, {0, 0, 0}}, Case{3, 3, {0, 0, 0}}}) {
        // The volumes are restored before each case so that the cases do not see each other's
        // marks.
        sql("UPDATE MMVolume SET VolumeFlags = (CASE VolumeId WHEN 1 THEN 1 WHEN 2 THEN 7 ELSE 5 END), "
            "VolumeFullReason = 0");
        sql("UPDATE MMMountPath SET MaxConcurrentWriters = " + n(c.from) + " WHERE MountPathId = 1");
        ASSERT_EQ(mountPaths.setMaxWriters(1, c.to, nullptr), 0) << c.from << " -> " << c.to;
        EXPECT_EQ(stored(1).MaxConcurrentWriters, c.to);
        EXPECT_EQ(flags(), c.full) << c.from << " -> " << c.to;
    }
    EXPECT_EQ(mountPaths.setMaxWriters(99, 1, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

// After a free, path 1 keeps its row with 0 writers and path 2, the non-magnetic one, is gone.
TEST_F(Writers, FreeAllRemovesNonMagneticPathsAndZeroesTheRest) {
    sql("UPDATE MMMountPath SET NumberOfWriters = 3");
    ASSERT_EQ(mountPaths.freeAllMountPaths(nullptr), 0);
    EXPECT_EQ(writers(1), 0);
    EXPECT_EQ(rows<MMMountPath>(), 1);
    EXPECT_EQ(rows<MMMountPath>("MountPathId = 2"), 0);
}

// An injected update failure rolls back the whole call: both rows remain and path 1 still has 3
// writers. The deletes and updates therefore share one transaction.
TEST_F(Writers, FreeAllRollsBackItsOwnTransactionOnFailure) {
    sql("UPDATE MMMountPath SET NumberOfWriters = 3");
    db::injectFailure("MMMountPath", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(mountPaths.freeAllMountPaths(nullptr), -1);
    EXPECT_EQ(rows<MMMountPath>(), 2);
    EXPECT_EQ(writers(1), 3);
}

// The device is checked before the controller. A device that is both disabled and broken reports
// disabled. With no controller row for client 10 the call fails. With a controller it returns 0
// and its id 77, and the path is available only when the controller is both enabled and
// accessible.
TEST_F(Writers, DiskAvailabilityChecksTheDeviceThenTheHostsController) {
    addMountPath(5, 2, 1, 50);
    struct Case {
        const char* name;
        int enabled, broken;
        bool controller;
        int controllerEnabled, accessible;
        int answer, status;
        bool available;
    };
    const Case cases[] = {
        {"disabled and broken", 0, 1, true, 1, 1, -1, MM_STATUS_DEVICE_DISABLED, false},
        {"broken", 1, 1, true, 1, 1, -1, MM_STATUS_DEVICE_BROKEN, false},
        {"no controller", 1, 0, false, 1, 1, -1, MM_STATUS_NO_DEVICE_CONTROLLER, false},
        {"accessible", 1, 0, true, 1, 1, 0, 0, true},
        {"inaccessible", 1, 0, true, 1, 0, 0, 0, false},
        {"controller disabled", 1, 0, true, 0, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        sql("DELETE FROM MMDeviceController");
        sql("UPDATE MMDevice SET DeviceEnabled = " + n(c.enabled) + ", DeviceBroken = " + n(c.broken));
        int controllerId = 0;
        if (c.controller) {
            sql("INSERT INTO MMDeviceController (DeviceControllerId, ClientId, DeviceId, DeviceControllerEnabled, "
                "DeviceAccessible) VALUES (77, 10, 50, " +
                n(c.controllerEnabled) + ", " + n(c.accessible) + ")");
            controllerId = 77;
        }
        // Both outputs start at values the call must overwrite, so the asserts prove they were
        // written. On failure id becomes 0.
        bool available = !c.available;
        int id = -1;
        EXPECT_EQ(mountPaths.isDiskAvailableForHost(5, 10, available, id, nullptr), c.answer) << c.name;
        EXPECT_EQ(available, c.available) << c.name;
        if (c.answer != 0) {
            EXPECT_EQ(mountPaths.getErrorCode(), c.status) << c.name;
            EXPECT_EQ(id, 0) << c.name;
        } else {
            EXPECT_EQ(id, controllerId) << c.name;
        }
    }
}

class Candidates : public MountPathTest {
protected:
    void SetUp() override {
        MountPathTest::SetUp();
        addLibrary(1);
        for (int id = 1; id <= 5; ++id) addMountPath(id, 0, 1);
        // Last backups: 1 newest; 2 and 3 tie (3 has fewer writers); 4 offline; 5 disabled.
        sql("UPDATE MMMedia SET LastBackupTime = CASE MediaId WHEN 1001 THEN 500 WHEN 1004 THEN 50 WHEN 1005 THEN 40 "
            "ELSE 100 END");
        sql("UPDATE MMMountPath SET NumberOfWriters = 2 WHERE MountPathId = 2");
        sql("UPDATE MMMountPath SET IsOffline = 1 WHERE MountPathId = 4");
        sql("UPDATE MMMountPath SET IsEnabled = 0 WHERE MountPathId = 5");
    }
    // Adds a resource row for the media in the given master pool. The round-robin tests treat such
    // media as held by writers.
    void reserveForWriting(int mediaId, int masterPool) {
        sql("INSERT INTO MMResource (MediaId, MasterPoolId, ReservationType) VALUES (" + n(mediaId) + ", " +
            n(masterPool) + ", 2)");
    }
};

// Paths 4 and 5 drop out. The rest are ordered by oldest backup. Paths 2 and 3 tie at 100, and 3
// comes first because it has 0 writers against 2's 2. Path 1, at 500, is last.
TEST_F(Candidates, SortedListTakesEnabledOnlinePathsOldestBackupFirst) {
    MMMountPath_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(mountPaths.getEnabledListSorted(1, list, count, nullptr), 0);
    EXPECT_EQ(ids(list, count), (std::vector<int>{3, 2, 1}));
}

// Path 5 is disabled and still listed among the unreserved ones, so here only being offline keeps
// an unreserved path out.
TEST_F(Candidates, RoundRobinListsUnreservedOnlinePathsThenWriterHeldOnes) {
    reserveForWriting(1004, 1);  // offline, but held by writers: listed
    reserveForWriting(1002, 1);
    MMMountPath_t* list = nullptr;
    int count = 0;
    ASSERT_EQ(mountPaths.getMountPathListForRoundRobin(1, 1, list, count, nullptr), 0)
        << mountPaths.getLastErrorText();
    // Unreserved media 1005 (40), 1003 (100), 1001 (500); then the held media 1002, 1004.
    EXPECT_EQ(ids(list, count), (std::vector<int>{5, 3, 1, 2, 4}));

    // With nothing reserved and every path offline, the call succeeds with an empty list, a null
    // pointer and a count of 0.
    sql("DELETE FROM MMResource");
    sql("UPDATE MMMountPath SET IsOffline = 1");
    ASSERT_EQ(mountPaths.getMountPathListForRoundRobin(1, 1, list, count, nullptr), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

// When the fetch of writer-held media fails, the call reports a fetch failure and leaves the list
// null and the count 0.
TEST_F(Candidates, RoundRobinFailuresFreeTheList) {
    reserveForWriting(1002, 1);
    db::injectFailure("MMS2GetMediaRsvdByWriters", 1105, {.operations = db::Op::Fetch});
    MMMountPath_t* list = nullptr;
    int count = -1;
    EXPECT_EQ(mountPaths.getMountPathListForRoundRobin(1, 1, list, count, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);

    // An unreserved media without a mount path fails the list.
    db::clearInjectedFailures();
    // Media 9 has no mount path. It is unreserved and online in the library, so building the list
    // fails with row-not-found.
    addDiskMedia(9, 1);
    EXPECT_EQ(mountPaths.getMountPathListForRoundRobin(1, 1, list, count, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
    EXPECT_EQ(list, nullptr);
}

TEST_F(Candidates, SpaceRefreshSendsTheIdsInAscendingOrder) {
    std::vector<std::string> sent;
    db::registerProcedure("MMUpdateSpaceInfoForSamePathMPs", [&](db::ProcedureCall& call) {
        sent.push_back(db::asText(call.input(0)));
        return db::ProcedureResult{.rc = 0, .rows = {{std::string("1")}}, .error = {}};
    });
    CaptureLog log;
    ASSERT_EQ(mountPaths.updateSpaceInfoForSamePathMPs({12, 5}, nullptr), 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "<r><h MPId=\"5\" /><h MPId=\"12\" /></r>");
    EXPECT_TRUE(log.contains("Updated space for MPs pointing to same dirname for Librares: [1]."));
    ASSERT_EQ(mountPaths.updateSpaceInfoForSamePathMPs({}, nullptr), 0);
    EXPECT_EQ(sent[1], "<r></r>");
    db::unregisterProcedure("MMUpdateSpaceInfoForSamePathMPs");
}

// The library ids the procedure returns are logged in brackets. An injected failure makes the call
// return -1 with a fetch-failed status and logs the database code.
TEST_F(Candidates, SpaceRefreshNamesTheLibrariesOrFailsWith259) {
    CaptureLog log;
    ASSERT_EQ(mountPaths.updateSpaceInfoForSamePathMPs({1, 2}, nullptr), 0);
    EXPECT_TRUE(log.contains("for Librares: [1]."));
    db::injectFailure("MMUpdateSpaceInfoForSamePathMPs", 1105);
    EXPECT_EQ(mountPaths.updateSpaceInfoForSamePathMPs({1}, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_FETCH_FAILED);
    EXPECT_TRUE(log.contains("Failed to update space for MPs pointing to same dirname... DB err [1105]."));
}

}  // namespace
}  // namespace mmdb::test
