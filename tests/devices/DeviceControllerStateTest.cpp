// Device controller setters: the SCSI reservation kept to one controller per device, flags by
// number or by host and device, attribute bits, mount state by SNR volume, enable and disable.
#include <string>

#include "Platform/DB/FailureSeam.h"
#include "tests/devices/DeviceFixture.h"

namespace mmdb::test {
namespace {

// Devices 7 and 8 exist in every test, so each test only adds controllers.
class DeviceControllerState : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        addDevice(7);
        addDevice(8);
    }
    // The sum of the flags over a device's controllers. With 0 and 1 values, a sum of 1 means
    // exactly one controller holds the reservation.
    long long reservedOn(int deviceId) {
        return scalar("SELECT SUM(VolumeScsiReserved) FROM MMDeviceController WHERE DeviceId = " + n(deviceId));
    }
};

TEST_F(DeviceControllerState, ReservingAControllerReleasesEveryOtherControllerOfItsDeviceOnly) {
    const int a = addController(5, 7);
    const int b = addController(6, 7);
    const int elsewhere = addController(6, 8);
    // b on device 7 and elsewhere on device 8 start reserved, so a release that spread past device
    // 7 would show on elsewhere.
    sql("UPDATE MMDeviceController SET VolumeScsiReserved = 1 WHERE DeviceControllerId IN (" + n(b) + ", " +
        n(elsewhere) + ")");

    // Reserving a clears b, which shares device 7, and leaves elsewhere at 1.
    ASSERT_EQ(controllers.setDeviceScsiReserved(a, 1, nullptr), 0);
    EXPECT_EQ(controllerColumn(a, "VolumeScsiReserved"), 1);
    EXPECT_EQ(controllerColumn(b, "VolumeScsiReserved"), 0);
    EXPECT_EQ(controllerColumn(elsewhere, "VolumeScsiReserved"), 1);

    // By host and device: the reservation moves to host 6.
    ASSERT_EQ(controllers.setDeviceScsiReserved(7, 6, 1, nullptr), 0);
    // The four-argument form takes device 7 and host 6. It clears a and leaves exactly one
    // reservation on device 7.
    EXPECT_EQ(controllerColumn(a, "VolumeScsiReserved"), 0);
    EXPECT_EQ(controllerColumn(b, "VolumeScsiReserved"), 1);
    EXPECT_EQ(reservedOn(7), 1);

    // Value 0 changes this controller alone and reads nothing (the read would fail).
    db::injectFailure("MMS2GetDeviceControllerInfoByDevCtrlId", 1105, {.operations = db::Op::Any, .failCount = 9});
    ASSERT_EQ(controllers.setDeviceScsiReserved(b, 0, nullptr), 0);
    // A sum of 0 shows b was released and nothing else on device 7 was reserved.
    EXPECT_EQ(reservedOn(7), 0);
}

