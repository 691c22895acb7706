// Whether a host may reserve a mount path's device for a job (a decision table over the media's
// reservations, the host's controller and the job's holdings), and device removal with its
// properties and the client group's storage-pool setting.
#include <string>

#include "MediaManager/DBInterface/MMDeviceDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/devices/DeviceFixture.h"

namespace mmdb::test {
namespace {

// Fixture whose helpers plant rows straight into the tables the device code reads, so each test
// can set up reservations, holdings, device properties and group settings without going through
// MMDeviceDB.
class DeviceRemoval : public DeviceTest {
protected:
    // interrupted defaults to 0; the decision table shows that a row with 1 does not stop another
    // host, as in the "interrupted job ignored" case.
    void addReservation(int reservationId, int mediaId, int hostId, int interrupted = 0) {
        sql("INSERT INTO MMResource (ReservationId, MediaId, ClientId, HasJobInterrupted) VALUES (" + n(reservationId) +
            ", " + n(mediaId) + ", " + n(hostId) + ", " + n(interrupted) + ")");
    }
    // The holding's RCID (its key, drawn by no database) is the reservation's id.
    void addHolding(int reservationId, long long jobId) {
        // Splits the job id into two 32-bit halves, so kBigJob 0x180000005 gives high 1 and low 5.
        // The shift works on the unsigned value and the low half passes through unsigned int, so
        // both halves keep their bit patterns.
        const auto high = static_cast<int>(static_cast<unsigned long long>(jobId) >> 32);
        const auto low = static_cast<int>(static_cast<unsigned int>(jobId & 0xFFFFFFFF));
        sql("INSERT INTO MMResourceToJob (RCID, ReservationId, JobId_h, JobId_l) VALUES (" + n(reservationId) + ", " +
            n(reservationId) + ", " + n(high) + ", " + n(low) + ")");
    }
    // Rows go in with EntityType 8, the same type properties() counts, so a property added here is
    // one the removal tests expect to see deleted or kept.
    void addProperty(int deviceId, const std::string& name, int value) {
        sql("INSERT INTO MMEntityProp (EntityId, EntityType, propertyName, propDataType, intVal, TarrovinId) VALUES (" +
            n(deviceId) + ", 8, " + q(name) + ", 1, " + n(value) + ", 2)");
    }
    // Stored with entityType 28 under the group's id, the same pair storagePool() selects by; the
    // value is text, "true" or "false".
    void addStoragePoolSetting(int groupId, const std::string& value) {
        sql("INSERT INTO APP_AdvanceSettings (entityId, keyName, relativePath, value, enabled, entityType) VALUES (" +
            n(groupId) + ", 'StoragePool', 'QuenwoldDB.RevevEzuze', " + q(value) + ", 1, 28)");
    }
    std::string storagePool(int groupId) {
        return text("SELECT value FROM APP_AdvanceSettings WHERE entityType = 28 AND entityId = " + n(groupId));
    }
    long long properties(int deviceId) {
        return scalar("SELECT COUNT(*) FROM MMEntityProp WHERE EntityType = 8 AND EntityId = " + n(deviceId));
    }
    // Shared by all the checks of one test, so getErrorCode reads whatever the last call on it
    // left.
    MMDeviceDB devices{logger};
};

TEST_F(DeviceRemoval, ReservabilityDecisionTable) {
    // kBigJob + 1 keeps high half 1 but has low half 6, so the "another job holds it" case is
    // refused only because the low halves differ.
    constexpr long long kBigJob = 0x180000005LL;  // above 2^32: matched by both halves
    struct Case {
        const char* name;
        int reservationHost;  // 0: no reservation
        int interrupted;
        bool controller;
        int scsiReserved;
        long long heldByJob;  // 0: no holding
        MmStatus answer;
        bool canReserve;
        int status;
    };
    // Traces: a reservation by host 6 on a SCSI-reserved controller refuses host 5 with 457, while
    // the same reservation made by host 5 is allowed. Host 6's reservation flagged interrupted is
    // also allowed. Without a controller the call fails with -1 and 319, even for host 5's own
    // reservation.
    const Case cases[] = {
        {"no reservation", 0, 0, true, 0, 0, 0, true, 0},
        {"another host", 6, 0, true, 1, 0, 0, false, 457},
        {"SCSI-reserved controller", 5, 0, true, 1, 0, 0, true, 0},
        {"the job holds it", 5, 0, true, 0, kBigJob, 0, true, 0},
        {"another job holds it", 5, 0, true, 0, kBigJob + 1, 0, false, 457},
        {"no controller", 5, 0, false, 0, 0, -1, false, 319},
        {"interrupted job ignored", 6, 1, true, 0, 0, 0, true, 0},
    };
    // path is used as the device id and the mount path id, and it offsets reservation ids to
    // 100+path and media ids to 1000+path, so no two cases share rows.
    int path = 0;
    for (const Case& c : cases) {
        ++path;
        addDevice(path);
        addMountPath(path, path);
        if (c.controller) {
            const int id = addController(5, path);
            sql("UPDATE MMDeviceController SET VolumeScsiReserved = " + n(c.scsiReserved) +
                " WHERE DeviceControllerId = " + n(id));
        }
        // The reservation's MediaId 1000+path equals the MediaSideId set below, which is how the
        // call finds it.
        if (c.reservationHost != 0) addReservation(100 + path, 1000 + path, c.reservationHost, c.interrupted);
        if (c.heldByJob != 0) addHolding(100 + path, c.heldByJob);
        MMMountPath_t mountPath;
        mountPath.MountPathId = path;
        mountPath.MediaSideId = 1000 + path;
        // A new object per case, so getErrorCode shows this case's status and not one left by the
        // case before.
        MMDeviceDB fresh(logger);
        // Starts at the opposite of the expected value, so the check below fails unless the call
        // writes canReserve.
        bool canReserve = !c.canReserve;
        EXPECT_EQ(fresh.canDeviceBeReservedByHost(kBigJob, mountPath, 5, canReserve), c.answer) << c.name;
        EXPECT_EQ(canReserve, c.canReserve) << c.name;
        EXPECT_EQ(fresh.getErrorCode(), c.status) << c.name;
    }
    // Mount path 99 has no device row, so the call fails with -1 and 261.
    MMMountPath_t unlinked;
    unlinked.MountPathId = 99;
    bool canReserve = false;
    EXPECT_EQ(devices.canDeviceBeReservedByHost(1, unlinked, 5, canReserve), -1);
    EXPECT_EQ(devices.getErrorCode(), 261);
}

TEST_F(DeviceRemoval, RemovalClearsPropertiesAndTheGroupsStoragePool) {
    // Device 1 has no DeviceClientGroup property, and its one property is still there after
    // removal.
    addDevice(1);  // without a group
    addProperty(1, "DeviceDisperseFactor", 2);
    ASSERT_EQ(devices.removeDevice(1, nullptr), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDevice WHERE DeviceId = 1"), 0);
    EXPECT_EQ(properties(1), 1);

    // Group 40 has no setting row; removal still succeeds and both properties go.
    addDevice(2);  // group 40 without a setting row
    addProperty(2, "DeviceClientGroup", 40);
    addProperty(2, "DeviceRedundancyFactor", 3);
    ASSERT_EQ(devices.removeDevice(2, nullptr), 0);
    EXPECT_EQ(properties(2), 0);

    addDevice(3);  // group 41 marked as a storage pool
    addProperty(3, "DeviceClientGroup", 41);
    addStoragePoolSetting(41, "true");
    addStoragePoolSetting(42, "true");
    // Only the device's own group, 41, is set to "false"; group 42 keeps "true".
    ASSERT_EQ(devices.uninstallDevice(3, nullptr), 0);
    EXPECT_EQ(storagePool(41), "false");
    EXPECT_EQ(storagePool(42), "true");

    // No device row: the properties of the number still go.
    addProperty(4, "DeviceClientGroup", 42);
    // Device 4 never had a row, yet its properties are deleted and its group 42 is set to "false",
    // so this part of removal does not depend on finding the device.
    ASSERT_EQ(devices.removeDevice(4, nullptr), 0);
    EXPECT_EQ(properties(4), 0);
    EXPECT_EQ(storagePool(42), "false");
}

TEST_F(DeviceRemoval, AFailedPropertyDeleteRollsBackTheRowAndTheSetting) {
    addDevice(3);
    addProperty(3, "DeviceClientGroup", 41);
    addStoragePoolSetting(41, "true");
    // Lets the first delete on MMEntityProp through and fails the next one, so the failure lands
    // partway through the uninstall.
    db::injectFailure("MMEntityProp", 1105, {.operations = db::Op::Delete, .passFirst = 1});
    EXPECT_EQ(devices.uninstallDevice(3, nullptr), -1);
    db::clearInjectedFailures();
    // After the -1 the device row, the "true" setting and the property are all present, so nothing
    // the call did before the failure remains.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDevice WHERE DeviceId = 3"), 1);
    EXPECT_EQ(storagePool(41), "true");
    EXPECT_EQ(properties(3), 1);

    // With the caller's transaction nothing is committed or rolled back here.
    DBtran tran;
    ASSERT_EQ(tran.startTran(), 0);
    // Succeeds inside the caller's open transaction. The caller's rollback then restores the row
    // and the setting, so uninstallDevice committed nothing itself.
    ASSERT_EQ(devices.uninstallDevice(3, &tran), 0);
    tran.rollbackTran();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDevice WHERE DeviceId = 3"), 1);
    EXPECT_EQ(storagePool(41), "true");
}

}  // namespace
}  // namespace mmdb::test
