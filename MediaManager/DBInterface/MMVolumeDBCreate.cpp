// MMVolumeDB: creation and reformatting of volumes.
#include <cstdio>
#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMMountPathDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Compared against a mount path's MountPathTypeId; a match forces the block size below.
constexpr int kCenteraMountPath = 1;
// Block size in KB forced for volumes on that mount path type.
constexpr int kCenteraBlockKB = 32;
// Every one of these bits must be set in the copy's dedupeFlags for a new volume to start with
// silo status 1.
constexpr int kSiloFlags = 0x240000;
// Number used in the placeholder name until addVolume supplies the real id.
constexpr int kTemporaryNumber = 999999;
// Written as OMLVersion on each new volume.
constexpr int kLabelVersion = 2;
// Compared against MediaLocation in reformatVolume to decide whether the drive row must be read.
constexpr int kLocationDrive = 2;

// Formats that take their capacity from the media type.
bool capacityFromMediaType(int recordingFormatId) {
    // Only these three format ids take their capacity from the media type; every other format uses
    // the recording format's own capacity.
    return recordingFormatId == 20001 || recordingFormatId == 20020 || recordingFormatId == 20030;
}

}  // namespace

MmStatus MMVolumeDB::createVolume(CreateVolParams const& params, int& volumeId, DBtran* tran) {
    MMDebug& log = *getLogger();
    // copyFrom copies the failing lookup's error code and text into this object and yields -1, so
    // each failed read below ends the transaction with that error.
    auto copyFrom = [&](MMBaseDB& other) {
        getErrCodeAndString(other);
        return -1;
    };
    return runInTransaction(tran, [&](DBtran* use) {
        MMMediaDB mediaDB(log);
        MMMedia_t media;
        if (mediaDB.getInfo(params.mediaId, media, use) != 0) return copyFrom(mediaDB);
        MMMediaSideDB sides(log);
        MMMediaSide_t side;
        if (sides.getInfo(params.mediaSideId, side, use) != 0) return copyFrom(sides);
        MMRecordingFormatsDB formats(log);
        MMRecordingFormats_t format;
        if (formats.getInfo(params.recordingFormatId, format, use) != 0) return copyFrom(formats);
        MMMediaTypeDB types(log);
        MMMediaType_t type;
        if (types.getInfoBySideId(params.mediaSideId, type, use) != 0) return copyFrom(types);

        int siloStatus = 0;
        int currentMountPath = 0;
        bool centera = false;
        // The mount path and storage policy copy are read only when the media type id equals the
        // magnetic format id; otherwise silo status and current mount path stay 0.
        if (type.MediaTypeId == mmdb::volume::kMagneticFormat) {
            MMMountPathDB mountPaths(log);
            MMMountPath_t mountPath;
            if (mountPaths.getInfoBySideId(params.mediaSideId, mountPath, use) != 0) return copyFrom(mountPaths);
            MMMiscDB misc(log);
            ArchGroupCopy_t copy;
            if (misc.getSPCopyInfoByMediaGroupId(params.mediaGroupId, copy, use) != 0) {
                getErrCodeAndString(misc);
                char text[MMS2BaseError::kErrorTextSize];
                log.DebugMM(1, 0, "MEDIAGRP", -1, 0, "Failed to get SP Copy info for MedGrp Id [%d], due to error [%d,%s].",
                            params.mediaGroupId, getErrorCode(), getLastError(text, sizeof text));
                return -1;
            }
            // Silo status is 1 only when all the kSiloFlags bits are set; a copy with just some of
            // them gets 0.
            siloStatus = (copy.dedupeFlags & kSiloFlags) == kSiloFlags ? 1 : 0;
            currentMountPath = mountPath.MountPathId;
            centera = mountPath.MountPathTypeId == kCenteraMountPath;
        }

        int blockKB = 0;
        // Block size precedence: the fixed size for that mount path type, then the data path of
        // the media group and spare group (its answer is ignored), then the format's
        // FlushBlockSizeKB while the size is still 0.
        if (centera) {
            blockKB = kCenteraBlockKB;
        } else if (params.mediaGroupId != 0) {
            MMDataPathDB paths(log);
            paths.getFluBlockSizeByMGNSGId(params.mediaGroupId, media.SpareGroupId, blockKB, nullptr);
        }
        if (blockKB == 0) blockKB = format.FlushBlockSizeKB;

        MMVolume_t record;
        // The name is a placeholder made from the side name, for example side "S1" gives
        // "S1_V999999". It is checked with checkString against 112 before use.
        std::snprintf(record.VolumeName, sizeof record.VolumeName, "%s%s%s%d", side.SideName, "_", "V",
                      kTemporaryNumber);
        if (checkString(record.VolumeName, 112) != 0) return -1;
        record.CreationTime = static_cast<long long>(mmdb::nowSeconds());
        record.VolumeFlags = params.active ? VOLUME_FLAG_ACTIVE : VOLUME_FLAG_IDLE;
        record.VolumeInitialized = params.initialized ? 1 : 0;
        record.FlushBlockSizeKB = blockKB;
        record.OMLVersion = kLabelVersion;
        record.origTRtarrovinID = kOwnInstallation;
        record.MediaId = params.mediaId;
        record.MediaSideId = params.mediaSideId;
        record.RecordingFormatId = params.recordingFormatId;
        record.SiloStatus = siloStatus;
        record.CurrMountPathId = currentMountPath;
        if (params.externalGUID != nullptr)
            std::snprintf(record.ExternalGUID, sizeof record.ExternalGUID, "%s", params.externalGUID);

        // For any format other than magnetic, the side's free and total space are both set to this
        // capacity before the volume row exists.
        const long long capacity = capacityFromMediaType(params.recordingFormatId)
                                       ? static_cast<long long>(type.MaxUncompressCapacityMB)
                                       : static_cast<long long>(format.MaxUncompressCapacityMB);
        if (params.recordingFormatId != mmdb::volume::kMagneticFormat) {
            if (sides.setFreeBytesMB(side.MediaSideId, capacity, use) != 0 ||
                sides.setTotalSpaceMB(side.MediaSideId, capacity, use) != 0)
                return copyFrom(sides);
        }

        if (addVolume(record, volumeId, use) != 0) return -1;

        char name[128];
        // The real name comes from the new id, for example 42 gives "V_42". origTRvolumeID is set
        // to the volume's own id in the same update.
        std::snprintf(name, sizeof name, "%s%s%d", "V", "_", volumeId);
        if (checkString(name, 112) != 0) return -1;
        char set[4096];
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = '%s', %s = %d", "VolumeName", name,
                          "origTRvolumeID", volumeId);
        if (updateById(volumeId, set, use) != 0) return -1;
        // The media group is linked last, and only when one was given.
        if (params.mediaGroupId != 0 && setMediaGroup(volumeId, params.mediaGroupId, use) != 0) return -1;
        return 0;
    });
}

