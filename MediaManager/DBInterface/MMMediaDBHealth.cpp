// MMMediaDB: the health of a media: usage counters against the thresholds of its type, Good,
// Bad and Deprecated with their volumes, pool, alert and history row, full volumes, and the
// stuck question.
#include <string>

#include "Db/Proc/MMS2IsStuckMedia.h"
#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMLibraryHistoryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMMediaStateHistoryDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Events/MessageCatalogue.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Thirty days in seconds, the unit in which months in use are counted.
constexpr int kSecondsPerMonth = 2592000;
// Alert type used with the threshold condition in raiseThreshold and with the state condition in
// the Bad and Deprecated alerts.
constexpr int kAlertMedia = 2001;
constexpr int kConditionThreshold = 2012;
constexpr int kConditionState = 2014;
// Reason that, for magnetic media, limits markMediaFull to active volumes.
constexpr int kReasonActiveOnly = 42013;

// Whole 30-day months since the media was created, in 32-bit arithmetic.
int monthsInUse(const MMMedia_t& media) {
    // The age is cast to int before dividing. For example, 5184000 s gives 2 months and 5183999 s
    // gives 1.
    const int age = static_cast<int>(mmdb::nowSeconds() - media.CreationTime);
    return age / kSecondsPerMonth;
}

}  // namespace

// Returns true only when the media sits in a library with nonzero VTLType and the
// ignore-thresholds config is 1. A failed count reads as false, so the thresholds then apply.
bool MMMediaDB::shouldIgnoreUsageThresholds(int mediaId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId = %d AND LibraryId in (select libraryId from MMLibrary with (readuncommitted) where "
                      "VTLType <> 0) AND EXISTS (select top 1 value from MMConfigs where name = "
                      "'MMS2_CONFIG_IGNORE_THRESHOLDS_FOR_VTL' and value = 1)",
                      mediaId);
    int count = 0;
    return countMedia(where, count, tran) == 0 && count != 0;
}

void MMMediaDB::raiseThreshold(const MMMedia_t& row, unsigned long messageId, int total, int threshold,
                               int eventId) {
    char text[2048];
    // The message text is formatted with total and threshold and capped at 2047 characters.
    EvGetLocText(messageId, text, 2047, 0, total, threshold);
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    // An unreadable library gives a default row with the alias Unknown, so the alert and the event
    // still go out.
    if (libraries.getInfoByMediaId(row.MediaId, library, nullptr) != 0) {
        library = MMLibrary_t();
        zkstrcpy(library.AliasName, "Unknown", sizeof library.AliasName);
    }
    MMAlertsDB alert(*getLogger());
    alert.SetLibraryId(library.LibraryId);
    alert.SetMediaId(row.MediaId);
    alert.SetMediaLabel(row.BarCode);
    alert.SetThreshold(static_cast<unsigned long>(total));
    alert.SetThresholdReason(text);
    alert.ClearCondition(false);
    alert.SendAlert(kAlertMedia, kConditionThreshold, 0, false);

    MMDebug& event = *getLogger();
    event.setLibraryId(library.LibraryId);
    event.setMediaId(row.MediaId);
    // The event's arguments are the barcode, then the library alias, in that order.
    event << row.BarCode << library.AliasName;
    event.MinorEvent(eventId, 0, 0);
}

void MMMediaDB::writeHistory(const MMMedia_t& row, int mediaState, int reason) {
    MMMediaStateHistoryDB history(*getLogger());
    MMMediaStateHistory_t entry;
    // The entry carries the media id, the state, the reason and the last write library.
    history.setValues(entry, row.MediaId, 0, mediaState, 0, reason, nullptr, nullptr, row.LastWriteLibraryId);
    // An empty or over-long text stays out of the row; the check's status stays here.
    if (checkString(row.BarCode, 256) == 0) zkstrcpy(entry.BarCode, row.BarCode, sizeof entry.BarCode);
    if (checkString(row.UniqueId, 300) == 0) zkstrcpy(entry.UniqueId, row.UniqueId, sizeof entry.UniqueId);
    // writeHistory is void, so callers do not learn whether the row was written.
    history.updateState(entry);
}

// ---- Counters and times ----------------------------------------------------------------------------

