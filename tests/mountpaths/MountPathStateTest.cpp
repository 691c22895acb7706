// Mount paths: the enabled and online switches with the online event, the time stamp, and the
// Attribute bits.
#include <string>

#include "Platform/DB/FailureSeam.h"
#include "Platform/Error/MMS2BaseError.h"
#include "tests/mountpaths/MountPathFixture.h"
#include "tests/support/CaptureEvents.h"
#include "tests/support/FakeTimeSource.h"

namespace mmdb::test {
namespace {

class States : public MountPathTest {
protected:
    static constexpr std::time_t kNow = 5'000'000'000;  // beyond 32 bits
    void SetUp() override {
        MountPathTest::SetUp();
        addLibrary(1);
        sql("UPDATE MMLibrary SET AliasName = 'disk lib' WHERE LibraryId = 1");
        addMountPath(1, 0, 1);
        addMountPath(2, 1, 1);  // Centera
        sql("INSERT INTO MMCenteraInfo (CenteraId, FriendlyName) VALUES (9, 'cluster nine')");
        sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (2, 9, 0)");
        // The display-name procedure is not installed: the event falls back to the row's name or
        // the cluster's.
    }
    static int eventIdOf(int reason) {
        MMS2BaseError errors;
        std::string text;
        int id = 0;
        errors.GetMountPathOfflineString(static_cast<MountPathOfflineReason>(reason), text, id);
        return id;
    }
    FakeTimeSource clock{kNow};
};

TEST_F(States, TransitionsWriteOnlyWhenTheStateChanges) {
    CaptureEvents events;
    // Offline with a reason: state, reason, its event id and the time, no event.
    ASSERT_EQ(mountPaths.setOffline(1, MOUNTPATH_OFFLINE_REASON_BY_USER, nullptr), 0);
    MMMountPath_t row = stored(1);
    EXPECT_EQ(row.IsOffline, 1);
    EXPECT_EQ(row.OfflineReason, 3);
    EXPECT_EQ(row.MountPathOfflineReasonEventId, eventIdOf(3));
    EXPECT_EQ(row.OffLineTimeStamp, kNow);
    // Offline again with another reason later: nothing changes.
    clock.set(std::chrono::system_clock::from_time_t(kNow + 100));
    ASSERT_EQ(mountPaths.setOffline(1, MOUNTPATH_OFFLINE_REASON_NOT_ACCESSIBLE, nullptr), 0);
    row = stored(1);
    EXPECT_EQ(row.OfflineReason, 3);
    EXPECT_EQ(row.OffLineTimeStamp, kNow);
    EXPECT_TRUE(events.events().empty());

    // Online: reason 0 with its event id, time kept, the online event.
    ASSERT_EQ(mountPaths.setOnline(1, nullptr), 0);
    row = stored(1);
    EXPECT_EQ(row.IsOffline, 0);
    EXPECT_EQ(row.OfflineReason, 0);
    EXPECT_EQ(row.MountPathOfflineReasonEventId, eventIdOf(0));
    EXPECT_EQ(row.OffLineTimeStamp, kNow);
    ASSERT_EQ(events.events().size(), 1u);
    const auto event = events.events()[0];
    EXPECT_EQ(event.messageId, 0x2000004C);
    EXPECT_EQ(event.flags, 256);
    EXPECT_EQ(event.libraryId, 1);
    EXPECT_EQ(event.mediaId, 1001);
    ASSERT_EQ(event.arguments.size(), 2u);
    EXPECT_EQ(event.arguments[0].bytes, "path1");
    EXPECT_EQ(event.arguments[1].bytes, "disk lib");
    ASSERT_EQ(mountPaths.setOnline(1, nullptr), 0);
    EXPECT_EQ(events.events().size(), 1u);

    // Disable stamps the time; enable keeps it and announces the path.
    ASSERT_EQ(mountPaths.setDisabled(1, nullptr), 0);
    EXPECT_EQ(stored(1).IsEnabled, 0);
    EXPECT_EQ(stored(1).OffLineTimeStamp, kNow + 100);
    EXPECT_EQ(events.events().size(), 1u);
    clock.set(std::chrono::system_clock::from_time_t(kNow + 200));
    ASSERT_EQ(mountPaths.setEnabled(1, nullptr), 0);
    EXPECT_EQ(stored(1).IsEnabled, 1);
    EXPECT_EQ(stored(1).OffLineTimeStamp, kNow + 100);
    EXPECT_EQ(events.events().size(), 2u);
    ASSERT_EQ(mountPaths.setEnabled(1, nullptr), 0);
    EXPECT_EQ(events.events().size(), 2u);

    EXPECT_EQ(mountPaths.setEnabled(99, nullptr), -1);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(States, AFailedTimeStampRollsBackDisableAndOffline) {
    db::injectFailure("MMMountPath", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(mountPaths.setDisabled(1, nullptr), -1);
    EXPECT_EQ(stored(1).IsEnabled, 1);
    db::injectFailure("MMMountPath", 1105, {.operations = db::Op::Update, .passFirst = 1});
    EXPECT_EQ(mountPaths.setOffline(1, MOUNTPATH_OFFLINE_REASON_BY_USER, nullptr), -1);
    EXPECT_EQ(stored(1).IsOffline, 0);
    EXPECT_EQ(stored(1).OfflineReason, 0);
}

TEST_F(States, TheEventIsBestEffortAndNamesCenteraPathsByTheirCluster) {
    CaptureEvents events;
    sql("UPDATE MMMountPath SET IsOffline = 1");
    ASSERT_EQ(mountPaths.setOnline(2, nullptr), 0);
    ASSERT_EQ(events.events().size(), 1u);
    EXPECT_EQ(events.events()[0].arguments[0].bytes, "cluster nine");

    // The library cannot be read: the path still comes online, no event, 261 left.
    db::injectFailure("MMLibrary", 1105, {.operations = db::Op::Open});
    ASSERT_EQ(mountPaths.setOnline(1, nullptr), 0);
    EXPECT_EQ(stored(1).IsOffline, 0);
    EXPECT_EQ(events.events().size(), 1u);
    EXPECT_EQ(mountPaths.getErrorCode(), MM_STATUS_ROW_NOT_FOUND);
}

TEST_F(States, AttributeBitsChangeInsideTheStatement) {
    addDevice(60);
    addMountPath(3, 4, 1, 60);
    addMountPath(4, 4, 1);
    sql("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (4, 0, 60)");
    sql("UPDATE MMMountPath SET Attribute = 32 + 1 WHERE MountPathId = 3");
    sql("UPDATE MMMountPath SET Attribute = 16 WHERE MountPathId = 4");

    ASSERT_EQ(mountPaths.setUnsetMaintenanceFlagForMountPathRefreshByDeviceId(60, true, nullptr), 0);
    EXPECT_EQ(stored(3).Attribute, 32 + 16 + 1);
    EXPECT_EQ(stored(4).Attribute, 16);

    // Micro pruning is switched off between the read and the write: it stays off.
    ASSERT_EQ(mountPaths.disableMicroPruning(3, nullptr), 0);
    EXPECT_EQ(stored(3).Attribute, 16 + 1);
    ASSERT_EQ(mountPaths.setUnsetMaintenanceFlagForMountPathRefreshByDeviceId(60, false, nullptr), 0);
    EXPECT_EQ(stored(3).Attribute, 1);
    EXPECT_EQ(stored(4).Attribute, 0);

    // Clearing writes only flagged paths.
    db::injectFailure("MMMountPath", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(mountPaths.setUnsetMaintenanceFlagForMountPathRefreshByDeviceId(60, false, nullptr), 0);
    db::clearInjectedFailures();
    EXPECT_EQ(mountPaths.setUnsetMaintenanceFlagForMountPathRefreshByDeviceId(61, true, nullptr), 0);

    ASSERT_EQ(mountPaths.setAttribute(3, 7, nullptr), 0);
    EXPECT_EQ(stored(3).Attribute, 7);
    ASSERT_EQ(mountPaths.setMountPathType(3, MOUNTPATH_TYPE_CLOUD, nullptr), 0);
    EXPECT_EQ(stored(3).MountPathTypeId, 7);
}

}  // namespace
}  // namespace mmdb::test
