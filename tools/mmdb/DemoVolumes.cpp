// Demo step: volumes on a media side, their life from creation to deletion with their counters
// passed on to the side, and a mount record.
#include <cstdio>
#include <cstring>

#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMMountHistoryDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/DB/Schema.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// Any getInfo answer other than 0 is printed as "gone", which is what the final call after
// deleteVolume shows.
void show(MMVolumeDB& volumes, int volumeId) {
    MMVolume_t row;
    if (volumes.getInfo(volumeId, row, nullptr) != 0) {
        std::printf("      volume %d: gone\n", volumeId);
        return;
    }
    std::printf("      %s: %s, %d backups, %d mounts, %d active files, attributes %d\n", row.VolumeName,
                MMVolumeDB::getStatusString(static_cast<VolumeFlags>(row.VolumeFlags)), row.NumberOfBackups,
                row.NumberOfMounts, row.NumberOfActiveFiles, row.Attributes);
}

int volumesStep() {
    MMDebug logger;

    // A tape in a media group, with one side.
    for (const char* text : {"INSERT INTO MMMediaType (MediaTypeId, MediaTypeName, NumberOfSides, "
                             "MaxUncompressCapacityMB) VALUES (601, 'Volume demo tape', 1, 800000)",
                             "INSERT INTO MMRecordingFormats (RecordingFormatId, RecordingFormatName, FlushBlockSizeKB, "
                             "MaxUncompressCapacityMB) SELECT 20030, 'Demo format 20030', 256, 0 WHERE NOT EXISTS "
                             "(SELECT 1 FROM MMRecordingFormats WHERE RecordingFormatId = 20030)"}) {
        // The recording format insert carries NOT EXISTS, so an existing format 20030 does not
        // stop the step. The media type insert has no such guard, and any failure returns 1.
        if (db::executeSql(text) != 0) {
            std::printf("  could not prepare the demo rows: %s\n", text);
            return 1;
        }
    }
    MMMediaDB media(logger);
    MMMedia_t tape;
    // snprintf cuts the barcode to the field's size and always terminates it.
    std::snprintf(tape.BarCode, sizeof tape.BarCode, "%s", "VOL001");
    tape.IsInMediaGroup = 1;
    tape.MediaTypeId = 601;
    int mediaId = 0;
    // mediaId stays 0 unless the call sets it. It then feeds the side, the volume's params and the
    // mount record.
    demoStep("add a tape in a media group", media.createMedia(tape, mediaId, nullptr), media);
    MMMediaSideDB sides(logger);
    MMMediaSide_t side;
    side.MediaId = mediaId;
    std::snprintf(side.SideName, sizeof side.SideName, "%s", "A");
    int sideId = 0;
    demoStep("add its side A", sides.addSide(side, sideId, nullptr), sides);

    MMVolumeDB volumes(logger);
    // The params tie the volume to the format inserted above and to the new tape and side.
    CreateVolParams params;
    params.recordingFormatId = 20030;
    params.active = true;
    params.mediaId = mediaId;
    params.mediaSideId = sideId;
    int volumeId = 0;
    demoStep("create a volume on side A (format 20030)", volumes.createVolume(params, volumeId, nullptr), volumes);
    show(volumes, volumeId);
    // Asked after the first volume exists, so the number follows that volume.
    int suffix = 0;
    demoStep("next volume number of the side", volumes.getNextVolSuffix(sideId, suffix, nullptr), volumes);
    std::printf("      next number %d\n", suffix);
    demoStep("count two active files", volumes.incrementActiveFiles(volumeId, 2, nullptr), volumes);
    // The titles say these counts also reach the side; the side's figures are printed after the
    // appendable step.
    demoStep("count a backup (volume and side)", volumes.updateBackups(volumeId, 1, nullptr), volumes);
    demoStep("count a mount (volume and side)", volumes.updateMounts(volumeId, 1, nullptr), volumes);
    show(volumes, volumeId);
    demoStep("make it appendable (one more re-use of the side)", volumes.setVolAppendAble(volumeId, nullptr), volumes);
    show(volumes, volumeId);
    // Re-reads the side, with its answer unchecked, to show the backups, mounts and re-uses passed
    // on by the volume calls.
    sides.getInfo(sideId, side, nullptr);
    std::printf("      side A: %d backups, %d mounts, %d re-uses\n", side.NumberOfBackups, side.NumberOfMounts,
                side.NumberOfReUses);
    // The false argument, reason 42003 and 0 are passed as the demo chose them; the volume's state
    // is printed next.
    demoStep("mark it full (reason 42003)", volumes.setVolFull(volumeId, false, 42003, 0, nullptr), volumes);
    show(volumes, volumeId);
    // Taking away the 2 active files counted earlier brings the count to zero, the case the title
    // calls recycling.
    demoStep("its last active files are gone: recycle it",
             volumes.decrementActiveFiles(volumeId, 2, 0, nullptr), volumes);
    show(volumes, volumeId);
    demoStep("delete it", volumes.deleteVolume(volumeId, nullptr), volumes);
    // After the delete, getInfo no longer finds the row, so show prints "gone".
    show(volumes, volumeId);

    // The mount record refers to the tape and side, which outlive the deleted volume.
    // MountHistoryId is read back from mount after add.
    MMMountHistoryDB history(logger);
    MMMountHistory_t mount;
    mount.MediaId = mediaId;
    mount.MediaSideId = sideId;
    mount.DriveId = 1;
    mount.TimeTaken = 42;
    demoStep("record a mount of the tape", history.add(mount, nullptr), history);
    std::printf("      mount history row %d\n", mount.MountHistoryId);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

// Rank 60 runs this between the stores step (10) and the storage-policy step (115).
MMDB_DEMO_STEP(60, "Volumes and mounts (MMVolumeDB, MMMountHistoryDB)", mmdb::tool::volumesStep);
