// Storage devices: adding and naming, the four state changes with their offline reason and
// events (also when the own transaction fails), counters, DRU bits and reads.
#include <string>
#include <vector>

#include "MediaManager/DBInterface/MMDeviceDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/FailureSeam.h"
#include "tests/devices/DeviceFixture.h"
#include "tests/support/CaptureEvents.h"

namespace mmdb::test {
namespace {

// Fixture holding one MMDeviceDB and a helper that reads a single MMDevice column of one device.
class DeviceState : public DeviceTest {
protected:
    // name is spliced into the SQL text, so callers pass only literal column names.
    long long column(int deviceId, const std::string& name) {
        return scalar("SELECT " + name + " FROM MMDevice WHERE DeviceId = " + n(deviceId));
    }
    MMDeviceDB devices{logger};
};

// Each row gives the starting enabled and broken flags, one operation, the expected flags and
// OfflineReason afterwards, and the expected event id, with 0 for none.
TEST_F(DeviceState, StateChangesOverEnabledAndBroken) {
    enum Op { Enable, Disable, Break, Mend };
    struct Case {
        int enabled, broken;
        Op op;
        int enabledAfter, brokenAfter, reasonAfter;  // reason -1: untouched (stays 7)
        int event;
    };
    // Traces: Enable on (0,0) gives (1,0), reason 0 and event 0x20000031, but Enable on (0,1)
    // gives (1,1), reason 1 and no event. Mend on (1,1) gives (1,0), reason 0 and the same
    // 0x20000031, while Mend on (0,1) changes only the reason. An event comes only when a device
    // moves into or out of being enabled and not broken. An operation that finds its target state
    // already set leaves reason 7 and raises nothing, and Disable never touches the reason.
    const Case cases[] = {
        {0, 0, Enable, 1, 0, 0, 0x20000031}, {0, 1, Enable, 1, 1, 1, 0},
        {1, 0, Enable, 1, 0, -1, 0},         {1, 0, Disable, 0, 0, -1, 0x20000032},
        {1, 1, Disable, 0, 1, -1, 0},        {0, 0, Disable, 0, 0, -1, 0},
        {1, 0, Break, 1, 1, 1, 0},           {1, 1, Break, 1, 1, -1, 0},
        {1, 1, Mend, 1, 0, 0, 0x20000031},   {0, 1, Mend, 0, 0, 0, 0},
        {1, 0, Mend, 1, 0, -1, 0},
    };
    int id = 0;
    for (const Case& c : cases) {
        ++id;
        // Each case gets its own device id and the alias diskN, which the event text must contain.
        addDevice(id, c.enabled, c.broken, "disk" + n(id));
        // 7 differs from the 0 and 1 the operations write, so a reason left untouched stays
        // visible.
        sql("UPDATE MMDevice SET OfflineReason = 7 WHERE DeviceId = " + n(id));
        // Declared inside the loop, so each case sees only its own events.
        CaptureEvents events;
        // Preset to -1, so an operation the switch misses fails the ASSERT below.
        MmStatus answer = -1;
        switch (c.op) {
            case Enable: answer = devices.setEnabled(id, nullptr); break;
            case Disable: answer = devices.setDisabled(id, nullptr); break;
            case Break: answer = devices.setBroken(id, nullptr); break;
            case Mend: answer = devices.setGood(id, nullptr); break;
        }
        const std::string name = "case " + n(id);
        ASSERT_EQ(answer, 0) << name;
        EXPECT_EQ(column(id, "DeviceEnabled"), c.enabledAfter) << name;
        EXPECT_EQ(column(id, "DeviceBroken"), c.brokenAfter) << name;
        EXPECT_EQ(column(id, "OfflineReason"), c.reasonAfter == -1 ? 7 : c.reasonAfter) << name;
        if (c.event == 0) {
            EXPECT_TRUE(events.events().empty()) << name;
        } else {
            ASSERT_EQ(events.events().size(), 1u) << name;
            EXPECT_EQ(events.events()[0].messageId, c.event) << name;
            EXPECT_NE(events.events()[0].text.find("disk" + n(id)), std::string::npos) << name;
        }
    }
}

TEST_F(DeviceState, AFailedUpdateOrCommitRollsTheOwnTransactionBackAndRaisesNothing) {
    addDevice(1, 0, 0);
    CaptureEvents events;
    // A failed update returns -1 with 289, and a failed commit returns 254. The device stays
    // disabled and neither failure raises an event.
    db::injectFailure("MMDevice", 1105, {.operations = db::Op::Update});
    EXPECT_EQ(devices.setEnabled(1, nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 289);
    db::clearInjectedFailures();
    db::injectFailure(db::kTransactionObject, 1105, {.operations = db::Op::Commit});
    EXPECT_EQ(devices.setEnabled(1, nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 254);
    EXPECT_EQ(column(1, "DeviceEnabled"), 0);
    EXPECT_TRUE(events.events().empty());

    // A device id with no row fails with 261.
    EXPECT_EQ(devices.setEnabled(99, nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 261);
}

TEST_F(DeviceState, UnsetOfflineReasonWritesNothingWhenTheDeviceCannotBeRead) {
    addDevice(1, 1, 1);
    // Device 1 is enabled and broken, and after unsetOfflineReason its stored reason is 1, the
    // value the table above gives a device that ends up broken.
    ASSERT_EQ(devices.setOfflineReason(1, DEVICE_OFFLINE_REASON_NONE, nullptr), 0);
    ASSERT_EQ(devices.unsetOfflineReason(1, nullptr), 0);
    EXPECT_EQ(column(1, "OfflineReason"), 1);
    sql("UPDATE MMDevice SET OfflineReason = 7");
    // While reads of MMDevice keep failing, the call returns -1 with 261 and the planted 7 is not
    // overwritten.
    db::injectFailure("MMDevice", 1105, {.operations = db::Op::Open, .failCount = 5});
    EXPECT_EQ(devices.unsetOfflineReason(1, nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 261);
    db::clearInjectedFailures();
    EXPECT_EQ(column(1, "OfflineReason"), 7);
}

// addDevice discards the given alias and names the row Device_<id>, writing the id into both
// row.DeviceId and id. DisplayDeviceTypeId follows DeviceTypeId 4, and the device starts disabled.
TEST_F(DeviceState, AddDeviceNamesTheRowAndAFailedNamingLeavesNoRow) {
    MMDevice_t row;
    row.DeviceTypeId = 4;
    std::snprintf(row.AliasName, sizeof row.AliasName, "%s", "ignored");
    int id = 0;
    ASSERT_EQ(devices.addDevice(row, id, nullptr), 0);
    EXPECT_EQ(id, row.DeviceId);
    EXPECT_EQ(std::string(row.AliasName), "Device_" + n(id));
    EXPECT_EQ(text("SELECT AliasName FROM MMDevice WHERE DeviceId = " + n(id)), "Device_" + n(id));
    EXPECT_EQ(column(id, "origTRId"), 2);
    EXPECT_EQ(column(id, "RMStatus"), -1);
    EXPECT_EQ(column(id, "DisplayDeviceTypeId"), 4);
    EXPECT_EQ(column(id, "DeviceEnabled"), 0);

    // installDevice adds an enabled device and keeps the DisplayDeviceTypeId 5 it was given.
    MMDevice_t installed;
    installed.DisplayDeviceTypeId = 5;
    ASSERT_EQ(devices.installDevice(installed, id, nullptr), 0);
    EXPECT_EQ(column(id, "DeviceEnabled"), 1);
    EXPECT_EQ(column(id, "DisplayDeviceTypeId"), 5);

    // The next number's name is taken: 316 and no row.
    sql("UPDATE MMDevice SET AliasName = 'Device_" + n(id + 1) + "' WHERE DeviceId = " + n(id));
    MMDevice_t clash;
    EXPECT_EQ(devices.addDevice(clash, id, nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 316);
    // Only the two earlier rows remain, so the row inserted before the naming failed does not
    // stay.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM MMDevice"), 2);

    MMDevice_t numbered;
    numbered.DeviceId = 3;
    // A row that already carries a DeviceId is refused with 103.
    EXPECT_EQ(devices.addDevice(numbered, id, nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 103);
}

TEST_F(DeviceState, RenameChecksNamesAndKeepsQuotesAndPercentAsData) {
    addDevice(1);
    addDevice(2, 1, 0, "taken");
    // The statuses in order: a taken name gives 316, a null name 109, an empty one 111 and 513
    // characters 112, while 512 characters are accepted.
    EXPECT_EQ(devices.renameDevice(1, "taken", nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 316);
    EXPECT_EQ(devices.renameDevice(1, nullptr, nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 109);
    EXPECT_EQ(devices.renameDevice(1, "", nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 111);
    EXPECT_EQ(devices.renameDevice(1, std::string(513, 'n').c_str(), nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 112);
    ASSERT_EQ(devices.renameDevice(1, std::string(512, 'n').c_str(), nullptr), 0);
    // The quote and %d are stored as data, so the row is found again by the same text.
    ASSERT_EQ(devices.renameDevice(1, "it's 100%d", nullptr), 0);
    MMDevice_t row;
    ASSERT_EQ(devices.getInfoByAliasName("it's 100%d", row, nullptr), 0);
    EXPECT_EQ(row.DeviceId, 1);
    ASSERT_EQ(devices.setDRUDeviceId(1, "dru'1%s", nullptr), 0);
    EXPECT_EQ(text("SELECT DRUDeviceId FROM MMDevice WHERE DeviceId = 1"), "dru'1%s");
    // A DRU device id of 257 characters is refused with 112.
    EXPECT_EQ(devices.setDRUDeviceId(1, std::string(257, 'd').c_str(), nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 112);
}

// Two calls of updateMounts with 3 leave 6, so each call adds to the stored count rather than
// replacing it.
TEST_F(DeviceState, CountersAndDruBitsChangeInTheStatement) {
    addDevice(1);
    ASSERT_EQ(devices.updateMounts(1, 3, nullptr), 0);
    ASSERT_EQ(devices.updateMounts(1, 3, nullptr), 0);
    ASSERT_EQ(devices.updateBackups(1, 2, nullptr), 0);
    EXPECT_EQ(column(1, "NumMountsLifeTime"), 6);
    addDevice(2);
    // Two rounds of restores 4, errors 5 and minutes 60 give 8, 10 and 120 on device 1. Device 2,
    // added in between, keeps zeros.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(devices.updateRestores(1, 4, nullptr), 0);
        ASSERT_EQ(devices.updateHardErrors(1, 5, nullptr), 0);
        ASSERT_EQ(devices.updateMinutesUsed(1, 60, nullptr), 0);
    }
    EXPECT_EQ(column(1, "NumRestoresLifeTime"), 8);
    EXPECT_EQ(column(1, "NumErrsLifeTime"), 10);
    EXPECT_EQ(column(1, "MinutesUsedLifeTime"), 120);
    EXPECT_EQ(column(2, "NumRestoresLifeTime") + column(2, "NumErrsLifeTime") + column(2, "MinutesUsedLifeTime"), 0);
    ASSERT_EQ(devices.setDeviceStatus(1, 12, nullptr), 0);
    ASSERT_EQ(devices.setDRUId(1, 3, nullptr), 0);
    EXPECT_EQ(column(1, "DeviceStatus"), 12);
    EXPECT_EQ(column(1, "DRUId"), 3);
    // An unknown device id changes no row and still returns 0.
    EXPECT_EQ(devices.updateRestores(99, 1, nullptr), 0) << "no row is success";
    ASSERT_EQ(devices.resetAllCounters(1, nullptr), 0);
    EXPECT_EQ(column(1, "NumMountsLifeTime") + column(1, "NumBackupsLifeTime") + column(1, "NumRestoresLifeTime") +
                  column(1, "NumErrsLifeTime") + column(1, "MinutesUsedLifeTime"),
              0);

    // Starting from 8, lock then full then unlock ends at 9: the lock and the unlock cancel out,
    // and the full flag adds 1.
    sql("UPDATE MMDevice SET DeviceAttributes = 8");
    ASSERT_EQ(devices.setDRUDeviceLocked(1, nullptr), 0);
    ASSERT_EQ(devices.setDRUDeviceFull(1, nullptr), 0);
    ASSERT_EQ(devices.setDRUDeviceUnLocked(1, nullptr), 0);
    EXPECT_EQ(column(1, "DeviceAttributes"), 9);
    ASSERT_EQ(devices.ResetDRUDeviceFullFlag(1, nullptr), 0);
    sql("UPDATE MMDevice SET DeviceAttributes = 4");
    // The expected 5 equals (4 | 3) & ~2, that is 7 with 2 cleared.
    ASSERT_EQ(devices.setDeviceAttributes(1, 3, 2, nullptr), 0);
    EXPECT_EQ(column(1, "DeviceAttributes"), 5);
    addMountPath(9, 1);
    // Mount path 9 belongs to device 1, so marking full by the mount path reaches that device;
    // after the reset and the mark the check expects 5.
    ASSERT_EQ(devices.ResetDRUDeviceFullFlag(1, nullptr), 0);
    ASSERT_EQ(devices.setDRUDeviceFullByMountPathId(9, nullptr), 0);
    EXPECT_EQ(column(1, "DeviceAttributes"), 5);
}

TEST_F(DeviceState, ReadsByTheirKeys) {
    addDevice(1);
    sql("UPDATE MMDevice SET DeviceTypeId = 12, SNRPartitionId = 33, DRUId = 4");
    addMountPath(9, 1);
    addMountPath(10, 0);
    const int controller = addController(5, 1);
    MMDevice_t row;
    ASSERT_EQ(devices.getInfoByDeviceCtrlId(controller, row, nullptr), 0);
    EXPECT_EQ(row.DeviceId, 1);
    // Controller id 0 fails with 103.
    EXPECT_EQ(devices.getInfoByDeviceCtrlId(0, row, nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 103);
    ASSERT_EQ(devices.getInfoBySNRPartitionId(33, row, nullptr), 0);
    ASSERT_EQ(devices.getDeviceInfoFromLibraryId(1, row, nullptr), 0);
    int type = 0;
    ASSERT_EQ(devices.getDeviceTypeId(9, type, nullptr), 0);
    EXPECT_EQ(type, 12);
    // Mount path 10 points at device 0, which has no row, so the read fails with 261 and an error
    // text that names the mount path.
    EXPECT_EQ(devices.getDeviceTypeId(10, type, nullptr), -1);
    EXPECT_EQ(devices.getErrorCode(), 261);
    EXPECT_STREQ(devices.getLastErrorText(), "No Device found for MountPathId [10]");

    MMDevice_t* list = nullptr;
    int count = 0;
    // Device 1 has DRUId 4, so the list holds one row; it is released through DeleteList.
    ASSERT_EQ(devices.getDRUDevicesByDRUId(4, list, count, nullptr), 0);
    EXPECT_EQ(count, 1);
    devices.DeleteList(list, __FILE__, __LINE__);
    sql("DELETE FROM MMDevice");
    // With no device rows, getList still succeeds and returns a null list and count 0.
    ASSERT_EQ(devices.getList(list, count, nullptr), 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace mmdb::test
