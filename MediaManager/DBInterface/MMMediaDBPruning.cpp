// MMMediaDB: pruning the jobs of old and aged media through the archive procedures, and what
// becomes of the media's volumes afterwards.
#include <string>
#include <vector>

#include "Db/Proc/ArchCleanChunksInAgedMedia.h"
#include "Db/Proc/ArchModifyJobStateByMedia.h"
#include "Db/Proc/ArchRecopyJobsByMedia.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Set when the procedure reports an application error other than an unavailable database, and when
// the chunk procedure's retVal is non-zero.
constexpr int kStatusDatabaseError = 106;
constexpr int kStatusDatabaseUnavailable = 20134;
// o_appId value that is reported as kStatusDatabaseUnavailable instead of kStatusDatabaseError.
constexpr int kDatabaseUnavailable = -1000;
// Set when the chunk procedure reports files that are not yet aged.
constexpr int kStatusNotAged = 410;
// Reason given to setVolFullAndRecycle for each volume recycled after pruning.
constexpr int kReasonPruned = 42021;

// Pairs a refusal verdict from the delete procedure with the status to store and the line to log.
struct Verdict {
    int status;
    const char* line;  // formatted with the media id (verdict 1: seconds, verdict, media id)
};

// Order matters: verdict n uses entry n-1, so verdict 3 stores 473 and verdict 6 stores 21001.
constexpr Verdict kVerdicts[] = {
    {471, "Some jobs are not aged by %d seconds. IsAnyJobNotAged [%d]. No job has been pruned from media [%d]"},
    {472, "This media contains valid data of a running job. No job has been pruned from media [%d]"},
    {473, "This media contains valid data of silo jobs. No job has been pruned from media [%d]"},
    {480, "This media contains valid data in a warm storage. No job has been pruned from media [%d]"},
    {65102, "This media is part of current active Auxiliary Copy job. No job has been pruned from media [%d]"},
    {21001, "This media contains snap mirror copy jobs. No job has been pruned from media [%d]"},
};

// Procedure error codes that cleanAllChunksFromAgedMedia retries; any other code fails at once.
bool retried(int code) { return code == 1011 || code == 1012 || code == 1021 || code == 1025; }

}  // namespace

MmStatus MMMediaDB::sideOfVolume(int volumeId, int& mediaSideId) {
    mediaSideId = 0;
    // A volume id of 0 or below yields side 0 with success, which later makes followSide leave
    // volumeId alone.
    if (volumeId <= 0) return 0;
    MMVolumeDB volumes(*getLogger());
    MMVolume_t volume;
    if (volumes.getInfo(volumeId, volume, nullptr) != 0) {
        getErrCodeAndString(volumes);
        return -1;
    }
    mediaSideId = volume.MediaSideId;
    return 0;
}

MmStatus MMMediaDB::followSide(int mediaSideId, int& volumeId) {
    // Side 0 leaves volumeId untouched. Otherwise volumeId becomes whichever volume now sits on
    // the side recorded before the change.
    if (mediaSideId == 0) return 0;
    MMVolumeDB volumes(*getLogger());
    MMVolume_t volume;
    if (volumes.getVolumeInfoBySide(mediaSideId, volume, nullptr) != 0) {
        getErrCodeAndString(volumes);
        return -1;
    }
    volumeId = volume.VolumeId;
    return 0;
}

