// Demo step: two drives installed (the default alias), a media loaded and a volume mounted, hard
// errors past the thresholds (broken, cleaning, alert), the next drive of a pool chosen, the
// active path soft-disabled (offline event, reason 4), an uninstall refused under a reservation
// and then done.
#include <cstdio>
#include <memory>
#include <string>

#include "Db/Tbl/APP_Client.h"
#include "Db/Tbl/MMDrivePool.h"
#include "Db/Tbl/MMDriveType.h"
#include "Db/Tbl/MMHost.h"
#include "Db/Tbl/MMLibrary.h"
#include "Db/Tbl/MMMasterPool.h"
#include "Db/Tbl/MMResource.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoEvents.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Binding only picks the table through a null pointer of that type; the return code is dropped.
// Callers read the new id back from the record, such as library.LibraryId at 299, so the record is
// passed by reference.
template <class Binding, class Record>
int insertDriveUseRow(MMBaseDB& db, Record& row) {
    Binding* selector = nullptr;
    int returnCode = 0;
    return db.baseRowInsert(selector, row, returnCode, nullptr);
}

// Prints nothing when getInfo fails.
void printDriveState(MMDriveDB& drives, int driveId) {
    MMDrive_t row;
    if (drives.getInfo(driveId, row, nullptr) != 0) return;
    std::printf("      drive %d \"%s\": soft state %d, broken %d, cleaning %d, offline reason %d, media %d, volume "
                "%d, mount status %d\n",
                row.DriveId, row.AliasName, row.DriveSoftState, row.DriveBroken, row.CleaningRequired,
                row.OfflineReason, row.MediaId, row.VolumeId, row.MountStatus);
}

// Both lists are cleared after printing, so each call shows only what arrived since the previous
// one; absent optional fields print as 0 or raised.
void printDriveEvents(EventCollector& collector) {
    for (const events::EventRecord& event : collector.events)
        std::printf("      event 0x%08X: %s\n", static_cast<unsigned>(event.messageId), event.text.c_str());
    for (const events::AlertRecord& alert : collector.alerts)
        std::printf("      alert %ld, condition %ld, %s\n", alert.fields.alertId.value_or(0),
                    alert.fields.condition.value_or(0), alert.fields.clearCondition.value_or(false) ? "cleared" : "raised");
    collector.events.clear();
    collector.alerts.clear();
}

