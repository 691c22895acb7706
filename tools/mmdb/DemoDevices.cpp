// Demo step: a cloud storage device reached by two hosts, the pruner of its mount path elected,
// the SCSI reservation moved between the hosts, the reservability test for both, the device
// disabled and enabled with its events, and a copy manager raised to its limit and lowered.
#include <cstdio>
#include <memory>
#include <string>

#include "MediaManager/DBInterface/MMCopyManagerDB.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "MediaManager/DBInterface/MMDeviceDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoEvents.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Two hosts (release 17, and 15 at service pack 11), a mount path 7701 with its media, and a
// reservation of that media by host 7711; the rows other subsystems' writers keep.
int addDeviceSurroundings() {
    // Run in order so each row can name earlier ones: side 7701 names media 7701, the mount path
    // names that side, and reservation 7791 names media 7701 and host 7711. Drive pool 7741 names
    // control row 7731, whose CopyManagerId stays 0 until devicesStep fills it in.
    const char* statements[] = {
        "INSERT INTO APP_Client (id, name, releaseId) VALUES (7711, 'cloud-ma-1', 15), (7712, 'cloud-ma-2', 17)",
        "INSERT INTO APP_ClientServicePack (clientId, servicePack) VALUES (7711, 11), (7712, 2)",
        "INSERT INTO MMMedia (MediaId, MediaTypeId, LibraryId) VALUES (7701, 10001, 0)",
        "INSERT INTO MMMediaSide (MediaSideId, MediaId) VALUES (7701, 7701)",
        "INSERT INTO MMMountPath (MountPathId, MountPathName, MediaSideId, MountPathTypeId, Attribute) VALUES "
        "(7701, 'cloud-bucket', 7701, 6, 32)",
        "INSERT INTO MMResource (ReservationId, MediaId, ClientId, HasJobInterrupted) VALUES (7791, 7701, 7711, 0)",
        "INSERT INTO MMCopyManagerCtrl (CopyManagerCtrlId, ClientId, CopyManagerId, SCSIId) VALUES (7731, 7711, 0, "
        "'0:0:1')",
        "INSERT INTO MMDrivePool (DrivePoolId, CopyManagerCtrlId) VALUES (7741, 7731)",
    };
    // Stops at the first statement whose result is not 0 and returns -1, leaving the rows already
    // written in place.
    for (const char* statement : statements)
        if (db::executeSql(statement) != 0) return -1;
    return 0;
}

// canReserve starts false, so a call that leaves it untouched reads as a refusal; getErrorCode is
// consulted only on that branch, beside the call's own answer.
void printReservable(MMDeviceDB& devices, MMMountPath_t mountPath, int host) {
    bool canReserve = false;
    const int answer = devices.canDeviceBeReservedByHost(42, mountPath, host, canReserve);
    if (canReserve)
        std::printf("      host %d may reserve the device (answer %d)\n", host, answer);
    else
        std::printf("      host %d may not reserve the device (answer %d, status %d)\n", host, answer,
                    devices.getErrorCode());
}