MmStatus MMMediaDB::updateReuses(int mediaId, int count, DBtran* tran) {
    // The threshold is checked against the count after this increment. For example, 10 reuses plus
    // 1 with a threshold of 10 gives 11 > 10, so the alert is raised and the media is marked bad
    // before the counter is written. A threshold below 1 turns the check off, and an unreadable
    // row or type skips it.
    if (!shouldIgnoreUsageThresholds(mediaId, nullptr)) {
        MMMedia_t row;
        MMMediaTypeDB types(*getLogger());
        MMMediaType_t type;
        MMMediaDB reader(*getLogger());
        if (reader.getInfo(mediaId, row, nullptr) == 0 && types.getInfo(row.MediaTypeId, type, nullptr) == 0) {
            const int total = row.NumberOfReUses + count;
            if (type.NumberOfReUsesThreshold >= 1 && total > type.NumberOfReUsesThreshold) {
                raiseThreshold(row, 0x200000CF, total, type.NumberOfReUsesThreshold, 0x2000005D);
                // A failed setMediaBad stops the call before NumberOfReUses is incremented.
                if (setMediaBad(row.MediaId, MEDIA_STATUS_REASON_USAGE_THRESHOLD, 0, tran) != 0) {
                    char text[2048];
                    getLastError(text, sizeof text);
                    getLogger()->Debug("MMMediaDB::updateReuses",
                                       "Failed to mark media [%d] deprecated due to error [%d, %s].", mediaId,
                                       getErrorCode(), text);
                    return -1;
                }
            }
        }
    }
    char where[4096];
    char set[4096];
    // The increment happens in SQL, so it adds to the stored value, not to row.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "NumberOfReUses = NumberOfReUses + %d", count);
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaId", mediaId);
    return updateWhere(where, set, tran);
}

MmStatus MMMediaDB::updateTime(const char* setFormat, int mediaId, long time, DBtran* tran) {
    // A transaction is required. The time is cut to int for the SET clause.
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, setFormat, static_cast<int>(time));
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaId", mediaId);
    if (updateWhere(where, set, tran) != 0) return -1;
    // After the time is written, the age check only raises an alert; unlike updateReuses, it never
    // changes the media's state.
    if (!shouldIgnoreUsageThresholds(mediaId, nullptr)) {
        MMMediaDB reader(*getLogger());
        MMMediaTypeDB types(*getLogger());
        MMMedia_t row;
        MMMediaType_t type;
        if (reader.getInfo(mediaId, row, nullptr) == 0 && types.getInfo(row.MediaTypeId, type, nullptr) == 0) {
            const int months = monthsInUse(row);
            if (type.MonthsInUseThreshold >= 1 && months > type.MonthsInUseThreshold)
                raiseThreshold(row, 0x200000D0, months, type.MonthsInUseThreshold, 0x20000072);
        }
    }
    return 0;
}

MmStatus MMMediaDB::updateLastRestoreTime(int mediaId, long time, DBtran* tran) {
    // This wrapper, like updateLastBackupTime, shares updateTime's age alert.
    return updateTime("LastRestoreTime = %d", mediaId, time, tran);
}

MmStatus MMMediaDB::updateLastBackupTime(int mediaId, long time, DBtran* tran) {
    return updateTime("LastBackupTime = %d", mediaId, time, tran);
}

