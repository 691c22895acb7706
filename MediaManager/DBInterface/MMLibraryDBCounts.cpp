// MMLibraryDB: the library of a media, and the counts of a library's slots, drives and media.
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMSlotDB.h"

// Reads the media row only to learn its LibraryId, then returns the library lookup's status. A
// failed media lookup copies the media object's error code and string into this object and returns
// -1.
MmStatus MMLibraryDB::getInfoByMediaId(int mediaId, MMLibrary_t& rec, DBtran* tran) {
    MMMediaDB media(*getLogger());
    MMMedia_t row;
    if (media.getInfo(mediaId, row, tran) != 0) {
        getErrCodeAndString(media);
        return -1;
    }
    return getInfo(row.LibraryId, rec, tran);
}

MmStatus MMLibraryDB::getExtenedInfo(int libraryId, ExtendedLibraryInfo& info, DBtran* tran) {
    // Reset first, so a call that fails partway leaves zeros in the counts not yet read rather
    // than values from an earlier call.
    info = ExtendedLibraryInfo{};
    MMSlotDB slots(*getLogger());
    MMDriveDB drives(*getLogger());
    MMMediaDB media(*getLogger());
    // Each query below stops at its first failure, copying that helper's error into this object
    // and returning -1.
    auto failed = [this](MMBaseDB& from) {
        getErrCodeAndString(from);
        return -1;
    };
    if (slots.getTotalSlots(libraryId, info.TotalSlots, tran) != 0) return failed(slots);
    if (slots.getOccupiedSlots(libraryId, info.OccupiedSlots, tran) != 0) return failed(slots);
    if (drives.getTotalDrives(libraryId, info.TotalDrives, tran) != 0) return failed(drives);
    if (drives.getOccupiedDrives(libraryId, info.OccupiedDrives, tran) != 0) return failed(drives);
    // Derived, not queried: 40 occupied slots and 2 occupied drives give 42 media in the library.
    info.MediaInLibrary = info.OccupiedSlots + info.OccupiedDrives;
    if (slots.getZorvakMedia(libraryId, info.ZorvakMediaInSlots, tran) != 0) return failed(slots);
    if (media.getDiscoveredMedia(libraryId, info.DiscoveredMedia, tran) != 0) return failed(media);
    return 0;
}