int driveUseStep() {
    MMDebug logger;
    auto collector = std::make_shared<EventCollector>();
    // Installed before any row is written so installation, mount and path events are all caught.
    auto previous = events::installEventSink(collector);
    MMDriveDB drives(logger);
    MMDriveControllerDB controllers(logger);

    MMDriveType_t type;
    std::snprintf(type.DriveTypeName, sizeof type.DriveTypeName, "VT-2");
    // With a threshold of 3, the reports at 342 and 343 add 2 and then 2 more, 4 in all, so only
    // the second one crosses it.
    type.HardErrsSinceCleanThreshold = 3;
    insertDriveUseRow<MMDriveType>(drives, type);
    MMLibrary_t library;
    std::snprintf(library.LibraryName, sizeof library.LibraryName, "library with thresholds");
    std::snprintf(library.AliasName, sizeof library.AliasName, "Library 2");
    library.LibraryTypeId = 1;
    library.LibraryAttribute = 0x400 | 0x2000;  // hard-error thresholds mark broken and needing cleaning
    insertDriveUseRow<MMLibrary>(drives, library);
    MMMasterPool_t masterPool;
    std::snprintf(masterPool.MasterPoolName, sizeof masterPool.MasterPoolName, "threshold pool");
    // The master pool needs the ids of the library and drive type above it; the host and drive
    // pool below need the client's and master pool's ids, which fixes this order.
    masterPool.LibraryId = library.LibraryId;
    masterPool.DriveTypeId = type.DriveTypeId;
    insertDriveUseRow<MMMasterPool>(drives, masterPool);
    APP_Client_t client;
    std::snprintf(client.name, sizeof client.name, "drive-user");
    insertDriveUseRow<APP_Client>(drives, client);
    MMHost_t host;
    host.ClientId = client.id;
    host.MmHostSoftState = 1;
    host.MmHostEnabled = 1;
    insertDriveUseRow<MMHost>(drives, host);
    MMDrivePool_t pool;
    std::snprintf(pool.DrivePoolName, sizeof pool.DrivePoolName, "drive-user pool");
    pool.MasterPoolId = masterPool.MasterPoolId;
    pool.ClientId = client.id;
    insertDriveUseRow<MMDrivePool>(drives, pool);

    int driveIds[2] = {0, 0};
    int controllerIds[2] = {0, 0};
    // Two drives with numbers 3 and 4 and no AliasName set, so the alias printed at 328 is
    // whatever installDrive wrote back into drive.
    for (int d = 0; d < 2; ++d) {
        MMDrive_t drive;
        std::snprintf(drive.DriveName, sizeof drive.DriveName, "vt drive %d", d + 1);
        std::snprintf(drive.DriveVendor, sizeof drive.DriveVendor, "VEND");
        std::snprintf(drive.DriveModel, sizeof drive.DriveModel, "MOD1");
        drive.DriveNumber = d + 3;
        drive.MasterPoolId = masterPool.MasterPoolId;
        drive.DriveTypeId = type.DriveTypeId;
        demoStep(("install drive number " + std::to_string(d + 3) + " without an alias").c_str(),
                 drives.installDrive(drive, driveIds[d], nullptr), drives);
        std::printf("      drive %d named \"%s\"\n", driveIds[d], drive.AliasName);
        const std::string name = "vt path " + std::to_string(d + 1);
        // The result is not checked; if it fails controllerIds[d] stays 0 and that 0 is what gets
        // activated.
        controllers.addController(client.id, name.c_str(), static_cast<DrvControllerType>(1), driveIds[d],
                                  pool.DrivePoolId, "/dev/vt", "0:0:2", controllerIds[d], nullptr);
        demoStep("  make it the drive's active path", controllers.activateController(controllerIds[d], nullptr),
                 controllers);
    }

    demoStep("load media 4242 into the first drive", drives.setMediaId(driveIds[0], 4242, nullptr), drives);
    demoStep("mark it occupied", drives.updateConfig(driveIds[0], true, 0, nullptr), drives);
    demoStep("mount volume 99 from slot 'A-1'", drives.setVolume(driveIds[0], 99, 1, "A-1", 1025, nullptr), drives);
    printDriveState(drives, driveIds[0]);

    // Drops the events gathered during setup and installation so the print at 345 shows only those
    // from the hard-error reports.
    collector->events.clear();
    demoStep("report 2 hard errors (threshold 3)", drives.updateHardErrors(driveIds[0], 2, nullptr), drives);
    demoStep("report 2 more (past the threshold)", drives.updateHardErrors(driveIds[0], 2, nullptr), drives);
    printDriveState(drives, driveIds[0]);
    printDriveEvents(*collector);

    // The list comes back through candidates and count and is handed to DeleteList after printing;
    // with count 0 nothing is printed.
    MMDrive_t* candidates = nullptr;
    int count = 0;
    demoStep("choose the next drive of the pool", drives.getNextDrive(pool.DrivePoolId, 1, candidates, count, nullptr),
             drives);
    for (int i = 0; i < count; ++i) std::printf("      candidate %d \"%s\"\n", candidates[i].DriveId, candidates[i].AliasName);
    drives.DeleteList(candidates, __FILE__, __LINE__);

    // Only the second drive's path is disabled, so its state is printed and its events follow.
    demoStep("soft-disable the second drive's active path", controllers.disableSoftState(controllerIds[1], nullptr),
             controllers);
    printDriveState(drives, driveIds[1]);
    printDriveEvents(*collector);

    // A reservation row naming the second drive is written directly, ahead of the uninstall that
    // the label expects to be refused.
    MMResource_t reservation;
    reservation.DriveId = driveIds[1];
    insertDriveUseRow<MMResource>(drives, reservation);
    demoStep("uninstall the reserved drive (refused: 258)", drives.uninstallDrive(driveIds[1], nullptr), drives);
    // The first drive carries no reservation row; the second is left installed when the step ends.
    demoStep("uninstall the first drive", drives.uninstallDrive(driveIds[0], nullptr), drives);
    printDriveEvents(*collector);
    // Puts back the sink that was in place before the step.
    events::installEventSink(previous);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(91, "Drive use: installation, mounts, thresholds, selection, paths and removal",
               mmdb::tool::driveUseStep);
