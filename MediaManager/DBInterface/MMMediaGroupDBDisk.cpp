// Media groups: the volume a job writes to on a disk library, chosen by a walk over the
// library's mount paths.
#include "Db/Proc/MMS2GetPhysicalBytes.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMConfigsDB.h"
#include "MediaManager/DBInterface/MMDeviceControllerDB.h"
#include "MediaManager/DBInterface/MMDeviceDB.h"
#include "MediaManager/DBInterface/MMHostDB.h"
#include "MediaManager/DBInterface/MMLibraryControllerDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMasterPoolDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Bit in the library's ExtendedAttributes that selects the round-robin mount-path list and, later,
// reuse of an appendable volume instead of always creating a new one.
constexpr int kRoundRobinPlacement = 0x1;
// Compared for equality with the media row's MediaFlags: a path whose media carries exactly this
// value is skipped.
constexpr int kMediaOfflineMountPath = 4;
// Mount-path type whose device must first accept a reservation by the data mover for this job.
constexpr int kDynamicSanMountPath = 2;
// Bit in the device controller's DeviceAccessType that must be set for the data mover to write
// through that device.
constexpr int kDeviceAccessWrite = 0x2;
constexpr long long kBytesPerMB = 1024LL * 1024LL;
// Added to the media's used MB before comparing with a path's MaxDataToWriteMB, so a side is
// refused slightly before it reaches its limit.
constexpr long long kDataLimitSlackMB = 4095;

// Mount-path types whose device and controller must be usable by the data mover.
bool reachedThroughDevice(int mountPathTypeId) {
    // Only types 2, 4, 5, 6 and 7 return true; every other type, including 0 and negatives, skips
    // the device checks in the walk.
    return mountPathTypeId == 2 || mountPathTypeId == 4 || mountPathTypeId == 5 || mountPathTypeId == 6 ||
           mountPathTypeId == 7;
}

}  // namespace

