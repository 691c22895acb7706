// Libraries: the media created for a library.
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"

namespace {

constexpr int kStatusNoRecordingFormats = 281;
constexpr int kStatusNoMediaType = 390;

// Media types whose placeholder media take a fixed recording format.
int fixedFormatOf(int mediaTypeId) {
    switch (mediaTypeId) {
        case 2008: return 128;
        case 2006: return 127;
        case 2010: return 129;
        default: return 0;
    }
}

}  // namespace

MmStatus MMLibraryDB::identifyDummyMedia(int libraryId, int drivePoolId, int spareGroupId, int& mediaId,
                                         DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) -> MmStatus {
        MMRecordingFormatsDB formats(*getLogger());
        MMRecordingFormats_t* list = nullptr;
        int count = 0;
        if (formats.getRecFmtsForDrvPool(drivePoolId, list, count, use) != 0) {
            getErrCodeAndString(formats);
            return -1;
        }
        const int firstFormat = count > 0 ? list[0].RecordingFormatId : 0;
        formats.DeleteList(list, __FILE__, __LINE__);
        if (count == 0) {
            setError(kStatusNoRecordingFormats);
            return -1;
        }
        MMLibrary_t library;
        if (getInfo(libraryId, library, nullptr) != 0) return -1;
        int mediaTypeId = library.DefaultMediaTypeId;
        if (mediaTypeId < 1) {
            MMMediaTypeDB types(*getLogger());
            MMMediaType_t type;
            if (types.getDesiredMedTypeForDrvPool(drivePoolId, type, use) != 0) {
                setError(kStatusNoMediaType);
                return -1;
            }
            mediaTypeId = type.MediaTypeId;
        }
        const int fixed = fixedFormatOf(mediaTypeId);
        MMMedia_t media;
        media.LibraryId = libraryId;
        media.MediaTypeId = mediaTypeId;
        media.SpareGroupId = spareGroupId;
        std::snprintf(media.BarCode, sizeof media.BarCode, "%s", "StdAln");
        media.MediaLocation = 3;
        MMMediaDB adder(*getLogger());
        if (adder.addDummyMedia(media, fixed != 0 ? fixed : firstFormat, nullptr, mediaId, use) != 0) {
            getErrCodeAndString(adder);
            return -1;
        }
        return 0;
    });
}
