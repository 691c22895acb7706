// Media groups: the volume a job writes to (the frame and the tape road), the group's current
// volume marked full, and the media in a drive taken as the new active volume.
#include <ctime>
#include <string>

#include "Db/Proc/MMS2GetVolumeForJob.h"
#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDriveDB.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaGroupDB.h"
#include "MediaManager/DBInterface/MMResourceDB.h"
#include "MediaManager/DBInterface/MMSlotDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/TaskEngine/CTMEngine.h"
#include "Platform/Util/TimeSource.h"

namespace {

constexpr int kDiskLibraryType = 3;
constexpr int kOwnTarrovin = 2;
constexpr int kAttrForeignUsable = 0x10000000;
constexpr int kAttrNotTaken = 0x20000000;
constexpr int kAttrNeedsLibraryAction = 0x1;
constexpr int kLibraryAdmitsForeign = 0x20;
constexpr int kLibraryReusesOldMedia = 0x4000;
constexpr int kOpTypeReusingOldMedia = 4;
constexpr int kMediaBad = 2;
constexpr int kMediaDeprecated = 3;
constexpr int kLocationSlot = 1;
constexpr int kEventMediaPruned = 0x200000b0;
constexpr int kAlertMediaPruned = 2002;
constexpr int kConditionMediaPruned = 2061;

}  // namespace

// A media is usable when any one of three holds: its origin equals kOwnTarrovin, it carries the
// foreign-usable attribute bit, or the library's attribute admits media of other installations.
bool MMMediaGroupDB::isOfUsableDomain(const MMMedia_t& media, const MMLibrary_t& library) {
    return media.origTRtarrovinID == kOwnTarrovin || (media.Attributes & kAttrForeignUsable) != 0 ||
           (library.LibraryAttribute & kLibraryAdmitsForeign) != 0;
}