// Picks the first acceptable mount path of the library for the group's drive pool and returns a
// volume on it through volumeId. The volume is either an appendable one (round-robin libraries
// only) or a newly created active one. Returns 0 on success, or -1 with the error taken from the
// failing helper or set from a mount-path status.
MmStatus MMMediaGroupDB::getNewMagneticVolume(MMMediaGroup_t const& group, int libraryId, int& volumeId,
                                              long long jobId, bool newVolumeOnly, int previousVolumeId,
                                              DBtran* tran, bool excludePreviousMountPath) {
    // Copies the failing helper's error code and string into this object so the caller reads them
    // here, then yields -1 for a direct return.
    auto failWith = [&](MMS2BaseError& failed) {
        getErrCodeAndString(failed);
        return -1;
    };
    // Every lookup below must succeed before any path is tried: the library, the master pool and
    // data-mover host of the group's drive pool, and the library's active controller and its host.
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfo(libraryId, library, tran) != 0) return failWith(libraries);
    MMMasterPoolDB masterPools(*getLogger());
    MMMasterPool_t masterPool;
    if (masterPools.getInfoByDrivePoolId(group.DrivePoolId, masterPool, nullptr) != 0) return failWith(masterPools);
    MMLibraryControllerDB controllers(*getLogger());
    MMLibraryController_t controller;
    if (controllers.getInfoForActiveCtrl(libraryId, controller, tran) != 0) return failWith(controllers);
    MMHostDB hosts(*getLogger());
    MMHost_t dataMover;
    MMHost_t controllerHost;
    if (hosts.getInfoByDrvPoolId(group.DrivePoolId, dataMover, nullptr) != 0 ||
        hosts.getInfoByLmsId(controller.LibraryControllerId, controllerHost, tran) != 0)
        return failWith(hosts);

    const bool roundRobin = (library.ExtendedAttributes & kRoundRobinPlacement) != 0;
    MMMountPathDB mountPaths(*getLogger());
    MMMountPath_t* list = nullptr;
    int count = 0;
    // Round-robin libraries list this master pool's paths in round-robin order, while others list
    // the library's enabled paths sorted. The walk takes the first acceptable entry, so this order
    // decides placement.
    const MmStatus listed = roundRobin ? mountPaths.getMountPathListForRoundRobin(libraryId, masterPool.MasterPoolId,
                                                                                 list, count, nullptr)
                                       : mountPaths.getEnabledListSorted(libraryId, list, count, nullptr);
    if (listed != 0) return failWith(mountPaths);
    // Frees the mount-path list on every way out of the function, including each failWith return
    // below. It holds the pointer by reference, so it frees whatever list ends up in it.
    struct FreeList {
        MMMountPathDB& owner;
        MMMountPath_t*& list;
        ~FreeList() { owner.DeleteList(list, __FILE__, __LINE__); }
    } freeList{mountPaths, list};

    // Stays 0 when no previous volume is given. Otherwise it is the path that holds that volume,
    // used both to exclude it and to spare it the writer count.
    int previousMountPathId = 0;
    if (previousVolumeId > 0) {
        MMMountPath_t previous;
        if (mountPaths.getInfoByVolId(previousVolumeId, previous, nullptr) != 0) return failWith(mountPaths);
        previousMountPathId = previous.MountPathId;
    }

    // The walk records why paths were refused, so the failure status below can name the most
    // telling cause.
    bool reservationRefused = false;
    bool roomFailed = false;
    int roomStatus = 0;
    const MMMountPath_t* chosen = nullptr;
    MMMediaSideDB sides(*getLogger());
    MMMediaDB media(*getLogger());
    // Stops at the first path that passes every check.
    for (int i = 0; i < count && chosen == nullptr; ++i) {
        const MMMountPath_t& path = list[i];
        if (path.IsEnabled <= 0) continue;
        if (excludePreviousMountPath && path.MountPathId == previousMountPathId) continue;
        // Dynamic SAN paths need the device to be reservable by the data mover for this job; a
        // refusal only skips the path but is remembered for the status.
        if (path.MountPathTypeId == kDynamicSanMountPath) {
            MMDeviceDB devices(*getLogger());
            bool canReserve = false;
            if (devices.canDeviceBeReservedByHost(jobId, path, dataMover.ClientId, canReserve) != 0)
                return failWith(devices);
            if (!canReserve) {
                reservationRefused = true;
                continue;
            }
        }
        // A path with a writer limit of 0 never takes a job.
        if (path.MaxConcurrentWriters == 0) continue;
        MMMediaSide_t side;
        MMMedia_t sideMedia;
        // A lookup error on the side or its media fails the whole call rather than skipping the
        // path.
        if (sides.getInfo(path.MediaSideId, side, nullptr) != 0) return failWith(sides);
        if (media.getInfo(side.MediaId, sideMedia, nullptr) != 0) return failWith(media);
        if (sideMedia.MediaFlags == kMediaOfflineMountPath) continue;
        // The error code of the latest room failure is kept and becomes the final status if
        // nothing else explains the miss.
        if (!isSpaceRequirementSatisfied(side, path.MagneticSpaceRsrvInMB, path.MaxDataToWriteMB)) {
            roomFailed = true;
            roomStatus = getErrorCode();
            continue;
        }
        if (reachedThroughDevice(path.MountPathTypeId)) {
            MMDeviceDB devices(*getLogger());
            MMDevice_t device;
            if (devices.getInfoByMountPath(path.MountPathId, device, nullptr) != 0) return failWith(devices);
            MMDeviceControllerDB deviceControllers(*getLogger());
            MMDeviceController_t access;
            // A missing device-controller row for the data mover is logged and only skips this
            // path.
            if (deviceControllers.getInfoByHstAndDeviceId(dataMover.ClientId, device.DeviceId, access, nullptr) != 0) {
                getLogger()->DebugMM(1, 0, "MEDIAGRP", jobId, -1,
                                     "Failed to get devicectrl info for DM [%d], Device [%d], MP [%d], due to error "
                                     "[%d].",
                                     dataMover.ClientId, device.DeviceId, path.MountPathId,
                                     deviceControllers.getErrorCode());
                continue;
            }
            // The device must be enabled and not broken, and the data mover's controller for it
            // must be enabled, accessible and carry the write bit.
            if (device.DeviceEnabled == 0 || device.DeviceBroken > 0 || access.DeviceControllerEnabled == 0 ||
                access.DeviceAccessible == 0 || (access.DeviceAccessType & kDeviceAccessWrite) == 0)
                continue;
        }
        // A writer limit of -1, or the path of the previous volume, skips the count. Otherwise the
        // media's current write reservations must stay below the limit, e.g. limit 3 with 3
        // writers skips the path.
        if (path.MaxConcurrentWriters != -1 && path.MountPathId != previousMountPathId) {
            MMResourceDB reservations(*getLogger());
            MMResource_t* writers = nullptr;
            int writerCount = 0;
            if (reservations.getWriteListByMediaId(side.MediaId, writers, writerCount, nullptr) != 0)
                return failWith(reservations);
            // Only the count is needed, so the list is freed at once.
            reservations.DeleteList(writers, __FILE__, __LINE__);
            if (writerCount >= path.MaxConcurrentWriters) continue;
        }
        chosen = &path;
    }

    // Priority of the failure status: an empty list, then a refused reservation, then the generic
    // no-path status if no room check failed. Otherwise the last room error stays, e.g. a side
    // short of reserve gives kStatusNoRoomOverReserve.
    if (chosen == nullptr) {
        int status = roomStatus;
        if (count == 0) {
            status = mmdb::mediagroup::kStatusNoMountPath;
        } else if (reservationRefused) {
            status = mmdb::mediagroup::kStatusDeviceHeldByOther;
        } else if (!roomFailed) {
            status = mmdb::mediagroup::kStatusNoMountPathAccepted;
        }
        setError(status);
        return -1;
    }

    // In round-robin mode an appendable volume of this group on the chosen side is reused and
    // marked active; newVolumeOnly or no match falls through to creating one.
    if (roundRobin && !newVolumeOnly) {
        bool found = false;
        if (findAppendableMagneticVolume(volumeId, chosen->MediaSideId, group.MediaGroupId, found, tran) != 0)
            return -1;
        if (found) {
            MMVolumeDB volumes(*getLogger());
            if (volumes.setVolActive(volumeId, tran) != 0) return failWith(volumes);
            return 0;
        }
    }
    // The side read in the loop is out of scope, so the chosen side is read again for its MediaId.
    MMMediaSide_t side;
    if (sides.getInfo(chosen->MediaSideId, side, nullptr) != 0) return failWith(sides);
    CreateVolParams params;
    params.recordingFormatId = group.RecordingFormatId;
    params.mediaGroupId = group.MediaGroupId;
    // The new volume is created active and not yet initialized, in the caller's transaction.
    params.active = true;
    params.initialized = false;
    params.mediaId = side.MediaId;
    params.mediaSideId = chosen->MediaSideId;
    MMVolumeDB volumes(*getLogger());
    if (volumes.createVolume(params, volumeId, tran) != 0) return failWith(volumes);
    return 0;
}

