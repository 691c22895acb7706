// MMMediaSideDB: the usage and error counters of a side with their thresholds, the times and
// re-uses passed on to the medium, the space of a side, and creating and deleting sides.
#include <string>

#include "MediaManager/DBInterface/MMAlertsDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMLibraryHistoryDB.h"
#include "MediaManager/DBInterface/MMMediaSideDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Events/MessageCatalogue.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Alert and condition codes handed to SendAlert for every side threshold, whether for usage or for
// errors.
constexpr int kAlertSide = 2002;
constexpr int kConditionThreshold = 2012;

// A column's new value computed in the statement: max(0, max(0, column) + delta).
constexpr const char* kClampedAdd =
    "%s = (CASE WHEN (CASE WHEN %s < 0 THEN 0 ELSE %s END) + %d < 0 THEN 0 ELSE (CASE WHEN %s < 0 THEN 0 ELSE %s "
    "END) + %d END)";
// max(0, FreeBytesMB - delta).
constexpr const char* kClampedFree =
    "FreeBytesMB = (CASE WHEN FreeBytesMB - %lld < 0 THEN 0 ELSE FreeBytesMB - %lld END)";

// Fills kClampedAdd for one column, with the name in five slots and delta in two. With stored -5
// and delta 10, the negative value counts as 0, giving 10. With stored 20 and delta -30, the sum
// -10 is clamped to 0.
std::string clampedAdd(MMMediaSideDB& sides, const char* column, int delta) {
    char text[1024];
    sides.MMCallMMDBsprintf(__FILE__, __LINE__, text, sizeof text - 1, kClampedAdd, column, column, column, delta,
                            column, column, delta);
    return text;
}

// The delta is widened to long long for both %lld slots. A growth of 30 MB on 100 MB free leaves
// 70, delta -30 gives 130, and 30 on 10 free leaves 0.
std::string clampedFree(MMMediaSideDB& sides, int delta) {
    char text[1024];
    sides.MMCallMMDBsprintf(__FILE__, __LINE__, text, sizeof text - 1, kClampedFree, static_cast<long long>(delta),
                            static_cast<long long>(delta));
    return text;
}

// The threshold alert and minor event of a side of the medium.
void raiseSideThreshold(MMDebug& logger, const MMMedia_t& medium, unsigned long messageId, int total, int threshold,
                        int eventId) {
    // The catalogue message is formatted with total and threshold as its inserts, up to 2047
    // characters, and then becomes the alert's threshold reason.
    char text[2048];
    EvGetLocText(messageId, text, 2047, 0, total, threshold);
    char reason[2048];
    zkstrcpy(reason, text, sizeof reason);
    MMLibraryDB libraries(logger);
    MMLibrary_t library;
    // When the medium's library cannot be read, a default library record named Unknown stands in,
    // so alert and event still go out with that alias and the record's default id.
    if (libraries.getInfo(medium.LibraryId, library, nullptr) != 0) {
        library = MMLibrary_t();
        zkstrcpy(library.AliasName, "Unknown", sizeof library.AliasName);
    }
    MMAlertsDB alert(logger);
    alert.SetLibraryId(library.LibraryId);
    alert.SetMediaId(medium.MediaId);
    alert.SetMediaLabel(medium.BarCode);
    alert.SetThreshold(static_cast<unsigned long>(total));
    alert.SetThresholdReason(reason);
    alert.ClearCondition(false);
    alert.SendAlert(kAlertSide, kConditionThreshold, 0, false);

    // The logger is tagged with library and medium, and the barcode and alias are streamed into it
    // before MinorEvent is raised.
    logger.setLibraryId(library.LibraryId);
    logger.setMediaId(medium.MediaId);
    logger << medium.BarCode << library.AliasName;
    logger.MinorEvent(eventId, 0, 0);
}

}  // namespace

// ---- Counters --------------------------------------------------------------------------------------

