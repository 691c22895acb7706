// MMDriveDB: the media and the volume a drive holds, and emptying or filling a drive.
#include "Db/Tbl/MMLibrary.h"
#include "Db/Tbl/MMMedia.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveControllerDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Util/TimeSource.h"

namespace {

// The MediaLocation value at which setMediaId treats the media a drive already holds as sitting in
// that drive. Only such media is marked exported and cleared from drive rows.
constexpr int kMediaLocationInDrive = 2;
constexpr int kDiskLibraryTypeId = 3;
// The only MountStatus that updateConfig keeps when a drive is emptied; any other status is
// written back as 0.
constexpr int kKeptMountStatusOnEmpty = 2;
// MountStatus that updateConfig writes when a drive becomes occupied while its VolumeId is
// negative.
constexpr int kOccupiedNoVolumeMountStatus = 4;
// Slot name written by updateConfig, removeVolume and removeVolumeByGUID once a drive no longer
// has a volume.
constexpr const char* kNoSlotName = "N/A";

// Current time in whole seconds, widened to long long to match the %lld conversions of the update
// statements below.
long long driveVolumesNow() { return static_cast<long long>(mmdb::nowSeconds()); }

}  // namespace

// ---- Media ----------------------------------------------------------------------------------------

MmStatus MMDriveDB::setMediaId(int driveId, int mediaId, DBtran* tran) {
    // Moves a media into a drive so that no other drive row keeps it. Example: drive 5 holds media
    // 10 and gets media 12. If media 10 is at the in-drive location, it is marked exported without
    // location and cleared from every drive row. Then media 12 is cleared from every drive row,
    // and drive 5 gets MediaId 12. The drive and media reads pass no transaction; only the writes
    // use tran.
    MMDrive_t row;
    if (getInfo(driveId, row, nullptr) != 0) return -1;
    // Skipped when the drive holds no media (id below 1) or already holds this one; then only the
    // two steps below run.
    if (row.MediaId >= 1 && row.MediaId != mediaId) {
        MMMediaDB media(*getLogger());
        MMMedia_t old;
        // A failed media read copies the media object's error code and text into this object
        // before answering -1.
        if (media.getInfo(row.MediaId, old, nullptr) != 0) {
            getErrCodeAndString(media);
            return -1;
        }
        if (old.MediaLocation == kMediaLocationInDrive) {
            if (media.setExportedButNoLocation(row.MediaId, tran) != 0) {
                getErrCodeAndString(media);
                return -1;
            }
            if (unsetMediaIdForMedia(row.MediaId, tran) != 0) return -1;
        }
    }
    // Runs even when the media is new to this drive, so a media never shows in two drive rows.
    // When mediaId is the current one, the row is cleared and at once set back.
    if (unsetMediaIdForMedia(mediaId, tran) != 0) return -1;
    return updateDrive(driveId, MMDBsprintfSized("%s = %d", "MediaId", mediaId), tran);
}

// Magnetic drives are refused with MM_STATUS_NOT_FOR_MAGNETIC and keep their MediaId.
MmStatus MMDriveDB::unsetMediaId(int driveId, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, nullptr) != 0) return -1;
    if (row.DriveTypeId == kMagneticDriveTypeId) {
        setError(MM_STATUS_NOT_FOR_MAGNETIC);
        return -1;
    }
    return updateDrive(driveId, MMDBsprintfSized("%s = %d", "MediaId", 0), tran);
}