MmStatus MMMediaDB::isMediaDeprecatable(const MMMedia_t& media, bool& deprecatable, DBtran*) {
    deprecatable = false;
    // A media that is already Bad or Deprecated counts as deprecatable without reading its type.
    if (media.MediaFlags == MEDIA_FLAG_BAD || media.MediaFlags == MEDIA_FLAG_DEPRECATED) {
        deprecatable = true;
        return 0;
    }
    const bool off = shouldIgnoreUsageThresholds(media.MediaId, nullptr);
    MMMediaTypeDB types(*getLogger());
    MMMediaType_t type;
    if (types.getInfo(media.MediaTypeId, type, nullptr) != 0) {
        getErrCodeAndString(types);
        return -1;
    }
    // The checks run in order: months, then reuses, then per-side durability, soft errors and hard
    // errors; the first hit returns. The VTL setting turns off months, reuses and durability, but
    // not the error counts. Thresholds below 1 are off.
    if (!off && type.MonthsInUseThreshold >= 1 && monthsInUse(media) > type.MonthsInUseThreshold) {
        deprecatable = true;
        return 0;
    }
    // Reuses count at or above the threshold here, while updateReuses alerts only above it. For
    // example, 10 reuses with a threshold of 10 is deprecatable here.
    if (!off && type.NumberOfReUsesThreshold >= 1 && media.NumberOfReUses >= type.NumberOfReUsesThreshold) {
        deprecatable = true;
        return 0;
    }
    MMMediaSideDB sides(*getLogger());
    MMMediaSide_t* list = nullptr;
    int count = 0;
    if (sides.getSides(media.MediaId, list, count, nullptr) != 0) {
        getErrCodeAndString(sides);
        return -1;
    }
    // The loop stops after the side that set deprecatable.
    for (int i = 0; i < count && !deprecatable; ++i) {
        const MMMediaSide_t& side = list[i];
        if (!off && type.ShortLengthDurabilityThreshold >= 1 &&
            side.NumberOfRestores + side.NumberOfBackups > type.ShortLengthDurabilityThreshold)
            deprecatable = true;
        if (type.NumberOfSoftErrorsThreshold >= 1 && side.NumberOfSoftErrors > type.NumberOfSoftErrorsThreshold)
            deprecatable = true;
        if (type.NumberOfHardErrorsThreshold >= 1 && side.NumberOfHardErrors > type.NumberOfHardErrorsThreshold)
            deprecatable = true;
    }
    sides.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// ---- Good, Bad, Deprecated -------------------------------------------------------------------------

MmStatus MMMediaDB::setMediaBad(int mediaId, MediaStatusReason reason, long long jobId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    char where[4096];
    char set[4096];
    // The Bad flag and the reason are set first, and the volumes follow in the same transaction.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d , %s = %d", "MediaFlags", MEDIA_FLAG_BAD,
                      "MediaStatusReason", static_cast<int>(reason));
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaId", mediaId);
    if (updateWhere(where, set, work.get()) != 0) return work.fail();

    MMVolumeDB volumes(*getLogger());
    MMVolume_t* list = nullptr;
    int count = 0;
    if (volumes.getListByMid(mediaId, list, count, nullptr) != 0) {
        getErrCodeAndString(volumes);
        return work.fail();
    }
    for (int i = 0; i < count; ++i) {
        const int volumeId = list[i].VolumeId;
        // Only MEDIA_STATUS_REASON_MARKED_BAD sends volumes through setVolBad with jobId; any
        // other reason uses setVolBadWithoutRecycle. The first failure frees the list and fails
        // the whole call.
        const bool recycle = reason == MEDIA_STATUS_REASON_MARKED_BAD;
        const MmStatus done = recycle ? volumes.setVolBad(volumeId, 0, jobId, work.get())
                                      : volumes.setVolBadWithoutRecycle(volumeId, work.get());
        if (done != 0) {
            getErrCodeAndString(volumes);
            if (!recycle) {
                char text[2048];
                getLastError(text, sizeof text);
                getLogger()->Debug("MMMediaDB::setMediaBad",
                                   "Failed to set volume bad without recycle [%d], media [%d] due to error [%d, %s].",
                                   volumeId, mediaId, getErrorCode(), text);
            }
            volumes.DeleteList(list, __FILE__, __LINE__);
            return work.fail();
        }
    }
    volumes.DeleteList(list, __FILE__, __LINE__);

    MMMedia_t row;
    MMMediaDB reader(*getLogger());
    if (reader.getInfo(mediaId, row, nullptr) != 0) {
        getErrCodeAndString(reader);  // an unknown media: nothing more to do
        return work.commit();
    }
    // Only media in no group move to the library's deprecated pool, and only when that pool is
    // found. deprecateMedia rewrites MediaFlags to Deprecated, so such a media ends up Deprecated,
    // and Alert::Quiet leaves the alert below as the only one sent.
    if (row.IsInMediaGroup == 0) {
        MMSpareGroupDB pools(*getLogger());
        MMSpareGroup_t deprecated;
        if (pools.getDeprecatedGrp(row.LibraryId, deprecated, nullptr) == 0 &&
            deprecateMedia(row, deprecated, work.get(), Alert::Quiet) != 0)
            return work.fail();
    }
    std::string reasonText;
    int messageId = 0;
    // The message id comes from the reason stored by the update above.
    GetMediaStatusReasonString(static_cast<MediaStatusReason>(row.MediaStatusReason), reasonText, messageId, 0);
    MMAlertsDB alert(*getLogger());
    alert.SetLibraryId(row.LibraryId);
    alert.SetJobId(jobId);
    alert.SetMediaId(row.MediaId);
    alert.SetMediaLabel(row.BarCode);
    alert.SetMessageId(messageId);
    alert.SendAlert(kAlertMedia, kConditionState, 0, false);
    return work.commit();
}

