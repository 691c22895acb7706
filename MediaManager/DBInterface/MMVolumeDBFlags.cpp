// MMVolumeDB: state changes with their history, full marking, recycling and deletion.
#include <cstring>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDeletedAFDB.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaStateHistoryDB.h"
#include "MediaManager/DBInterface/MMMiscDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Status set when the volume is reserved.
constexpr int kStatusReserved = 362;
// Status set when a volume is not carried by exactly one media.
constexpr int kStatusNotOneMedia = 291;
// Status set when a referenced disk volume is asked to be deleted.
constexpr int kStatusReferenced = 448;
// Status set when a disk volume that is part of a silo is asked to be deleted.
constexpr int kStatusSilo = 474;

// Disk volumes are those whose recording format is the magnetic format.
bool isDisk(const MMVolume_t& volume) { return volume.RecordingFormatId == mmdb::volume::kMagneticFormat; }

}  // namespace

// ---- State changes -------------------------------------------------------------------------------

namespace {

// Writes only the VolumeFlags column of the one row, inside tran, and records no history.
MmStatus writeFlag(MMVolumeDB& volumes, int volumeId, VolumeFlags flag, DBtran* tran) {
    char where[4096];
    char set[4096];
    volumes.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "VolumeId", volumeId);
    volumes.MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "VolumeFlags", static_cast<int>(flag));
    return volumes.executeUpdateQuery(where, set, tran);
}

}  // namespace

// The history row is written only after the flag write succeeds. It is written outside tran, looks
// up the media itself, and its outcome does not change the 0 returned.
#define MMVOLUME_SIMPLE_FLAG(NAME, FLAG)                                  \
    MmStatus MMVolumeDB::NAME(int volumeId, DBtran* tran) {               \
        if (writeFlag(*this, volumeId, FLAG, tran) != 0) return -1;       \
        updateStateHistory(volumeId, FLAG, 0, nullptr);                   \
        return 0;                                                         \
    }

MMVOLUME_SIMPLE_FLAG(setVolActive, VOLUME_FLAG_ACTIVE)
MMVOLUME_SIMPLE_FLAG(setVolIdle, VOLUME_FLAG_IDLE)
MMVOLUME_SIMPLE_FLAG(setVolBadWithoutRecycle, VOLUME_FLAG_BAD)

#undef MMVOLUME_SIMPLE_FLAG

MmStatus MMVolumeDB::setVolAppendAble(int volumeId, DBtran* tran) {
    if (writeFlag(*this, volumeId, VOLUME_FLAG_APPENDABLE, tran) != 0) return -1;
    updateStateHistory(volumeId, VOLUME_FLAG_APPENDABLE, 0, nullptr);
    // Becoming appendable also raises the side's re-use count by one, and that update's answer
    // becomes the method's answer.
    return updateMediaSide(volumeId, VOL_UPDATE_REUSES, 1, tran);  // one more re-use of the side
}

MmStatus MMVolumeDB::setVolReadOnly(int volumeId, DBtran* tran) {
    // The flag, the re-read and the recycle share one transaction; non-disk volumes are recycled
    // with reason 0.
    return runInTransaction(tran, [&](DBtran* use) {
        if (writeFlag(*this, volumeId, VOLUME_FLAG_READ_ONLY, use) != 0) return -1;
        updateStateHistory(volumeId, VOLUME_FLAG_READ_ONLY, 0, nullptr);
        MMVolume_t volume;
        if (getInfo(volumeId, volume, use) != 0) return -1;
        return isDisk(volume) ? 0 : recycleRegularVolume(volumeId, 0, 0, use);
    });
}

MmStatus MMVolumeDB::setVolBad(int volumeId, int reason, long long jobId, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) {
        if (writeFlag(*this, volumeId, VOLUME_FLAG_BAD, use) != 0) return -1;
        updateStateHistory(volumeId, VOLUME_FLAG_BAD, reason, nullptr);
        MMVolume_t volume;
        if (getInfo(volumeId, volume, use) != 0) return -1;
        // The same reason goes into the history row and into recycling; disk volumes are only
        // flagged.
        return isDisk(volume) ? 0 : recycleRegularVolume(volumeId, reason, jobId, use);
    });
}

