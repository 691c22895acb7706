// MMMediaSideDB: creating a side with its first volume.
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMRecordingFormatsDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"

MmStatus MMMediaSideDB::createSide(MMMediaSide_t& side, int recordingFormatId, const char* externalGUID,
                                   int& mediaSideId, DBtran* tran) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    if (addSide(side, mediaSideId, tran) != 0) return -1;
    bool create = false;
    // createDefaultVolume sets create for the format; when it comes back false, only the side row
    // exists after the call.
    MMRecordingFormatsDB::createDefaultVolume(recordingFormatId, create);
    if (!create) return 0;
    CreateVolParams params;
    params.recordingFormatId = recordingFormatId;
    params.mediaGroupId = 0;
    params.active = false;
    // The volume is created inactive, in no media group, on the new side and its medium, with the
    // format's initialized setting and the caller's external GUID.
    MMRecordingFormatsDB::setInitialized(recordingFormatId, params.initialized);
    params.externalGUID = externalGUID;
    params.mediaId = side.MediaId;
    params.mediaSideId = mediaSideId;
    MMVolumeDB volumes(*getLogger());
    int volumeId = 0;
    // A failed volume creation answers -1 with the volume's error, while the side row already
    // inserted stays in the caller's transaction.
    if (volumes.createVolume(params, volumeId, tran) != 0) {
        getErrCodeAndString(volumes);
        return -1;
    }
    return 0;
}