MmStatus MMMediaSideDB::updateUsage(int mediaSideId, int count, bool restores, DBtran* tran) {
    // Refused before any read, so without a transaction neither the counter nor the library
    // history changes.
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      restores ? "NumberOfRestores = NumberOfRestores + %d" : "NumberOfBackups = NumberOfBackups + %d",
                      count);
    MMDebug& logger = *getLogger();
    MMMediaSide_t side;
    MMMediaDB media(logger);
    MMMediaTypeDB types(logger);
    MMMediaType_t type;
    MMMedia_t medium;
    // The reads take no transaction and short-circuit: an unreadable side, a medium ignoring usage
    // thresholds, or an unreadable type or medium skips history and alert, yet the counter update
    // below still runs.
    const bool read = getInfo(mediaSideId, side, nullptr) == 0 && !media.shouldIgnoreUsageThresholds(side.MediaId, nullptr) &&
                      types.getInfoBySideId(mediaSideId, type, nullptr) == 0 &&
                      media.getInfo(side.MediaId, medium, nullptr) == 0;
    if (read) {
        MMLibraryHistoryDB history(logger);
        if (restores) history.updateRestores(medium.LibraryId, count, nullptr);
        else history.updateBackups(medium.LibraryId, count, nullptr);
        // Stored counts plus this increment are tested: 40 restores, 55 backups and count 10 give
        // 105, which alerts at threshold 100 but not at 105.
        const int total = side.NumberOfRestores + side.NumberOfBackups + count;
        const int threshold = type.ShortLengthDurabilityThreshold;
        if (threshold >= 1 && total > threshold) raiseSideThreshold(logger, medium, 0x200000d1, total, threshold, 0x2000005E);
    }
    // Only this statement runs in the caller's transaction; the history update above was given
    // none.
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::updateRestores(int mediaSideId, int count, DBtran* tran) {
    return updateUsage(mediaSideId, count, true, tran);
}

MmStatus MMMediaSideDB::updateBackups(int mediaSideId, int count, DBtran* tran) {
    return updateUsage(mediaSideId, count, false, tran);
}

MmStatus MMMediaSideDB::updateErrors(int mediaSideId, int count, bool hard, DBtran* tran) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    MMDebug& logger = *getLogger();
    MMMediaTypeDB types(logger);
    MMMediaType_t type;
    // Type and side are read before any write; if either read fails, nothing changes and that
    // read's error is kept.
    if (types.getInfoBySideId(mediaSideId, type, nullptr) != 0) {
        getErrCodeAndString(types);
        return -1;
    }
    MMMediaSide_t side;
    if (getInfo(mediaSideId, side, nullptr) != 0) return -1;
    const int threshold = hard ? type.NumberOfHardErrorsThreshold : type.NumberOfSoftErrorsThreshold;
    // Example: soft threshold 5 with 4 stored and count 2 gives 6, which is over 5, so the medium
    // goes Bad; 3 stored with count 2 gives 5, and only the count rises.
    const int total = (hard ? side.NumberOfHardErrors : side.NumberOfSoftErrors) + count;
    if (threshold >= 1 && total > threshold) {
        MMMediaDB media(logger);
        MMMedia_t medium;
        // Without the medium's row there is no alert or event, but the medium is still marked Bad
        // and the failure reason is still set.
        if (media.getInfo(side.MediaId, medium, nullptr) == 0)
            raiseSideThreshold(logger, medium, hard ? 0x200000d3 : 0x200000d2, total, threshold,
                               hard ? 0x20000060 : 0x2000005F);
        // Medium state and failure reason are written in the caller's transaction before the
        // counter, and a failure at either step returns before the count is added.
        if (media.setMediaBad(side.MediaId, MEDIA_STATUS_REASON_USAGE_THRESHOLD, 0, tran) != 0) {
            getErrCodeAndString(media);
            return -1;
        }
        if (setFailureReason(mediaSideId,
                             hard ? "Number of Hard Errors exceeded Threshold for MediaType"
                                  : "Number of Soft Errors exceeded Threshold for MediaType",
                             tran) != 0)
            return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      hard ? "NumberOfHardErrors = NumberOfHardErrors + %d" : "NumberOfSoftErrors = NumberOfSoftErrors + %d",
                      count);
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::updateSoftErrors(int mediaSideId, int count, DBtran* tran) {
    return updateErrors(mediaSideId, count, false, tran);
}

MmStatus MMMediaSideDB::updateHardErrors(int mediaSideId, int count, DBtran* tran) {
    return updateErrors(mediaSideId, count, true, tran);
}

// Reads the side without a transaction to find its medium, then applies the change to the medium
// in the caller's transaction. The side's SET text is written only when that change succeeds.
MmStatus MMMediaSideDB::passToMedium(int mediaSideId, DBtran* tran, const char* set,
                                     MmStatus (*toMedium)(MMMediaDB&, int, DBtran*, long), long value) {
    MMMediaSide_t side;
    if (getInfo(mediaSideId, side, nullptr) != 0) return -1;
    MMMediaDB media(*getLogger());
    if (toMedium(media, side.MediaId, tran, value) != 0) {
        getErrCodeAndString(media);
        return -1;
    }
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::updateReuses(int mediaSideId, int count, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "NumberOfReUses = NumberOfReUses + %d", count);
    // Capture-free lambdas convert to the plain function pointer passToMedium takes. The count
    // travels as long and is narrowed back to int for the medium, and tran is passed on unchecked.
    return passToMedium(mediaSideId, tran, set,
                        [](MMMediaDB& m, int id, DBtran* t, long v) { return m.updateReuses(id, static_cast<int>(v), t); },
                        count);
}