// Clears MediaId in every drive row holding this media, not only one drive; a media held by no
// drive updates nothing.
MmStatus MMDriveDB::unsetMediaIdForMedia(int mediaId, DBtran* tran) {
    std::string where = MMDBsprintfSized("MediaId = %d", mediaId);
    std::string set = MMDBsprintfSized("%s = %d", "MediaId", 0);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

// Libraries of the disk type are refused. For any other library, every drive whose master pool
// belongs to it loses its media in one statement.
MmStatus MMDriveDB::unsetMediaIdInLibrary(int libraryId, DBtran* tran) {
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfo(libraryId, library, nullptr) != 0) return -1;
    if (library.LibraryTypeId == kDiskLibraryTypeId) {
        setError(MM_STATUS_NOT_FOR_MAGNETIC);
        return -1;
    }
    std::string where = MMDBsprintfSized(
        "MasterPoolId IN (select MP.MasterPoolId from MMMasterPool as MP where MP.LibraryId = %d)", libraryId);
    std::string set = MMDBsprintfSized("%s = %d", "MediaId", 0);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

MmStatus MMDriveDB::unsetAllDriveMediaId(DBtran* tran) {
    // Every drive with an id above 0 loses its media except magnetic drives.
    std::string where = MMDBsprintfSized("DriveId > %d AND DriveTypeId <> %d", 0, kMagneticDriveTypeId);
    std::string set = MMDBsprintfSized("%s = %d", "MediaId", 0);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

// The third argument is not used. Filling sets DriveOccupied to 1. Emptying clears media, volume
// and slot, sets DriveSoftState to 1 and resets the file marker.
MmStatus MMDriveDB::updateConfig(int driveId, bool occupied, int, DBtran* tran) {
    MMDrive_t row;
    if (getInfo(driveId, row, nullptr) != 0) return -1;
    std::string set;
    if (occupied) {
        // A negative VolumeId also sets the occupied-without-volume mount status and resets the
        // file marker cache; with a VolumeId of 0 or more only the occupied flag changes.
        set = row.VolumeId < 0 ? MMDBsprintfSized("DriveOccupied = %d, MountStatus = %d, CurrentFileMarker = -1, "
                                                  "FileMarkerCacheType = 0",
                                                  1, kOccupiedNoVolumeMountStatus)
                               : MMDBsprintfSized("DriveOccupied = %d", 1);
    } else {
        // Example: MountStatus 2 stays 2; MountStatus 1 or 3 becomes 0.
        const int mountStatus = row.MountStatus == kKeptMountStatusOnEmpty ? kKeptMountStatusOnEmpty : 0;
        set = MMDBsprintfSized("DriveOccupied = %d, MediaId = %d, DriveSoftState = %d, VolumeId = %d, MountStatus = "
                               "%d, SlotName = '%s', CurrentFileMarker = -1,FileMarkerCacheType = 0, "
                               "SlotElementAddress = -1",
                               0, 0, 1, 0, mountStatus, kNoSlotName);
    }
    if (updateDrive(driveId, set, tran) != 0) return -1;
    // After emptying, soft state is enabled for every controller of the drive. That call's answer
    // is not checked, so the method answers 0 once the drive row is written.
    if (!occupied) {
        MMDriveControllerDB controllers(*getLogger());
        controllers.enableSoftStateForAll(driveId, tran);
    }
    return 0;
}

// ---- Volumes --------------------------------------------------------------------------------------

MmStatus MMDriveDB::setVolume(int driveId, int volumeId, int mountStatus, const char* slotName,
                              int slotElementAddress, DBtran* tran) {
    // LastUseTime becomes now, LastLogicalUnmountTime 0 and the file marker cache is reset. A null
    // slotName is written as an empty name.
    return updateDrive(driveId,
                       MMDBsprintfSized("VolumeId = %d, MountStatus = %d, LastUseTime = %lld, LastLogicalUnmountTime = "
                                        "%d, SlotName = '%s', SlotElementAddress = %d, CurrentFileMarker = -1, "
                                        "FileMarkerCacheType = 0",
                                        volumeId, mountStatus, driveVolumesNow(), 0,
                                        slotName != nullptr ? slotName : "", slotElementAddress),
                       tran);
}

// Unlike setVolume, takes both times from the caller and leaves SlotName and SlotElementAddress as
// they are.
MmStatus MMDriveDB::replaceVolume(int driveId, int volumeId, int mountStatus, MDTime& lastUseTime,
                                  MDTime& lastLogicalUnmountTime, DBtran* tran) {
    return updateDrive(driveId,
                       MMDBsprintfSized("VolumeId = %d, MountStatus = %d, LastUseTime = %lld, LastLogicalUnmountTime = "
                                        "%lld, CurrentFileMarker = -1, FileMarkerCacheType = 0",
                                        volumeId, mountStatus, lastUseTime.getSecondsSince(),
                                        lastLogicalUnmountTime.getSecondsSince()),
                       tran);
}

// Renames the volume in every drive row holding oldVolumeId and stamps each with the current time;
// no match updates nothing.
MmStatus MMDriveDB::replaceVolumeIdInDrive(int oldVolumeId, int newVolumeId, DBtran* tran) {
    std::string where = MMDBsprintfSized("VolumeId = %d", oldVolumeId);
    std::string set = MMDBsprintfSized("VolumeId = %d, CurrentFileMarker = -1, FileMarkerCacheType = 0, LastUseTime = %lld",
                                       newVolumeId, driveVolumesNow());
    return executeUpdateQuery(where.data(), set.data(), tran);
}

// Same columns as replaceVolumeIdInDrive, but for the one drive given rather than selected by
// volume.
MmStatus MMDriveDB::replaceVolByDrive(int driveId, int volumeId, DBtran* tran) {
    return updateDrive(driveId,
                       MMDBsprintfSized("VolumeId = %d, CurrentFileMarker = -1, FileMarkerCacheType = 0, LastUseTime = "
                                        "%lld",
                                        volumeId, driveVolumesNow()),
                       tran);
}

// The read, the magnetic check and the update all run through work.get(), and every failure leaves
// through work.fail(). A refused or failed step therefore commits nothing of this method.
MmStatus MMDriveDB::removeVolume(int driveId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMDrive_t row;
    if (getInfo(driveId, row, work.get()) != 0) return work.fail();
    if (row.DriveTypeId == kMagneticDriveTypeId) {
        setError(MM_STATUS_NOT_FOR_MAGNETIC);
        return work.fail();
    }
    // Clears volume, mount status and slot (element address -1) but keeps MediaId and
    // DriveOccupied.
    if (updateDrive(driveId,
                    MMDBsprintfSized("VolumeId = %d, MountStatus = %d, SlotName = '%s', CurrentFileMarker = -1, "
                                     "FileMarkerCacheType = 0, SlotElementAddress = -1",
                                     0, 0, kNoSlotName),
                    work.get()) != 0)
        return work.fail();
    return work.commit();
}

MmStatus MMDriveDB::removeVolumeById(int volumeId, DBtran* tran) {
    MMDrive_t row;
    // A look-up failing with DB error 100 answers 0 and removes nothing; any other look-up failure
    // answers -1.
    if (findVolume(volumeId, row, tran) != 0) return getDBError() == 100 ? 0 : -1;
    return removeVolume(row.DriveId, tran);
}

MmStatus MMDriveDB::removeVolumeByLibraryId(int libraryId, DBtran* tran) {
    MMDrive_t* list = nullptr;
    int count = 0;
    MmStatus result = getCacheMountDriveListByLibraryId(libraryId, false, list, count, tran);
    // Stops at the first drive that fails and leaves later drives untouched; the list is freed
    // either way.
    for (int i = 0; result == 0 && i < count; ++i) result = removeVolume(list[i].DriveId, tran);
    DeleteList(list, __FILE__, __LINE__);
    return result;
}

// Matches drives by ExternalGUID in one statement; unlike removeVolume, it has no magnetic check
// and keeps SlotElementAddress.
MmStatus MMDriveDB::removeVolumeByGUID(const char* guid, DBtran* tran) {
    if (guid == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    std::string where = MMDBsprintfSized("ExternalGUID = '%s'", guid);
    std::string set = MMDBsprintfSized("VolumeId = %d, MountStatus = %d, SlotName = '%s', CurrentFileMarker = -1, "
                                       "FileMarkerCacheType = 0",
                                       0, 0, kNoSlotName);
    return executeUpdateQuery(where.data(), set.data(), tran);
}

MmStatus MMDriveDB::findVolume(int volumeId, MMDrive_t& row, DBtran* tran) {
    return readWhere(MMDBsprintfSized("VolumeId = %d", volumeId), row, tran);
}