MmStatus MMVolumeDB::reformatVolume(int mediaId, int recordingFormatId, int mediaGroupId, int& firstVolumeId,
                                    DBtran* tran) {
    MMDebug& log = *getLogger();
    auto copyFrom = [&](MMBaseDB& other) {
        getErrCodeAndString(other);
        return -1;
    };
    MMMediaSideDB sides(log);
    // The lists live outside the transaction lambda so both are freed after it ends, whatever its
    // answer.
    MMVolume_t* volumes = nullptr;
    int volumeCount = 0;
    MMMediaSide_t* sideList = nullptr;
    int sideCount = 0;
    const MmStatus answer = runInTransaction(tran, [&](DBtran* use) {
        if (getListByMid(mediaId, volumes, volumeCount, nullptr) != 0) return -1;
        MMMediaTypeDB types(log);
        MMMediaType_t type;
        if (types.getInfoByMediaId(mediaId, type, use) != 0) return copyFrom(types);
        if (sides.getListByMid(mediaId, sideList, sideCount, nullptr) != 0) return copyFrom(sides);
        // Volume i is rebuilt on side i: a media with more volumes than sides cannot be paired.
        if (volumeCount > sideCount) {
            setError(MM_STATUS_INVALID_ARGUMENT);
            return -1;
        }
        MMRecordingFormatsDB formats(log);
        MMRecordingFormats_t format;
        if (formats.getInfo(recordingFormatId, format, nullptr) != 0) return copyFrom(formats);
        int blockKB = format.FlushBlockSizeKB;
        MMMediaGroupDB groups(log);
        MMMediaGroup_t group;
        if (groups.getInfo(mediaGroupId, group, nullptr) != 0) return copyFrom(groups);
        // A data path with a positive block size overrides the recording format's size; a failed
        // data path read is not an error.
        if (group.DataPathId > 0) {
            MMDataPathDB paths(log);
            MMDataPath_t path;
            if (paths.getInfoByDataPathId(group.DataPathId, path, nullptr) == 0 && path.FlushBlockSizeKB > 0)
                blockKB = path.FlushBlockSizeKB;
        }
        bool initialized = false;
        // initialized is filled in from the target recording format and written into every rebuilt
        // volume.
        MMRecordingFormatsDB::setInitialized(recordingFormatId, initialized);

        // The label of each side of the media is marked invalid before any volume is rebuilt.
        for (int i = 0; i < sideCount; ++i)
            if (sides.setOMLInvalid(sideList[i].MediaSideId, use) != 0) return copyFrom(sides);
        MMMediaDB mediaDB(log);
        MMMedia_t media;
        if (mediaDB.getInfo(mediaId, media, nullptr) != 0 || mediaDB.setMediaInMediaGroup(mediaId, use) != 0)
            return copyFrom(mediaDB);
        // For media whose location is a drive, the drive row must be readable or the whole
        // reformat fails; the record itself is not used further.
        if (media.MediaLocation == kLocationDrive) {
            MMDriveDB drives(log);
            MMDrive_t drive;
            if (drives.getInfoByMid(mediaId, drive, nullptr) != 0) return copyFrom(drives);
        }

        const long long capacity = capacityFromMediaType(recordingFormatId)
                                       ? static_cast<long long>(type.MaxUncompressCapacityMB)
                                       : static_cast<long long>(format.MaxUncompressCapacityMB);
        const long long now = static_cast<long long>(mmdb::nowSeconds());
        for (int i = 0; i < volumeCount; ++i) {
            const MMVolume_t& old = volumes[i];
            // firstVolumeId is the first listed volume's id, set even when that volume is a disk
            // volume skipped below.
            if (i == 0) firstVolumeId = old.VolumeId;
            if (old.RecordingFormatId == mmdb::volume::kMagneticFormat) continue;  // disk volumes stay
            if (sides.setFreeBytesMB(old.MediaSideId, capacity, use) != 0 ||
                sides.setTotalSpaceMB(old.MediaSideId, capacity, use) != 0 || sides.resetSpace(old.MediaSideId, use) != 0)
                return copyFrom(sides);
            // Name, creation time and label version carry over from the old row; everything else
            // is rebuilt for the new format and group.
            MMVolume_t rebuilt;
            rebuilt.VolumeId = old.VolumeId;
            std::memcpy(rebuilt.VolumeName, old.VolumeName, sizeof rebuilt.VolumeName);
            rebuilt.CreationTime = old.CreationTime;
            rebuilt.OMLVersion = old.OMLVersion;
            // The first volume becomes active and all later ones idle.
            rebuilt.VolumeFlags = i == 0 ? VOLUME_FLAG_ACTIVE : VOLUME_FLAG_IDLE;
            rebuilt.VolumeInitialized = initialized ? 1 : 0;
            rebuilt.FlushBlockSizeKB = blockKB;
            rebuilt.MediaId = mediaId;
            // Volume i is placed on side i of the side list, not on the side it had before.
            rebuilt.MediaSideId = sideList[i].MediaSideId;
            rebuilt.RecordingFormatId = recordingFormatId;
            rebuilt.MediaGroupId = mediaGroupId;
            rebuilt.origTRtarrovinID = kOwnInstallation;
            rebuilt.origTRvolumeID = old.VolumeId;
            rebuilt.ReformatTime = now;
            if (updateVolume(rebuilt.VolumeId, rebuilt, use) != 0) return -1;
        }
        return 0;
    });
    DeleteList(volumes, __FILE__, __LINE__);
    sides.DeleteList(sideList, __FILE__, __LINE__);
    return answer;
}