MmStatus MMMediaDB::setMediaGood(int mediaId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // The flag is set to Good and the reason is cleared to 0.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "MediaFlags = %d , MediaStatusReason = %d",
                      MEDIA_FLAG_GOOD, 0);
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "mediaid = %d", mediaId);
    if (updateWhere(where, set, tran) != 0) return -1;
    MMMedia_t row;
    MMMediaDB reader(*getLogger());
    // The history row is written only if the re-read shows Good.
    if (reader.getInfo(mediaId, row, nullptr) == 0 && row.MediaFlags == MEDIA_FLAG_GOOD)
        writeHistory(row, MEDIA_FLAG_GOOD, 0);
    return 0;
}

MmStatus MMMediaDB::setMediaDeprecated(int mediaId, MediaStatusReason reason, DBtran* tran) {
    return setMediaDeprecated(mediaId, reason, tran, Alert::Raise);
}

MmStatus MMMediaDB::setMediaDeprecated(int mediaId, MediaStatusReason reason, DBtran* tran, Alert alert) {
    // A reason of none is stored as usage threshold.
    if (reason == MEDIA_STATUS_REASON_NONE) reason = MEDIA_STATUS_REASON_USAGE_THRESHOLD;
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = 0", "MediaFlags",
                      MEDIA_FLAG_DEPRECATED, "MediaStatusReason", static_cast<int>(reason), "LastWriteLibraryId");
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "MediaId", mediaId);
    // A failed update changed nothing: no alert, no history row.
    if (updateWhere(where, set, tran) != 0) return -1;
    MMMedia_t row;
    MMMediaDB reader(*getLogger());
    // If the row cannot be read after a successful update, the call still returns 0, with no alert
    // and no history row.
    if (reader.getInfo(mediaId, row, nullptr) != 0) return 0;
    if (alert == Alert::Raise) {
        std::string reasonText;
        int messageId = 0;
        GetMediaStatusReasonString(static_cast<MediaStatusReason>(row.MediaStatusReason), reasonText, messageId, 0);
        MMAlertsDB sender(*getLogger());
        sender.SetLibraryId(row.LibraryId);
        sender.SetMediaId(row.MediaId);
        sender.SetMediaLabel(row.BarCode);
        sender.SetMessageId(messageId);
        sender.SendAlert(kAlertMedia, kConditionState, 0, false);
    }
    // The history reason is always usage threshold, whatever reason was stored.
    writeHistory(row, MEDIA_FLAG_DEPRECATED, MEDIA_STATUS_REASON_USAGE_THRESHOLD);
    return 0;
}

MmStatus MMMediaDB::deprecateMedia(MMMedia_t& media, MMSpareGroup_t& pool, DBtran* tran) {
    return deprecateMedia(media, pool, tran, Alert::Raise);
}

MmStatus MMMediaDB::deprecateMedia(MMMedia_t& media, MMSpareGroup_t& pool, DBtran* tran, Alert alert) {
    // The media's stored reason is passed on, so a reason of none becomes usage threshold.
    if (setMediaDeprecated(media.MediaId, static_cast<MediaStatusReason>(media.MediaStatusReason), tran, alert) != 0)
        return -1;
    // The move from the media's current pool to the given pool raises no alert of its own.
    if (moveBetweenPools(media.MediaId, media.SpareGroupId, pool.SpareGroupId, true, tran, Alert::Quiet) != 0)
        return -1;
    MMDebug& event = *getLogger();
    event.setLibraryId(media.LibraryId);
    event.setMediaId(media.MediaId);
    // The info event takes the barcode, unique id and pool name, in that order.
    event << media.BarCode << media.UniqueId << pool.SpareGroupName;
    event.InfoEvent(0x20000029, 0, 0);
    return 0;
}