MmStatus MMMediaSideDB::updateLastRestoreTime(int mediaSideId, long time, DBtran* tran) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "LastRestoreTime = %d", static_cast<int>(time));
    return passToMedium(mediaSideId, tran, set,
                        [](MMMediaDB& m, int id, DBtran* t, long v) { return m.updateLastRestoreTime(id, v, t); }, time);
}

MmStatus MMMediaSideDB::updateLastBackupTime(int mediaSideId, long time, DBtran* tran) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "LastBackupTime = %d", static_cast<int>(time));
    return passToMedium(mediaSideId, tran, set,
                        [](MMMediaDB& m, int id, DBtran* t, long v) { return m.updateLastBackupTime(id, v, t); }, time);
}

// ---- Space -----------------------------------------------------------------------------------------

MmStatus MMMediaSideDB::updateLogicalBytesMB(int mediaSideId, int deltaMB, DBtran* tran) {
    MMMediaSide_t side;
    // The side is read before the transaction check, so an unknown side fails with the read's
    // status even when tran is null.
    if (getInfo(mediaSideId, side, nullptr) != 0) return -1;
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    return updateSide(mediaSideId, clampedAdd(*this, "LogicalBytesMB", deltaMB).c_str(), tran);
}

MmStatus MMMediaSideDB::updatePhysicalBytesMB(int mediaSideId, int deltaMB, DBtran* tran) {
    // Flags -1 selects the physical-only form: the medium's physical space and the side's physical
    // and free space change, while logical space does not.
    return updateLogicalPhysicalBytesMB(mediaSideId, 0, deltaMB, tran, -1);
}

MmStatus MMMediaSideDB::updateLogicalPhysicalBytesMB(int mediaSideId, int logicalDeltaMB, int physicalDeltaMB,
                                                     DBtran* tran, int flags) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    MMMediaSide_t side;
    if (getInfo(mediaSideId, side, nullptr) != 0) return -1;
    MMMediaDB media(*getLogger());
    media.updatePhysicalBytesMB(side.MediaId, physicalDeltaMB, tran);  // its outcome does not decide
    // flags -1: the physical update alone (physical and free space).
    std::string set;
    // Flags -1 gives physical and free; 0 gives logical, physical and free; 1 gives logical and
    // physical; 2 still includes free, since only bit 1 is tested.
    if (flags != -1) set = clampedAdd(*this, "LogicalBytesMB", logicalDeltaMB) + ", ";
    set += clampedAdd(*this, "PhysicalBytesMB", physicalDeltaMB);
    if (flags == -1 || (flags & 1) == 0) set += ", " + clampedFree(*this, physicalDeltaMB);
    return updateSide(mediaSideId, set.c_str(), tran);
}

MmStatus MMMediaSideDB::resetSpace(int mediaSideId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMMediaSide_t side;
    // The side is read in the same transaction as the update, and a failed read ends the work
    // through fail.
    if (getInfo(mediaSideId, side, work.get()) != 0) return work.fail();
    char set[4096];
    // Example: TotalSpaceMB 500 leaves FreeBytesMB 500 and both used figures 0.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "FreeBytesMB = %lld, LogicalBytesMB = %d, PhysicalBytesMB = %d",
                      side.TotalSpaceMB, 0, 0);
    return work.finish(updateSide(mediaSideId, set, work.get()));
}

// ---- Creating and deleting -------------------------------------------------------------------------

MmStatus MMMediaSideDB::deleteSides(int mediaId, DBtran* tran) {
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    MMMediaSide_t* list = nullptr;
    int count = 0;
    // Sides are listed without a transaction, and a failed listing returns its status before
    // anything is deleted.
    if (getSides(mediaId, list, count, nullptr) != 0) return -1;
    MMVolumeDB volumes(*getLogger());
    for (int i = 0; i < count; ++i) {
        // Every volume of the side goes; a side without (more) volumes has nothing to delete.
        for (;;) {
            // Deletion by side id repeats until the volume layer reports row not found together
            // with the database's no-data code. Any other failure keeps the volume error, frees
            // the list and stops, leaving earlier deletions to the caller's transaction.
            if (volumes.deleteVolumeByMediaSideId(list[i].MediaSideId, tran) == 0) continue;
            if (volumes.getErrorCode() == MM_STATUS_ROW_NOT_FOUND && volumes.getDBError() == mmdb::db::kNoData) break;
            getErrCodeAndString(volumes);
            DeleteList(list, __FILE__, __LINE__);
            return -1;
        }
    }
    // The list is freed before the side rows go in a single delete keyed by the medium's id.
    DeleteList(list, __FILE__, __LINE__);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    // No side row left to delete counts as success (the delete's status 287 stays).
    return deleteForQuery<MMMediaSide>(where, tran);
}
