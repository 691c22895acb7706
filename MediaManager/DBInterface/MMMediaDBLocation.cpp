// MMMediaDB: the location setters that also set the state of the media's volumes, and idling
// them.
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"

// Moves a media row to a new location and puts each of its volumes into a matching state, or idles
// those volumes, inside one OwnTransaction. changeVolumes is the shared path. It begins the work,
// and a failed begin returns -1 before anything is read. It then lists the media's volumes by
// media id and applies the optional SET text to the media row. Next it calls change on each
// volume, stopping at the first nonzero status. The volume list is freed before finish gets that
// status or 0. The setters format the SET text and pass a callback that sets a volume state.
// setMediaIdle passes a null set, so only the volumes change.
MmStatus MMMediaDB::changeVolumes(int mediaId, const char* mediaSet, const VolumeChange& change, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMVolumeDB volumes(*getLogger());
    MMVolume_t* list = nullptr;
    int count = 0;
    if (volumes.getListByMid(mediaId, list, count, nullptr) != 0) return work.fail();
    MmStatus answer = mediaSet == nullptr ? 0 : updateMedia(mediaId, mediaSet, work.get());
    for (int i = 0; answer == 0 && i < count; ++i) answer = change(volumes, list[i].VolumeId, work.get());
    volumes.DeleteList(list, __FILE__, __LINE__);
    return work.finish(answer);
}

MmStatus MMMediaDB::setLocationWithVolumes(int mediaId, const char* set, int volumeState, DBtran* tran) {
    return changeVolumes(
        mediaId, set,
        [volumeState](MMVolumeDB& volumes, int volumeId, DBtran* work) {
            return volumes.setVolumeState(volumeId, static_cast<VolumeState>(volumeState), work);
        },
        tran);
}

MmStatus MMMediaDB::setLocationInLibrary(int mediaId, int libraryId, int location, int volumeState, DBtran* tran) {
    // Media id 0 is treated as "no media": the call succeeds without touching any row.
    if (mediaId == 0) return 0;
    // Library ids below 1 are rejected before any work starts.
    if (libraryId < 1) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    char set[4096];
    // E.g. location 1 and library 5 give "MediaLocation = 1, LibraryId = 5".
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d", "MediaLocation", location,
                      "LibraryId", libraryId);
    return setLocationWithVolumes(mediaId, set, volumeState, tran);
}

MmStatus MMMediaDB::setLibraryId(int mediaId, int libraryId, DBtran* tran) {
    if (mediaId == 0) return 0;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "LibraryId", libraryId);
    // Changing only the library also marks every volume as not in a drive.
    return setLocationWithVolumes(mediaId, set, VOLUME_STATE_NOT_IN_DRIVE, tran);
}

MmStatus MMMediaDB::setLocationSlot(int mediaId, int libraryId, DBtran* tran) {
    return setLocationInLibrary(mediaId, libraryId, mmdb::media::kLocationSlot, VOLUME_STATE_NOT_IN_DRIVE, tran);
}

MmStatus MMMediaDB::setLocationDrive(int mediaId, int libraryId, DBtran* tran) {
    return setLocationInLibrary(mediaId, libraryId, mmdb::media::kLocationDrive, VOLUME_STATE_IN_DRIVE, tran);
}

MmStatus MMMediaDB::setLocationStandAloneDrive(int mediaId, int libraryId, DBtran* tran) {
    if (mediaId == 0) return 0;
    char set[4096];
    // Same two columns as setLocationDrive, but without the libraryId < 1 check.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d", "LibraryId", libraryId,
                      "MediaLocation", mmdb::media::kLocationDrive);
    return setLocationWithVolumes(mediaId, set, VOLUME_STATE_IN_DRIVE, tran);
}

MmStatus MMMediaDB::setMediaIdle(int mediaId, DBtran* tran) {
    if (mediaId == 0) return 0;
    return changeVolumes(
        mediaId, nullptr,
        [](MMVolumeDB& volumes, int volumeId, DBtran* work) { return volumes.setVolIdle(volumeId, work); }, tran);
}