void MMVolumeDB::updateStateHistory(int volumeId, VolumeFlags flag, int reason, MMMedia_t* media) {
    MMMediaStateHistory_t row;
    row.VolumeId = volumeId;
    row.VolumeState = flag;
    row.Reason = reason;
    MMMedia_t only;
    const MMMedia_t* source = media;
    // Without media given, the media carrying the volume is looked up. A history row is written
    // only when exactly one media is found; zero or several media write nothing.
    if (source == nullptr) {
        MMMediaDB mediaDB(*getLogger());
        MMMedia_t* list = nullptr;
        int count = 0;
        if (mediaDB.getListByVolId(volumeId, list, count, nullptr) == 0 && count == 1) {
            only = list[0];
            source = &only;
        }
        mediaDB.DeleteList(list, __FILE__, __LINE__);
    }
    if (source == nullptr) return;
    row.MediaId = source->MediaId;
    row.MediaState = source->MediaFlags;
    row.LastWriteLibrary = source->LastWriteLibraryId;
    // BarCode and UniqueId are copied only when checkString accepts them at 256 and 300; otherwise
    // the row keeps its own value.
    if (checkString(source->BarCode, 256) == 0) std::strcpy(row.BarCode, source->BarCode);
    if (checkString(source->UniqueId, 300) == 0) std::strcpy(row.UniqueId, source->UniqueId);
    MMMediaStateHistoryDB history(*getLogger());
    history.updateState(row);  // its answer does not change the caller's
}

// ---- Full marking ----------------------------------------------------------------------------------

MmStatus MMVolumeDB::setVolFull(int volumeId, bool, int reason, long long jobId, DBtran* tran) {
    MMVolume_t volume;
    // The volume read only checks that the volume exists before the transaction starts. Full is
    // then written without an event, followed by the full attribute bit.
    if (getInfo(volumeId, volume, nullptr) != 0) return -1;
    return runInTransaction(tran, [&](DBtran* use) {
        bool logEvent = false;
        if (setVolFullNoEvent(volumeId, logEvent, reason, jobId, use) != 0) return -1;
        return setVolumeAttribute(volumeId, mmdb::volume::kAttributeFull, use);
    });
}

MmStatus MMVolumeDB::setVolFullAndRecycle(int volumeId, bool unused, int reason, long long jobId, DBtran* tran) {
    MMVolume_t volume;
    if (getInfo(volumeId, volume, nullptr) != 0) return -1;
    return runInTransaction(tran, [&](DBtran* use) {
        // Non-disk volumes are recycled after being marked full, in the same transaction.
        if (setVolFull(volumeId, unused, reason, jobId, use) != 0) return -1;
        return isDisk(volume) ? 0 : recycleRegularVolume(volumeId, reason, jobId, use);
    });
}

MmStatus MMVolumeDB::markMediaFull(int volumeId, bool volumeFlag, int reason, long long jobId, DBtran* tran) {
    MMVolume_t volume;
    if (getInfo(volumeId, volume, nullptr) != 0) return -1;
    // A disk volume alone is marked full; for any other volume, each media carrying it is marked
    // full instead, stopping at the first failure.
    if (isDisk(volume)) return setVolFull(volumeId, volumeFlag, reason, jobId, tran);
    MMMediaDB media(*getLogger());
    MMMedia_t* list = nullptr;
    int count = 0;
    const MmStatus answer = runInTransaction(tran, [&](DBtran* use) {
        if (media.getListByVolId(volumeId, list, count, nullptr) != 0) {
            getErrCodeAndString(media);
            return -1;
        }
        for (int i = 0; i < count; ++i) {
            if (media.markMediaFull(list[i].MediaId, volumeFlag, reason, jobId, false, use) != 0) {
                getErrCodeAndString(media);
                return -1;
            }
        }
        return 0;
    });
    // The media list is freed after the transaction, whatever its answer.
    media.DeleteList(list, __FILE__, __LINE__);
    return answer;
}

// ---- Recycling -------------------------------------------------------------------------------------