// ---- Full volumes ----------------------------------------------------------------------------------

MmStatus MMMediaDB::markFull(int mediaId, bool volumeFlag, int reason, long long jobId, bool recycle,
                             bool activeOnly, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMVolumeDB volumes(*getLogger());
    MMVolume_t* list = nullptr;
    int count = 0;
    // Either all of the media's volumes or only its active ones are listed. Each is then set full,
    // with or without recycling.
    const MmStatus listed = activeOnly ? volumes.getActiveVolListByMid(mediaId, list, count, nullptr)
                                       : volumes.getListByMid(mediaId, list, count, nullptr);
    if (listed != 0) {
        getErrCodeAndString(volumes);
        return work.fail();
    }
    for (int i = 0; i < count; ++i) {
        const MmStatus done = recycle ? volumes.setVolFullAndRecycle(list[i].VolumeId, volumeFlag, reason, jobId,
                                                                     work.get())
                                      : volumes.setVolFull(list[i].VolumeId, volumeFlag, reason, jobId, work.get());
        // The first failed volume frees the list and fails the whole call.
        if (done != 0) {
            getErrCodeAndString(volumes);
            volumes.DeleteList(list, __FILE__, __LINE__);
            return work.fail();
        }
    }
    volumes.DeleteList(list, __FILE__, __LINE__);
    return work.commit();
}

MmStatus MMMediaDB::markMediaFull(int mediaId, bool volumeFlag, int reason, long long jobId, bool recycle,
                                  DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMMedia_t row;
    MMMediaDB reader(*getLogger());
    if (reader.getInfo(mediaId, row, nullptr) != 0) {
        getErrCodeAndString(reader);
        return work.fail();
    }
    // Only magnetic media with reason 42013 are limited to active volumes; every other case marks
    // all volumes.
    const bool activeOnly = row.MediaTypeId == mmdb::media::kMagneticMediaType && reason == kReasonActiveOnly;
    return work.finish(markFull(mediaId, volumeFlag, reason, jobId, recycle, activeOnly, work.get()));
}

MmStatus MMMediaDB::markActiveVolsInMediaFull(int mediaId, bool volumeFlag, int reason, long long jobId,
                                              bool recycle, DBtran* tran) {
    // This covers active volumes only, without reading the media row.
    return markFull(mediaId, volumeFlag, reason, jobId, recycle, true, tran);
}

// ---- Stuck media and data written ------------------------------------------------------------------

MmStatus MMMediaDB::isMediaStuck(int mediaId, bool& stuck, int& driveId, std::string& driveName, DBtran*) {
    stuck = false;
    MMS2IsStuckMedia call(nullptr);
    call.setIsolationType(4);
    call.setValues(mediaId);
    const int rc = getOneRow(call, false, -1, 0);
    // No row means not stuck and the call succeeds; driveId and driveName are then left untouched.
    if (rc == mmdb::db::kNoData) return 0;
    if (rc != 0) {
        setError(MM_STATUS_FETCH_FAILED, call.getErrorStr(rc));
        setDBError(rc);
        return -1;
    }
    // Any positive IsStuck counts as stuck.
    stuck = call.getDataPtr()->IsStuck > 0;
    driveId = call.getDataPtr()->DriveId;
    driveName = call.getDataPtr()->DriveName;
    return 0;
}

MmStatus MMMediaDB::updatePhysicalBytesMB(int mediaId, int megabytes, DBtran* tran) {
    // A transaction is required, even though the media is read without one.
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    MMMedia_t row;
    if (getInfo(mediaId, row, nullptr) != 0) return -1;
    MMLibraryHistoryDB history(*getLogger());
    // The megabytes are added to the history of the media's current library. Only the tran check
    // and the media read can fail the call.
    history.updateDataWritten(row.LibraryId, megabytes, tran);
    return 0;
}