// True when the side has room above the reserve plus the configured margin and, if a data limit is
// set, its valid data plus slack stays under that limit. On false, the reason is left in the error
// code.
bool MMMediaGroupDB::isSpaceRequirementSatisfied(MMMediaSide_t const& side, int reserveMB, int maxDataMB) {
    MMConfigsDB settings(*getLogger());
    int margin = 0;
    // A margin setting that can't be read refuses the side with the config lookup's error code.
    if (settings.getConfigParamValue(mmdb::configkey::kMinMpFreeSpaceOverReserveLimit, margin, nullptr) != 0) {
        setErrorCode(settings.getErrorCode());
        return false;
    }
    // Reserve and margin summed in 64 bits: two large settings never wrap into a small need.
    if (side.FreeBytesMB < static_cast<long long>(reserveMB) + margin) {
        // Reserve 2000 and margin 500 need 2500 MB free: a side with 2400 fails here, one with
        // 2500 passes.
        setErrorCode(mmdb::mediagroup::kStatusNoRoomOverReserve);
        return false;
    }
    // A data limit of 0 or below turns the data check off.
    if (maxDataMB > 0) {
        MMS2GetPhysicalBytes call(nullptr);
        call.setIsolationType(4);
        call.setValues(side.MediaId);
        // If the physical-bytes row can't be read, the limit check is skipped and the side passes.
        if (getOneRow(call, false, -1, 0) == 0) {
            const long long physicalMB = call.getDataPtr()->ValidData / kBytesPerMB;
            // Example with a limit of 10000 MB: valid data of 6000 MB gives 10095 and fails, while
            // 5000 MB gives 9095 and passes.
            if (physicalMB + kDataLimitSlackMB >= maxDataMB) {
                setErrorCode(mmdb::mediagroup::kStatusDataLimitReached);
                return false;
            }
        }
    }
    return true;
}

// Searches the group's appendable volumes on one side for one whose first media lies in the
// group's library and passes isOfUsableDomain, and sets volumeId and found on the first match.
// Returns -1 only on a lookup error.
MmStatus MMMediaGroupDB::findAppendableMagneticVolume(int& volumeId, int mediaSideId, int mediaGroupId, bool& found,
                                                      DBtran*) {
    // Cleared first, so an early error return never reports a match.
    found = false;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByMedGrpId(mediaGroupId, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    MMVolumeDB volumes(*getLogger());
    MMVolume_t* list = nullptr;
    int count = 0;
    if (volumes.getAppendableVolListByMediaSideAndGrp(mediaSideId, mediaGroupId, list, count, nullptr) != 0) {
        getErrCodeAndString(volumes);
        return -1;
    }
    MmStatus answer = 0;
    // Ends at the first match; an error from firstMediaOfVolume breaks out with -1, and the list
    // is still freed below.
    for (int i = 0; i < count && !found; ++i) {
        MMMedia_t one;
        int mediaCount = 0;
        if (firstMediaOfVolume(list[i].VolumeId, one, mediaCount) != 0) {
            answer = -1;
            break;
        }
        // A volume without a media row is passed over.
        if (mediaCount == 0) continue;
        if (isOfUsableDomain(one, library) && one.LibraryId == library.LibraryId) {
            volumeId = list[i].VolumeId;
            found = true;
        }
    }
    // Reached on both the normal and the break path, since the loop never returns directly.
    volumes.DeleteList(list, __FILE__, __LINE__);
    return answer;
}