int devicesStep() {
    // A failed setup returns before the sink is swapped, so that path has nothing to restore.
    if (addDeviceSurroundings() != 0) return 1;
    MMDebug logger;
    auto collector = std::make_shared<EventCollector>();
    // The earlier sink is kept and put back after the disable and enable events are printed, so
    // nothing the copy manager calls send reaches the collector.
    auto previous = events::installEventSink(collector);

    MMDeviceDB devices(logger);
    MMDevice_t device;
    device.DeviceTypeId = 6;
    int deviceId = 0;
    demoStep("install a cloud storage device", devices.installDevice(device, deviceId, nullptr), devices);
    std::printf("      device %d named \"%s\"\n", deviceId, device.AliasName);
    // Runs after installDevice because it needs deviceId; it ties mount path 7701 to the new
    // device, and its result is not checked.
    db::executeSql("INSERT INTO MMMountPathToStorageDevice (MountPathId, CenteraId, DeviceId) VALUES (7701, 0, " +
                   std::to_string(deviceId) + ")");

    MMDeviceControllerDB controllers(logger);
    int ids[2] = {0, 0};
    const int hosts[2] = {7711, 7712};
    // One controller per host, each in its own transaction that is committed after addController
    // whatever it returns; ids[0] belongs to host 7711 and ids[1] to host 7712.
    for (int i = 0; i < 2; ++i) {
        DBtran tran;
        tran.startTran();
        MMDeviceController_t row;
        row.ClientId = hosts[i];
        row.DeviceId = deviceId;
        row.DeviceAccessType = 0x2 | 0x20;
        std::snprintf(row.Folder, sizeof row.Folder, "bucket-%d", i + 1);
        demoStep(i == 0 ? "add the controller of host 7711" : "add the controller of host 7712",
                 controllers.addController(row, ids[i], &tran, 0), controllers);
        tran.commitTran();
    }
    demoStep("elect the pruner of mount path 7701", controllers.setPrunerMAForCloudMountPath(7701, nullptr),
             controllers);
    int flags = 0;
    // The return is ignored; flags stays 0 if the call sets nothing.
    controllers.getDeviceControllerFlags(ids[0], 0, 0, flags, nullptr);
    std::printf("      controller %d (release 15, service pack 11, first in order) has flags 0x%x\n", ids[0], flags);

    // The first overload names host 7712's controller. The one at 89 names the device and host
    // 7711, and the check at 92 reads whether host 7712's controller still holds the reservation.
    demoStep("SCSI-reserve the device for host 7712", controllers.setDeviceScsiReserved(ids[1], 1, nullptr),
             controllers);
    demoStep("move the reservation to host 7711", controllers.setDeviceScsiReserved(deviceId, 7711, 1, nullptr),
             controllers);
    bool reserved = false;
    controllers.isDeviceReservedOnHost(ids[1], reserved, nullptr);
    std::printf("      host 7712 still reserved: %s\n", reserved ? "yes" : "no");

    // Only the two ids are set; the same value is tested for both hosts.
    MMMountPath_t mountPath;
    mountPath.MountPathId = 7701;
    mountPath.MediaSideId = 7701;
    printReservable(devices, mountPath, 7711);
    printReservable(devices, mountPath, 7712);

    demoStep("disable the device", devices.setDisabled(deviceId, nullptr), devices);
    demoStep("enable it again", devices.setEnabled(deviceId, nullptr), devices);
    // Lists every event collected since the sink went in at 55, not only those from disabling and
    // enabling.
    for (const auto& event : collector->events)
        std::printf("      event 0x%08X: %s\n", event.messageId, event.text.c_str());
    events::installEventSink(previous);

    MMCopyManagerDB managers(logger);
    MMCopyManager_t manager;
    manager.ConcurrencyLimit = 2;
    int managerId = 0;
    char name[257] = "";
    demoStep("add a copy manager admitting 2 concurrent uses",
             managers.addCopyManager(manager, managerId, name, nullptr), managers);
    // Fills in control row 7731, completing the chain drive pool 7741 to row 7731 to this manager
    // that the raise and lower calls use.
    db::executeSql("UPDATE MMCopyManagerCtrl SET CopyManagerId = " + std::to_string(managerId) +
                   " WHERE CopyManagerCtrlId = 7731");
    // Three tries against the limit of 2 set at 109 go one past it. Each try prints admitted when
    // the call returns 0; otherwise it prints refused with getErrorCode.
    for (int i = 0; i < 3; ++i) {
        const int answer = managers.incrementConcurrencyCount(7741, nullptr);
        std::printf("      raise through drive pool 7741: %s (status %d)\n", answer == 0 ? "admitted" : "refused",
                    answer == 0 ? 0 : managers.getErrorCode());
    }
    demoStep("lower it once", managers.decrementConcurrencyCount(7741, nullptr), managers);
    // Re-reads the manager over the local copy so the printed count and limit come from the
    // database; the return is ignored.
    managers.getInfo(managerId, manager, nullptr);
    std::printf("      \"%s\" now counts %d of %d\n", name, manager.CurrentConcurrency, manager.ConcurrencyLimit);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(105, "Storage devices, device controllers and copy managers", mmdb::tool::devicesStep);