// agedMedia or cleanOnly clears IsAged and takes each volume's byte counts off. cleanOnly then
// only detaches volumes of media outside groups. Otherwise recycleVolumes detaches or recycles
// each volume.
MmStatus MMMediaDB::settleVolumes(const MMMedia_t& media, bool agedMedia, bool recycleVolumes, bool cleanOnly,
                                  DBtran* tran) {
    MMVolumeDB volumes(*getLogger());
    MMVolume_t* list = nullptr;
    int count = 0;
    if (volumes.getListByMid(media.MediaId, list, count, nullptr) != 0) {
        getErrCodeAndString(volumes);
        return -1;
    }
    // Copies the error from the given source when there is one, and always frees the volume list.
    auto fail = [&](MMS2BaseError* from) {
        if (from != nullptr) getErrCodeAndString(*from);
        volumes.DeleteList(list, __FILE__, __LINE__);
        return -1;
    };
    if ((agedMedia || cleanOnly) && resetMediaIsAged(media.MediaId, tran) != 0) return fail(nullptr);
    for (int i = 0; i < count; ++i) {
        const MMVolume_t& volume = list[i];
        if (agedMedia || cleanOnly) {
            // Each count is adjusted by the negative of the value just read, for example -500 for
            // a volume holding 500 logical MB.
            if (volumes.updateLogicalBytesMB(volume.VolumeId, -volume.LogicalBytesMB, tran) != 0 ||
                volumes.updatePhysicalBytesMB(volume.VolumeId, -volume.PhysicalBytesMB, tran) != 0)
                return fail(&volumes);
        }
        if (cleanOnly) {
            // A volume keeps its group when it has none or when the media is still in a media
            // group.
            if (volume.MediaGroupId != 0 && media.IsInMediaGroup < 1 && volumes.setMediaGroup(volume.VolumeId, 0, tran) != 0)
                return fail(&volumes);
        } else if (recycleVolumes) {
            // Aged media outside any media group only loses its volumes' group. Every other case
            // marks each volume full and recycles it with kReasonPruned.
            const MmStatus done = agedMedia && media.IsInMediaGroup == 0
                                      ? volumes.setMediaGroup(volume.VolumeId, 0, tran)
                                      : volumes.setVolFullAndRecycle(volume.VolumeId, false, kReasonPruned, 0, tran);
            if (done != 0) return fail(&volumes);
        }
    }
    volumes.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

MmStatus MMMediaDB::deleteAllBackupsFromOldMedia(int mediaId, int seconds, bool& pruned, int& volumeId,
                                                 bool agedMedia, bool recycleVolumes, DBtran* tran,
                                                 std::vector<ArchDeleteBackupByMedia_t>* jobs) {
    static constexpr const char* kFunction = "deleteAllBackupsFromOldMedia";
    MMDebug& logger = *getLogger();
    pruned = false;
    int sideId = 0;
    // The side is read before anything changes, so volumeId can be refreshed after the commit.
    if (sideOfVolume(volumeId, sideId) != 0) return -1;
    MMMedia_t media;
    // The media row is read before the transaction begins and is what settleVolumes works from.
    if (getInfo(mediaId, media, nullptr) != 0) return -1;
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;

    {
        ArchDeleteBackupByMedia call(work.get());
        // A negative seconds value passes -1. Otherwise the cut-off is now minus seconds, for
        // example now 1,000,000 and seconds 86,400 give 913,600.
        const int cutOff = seconds < 0 ? -1 : static_cast<int>(mmdb::nowSeconds() - seconds);
        call.setValues(mediaId, cutOff, agedMedia ? 1 : 0);
        int state = 0;
        int rc = 0;
        while ((rc = getNextRow(call, &state, -1, 0)) == 0) {
            const ArchDeleteBackupByMedia_t& row = *call.getDataPtr();
            // Rows with a non-negative o_jobId are jobs. A negative one is a status row that ends
            // the call.
            if (row.o_jobId >= 0) {
                // Jobs are collected only when a vector is given and the media is not aged.
                if (jobs != nullptr && !agedMedia) jobs->push_back(row);
                continue;
            }
            call.closeCursor();
            // A non-zero o_appId is an error. Only kDatabaseUnavailable maps to its own status;
            // every other value stores kStatusDatabaseError with the procedure's text.
            if (row.o_appId != 0) {
                const bool unavailable = row.o_appId == kDatabaseUnavailable;
                char text[2048];
                if (unavailable) getErrorStringForCode(kStatusDatabaseUnavailable, text, sizeof text, 0);
                else zkstrcpy(text, call.getErrorStr(row.o_appId), sizeof text);
                logger.Debug(kFunction, "Failed for media [%d] seconds [%d] with error [%d]: %s", mediaId, seconds,
                             row.o_appId, text);
                setError(unavailable ? kStatusDatabaseUnavailable : kStatusDatabaseError, text);
                return work.fail();
            }
            const int verdict = row.o_appTypeId;
            if (verdict < 1 || verdict > 6) {
                // A verdict without a meaning is no success.
                setError(MM_STATUS_FETCH_FAILED);
                logger.Debug(kFunction, "Failed for media [%d] seconds [%d] with unknown verdict [%d]", mediaId,
                             seconds, verdict);
                return work.fail();
            }
            const Verdict& refusal = kVerdicts[verdict - 1];
            setErrorCode(refusal.status);
            // Only the verdict-1 line takes three values: seconds, the verdict itself and the
            // media id.
            if (verdict == 1) logger.Debug(kFunction, refusal.line, seconds, verdict, mediaId);
            else logger.Debug(kFunction, refusal.line, mediaId);
            return work.fail();
        }
        // Running out of rows without a status row is the success path; any other result fails.
        if (rc != mmdb::db::kNoData) {
            logger.Debug(kFunction, "Failed for media [%d] seconds [%d] with error [%d]: %s", mediaId, seconds, rc,
                         call.getErrorStr(rc));
            setError(MM_STATUS_FETCH_FAILED, call.getErrorStr(rc));
            setDBError(rc);
            return work.fail();
        }
    }
    // Volumes are settled in the same transaction, after the procedure and before the commit.
    if (settleVolumes(media, agedMedia, recycleVolumes, false, work.get()) != 0) return work.fail();
    if (work.commit() != 0) {
        logger.Debug(kFunction, "Failed for media [%d] seconds [%d] with error [%d]: Failed to commit transaction.",
                     mediaId, seconds, 100);
        return -1;
    }
    // Runs after the commit, so a failure here returns -1 with pruned still false although the
    // changes are committed.
    if (followSide(sideId, volumeId) != 0) return -1;
    pruned = true;
    return 0;
}

MmStatus MMMediaDB::cleanAllChunksFromAgedMedia(int mediaId, bool& cleaned, int& volumeId, DBtran* tran) {
    static constexpr const char* kFunction = "cleanAllChunksFromAgedMedia";
    MMDebug& logger = *getLogger();
    cleaned = false;
    int sideId = 0;
    if (sideOfVolume(volumeId, sideId) != 0) return -1;
    MMMedia_t media;
    if (getInfo(mediaId, media, nullptr) != 0) return -1;
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;

    // Up to three attempts. A retried code on attempt 1 or 2 waits and tries again, so 1011 three
    // times in a row gives two waits and then a failure.
    for (int attempt = 1;; ++attempt) {
        ArchCleanChunksInAgedMedia call(work.get());
        call.setValues(mediaId);
        const int rc = getOneRow(call, false, -1, 0);
        if (rc != 0) {
            if (retried(rc) && attempt < 3) {
                logger.Debug(kFunction, "Will retry for media [%d] with error [%d]: %s", mediaId, rc,
                             call.getErrorStr(rc));
                ZYSLEEP_InTeRnAl(10000, __FILE__, __LINE__);
                call.closeCursor();
                continue;
            }
            logger.Debug(kFunction, "Failed for media [%d] with error [%d]: %s", mediaId, rc, call.getErrorStr(rc));
            setError(MM_STATUS_FETCH_FAILED, call.getErrorStr(rc));
            setDBError(rc);
            return work.fail();
        }
        const ArchCleanChunksInAgedMedia_t& row = *call.getDataPtr();
        // A non-zero retVal is stored as kStatusDatabaseError with the procedure's text for that
        // value.
        if (row.retVal != 0) {
            logger.Debug(kFunction, "Failed for media [%d] with error [%d]: %s", mediaId, row.retVal,
                         call.getErrorStr(row.retVal));
            setError(kStatusDatabaseError, call.getErrorStr(row.retVal));
            return work.fail();
        }
        // Not-aged files refuse the whole clean, and the work fails.
        if (row.notAged != 0) {
            setErrorCode(kStatusNotAged);
            logger.Debug(kFunction, "Some archive files are not aged. IsNotAged [%d]. No chunk has been deleted from "
                                    "media [%d]",
                         row.notAged, mediaId);
            return work.fail();
        }
        break;
    }
    // The chunks are gone: the trailer mark goes with them, in the same transaction, so a refusal
    // or failure leaves it.
    if ((media.ExtendedAttributes & mmdb::media::kExtAttrEncryptedTrailer) != 0 &&
        setMediaExtAttributes(mediaId, mmdb::media::kExtAttrEncryptedTrailer, true, work.get()) != 0)
        logger.Debug(kFunction, "Failed to clear Encrypted trailer bit in Extended attributes for Media id %d", mediaId);
    // cleanOnly settling takes byte counts off and detaches volumes, but never recycles them.
    if (settleVolumes(media, false, false, true, work.get()) != 0) return work.fail();
    if (work.commit() != 0) {
        logger.Debug(kFunction, "Failed for media [%d] with error [%d]: Failed to commit transaction.", mediaId, 0);
        return -1;
    }
    if (followSide(sideId, volumeId) != 0) return -1;
    cleaned = true;
    return 0;
}

MmStatus MMMediaDB::modifyJobStateByMedia(int mediaId, bool allowCopy, std::vector<int>& jobIds, int& copyId,
                                          DBtran* tran) {
    // Outputs are cleared first, so a failure leaves whatever rows were read before it.
    jobIds.clear();
    copyId = 0;
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    int code = 0;
    {
        ArchModifyJobStateByMedia call(work.get());
        call.setValues(mediaId, allowCopy ? 1 : 0);
        int state = 0;
        while ((code = getNextRow(call, &state, -1, 0)) == 0) {
            const ArchModifyJobStateByMedia_t& row = *call.getDataPtr();
            if (row.o_jobId < 0) {
                call.closeCursor();
                // A negative o_jobId turns into code 0 - o_jobId, for example -5 gives 5. The work
                // commits only if that equals mmdb::db::kNoData.
                code -= row.o_jobId;
                break;
            }
            jobIds.push_back(row.o_jobId);
            // copyId keeps the value from the last job row read.
            copyId = row.o_copyId;
        }
        if (code != mmdb::db::kNoData) {
            getLogger()->Debug("modifyJobStateByMedia", "Failed for media [%d] allowCopy [%d] with error [%d]: %s",
                               mediaId, allowCopy ? 1 : 0, code, call.getErrorStr(code));
            setError(MM_STATUS_FETCH_FAILED, call.getErrorStr(code));
            return work.fail();
        }
    }
    return work.commit();
}

MmStatus MMMediaDB::recopyJobsByMedia(int mediaId, int value, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    ArchRecopyJobsByMedia call(work.get());
    call.setValues(mediaId, value);
    const int rc = getOneRow(call, false, -1, 0);
    if (rc != 0) {
        getLogger()->Debug("recopyJobsByMedia", "Failed for media [%d] with error [%d]: %s", mediaId, rc,
                           call.getErrorStr(rc));
        setError(MM_STATUS_FETCH_FAILED, call.getErrorStr(rc));
        return work.fail();
    }
    const int result = call.getDataPtr()->o_retVal;
    // Zero or negative commits. 100 rolls back yet returns success. Values 1 to 4 store 1302 to
    // 1305, for example 3 stores 1304. Anything else stores MM_STATUS_FETCH_FAILED.
    if (result <= 0) return work.commit();
    if (result == 100) {
        // The result of the rollback is not checked; the call still reports success.
        work.fail();
        return 0;
    }
    setError(result >= 1 && result <= 4 ? 1301 + result : MM_STATUS_FETCH_FAILED);
    return work.fail();
}