// The list is read outside any transaction, and it is freed before the call returns on success.
MmStatus MMMediaGroupDB::firstMediaOfVolume(int volumeId, MMMedia_t& first, int& mediaCount) {
    MMMediaDB media(*getLogger());
    MMMedia_t* list = nullptr;
    if (media.getListByVolId(volumeId, list, mediaCount, nullptr) != 0) {
        getErrCodeAndString(media);
        return -1;
    }
    // With no media rows, first is left as the caller passed it, so callers must look at
    // mediaCount before reading it.
    if (mediaCount > 0) first = list[0];
    media.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// Debug line under the MEDIAGRP tag at the given level, tagged with the job id; -1 stands where no
// job applies.
#define MEDIAGRP_LOG(level, job, ...) getLogger()->DebugMM(level, 0, "MEDIAGRP", job, -1, __VA_ARGS__)

// ---- The frame ---------------------------------------------------------------------------------

MmStatus MMMediaGroupDB::assignNewActiveVolume(int mediaGroupId, int& volumeId, long long jobId, ZKOpType opType,
                                               bool newVolumeOnly, long long passValue, bool passFlag,
                                               int previousVolumeId, DBtran* tran, bool excludePreviousMountPath) {
    // Passing skipCurrentVolume true makes getActiveVolumeId skip the current-volume look-up and
    // go straight to a road.
    return getActiveVolumeId(mediaGroupId, volumeId, jobId, opType, newVolumeOnly, true, passValue, passFlag,
                             previousVolumeId, tran, excludePreviousMountPath);
}

MmStatus MMMediaGroupDB::getActiveVolumeId(int mediaGroupId, int& volumeId, long long jobId, ZKOpType opType,
                                           bool newVolumeOnly, bool skipCurrentVolume, long long passValue,
                                           bool passFlag, int previousVolumeId, DBtran* tran,
                                           bool excludePreviousMountPath) {
    MMMediaGroup_t group;
    // The group and its library are read outside the transaction; either failure ends the call
    // before volumeId is touched.
    if (getInfo(mediaGroupId, group, nullptr) != 0) return -1;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByMedGrpId(mediaGroupId, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    // Cleared here so that every later failure, including a failed road, hands back 0.
    volumeId = 0;
    if (!skipCurrentVolume) {
        MMVolumeDB volumes(*getLogger());
        MMVolume_t current;
        if (volumes.getCurrentVolumeByMediaGroupId(mediaGroupId, current, passValue, passFlag, true, tran, jobId) !=
            0) {
            getErrCodeAndString(volumes);
            return -1;
        }
        // A current volume with an id above 0 is the answer; no transaction is begun for it.
        if (current.VolumeId > 0) {
            volumeId = current.VolumeId;
            return 0;
        }
    }
    // work.get() gives the roads the caller's transaction or the one begun here; fail() and
    // commit() end the work by that choice.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    int newId = 0;
    // Only LibraryTypeId 3 takes the mount-path walk; every other type calls the procedure. The
    // road writes into newId, which is copied to volumeId only after success.
    const MmStatus road =
        library.LibraryTypeId == kDiskLibraryType
            ? getNewMagneticVolume(group, library.LibraryId, newId, jobId, newVolumeOnly, previousVolumeId, work.get(),
                                   excludePreviousMountPath)
            : getNewActiveVolume(group, library.LibraryId, newId, jobId, opType, newVolumeOnly, passValue, passFlag,
                                 work.get());
    if (road != 0) return work.fail();
    volumeId = newId;
    return work.commit();
}

// ---- The tape road -----------------------------------------------------------------------------

MmStatus MMMediaGroupDB::getNewActiveVolume(MMMediaGroup_t const& group, int, int& volumeId, long long jobId,
                                            ZKOpType opType, bool newVolumeOnly, long long passValue, bool passFlag,
                                            DBtran* tran) {
    MMS2GetVolumeForJob call(tran);
    // The procedure takes inverted flags: newVolumeOnly true is sent as 0 and false as 1. passFlag
    // is sent as 1 or 0.
    call.setValues(2, group.MediaGroupId, jobId, static_cast<int>(opType), newVolumeOnly ? 0 : 1, passValue,
                   passFlag ? 1 : 0, 0, 0);
    // A failed call sets MM_STATUS_FETCH_FAILED. The procedure's own answer is judged only after a
    // row was fetched.
    const int returnCode = getOneRow(call, false, -1, 0);
    setDBError(returnCode);
    if (returnCode != 0) {
        setFailure(MM_STATUS_FETCH_FAILED, call, returnCode);
        return -1;
    }
    const MMS2GetVolumeForJob_t answer = *call.getDataPtr();
    volumeId = answer.r_VolumeIDForJob;
    // r_RetCode becomes this object's status; 0 means the procedure chose volumeId.
    setErrorCode(answer.r_RetCode);
    if (answer.r_RetCode == 0) return 0;
    setErrorFlag(true);
    // Without a library id (below 1) there is nowhere to reuse media, so the procedure's code
    // stays the status.
    if (answer.r_LibraryID < 1) return -1;

    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfo(answer.r_LibraryID, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    // Reuse needs both the library attribute and operation type 4; otherwise the procedure's code
    // is set as the error.
    if ((library.LibraryAttribute & kLibraryReusesOldMedia) == 0 ||
        static_cast<int>(opType) != kOpTypeReusingOldMedia) {
        setError(answer.r_RetCode);
        return -1;
    }

    // Reuse: the library's media written before its retention, oldest first.
    const long long now = static_cast<long long>(mmdb::nowSeconds());
    MMMediaDB media(*getLogger());
    FindActiveMediaInfo_t info;
    // The cutoff is now minus the library's retention. For example, now 10,000,000 and a retention
    // of 2,592,000 give 7,408,000.
    if (media.getOldestWrittenMedia(library.LibraryId, static_cast<long>(now - library.StdAlnMedRetentionTime),
                                    info.mediaList, info.mediaCount, nullptr) != 0) {
        getErrCodeAndString(media);
        return -1;
    }
    info.library = library;
    info.mediaGroup = group;
    info.jobId = jobId;
    info.pruneMedia = true;
    // Reused media get the full set of in-library, attribute, slot and stuck checks, and with
    // pruneMedia each taken one loses its backups first.
    info.skipLibraryChecks = false;
    const MmStatus found = findActiveMediaInList(info, volumeId, false, tran);
    // The list belongs to the media object that filled it, so it is freed there once the search is
    // over.
    media.DeleteList(info.mediaList, __FILE__, __LINE__);
    return found;
}

MmStatus MMMediaGroupDB::findActiveMediaInList(FindActiveMediaInfo_t& info, int& volumeId, bool appendableList,
                                               DBtran* tran) {
    // Cleared so that the closing check sees only statuses set during this search.
    setErrorCode(0);
    int outside = 0;
    MMMediaDB media(*getLogger());
    MMVolumeDB volumes(*getLogger());
    // A failing look-up ends the search with its status.
    auto stop = [&](MMS2BaseError& failed) {
        getErrCodeAndString(failed);
        return -1;
    };
    // Media are tried in list order, and the first media that passes every check and is taken ends
    // the call.
    for (int i = 0; i < info.mediaCount; ++i) {
        const MMMedia_t& listed = info.mediaList[i];
        if (!isOfUsableDomain(listed, info.library)) continue;
        if (listed.MediaFlags == kMediaDeprecated || listed.MediaFlags == kMediaBad) continue;
        bool deprecable = false;
        // A failed deprecability check ends the whole search, while the other failed checks below
        // just pass the media over.
        if (media.isMediaDeprecatable(listed, deprecable, nullptr) != 0) return stop(media);
        if (deprecable) continue;
        MMResourceDB reservations(*getLogger());
        bool reserved = false;
        if (reservations.isMediaReserved(listed.MediaId, reserved, nullptr) != 0) return stop(reservations);
        if (reserved) continue;

        if (!info.skipLibraryChecks) {
            bool inLibrary = false;
            MMMediaDB::isMediaInLib(listed, info.library.LibraryId, inLibrary);
            // Media outside the library are counted. When the count equals mediaCount (including
            // an empty list, 0 == 0), the search answers 251.
            if (!inLibrary) {
                ++outside;
                continue;
            }
            if ((listed.Attributes & kAttrNotTaken) != 0) continue;
            if ((listed.Attributes & kAttrNeedsLibraryAction) != 0) {
                CTMEngine engine(*getLogger());
                // A media whose attribute asks for a library action is tried only when the action
                // command succeeds.
                if (engine.RunActionCommand(2, 0, listed.MediaId, 0, nullptr) != 0) continue;
            }
            if (listed.MediaLocation == kLocationSlot) {
                MMSlotDB slots(*getLogger());
                MMSlot_t slot;
                // A media in a slot is passed over when its slot cannot be read, when status bit 1
                // is set, or when the slot type is not 1.
                if (slots.getSlotForMedia(listed.MediaId, slot, nullptr) != 0 || (slot.MediaStatus & 1) != 0 ||
                    slot.SlotType != 1)
                    continue;
            }
            bool stuck = false;
            int driveId = 0;
            std::string driveName;
            // A failed stuck check counts as stuck.
            if (media.isMediaStuck(listed.MediaId, stuck, driveId, driveName, nullptr) != 0 || stuck) continue;
        }

        // Taken as a copy so that pruning can refresh it from the database without touching the
        // caller's list.
        MMMedia_t taken = listed;
        if (info.pruneMedia) {
            bool pruned = false;
            int prunedVolume = 0;
            // The retention is narrowed to int for this call.
            if (media.deleteAllBackupsFromOldMedia(listed.MediaId, static_cast<int>(info.library.StdAlnMedRetentionTime),
                                                   pruned, prunedVolume, true, true, tran, nullptr) != 0) {
                // A failed prune only skips this media, and the search goes on with the next one.
                MEDIAGRP_LOG(1, info.jobId, "AMQW API to Prune failed hence\tskip media [%d]", listed.MediaId);
                continue;
            }
            MMDebug& event = *getLogger();
            event.setLibraryId(info.library.LibraryId);
            event.setMediaId(listed.MediaId);
            // ctime_r needs at least 26 bytes, so 64 holds its text with its newline.
            char written[64] = "";
            const std::time_t lastBackup = static_cast<std::time_t>(listed.LastBackupTime);
            ctime_r(&lastBackup, written);
            event << listed.BarCode << info.library.AliasName << written;
            event.MajorEvent(kEventMediaPruned, info.jobId, 0);
            MMAlertsDB alert(*getLogger());
            alert.SetLibraryId(info.library.LibraryId);
            alert.SetJobId(info.jobId);
            alert.SetSparePoolId(info.mediaGroup.SpareGroupId);
            alert.ClearCondition(false);
            alert.SendAlert(kAlertMediaPruned, kConditionMediaPruned, 0, false);

            MMVolume_t* list = nullptr;
            int count = 0;
            // If the volume list cannot be read, the search moves on, but the prune, event and
            // alert already happened.
            if (volumes.getListByMid(listed.MediaId, list, count, nullptr) != 0) continue;
            for (int v = 0; v < count; ++v) {
                // Every volume of the pruned media is marked with the pruned-for-reuse reason, and
                // the first failing mark ends the search.
                if (volumes.setVolFull(list[v].VolumeId, false, mmdb::mediagroup::kFullReasonPrunedForReuse,
                                       info.jobId, tran) != 0) {
                    volumes.DeleteList(list, __FILE__, __LINE__);
                    return stop(volumes);
                }
            }
            volumes.DeleteList(list, __FILE__, __LINE__);
            MEDIAGRP_LOG(1, info.jobId, "MEDIA [%d] BARCODE [%s] HAS BEEN PRUNED", listed.MediaId, listed.BarCode);
            // Re-read so that the reformat and the moves below see the media's state after
            // pruning.
            if (media.getInfo(listed.MediaId, taken, nullptr) != 0) return stop(media);
        }

        // The media gets a volume in the group's recording format; volumeId receives it even if a
        // later step fails.
        if (volumes.reformatVolume(taken.MediaId, info.mediaGroup.RecordingFormatId, info.mediaGroup.MediaGroupId,
                                   volumeId, tran) != 0)
            return stop(volumes);
        // The move names the media's present spare pool as its source.
        if (media.moveFromSpareGrpToMedGrp(taken.MediaId, taken.SpareGroupId, info.mediaGroup.MediaGroupId, tran) !=
            0) {
            getErrCodeAndString(media);
            // The media goes back to a spare pool: the one named, else its own (a move to pool 0
            // would fail its read and hide the real failure).
            const int back =
                info.returnSparePool.SpareGroupId != 0 ? info.returnSparePool.SpareGroupId : taken.SpareGroupId;
            // The failed move's status stays unless the move back fails too; either way the answer
            // is -1.
            if (media.moveFromSpareGrpToSpareGrp(taken.MediaId, taken.SpareGroupId, back, true, tran) != 0)
                getErrCodeAndString(media);
            return -1;
        }
        // The foreign-usable bit is given to setMediaAttributes and the origin becomes
        // kOwnTarrovin, so later domain checks pass by origin.
        if (media.setMediaAttributes(taken.MediaId, 0, kAttrForeignUsable, tran) != 0 ||
            media.setOrigTarrovinId(taken.MediaId, kOwnTarrovin, tran) != 0)
            return stop(media);
        return 0;
    }
    // An appendable list ends with -1 and status 0; a spare list gets 251 or 280 unless a status
    // is already set.
    if (getErrorCode() == 0 && !appendableList) {
        setError(outside == info.mediaCount ? mmdb::mediagroup::kStatusNoMediaInLibrary
                                            : mmdb::mediagroup::kStatusNoActiveVolume);
    }
    return -1;
}

// The transaction is not used: every read here runs outside one.
MmStatus MMMediaGroupDB::findAppendableVolume(int& volumeId, int mediaGroupId, bool& found, DBtran*) {
    found = false;
    setErrorCode(0);
    const long long now = static_cast<long long>(mmdb::nowSeconds());
    int wrongDomain = 0;
    int deprecable = 0;
    int outside = 0;
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByMedGrpId(mediaGroupId, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        return -1;
    }
    MMVolumeDB volumes(*getLogger());
    MMVolume_t* list = nullptr;
    int count = 0;
    if (volumes.getAppendableVolListByMediaGrp(mediaGroupId, list, count, nullptr) != 0) {
        getErrCodeAndString(volumes);
        return -1;
    }
    MMMediaDB media(*getLogger());
    MmStatus answer = 0;
    // The walk stops at the first volume that passes, and a look-up failure or a volume with
    // several media breaks out.
    for (int i = 0; i < count && !found; ++i) {
        MMMedia_t one;
        int mediaCount = 0;
        if (firstMediaOfVolume(list[i].VolumeId, one, mediaCount) != 0) {
            answer = -1;
            break;
        }
        // A volume without a media row cannot be written: passed over.
        if (mediaCount == 0) continue;
        // A volume with more than one media is an error (291), not a skip, and it ends the walk.
        if (mediaCount > 1) {
            setError(mmdb::mediagroup::kStatusSeveralMedia);
            answer = -1;
            break;
        }
        // Rows whose MediaGroupId is not this group are passed over.
        if (list[i].MediaGroupId != mediaGroupId) continue;
        if (!isOfUsableDomain(one, library)) {
            ++wrongDomain;
            continue;
        }
        bool inLibrary = false;
        // Media outside the library are counted only for the closing debug line.
        MMMediaDB::isMediaInLib(one, library.LibraryId, inLibrary);
        if (!inLibrary) {
            ++outside;
            continue;
        }
        if (one.LibraryId != library.LibraryId) continue;
        // Never-written media (LastBackupTime below 1) pass. For example, now 1,000,000, last
        // backup 900,000 and a limit of 86,400 give 100,000 > 86,400, so the volume is skipped.
        if (one.LastBackupTime >= 1 && now - one.LastBackupTime > library.UseWithinDaysInSec) continue;
        bool canDeprecate = false;
        // Here a failed deprecability check only skips the volume.
        if (media.isMediaDeprecatable(one, canDeprecate, nullptr) != 0) continue;
        if (canDeprecate) {
            ++deprecable;
            continue;
        }
        volumeId = list[i].VolumeId;
        found = true;
    }
    volumes.DeleteList(list, __FILE__, __LINE__);
    if (answer != 0) return -1;
    // Not finding a volume still answers 0. Callers must read found, and the status 280 says why.
    if (!found && getErrorCode() == 0) {
        MEDIAGRP_LOG(3, -1,
                     "COULD NOT GET A NEW ACTIVE VOLUME FROM THE LIST.MEDIA COUNTERS ARE: TotalSpares = %d, "
                     "mediaFromWrongTarrovinCount = %d,DeprecableMediaCount = %d, MediaOutSideLibCount = %d",
                     count, wrongDomain, deprecable, outside);
        setErrorCode(mmdb::mediagroup::kStatusNoActiveVolume);
    }
    return 0;
}

// ---- The current volume ------------------------------------------------------------------------

MmStatus MMMediaGroupDB::markActiveMediaFull(int mediaGroupId, bool flag, int reason, long long jobId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMMediaGroup_t group;
    // Every failure after begin() ends the work through fail().
    if (getInfo(mediaGroupId, group, nullptr) != 0) return work.fail();
    MMVolumeDB volumes(*getLogger());
    MMVolume_t current;
    // Read in the caller's transaction rather than work.get().
    if (volumes.getCurrentVolumeByMediaGroupId(mediaGroupId, current, 0, false, false, tran, 0) != 0) {
        getErrCodeAndString(volumes);
        return work.fail();
    }
    // A negative current id is refused with 268, and an id of 0 means there is no current volume
    // and nothing to mark.
    if (current.VolumeId < 0) {
        setError(mmdb::mediagroup::kStatusBadCurrentVolume);
        return work.fail();
    }
    if (current.VolumeId == 0) return work.commit();
    MMMedia_t first;
    int count = 0;
    if (firstMediaOfVolume(current.VolumeId, first, count) != 0) return work.fail();
    // A volume without media rows counts as non-magnetic and takes the markMediaFull path.
    const bool magnetic = count > 0 && first.MediaTypeId == mmdb::mediagroup::kMagneticMediaType;
    const MmStatus marked = magnetic ? volumes.setVolFull(current.VolumeId, flag, reason, jobId, work.get())
                                     : volumes.markMediaFull(current.VolumeId, flag, reason, jobId, work.get());
    if (marked != 0) {
        getErrCodeAndString(volumes);
        return work.fail();
    }
    return work.commit();
}

MmStatus MMMediaGroupDB::exchangeForMediaInDrive(int mediaGroupId, int mediaId, long long jobId, int& volumeId,
                                                 bool dropOldMedia, int libraryId, bool useGivenVolume,
                                                 DBtran* tran) {
    MMVolumeDB volumes(*getLogger());
    MMVolume_t current;
    int oldVolumeId = 0;
    // Read before the transaction, and a failed read leaves oldVolumeId 0 instead of ending the
    // call.
    if (volumes.getCurrentVolumeByMediaGroupId(mediaGroupId, current, 0, false, false, tran, 0) == 0)
        oldVolumeId = current.VolumeId;
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    DBtran* use = work.get();
    auto failWith = [&](MMS2BaseError& failed) {
        getErrCodeAndString(failed);
        return work.fail();
    };
    MMMediaGroup_t group;
    if (getInfo(mediaGroupId, group, use) != 0) return work.fail();
    // When mediaId is 0, identifyDummyMedia fills it from the library, drive pool and spare pool.
    if (mediaId == 0) {
        MMLibraryDB libraries(*getLogger());
        if (libraries.identifyDummyMedia(libraryId, group.DrivePoolId, group.SpareGroupId, mediaId, use) != 0)
            return failWith(libraries);
    }
    MMMediaDB media(*getLogger());
    // Without useGivenVolume, the media is reformatted into a new volume of the group, moved from
    // the group's spare pool and recorded as written in libraryId; otherwise the volumeId the
    // caller passed is made active.
    if (!useGivenVolume) {
        if (volumes.reformatVolume(mediaId, group.RecordingFormatId, group.MediaGroupId, volumeId, use) != 0)
            return failWith(volumes);
        if (media.moveFromSpareGrpToMedGrp(mediaId, group.SpareGroupId, mediaGroupId, use) != 0 ||
            media.setMediaWrittenLibraryId(mediaId, libraryId, use) != 0)
            return failWith(media);
    } else if (volumes.setVolActive(volumeId, use) != 0) {
        return failWith(volumes);
    }
    MMResourceDB reservations(*getLogger());
    // Moves the job's reservation from the old volume to the new one. This runs with oldVolumeId 0
    // when there was no current volume.
    if (reservations.exchangeVolume(jobId, oldVolumeId, volumeId, mediaId, use) != 0) return failWith(reservations);
    // The source is the media of the volume read before the transaction.
    if (media.transferScheduleRunIdFromMedia(current.MediaId, mediaId, use) != 0) return failWith(media);
    if (dropOldMedia) {
        MMDriveDB drives(*getLogger());
        // The drives holding the old volume are pointed at the new one before the old volume's
        // media rows are deleted.
        if (drives.replaceVolumeIdInDrive(oldVolumeId, volumeId, use) != 0) return failWith(drives);
        if (oldVolumeId > 0) {
            MMMedia_t* list = nullptr;
            int count = 0;
            if (media.getListByVolId(oldVolumeId, list, count, nullptr) != 0) return failWith(media);
            MmStatus deleted = 0;
            // Deleting stops at the first failure, and the list is freed before that status is
            // acted on.
            for (int i = 0; i < count && deleted == 0; ++i) deleted = media.deleteMedia(list[i].MediaId, use);
            media.DeleteList(list, __FILE__, __LINE__);
            if (deleted != 0) return failWith(media);
        }
    } else if (volumes.setVolFullAndRecycle(oldVolumeId, true, mmdb::mediagroup::kFullReasonReplacedInDrive, jobId,
                                            use) != 0) {
        return failWith(volumes);
    }
    return work.commit();
}
