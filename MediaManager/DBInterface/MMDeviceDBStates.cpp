// Storage devices: adding and naming, the enabled/broken state changes with their events, the
// offline reason and attribute bits.
#include <cstdio>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDeviceDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"

namespace {

// Values 0 to 3 in this order. changeState casts its int argument to this type, and the four
// setters pass these values.
enum class DeviceStateStep { Enable, Disable, Break, Mend };

// Stored as origTRId of each device that addDevice creates.
constexpr int kDeviceOwnDomain = 2;

}  // namespace

// Checks the row, fills fixed defaults, then inserts the row and renames it Device_<id> in one
// transaction. With DeviceId 42, the stored and returned AliasName is Device_42 and deviceId is
// 42.
MmStatus MMDeviceDB::addDevice(MMDevice_t& row, int& deviceId, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    // A placeholder name for the insert; the rename inside the transaction replaces it.
    zkstrcpy(row.AliasName, "xxDevicexx", sizeof row.AliasName);
    row.origTRId = kDeviceOwnDomain;
    row.origDeviceId = 0;
    row.RMStatus = -1;
    // A display type of 0 or less falls back to the device type.
    if (row.DisplayDeviceTypeId <= 0) row.DisplayDeviceTypeId = row.DeviceTypeId;
    // Insert and name together: a name already taken leaves no half-added device behind.
    return runInTransaction(tran, [&](DBtran* work) -> MmStatus {
        if (insertRow<MMDevice>(row, work) != 0) return -1;
        deviceId = row.DeviceId;
        char name[128];
        std::snprintf(name, sizeof name, "Device_%d", row.DeviceId);
        if (renameDevice(row.DeviceId, name, work) != 0) return -1;
        // The caller's row gets the final name only after the rename succeeds.
        zkstrcpy(row.AliasName, name, sizeof row.AliasName);
        return 0;
    });
}

MmStatus MMDeviceDB::installDevice(MMDevice_t& row, int& deviceId, DBtran* tran) {
    // Works like addDevice, except that the new device starts enabled.
    row.DeviceEnabled = 1;
    return addDevice(row, deviceId, tran);
}

MmStatus MMDeviceDB::renameDevice(int deviceId, const char* name, DBtran* tran) {
    if (name == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (checkString(name, 512) != 0) return -1;
    MMDevice_t holder;
    // The name is refused if any device already carries it, including the renamed device's own
    // current name.
    if (getInfoByAliasName(name, holder, tran) == 0) {
        setError(MM_STATUS_DEVICE_NAME_EXISTS);
        return -1;
    }
    return updateById(deviceId, MMDBsprintfSized("%s = N'%b'", "AliasName", name), tran);
}

// Returns 0 at once, with no transaction and no event, when the device is already in the requested
// state. Otherwise it updates the flag and resets the offline reason after Enable or Mend, then
// commits. After the commit it raises ONLINE when Enable or Mend leaves the device online, or
// OFFLINE when Disable hits a device that was online before. Break raises no event.
MmStatus MMDeviceDB::changeState(int deviceId, int which, DBtran* tran) {
    const auto change = static_cast<DeviceStateStep>(which);
    MMDevice_t before;
    if (getInfo(deviceId, before, tran) != 0) return -1;
    const bool already = (change == DeviceStateStep::Enable && before.DeviceEnabled == 1) ||
                         (change == DeviceStateStep::Disable && before.DeviceEnabled == 0) ||
                         (change == DeviceStateStep::Break && before.DeviceBroken == 1) ||
                         (change == DeviceStateStep::Mend && before.DeviceBroken == 0);
    if (already) return 0;

    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    std::string set;
    switch (change) {
        case DeviceStateStep::Enable: set = MMDBsprintfSized("%s = %d", "DeviceEnabled", 1); break;
        case DeviceStateStep::Disable: set = MMDBsprintfSized("%s = %d", "DeviceEnabled", 0); break;
        case DeviceStateStep::Break:
            // Breaking a device also stores offline reason 1.
            set = MMDBsprintfSized("%s = %d, %s = %d", "DeviceBroken", 1, "OfflineReason", 1);
            break;
        case DeviceStateStep::Mend: set = MMDBsprintfSized("%s = %d", "DeviceBroken", 0); break;
    }
    if (updateById(deviceId, set, work.get()) != 0) return work.fail();

    int event = 0;
    if (change == DeviceStateStep::Enable || change == DeviceStateStep::Mend) {
        bool online = false;
        if (isDeviceOnline(deviceId, online, work.get()) == 0 && online) event = MM_EVENT_DEVICE_ONLINE;
        // Its status is not checked, so the state change stands even if the reason is left as it
        // was.
        unsetOfflineReason(deviceId, work.get());
    } else if (change == DeviceStateStep::Disable) {
        bool wasOnline = false;
        // Judged from the row read before the update, since the disabled row is what was just
        // written.
        isDeviceOnline(before, wasOnline);
        if (wasOnline) event = MM_EVENT_DEVICE_OFFLINE;
    }
    // An own transaction raises its event only once the change is committed.
    if (work.commit() != 0) return -1;
    // The event carries the name from the row read before the change.
    if (event != 0) postInfoEvent(before, event, tran);
    return 0;
}

MmStatus MMDeviceDB::setEnabled(int deviceId, DBtran* tran) {
    return changeState(deviceId, static_cast<int>(DeviceStateStep::Enable), tran);
}

MmStatus MMDeviceDB::setDisabled(int deviceId, DBtran* tran) {
    return changeState(deviceId, static_cast<int>(DeviceStateStep::Disable), tran);
}

MmStatus MMDeviceDB::setBroken(int deviceId, DBtran* tran) {
    return changeState(deviceId, static_cast<int>(DeviceStateStep::Break), tran);
}

MmStatus MMDeviceDB::setGood(int deviceId, DBtran* tran) {
    return changeState(deviceId, static_cast<int>(DeviceStateStep::Mend), tran);
}

MmStatus MMDeviceDB::unsetOfflineReason(int deviceId, DBtran* tran) {
    MMDevice_t row;
    // A device that cannot be read keeps its reason.
    if (getInfo(deviceId, row, tran) != 0) return -1;
    // Example: after setGood the broken flag is 0, so the reason becomes NONE; after setEnabled on
    // a device that is still broken, it stays BROKEN.
    const int reason = row.DeviceBroken == 1 ? DEVICE_OFFLINE_REASON_BROKEN : DEVICE_OFFLINE_REASON_NONE;
    return updateById(deviceId, MMDBsprintfSized("%s = %d", "OfflineReason", reason), tran);
}

MmStatus MMDeviceDB::setDeviceAttributes(int deviceId, int setBits, int clearBits, DBtran* tran) {
    MMDevice_t row;
    if (getInfo(deviceId, row, tran) != 0) return -1;
    // Clearing wins over setting. With attributes 0101, set 0010 and clear 0011, the result is
    // 0111 & ~0011 = 0100.
    const int value = (row.DeviceAttributes | setBits) & ~clearBits;
    return updateById(deviceId, MMDBsprintfSized("%s = %d", "DeviceAttributes", value), tran);
}

void MMDeviceDB::postInfoEvent(const MMDevice_t& row, int messageId, DBtran*) {
    // Only online and offline events are logged; any other message id is dropped silently.
    if (messageId != MM_EVENT_DEVICE_ONLINE && messageId != MM_EVENT_DEVICE_OFFLINE) return;
    MMDebug* event = getLogger();
    if (event == nullptr) return;
    *event << row.AliasName;
    event->MajorEvent(messageId, 0, 0);
}
