// Demo step: a library's spare pools and a Default swap; a tape and a disk media group each given
// the volume a job writes to (the procedure for tape, the mount-path walk for disk, with the
// reason when nothing fits); a group migrated to another spare pool with its current volume
// closed; an export request followed to completion with a location and a container.
#include <cstdio>
#include <memory>
#include <string>

#include "MediaManager/DBInterface/MMContainerDB.h"
#include "MediaManager/DBInterface/MMExportLocationDB.h"
#include "MediaManager/DBInterface/MMMediaExportDB.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Events/EventSink.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoEvents.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Runs one setup statement and prints the code and text when it is non-zero. Returns true only for
// 0.
bool sql(const char* text) {
    const int rc = db::executeSql(text);
    if (rc != 0) std::printf("  could not prepare the demo rows (%d): %s\n", rc, text);
    return rc == 0;
}

// Returns the volume's VolumeFlags, or -1 when getInfo fails. This gives a printable value even
// when no volume was assigned and the id is still 0.
int volumeFlags(MMVolumeDB& volumes, int volumeId) {
    MMVolume_t row;
    return volumes.getInfo(volumeId, row, nullptr) == 0 ? row.VolumeFlags : -1;
}

int mediaGroupsStep() {
    // A tape library (1801) and a disk library (1802), each with a master pool and a drive pool
    // whose data mover is host 1805; a drive type writing format 1801 on media type 1801.
    for (const char* text : {
             "INSERT INTO MMLibrary (LibraryId, LibraryName, AliasName, LibraryTypeId) VALUES (1801, 'lib-tape', "
             "'Group demo tape library', 1), (1802, 'lib-disk', 'Group demo disk library', 3)",
             "INSERT INTO MMMasterPool (MasterPoolId, LibraryId) VALUES (18010, 1801), (18020, 1802)",
             "INSERT INTO MMDrivePool (DrivePoolId, MasterPoolId, ClientId) VALUES (18100, 18010, 1805), "
             "(18200, 18020, 1805)",
             "INSERT INTO MMHost (ClientId) VALUES (1805), (1806)",
             "INSERT INTO MMLibraryController (LibraryControllerName, ClientId, LibraryControllerActive, LibraryId) "
             "VALUES ('disk-ctrl', 1806, 1, 1802)",
             "INSERT INTO MMMediaType (MediaTypeId, MediaTypeName) VALUES (1801, 'Group demo tape')",
             "INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) VALUES (1801, 'Group format')",
             "INSERT INTO MMDriveType (DriveTypeId, DefaultMediaTypeId) VALUES (1801, 1801)",
             "INSERT INTO MMDrive (DriveId, DriveTypeId, MasterPoolId) VALUES (1801, 1801, 18010)",
             "INSERT INTO MMRecFmtMedTyp (RecordingFormatId, MediaTypeId, DriveTypeId) VALUES (1801, 1801, 1801)",
             "INSERT INTO MMConfigs (name, value) VALUES ('RM_CONFIG_MIN_MP_FREE_SPACE_OVER_RESERVE_LIMIT', 100)",
             "INSERT INTO MMMediaType (MediaTypeId, MediaTypeName) SELECT 10001, 'Disk' "
             "WHERE NOT EXISTS (SELECT 1 FROM MMMediaType WHERE MediaTypeId = 10001)",
             "INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName) SELECT 10001, 'Disk' "
             "WHERE NOT EXISTS (SELECT 1 FROM MMRecordingFormats WHERE RecordingFormatId = 10001)",
             "INSERT INTO archGroup (id, name) VALUES (1801, 'Group demo policy')",
             "INSERT INTO archGroupCopy (id, archGroupId, name) VALUES (1801, 1801, 'Tape copy'), (1802, 1801, "
             "'Disk copy')",
         })
        if (!sql(text)) return 1;

    MMDebug logger;
    auto collector = std::make_shared<EventCollector>();
    // The earlier sink is reinstalled at the end, and the alerts printed there are everything this
    // step collected.
    auto previous = events::installEventSink(collector);
    MMSpareGroupDB pools(logger);
    MMMediaGroupDB groups(logger);
    MMVolumeDB volumes(logger);

    // Spare pools and the Default swap.
    MMSpareGroup_t pool;
    std::snprintf(pool.SpareGroupName, sizeof pool.SpareGroupName, "Default scratch");
    pool.LibraryId = 1801;
    pool.MediaTypeId = 1801;
    // The Default pool carries an ExternalGUID. The Regular pool created next is printed with the
    // GUID it ends up holding.
    std::snprintf(pool.ExternalGUID, sizeof pool.ExternalGUID, "GUID-1801");
    int defaultPool = 0;
    demoStep("create the Default pool", pools.createDefaultSpareGrp(pool, defaultPool, nullptr), pools);
    MMSpareGroup_t regular;
    std::snprintf(regular.SpareGroupName, sizeof regular.SpareGroupName, "Weekly scratch");
    regular.LibraryId = 1801;
    regular.MediaTypeId = 1801;
    int regularPool = 0;
    demoStep("create a Regular pool (takes the Default's GUID)", pools.createRegularSpareGrp(regular, regularPool, nullptr),
             pools);
    std::printf("      pool %d GUID \"%s\"\n", regularPool, regular.ExternalGUID);
    // After the swap the former Default pool is read back, and its SpareGroupType shows what it
    // became.
    demoStep("make the Regular pool the library's Default", pools.setAsDefaultSpare(regularPool, nullptr), pools);
    MMSpareGroup_t read;
    pools.getInfo(defaultPool, read, nullptr);
    std::printf("      former Default %d is now of type %d\n", defaultPool, read.SpareGroupType);

    // A tape group: the procedure takes a spare media of the group's pool.
    for (const char* text : {
             "INSERT INTO MMMedia (MediaId, BarCode, LibraryId, MediaTypeId, SpareGroupId, MediaFlags, MediaLocation, "
             "origTRtarrovinID, IsInMediaGroup) VALUES (1801, 'GRP001L8', 1801, 1801, 1, 1, 1, 2, 0)",
             "INSERT INTO MMVolume (MediaId, VolumeFlags, RecordingFormatId) VALUES (1801, 5, 1801)",
         })
        if (!sql(text)) return 1;
    // The tape's pool can only be set once regularPool is known, so this UPDATE follows the pool
    // creation. Its result is not checked.
    sql(("UPDATE MMMedia SET SpareGroupId = " + std::to_string(regularPool) + " WHERE MediaId = 1801").c_str());
    MMMediaGroup_t tape;
    std::snprintf(tape.MediaGroupName, sizeof tape.MediaGroupName, "Tape copy group");
    tape.DrivePoolId = 18100;
    tape.SpareGroupId = regularPool;
    tape.DesiredMediaTypeId = 1801;
    tape.RecordingFormatId = 1801;
    int tapeGroup = 0;
    demoStep("create a tape media group", groups.createMediaGroup(tape, tapeGroup, nullptr), groups);
    // Links the new group to copy 1801 of policy 1801 as active stream 1. The group id is known
    // only after createMediaGroup, so this statement is built at run time.
    sql(("INSERT INTO archStream (archGroupId, archGroupCopyId, stream, mediaGroupId, isActive, flags) VALUES (1801, "
         "1801, 1, " + std::to_string(tapeGroup) + ", 1, 0)")
            .c_str());
    int volumeId = 0;
    // Job 4711 asks for the tape group's volume. volumeFlags then reads that volume's state,
    // giving -1 when volumeId is still 0.
    demoStep("give a job the tape group's active volume (procedure)",
             groups.getActiveVolumeId(tapeGroup, volumeId, 4711, ZKOpType{1}, false, false, 0, false, 0, nullptr,
                                      false),
             groups);
    std::printf("      volume %d, state %d\n", volumeId, volumeFlags(volumes, volumeId));
    int again = 0;
    // The same group and job ask a second time, and the returned id is printed beside the first.
    demoStep("ask again: the current volume, no new one",
             groups.getActiveVolumeId(tapeGroup, again, 4711, ZKOpType{1}, false, false, 0, false, 0, nullptr, false),
             groups);
    std::printf("      volume %d\n", again);

    // A disk group: the walk over the library's mount paths.
    for (const char* text : {
             "INSERT INTO MMMedia (MediaId, BarCode, LibraryId, MediaTypeId, MediaFlags, origTRtarrovinID) VALUES "
             "(1802, 'DISK01', 1802, 10001, 1, 2)",
             "INSERT INTO MMMediaSide (MediaSideId, MediaId, FreeBytesMB) VALUES (1802, 1802, 50)",
             "INSERT INTO MMMountPath (MountPathId, MountPathName, MediaSideId, IsEnabled, IsOffline, "
             "MaxConcurrentWriters, MountPathTypeId, MagneticSpaceRsrvInMB, LibraryId) VALUES (1802, '/mnt/demo', "
             "1802, 1, 0, -1, 1, 0, 1802)",
         })
        if (!sql(text)) return 1;
    MMMediaGroup_t disk;
    std::snprintf(disk.MediaGroupName, sizeof disk.MediaGroupName, "Disk copy group");
    disk.DrivePoolId = 18200;
    disk.DesiredMediaTypeId = 10001;
    disk.RecordingFormatId = 10001;
    int diskGroup = 0;
    demoStep("create a disk media group", groups.createMediaGroup(disk, diskGroup, nullptr), groups);
    sql(("INSERT INTO archStream (archGroupId, archGroupCopyId, stream, mediaGroupId, isActive, flags) VALUES (1801, "
         "1802, 1, " + std::to_string(diskGroup) + ", 1, 0)")
            .c_str());
    // The mount path's side has FreeBytesMB 50, and RM_CONFIG_MIN_MP_FREE_SPACE_OVER_RESERVE_LIMIT
    // was set to 100 in the setup. This first call is the no-fit case, and demoStep reports its
    // result.
    demoStep("give a job the disk group's active volume (50 MB free, 100 MB margin)",
             groups.assignNewActiveVolume(diskGroup, volumeId, 4712, ZKOpType{1}, true, 0, false, 0, nullptr, false),
             groups);
    // Raising the side's free space to 100,000 MB clears the 100 MB margin, and the same call is
    // repeated with the same job 4712.
    sql("UPDATE MMMediaSide SET FreeBytesMB = 100000 WHERE MediaSideId = 1802");
    demoStep("again with 100,000 MB free",
             groups.assignNewActiveVolume(diskGroup, volumeId, 4712, ZKOpType{1}, true, 0, false, 0, nullptr, false),
             groups);
    std::printf("      new volume %d on the mount path's side\n", volumeId);

    // Migration: the tape group moves to the former Default pool; its current volume is closed.
    MMVolume_t current;
    // The tape group's current volume is read before migration, so its state can be printed after
    // migrateMediaGroup has run.
    volumes.getCurrentVolumeByMediaGroupId(tapeGroup, current, 0, false, false, nullptr, 0);
    // The group moves to defaultPool, which the swap above turned into a non-Default pool.
    // kFullReasonMigration is passed as the reason.
    demoStep("migrate the tape group to another spare pool",
             groups.migrateMediaGroup(tapeGroup, 18100, defaultPool, mmdb::mediagroup::kFullReasonMigration, 0,
                                      nullptr),
             groups);
    std::printf("      volume %d is now in state %d (2 = full)\n", current.VolumeId,
                volumeFlags(volumes, current.VolumeId));

    // An export request, a location and a container.
    MMExportLocationDB locations(logger);
    int locationId = 0;
    // The location name contains quotes, and the export request below names the same text.
    demoStep("add the export location \"Vault 'North'\"", locations.addExportLocation("Vault 'North'", locationId, nullptr),
             locations);
    MMContainerDB containers(logger);
    int containerId = 0;
    demoStep("add a container for two media",
             containers.addContainer(containerId, "Box 18", 0, 2, 1801, "demo box", "TRK-18", nullptr), containers);
    MMMediaExportDB exports(logger);
    MMMediaExport_t request;
    // Request id 18 is the key the completion checks below ask for. Media 1801 is the key
    // updatePhaseByMediaId uses.
    request.MmRequestId = 18;
    request.MediaId = 1801;
    std::snprintf(request.BarCode, sizeof request.BarCode, "GRP001L8");
    std::snprintf(request.SourceSlotName, sizeof request.SourceSlotName, "Slot 1");
    request.LibraryControllerId = 1;
    request.ClientId = 1805;
    std::snprintf(request.ExportLocation, sizeof request.ExportLocation, "Vault 'North'");
    demoStep("record an export request for GRP001L8", exports.addExport(request, nullptr), exports);
    bool complete = false;
    // Completion is checked before and after the phase change, and both results print into the
    // same flag. Neither check's return code is examined.
    exports.isExportCompleteForRequest(18, complete, nullptr);
    std::printf("      complete: %s\n", complete ? "yes" : "no");
    demoStep("the media reached the mail slot (phase 5)", exports.updatePhaseByMediaId(1801, 5, 0, nullptr), exports);
    exports.isExportCompleteForRequest(18, complete, nullptr);
    std::printf("      complete: %s\n", complete ? "yes" : "no");

    // The alerts are printed without being cleared, and the earlier sink is put back right after.
    for (const auto& alert : collector->alerts)
        std::printf("      alert %ld, condition %ld\n", alert.fields.alertId.value_or(0),
                    alert.fields.condition.value_or(0));
    events::installEventSink(previous);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

MMDB_DEMO_STEP(70, "Media groups, spare pools and export (MMMediaGroupDB, MMSpareGroupDB)", mmdb::tool::mediaGroupsStep);