MmStatus MMVolumeDB::recycleVolume(int volumeId, int reason, long long jobId, DBtran* tran) {
    // Only this reason skips the reservation check; a reserved volume is refused with
    // kStatusReserved.
    if (reason != mmdb::volume::kReasonSkipReservationCheck) {
        MMResourceDB reservations(*getLogger());
        bool held = false;
        if (reservations.isVolumeReserved(volumeId, held, nullptr) != 0) return -1;
        if (held) {
            setError(kStatusReserved);
            return -1;
        }
    }
    MMVolume_t volume;
    if (getInfo(volumeId, volume, nullptr) != 0) return -1;

    MMMediaDB media(*getLogger());
    MMMedia_t* list = nullptr;
    int count = 0;
    if (media.getListByVolId(volumeId, list, count, nullptr) != 0) {
        getErrCodeAndString(media);
        return -1;
    }
    // inGroup is read before the list is freed. The volume must be carried by exactly one media,
    // and a media outside any media group ends with success and no change.
    const bool inGroup = count == 1 && list[0].IsInMediaGroup != 0;
    media.DeleteList(list, __FILE__, __LINE__);
    if (count != 1) {
        setError(kStatusNotOneMedia);
        return -1;
    }
    if (!inGroup) return 0;

    MMDeletedAFDB deleted(*getLogger());
    int recycled = 0;
    if (deleted.RecycleVolume(&volume, 1, recycled, jobId, tran) != 0) return -1;
    // If RecycleVolume reports at least one volume recycled, the work is done; otherwise the
    // volume may be marked full below.
    if (recycled >= 1) return 0;

    // Only active, full, bad, idle and appendable volumes go on to be marked full.
    switch (volume.VolumeFlags) {
        case VOLUME_FLAG_ACTIVE:
        case VOLUME_FLAG_FULL:
        case VOLUME_FLAG_BAD:
        case VOLUME_FLAG_IDLE:
        case VOLUME_FLAG_APPENDABLE: break;
        default: return 0;  // read only, awaiting recycling and the others stay as they are
    }
    // Idle volumes of formats 20001 or 20020 are left as they are when the reason is
    // empty-recycled.
    const bool spared = (volume.RecordingFormatId == 20001 || volume.RecordingFormatId == 20020) &&
                        volume.VolumeFlags == VOLUME_FLAG_IDLE && reason == mmdb::volume::kReasonEmptyRecycled;
    if (spared) return 0;
    bool logEvent = false;
    // Otherwise the volume is marked full without an event; a failure is reported as a fetch
    // failure.
    if (setVolFullNoEvent(volumeId, logEvent, reason, jobId, tran) != 0) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    return 0;
}

MmStatus MMVolumeDB::recycleRegularVolume(int volumeId, int reason, long long jobId, DBtran* tran) {
    return recycleVolume(volumeId, reason, jobId, tran);
}

MmStatus MMVolumeDB::isVolumeReferenced(int volumeId, bool& referenced, DBtran* tran) {
    MMMiscDB misc(*getLogger());
    return misc.isVolumeReferencedInChunk(volumeId, referenced, tran);
}

MmStatus MMVolumeDB::isMediaReferenced(int mediaId, bool& referenced, DBtran* tran) {
    MMMiscDB misc(*getLogger());
    return misc.isMediaReferencedInChunk(mediaId, referenced, tran);
}

// ---- Deletion ----------------------------------------------------------------------------------------

MmStatus MMVolumeDB::deleteVolume(int volumeId, DBtran* tran) {
    MMVolume_t volume;
    // The volume is read first to learn whether it is a disk volume, which decides the chunk
    // cleanup and the refusals below.
    if (getInfo(volumeId, volume, nullptr) != 0) return -1;
    const bool disk = isDisk(volume);
    // refuse sets the given status together with its text and yields -1.
    auto refuse = [&](int status) {
        char text[MMS2BaseError::kErrorTextSize];
        getErrorStringForCode(status, text, sizeof text);
        setError(status, text);
        return -1;
    };
    return runInTransaction(tran, [&](DBtran* use) {
        MMDriveDB drives(*getLogger());
        // Drive references and the media group link are cleared before the checks, so a refusal
        // below leaves them cleared unless the transaction is rolled back.
        if (drives.replaceVolumeIdInDrive(volumeId, 0, use) != 0) {
            getErrCodeAndString(drives);
            return -1;
        }
        if (setMediaGroup(volumeId, 0, use) != 0) return -1;
        // Invalid chunks are removed only for non-disk volumes.
        if (!disk) deleteInvalidChunks(volumeId, use, 0);  // its answer does not matter here
        bool referenced = false;
        if (isVolumeReferenced(volumeId, referenced, tran) != 0) return -1;
        // A referenced volume is refused only when it is a disk volume; a referenced non-disk
        // volume is still removed.
        if (referenced && disk) return refuse(kStatusReferenced);
        // Disk volumes that are part of a silo are refused with kStatusSilo; only after all checks
        // pass is the row removed.
        if (disk) {
            MMDebug* log = getLogger();
            bool silo = false;
            if (isVolumePartOfSILO(volumeId, silo, tran) != 0) {
                if (log) log->Debug("MMVolumeDB::deleteVolume", "Failed to check if volume is part of SILO.");
                return -1;
            }
            if (silo) {
                refuse(kStatusSilo);
                if (log) log->Debug("MMVolumeDB::deleteVolume", "Volume is part of SILO.");
                return -1;
            }
        }
        return removeVolume(volumeId, use);
    });
}

MmStatus MMVolumeDB::deleteVolumeByMediaSideId(int mediaSideId, DBtran* tran) {
    MMVolume_t volume;
    // The volume is found by its media side, then deleted with the same rules as deleteVolume.
    if (getVolumeInfoBySide(mediaSideId, volume, nullptr) != 0) return -1;
    return deleteVolume(volume.VolumeId, tran);
}
