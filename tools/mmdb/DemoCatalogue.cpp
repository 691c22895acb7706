// Demo step: the snapshot catalogue, from a protected volume to its clean-up.
#include <cstdio>

#include "Db/Tbl/ArchFile.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/SMMetaDataDB.h"
#include "MediaManager/DBInterface/SMSnapDB.h"
#include "MediaManager/DBInterface/SMSnapResourceDB.h"
#include "MediaManager/DBInterface/SMVolActionDB.h"
#include "MediaManager/DBInterface/SMVolSnapMapDB.h"
#include "MediaManager/DBInterface/SMVolumeDB.h"
#include "Platform/Log/MMDebug.h"
#include "tools/mmdb/DemoSteps.h"

namespace mmdb::tool {
namespace {

// The backup job: the archive file, the volume, the size totals and the volume action all name it,
// and kJob + 1 is the separate mount job.
constexpr int kJob = 4100;

// Builds a volume, a snap, metadata and a map between them, mounts and reserves the volume, then
// undoes those steps in reverse and runs the clean-ups, printing how many metadata rows remain.
int catalogueStep() {
    MMDebug logger;
    SMVolumeDB volumes(logger);
    SMSnapDB snaps(logger);
    SMVolSnapMapDB maps(logger);
    SMMetaDataDB metadata(logger);
    SMSnapResourceDB reservations(logger);
    SMVolActionDB actions(logger);

    // The job's valid archive file, which the size totals look for.
    ArchFile_t archFile;
    archFile.jobId = kJob;
    archFile.isValid = 1;
    ArchFile* selector = nullptr;
    int rc = 0;
    demoStep("record a valid archive file of the job", volumes.baseRowInsert(selector, archFile, rc, nullptr), volumes);

    SMVolume_t volume;
    volume.SourceClientId = 2;
    volume.JobId = kJob;
    // The volume refers to the archive file by the id read from archFile after the insert above.
    volume.ArchFileId = archFile.id;
    volume.TarrovinId = 2;
    std::snprintf(volume.SourcePath, sizeof volume.SourcePath, "/data/db");
    int volumeId = 0;
    demoStep("record the job's volume", volumes.addVolume(volume, volumeId, nullptr), volumes);
    std::printf("      SMVolumeId %d, created at %lld\n", volumeId, volume.CreationTime);

    SMSnap_t snap;
    snap.SnapShotEngineId = 3;
    std::snprintf(snap.SnapSourceDevice, sizeof snap.SnapSourceDevice, "/dev/mapper/data");
    int snapId = 0;
    demoStep("record a snap of it", snaps.addSnap(snap, snapId, nullptr), snaps);

    SMMetaData_t lvm;
    lvm.MetaDataType = kSMMetaDataTypeLVM;
    // The metadata text is a duplicated copy rather than the string literal itself.
    lvm.MetaData = mmdb::rowmodel::duplicateText("vg0/lv_data");
    int lvmId = 0;
    demoStep("add the map's LVM metadata", metadata.addMetaData(lvm, lvmId, nullptr), metadata);
    SMVolSnapMap_t map;
    map.SMVolumeId = volumeId;
    map.SMSnapId = snapId;
    // The map refers to the LVM metadata by id, so that metadata is added first.
    map.MetaDataId = lvmId;
    int mapId = 0;
    demoStep("map the volume to the snap", maps.addVolSnapMap(map, mapId, nullptr), maps);

    SMMetaData_t size;
    size.RefType = kSMRefVolume;
    size.RefId = volumeId;
    size.MetaDataType = 47;
    // The text is used|total in bytes: 1073741824 used (1 GiB) of 4294967296 (4 GiB).
    size.MetaData = mmdb::rowmodel::duplicateText("1073741824|4294967296");
    int sizeId = 0;
    demoStep("attach the volume's size (used|total)", metadata.addMetaData(size, sizeId, nullptr), metadata);
    SMMetaData_t orphan;
    orphan.RefType = kSMRefVolume;
    // volumeId + 1000 names no volume made here, which is what makes this the refused case.
    orphan.RefId = volumeId + 1000;
    int orphanId = 0;
    demoStep("metadata for a volume that does not exist is refused", metadata.addMetaData(orphan, orphanId, nullptr),
             metadata);

    SMMountVolume_t mount;
    mount.SMVolumeId = volumeId;
    mount.TarrovinId = 2;
    // The mount job is kJob + 1; the reservation, the lookup and deleteMountVolumes all use the
    // same number.
    mount.MountJobId = kJob + 1;
    mount.MountHostId = 6;
    mount.MountStatus = kSMMountStatusMounted;
    demoStep("mount the volume", volumes.addMountVolume(mount, nullptr), volumes);
    SMSnapResource_t reservation;
    reservation.JobId = kJob + 1;
    // The reservation names the mount by the Id read from mount after addMountVolume.
    reservation.SnapShotId = mount.Id;
    reservation.SMVolumeId = volumeId;
    reservation.Flags = 16;
    int reservationId = 0;
    demoStep("reserve the mount for the mount job", reservations.addSnapResource(reservation, reservationId, nullptr),
             reservations);
    SMMountVolume_t found;
    demoStep("find the reserved mount",
             volumes.getMountedVolumeInfo(volumeId, kJob + 1, 6, 16, 0, found, rc, nullptr), volumes);
    std::printf("      mount Id %d on host %d\n", found.Id, found.MountHostId);

    // Both totals start at 0, so a call that finds nothing prints 0 of 0 bytes.
    unsigned long long used = 0, total = 0;
    demoStep("sum the job's volume sizes", volumes.getHostVolumeSizeDetails(kJob, 0, used, total, nullptr), volumes);
    std::printf("      used %llu of %llu bytes\n", used, total);

    SMVolAction_t action;
    action.JobId = kJob;
    action.SMVolumeId = volumeId;
    action.HostId = 6;
    action.SnapOpType = 1;
    int actionId = 0;
    demoStep("record a volume action", actions.addVolAction(action, actionId, nullptr), actions);
    demoStep("set its status", actions.updateActionStatus(kJob, volumeId, 2, nullptr), actions);

    // The release runs in reverse order of creation: reservation, then the mount job's mounts,
    // then the map, and only after that the clean-ups, which are titled to act on volumes and
    // snaps no map names.
    demoStep("release the reservation and the mount", reservations.removeSnapResource(reservationId, nullptr),
             reservations);
    // The result of deleteMountVolumes is not shown through demoStep.
    volumes.deleteMountVolumes(kJob + 1, nullptr);
    demoStep("unmap the volume", maps.deleteBySMVolumeId(volumeId, nullptr), maps);
    demoStep("clean volumes no map names", volumes.cleanVolume(nullptr), volumes);
    demoStep("clean snaps no map names", snaps.cleanSnap(nullptr), snaps);
    demoStep("clean orphaned metadata", metadata.cleanMetaData(nullptr), metadata);
    SMMetaData_t* left = nullptr;
    int count = 0;
    // getList hands back an array of count rows that DeleteList frees after the count is printed.
    metadata.getList(left, count, nullptr);
    std::printf("      metadata rows left: %d\n", count);
    metadata.DeleteList(left, __FILE__, __LINE__);
    return 0;
}

}  // namespace
}  // namespace mmdb::tool

// Rank 100 puts this step after the steps with lower ranks in demo()'s stable sort.
MMDB_DEMO_STEP(100, "Snapshot catalogue (SMVolumeDB, SMSnapDB, SMVolSnapMapDB, SMMetaDataDB, …)",
               mmdb::tool::catalogueStep);