TEST_F(DeviceControllerState, AFailedReleaseOfTheDeviceAnswers289AndReservesNothing) {
    const int a = addController(5, 7);
    const int b = addController(6, 7);
    sql("UPDATE MMDeviceController SET VolumeScsiReserved = 1 WHERE DeviceControllerId = " + n(b));
    // Every update of the table fails, so clearing b fails before a can be reserved. The call
    // answers status 289.
    db::injectFailure("MMDeviceController", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(controllers.setDeviceScsiReserved(a, 1, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 289);
    // The failure is armed again before the host-and-device form is tried.
    db::injectFailure("MMDeviceController", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(controllers.setDeviceScsiReserved(7, 5, 1, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 289);
    db::clearInjectedFailures();
    // After clearing the failures, a is still 0 and b still 1, so neither call wrote anything.
    EXPECT_EQ(controllerColumn(a, "VolumeScsiReserved"), 0);
    EXPECT_EQ(controllerColumn(b, "VolumeScsiReserved"), 1);
}

TEST_F(DeviceControllerState, ReservingForAMissingControllerAnswersItsStatusAndWritesNothing) {
    const int a = addController(5, 7);
    sql("UPDATE MMDeviceController SET VolumeScsiReserved = 1");
    // Host 9 has no controller on device 7, so the call leaves 319.
    EXPECT_EQ(controllers.setDeviceScsiReserved(7, 9, 1, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 319);
    EXPECT_EQ(controllers.setDeviceScsiReserved(999, 1, nullptr), -1);  // by a number no controller has
    EXPECT_EQ(controllers.getErrorCode(), 261);
    // a keeps the 1 set above, so neither failed call released anything.
    EXPECT_EQ(controllerColumn(a, "VolumeScsiReserved"), 1);
}

TEST_F(DeviceControllerState, FlagsAreAddressedByNumberOrByHostAndDevice) {
    const int a = addController(5, 7, "", 0, "", 0x4);
    const int b = addController(6, 7, "", 0, "", 0x8);
    // 99 marks flags, to show which calls write it.
    int flags = 99;
    // Controller 0 and host 0 identify nothing. The call fails, leaves flags at 99 and sets no
    // status.
    EXPECT_EQ(controllers.getDeviceControllerFlags(0, 7, 0, flags, nullptr), -1);
    EXPECT_EQ(flags, 99);
    EXPECT_EQ(controllers.getErrorCode(), 0);

    ASSERT_EQ(controllers.getDeviceControllerFlags(a, 0, 0, flags, nullptr), 0);
    EXPECT_EQ(flags, 0x4);
    // Addressed by device 7 and host 6, the write reaches only b. a keeps 0x4.
    ASSERT_EQ(controllers.setDeviceControllerFlags(0, 7, 6, 0x9, nullptr), 0);
    EXPECT_EQ(controllerColumn(b, "UseCount"), 0x9);
    EXPECT_EQ(controllerColumn(a, "UseCount"), 0x4);

    // Unlike the call with nothing identified, a missing id sets flags to 0 and leaves status 261.
    EXPECT_EQ(controllers.getDeviceControllerFlags(999, 0, 0, flags, nullptr), -1);
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(controllers.getErrorCode(), 261);
}

TEST_F(DeviceControllerState, MountedAndAccessibleAreWrittenByNumberOrByDeviceAndHost) {
    const int a = addController(5, 7);
    const int b = addController(6, 7);
    const int c = addController(5, 8);
    // Both setters take a controller id, or a device then a host. For example, (8, 5, 3) reaches
    // c.
    ASSERT_EQ(controllers.setDeviceMounted(a, 2, nullptr), 0);
    ASSERT_EQ(controllers.setDeviceMounted(7, 6, 1, nullptr), 0);
    ASSERT_EQ(controllers.setVolumeAccessible(a, 0, nullptr), 0);
    ASSERT_EQ(controllers.setVolumeAccessible(8, 5, 3, nullptr), 0);
    EXPECT_EQ(controllerColumn(a, "DeviceMounted"), 2);
    EXPECT_EQ(controllerColumn(b, "DeviceMounted"), 1);
    EXPECT_EQ(controllerColumn(c, "DeviceMounted"), 0);
    EXPECT_EQ(controllerColumn(a, "DeviceAccessible"), 0);
    // b was never given an accessible value, so it keeps the 1 that addController writes.
    EXPECT_EQ(controllerColumn(b, "DeviceAccessible"), 1);
    EXPECT_EQ(controllerColumn(c, "DeviceAccessible"), 3);
    DeviceMountStatus status = DEVICE_NOT_MOUNTED;
    ASSERT_EQ(controllers.getDeviceMountStatus(a, status, nullptr), 0);
    // A DeviceMounted value of 2 reads back as DEVICE_MOUNTED_RESERVED.
    EXPECT_EQ(status, DEVICE_MOUNTED_RESERVED);
    // A missing controller answers -1 and leaves status as it was.
    EXPECT_EQ(controllers.getDeviceMountStatus(999, status, nullptr), -1);
    EXPECT_EQ(status, DEVICE_MOUNTED_RESERVED);
    // No matching controller: success, nothing written.
    EXPECT_EQ(controllers.setDeviceMounted(9, 5, 1, nullptr), 0);
}

TEST_F(DeviceControllerState, AttributeBitsAreSetThenCleared) {
    const int a = addController(5, 7);
    sql("UPDATE MMDeviceController SET RMStatus = 1");
    // Bits 0x6 are set and 0x4 cleared: 1 | 0x6 = 0x7, and 0x7 with 0x4 cleared leaves 0x3.
    ASSERT_EQ(controllers.setDeviceControllerAttributes(5, 7, 0x4 | 0x2, 0x4, nullptr), 0);
    EXPECT_EQ(controllerColumn(a, "RMStatus"), 0x3);
    // Host 9 has no controller on device 7, so the call answers -1 with 319.
    EXPECT_EQ(controllers.setDeviceControllerAttributes(9, 7, 1, 0, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 319);
}

TEST_F(DeviceControllerState, MountStateBySnrVolumeReachesEveryControllerOrNoneWith319Left) {
    const int a = addController(5, 7);
    const int b = addController(6, 8);
    sql("UPDATE MMDeviceController SET SNRVolumeId = 44");
    ASSERT_EQ(controllers.setDeviceMountedBySNRVolumeId(44, 2, nullptr), 0);
    EXPECT_EQ(controllerColumn(a, "DeviceMounted"), 2);
    EXPECT_EQ(controllerColumn(b, "DeviceMounted"), 2);

    // Volume 45 matches no controller. The call still answers 0 but leaves status 319.
    EXPECT_EQ(controllers.setDeviceMountedBySNRVolumeId(45, 1, nullptr), 0);
    EXPECT_EQ(controllers.getErrorCode(), 319);

    MMDeviceController_t row;
    sql("UPDATE MMDeviceController SET VolumeScsiReserved = 1 WHERE DeviceControllerId = " + n(b));
    // b is now reserved and mounted with 2, so it is the row found for device 8.
    ASSERT_EQ(controllers.getMountedAndScsiReservedForDevice(8, row, nullptr), 0);
    EXPECT_EQ(row.DeviceControllerId, b);
    bool mounted = true;
    // isDeviceMountedOnHost reports false for b even though its DeviceMounted is 2.
    ASSERT_EQ(controllers.isDeviceMountedOnHost(b, mounted, nullptr), 0);
    EXPECT_FALSE(mounted);
}

TEST_F(DeviceControllerState, EnableAndDisableWriteOnlyAChangeAndFailOnAMissingController) {
    const int a = addController(5, 7);
    db::watchStatements(true);
    // addController already wrote enabled 1, so enabling issues no update statement.
    ASSERT_EQ(controllers.setEnabled(a, nullptr), 0);
    for (const auto& statement : db::watchedStatements()) EXPECT_NE(statement.operation, db::Op::Update);
    ASSERT_EQ(controllers.setDisabled(a, nullptr), 0);
    EXPECT_EQ(controllerColumn(a, "DeviceControllerEnabled"), 0);
    bool online = true;
    ASSERT_EQ(controllers.isControllerOnline(a, online, nullptr), 0);
    EXPECT_FALSE(online);
    // A missing controller answers -1 with 261.
    EXPECT_EQ(controllers.setEnabled(999, nullptr), -1);
    EXPECT_EQ(controllers.getErrorCode(), 261);

    MMDeviceController_t row;
    // Enabled alone does not make a row online: with DeviceAccessible 2, the row overload reports
    // false.
    row.DeviceControllerEnabled = 1;
    row.DeviceAccessible = 2;
    controllers.isControllerOnline(row, online);
    EXPECT_FALSE(online);

    // Writing access 0 does not overwrite: after the read-write access is set to 6, a second write
    // of 0 leaves 6 in place.
    ASSERT_EQ(controllers.setDeviceAccess(a, 0, nullptr), 0);
    ASSERT_EQ(controllers.setDeviceControllerRWAccess(a, 6, nullptr), 0);
    ASSERT_EQ(controllers.setDeviceAccess(a, 0, nullptr), 0);
    EXPECT_EQ(controllerColumn(a, "DeviceAccessType"), 6);
    ASSERT_EQ(controllers.setDeviceAccess(a, 1, nullptr), 0);  // 1 is the lowest value written
    EXPECT_EQ(controllerColumn(a, "DeviceAccessType"), 1);
}

}  // namespace
}  // namespace mmdb::test
