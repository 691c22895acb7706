// MMMediaDB: moves of a media between spare pools and media groups, with what a move implies
// (the pool's media type, retirement into and return from a Deprecated pool, cleaning media),
// and the pool procedures (counters, barcode patterns, media type change).
#include <string>

#include "Db/Proc/MMS2ChangeMediaTypeForMedia.h"
#include "Db/Proc/MMS2GetCountersInSpare.h"
#include "Db/Proc/MMS2RunBarcodePattern.h"
#include "Db/Proc/MMS2RunBarcodePatternForNonSpareMedia.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMLibraryDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Compared with SpareGroupType in moveBetweenPools. Moving into a pool of this type deprecates the
// media and marks its volumes bad. Moving out of one makes the media good again.
constexpr int kPoolDeprecated = 8;
// Type mask given to isSpareGrpOfType in moveToCleaningGrp. The target pool must match it, or the
// move is refused with kStatusPoolType.
constexpr int kPoolCleaning = 32;
// Used as the type mask in both moves between a pool and a media group. A match refuses the move
// before any row changes.
constexpr int kPoolsOutsideGroups = 60;  // types 4, 8, 16 and 32 never exchange media with groups
// Set when a pool's type forbids the move. That is a cleaning target that is not a cleaning pool,
// or a pool of the outside-group types.
constexpr int kStatusPoolType = 267;
// Set by moveBetWeenSpares when more media are asked for than the source pool lists.
constexpr int kStatusTooFewMedia = 275;
// Set by moveToCleaningGrp when the library's first cleaning type is missing or not positive.
constexpr int kStatusNoCleaningType = 299;
// Reason given to markMediaFull when media that sits in a media group is sent to cleaning.
constexpr int kReasonCleaning = 42027;
// Libraries of this type skip the cleaning-type check in moveToCleaningGrp.
constexpr int kLibraryTypeWithoutCleaning = 8;

// The write-once counterpart of a media type; the type itself when it has none.
int wormTypeOf(int type) {
    // Several source types share one target, for example 21, 22 and 29 all map to 25. No target
    // appears as a source, so mapping an already mapped type returns it unchanged.
    static constexpr struct {
        int from;
        int to;
    } kWorm[] = {
        {21, 25},     {22, 25},     {29, 25},     {23, 24},     {26, 30},     {46, 47},     {103, 104},
        {105, 106},   {121, 122},   {141, 144},   {142, 144},   {143, 145},   {146, 147},   {201, 203},
        {202, 203},   {204, 205},   {221, 222},   {321, 322},   {701, 702},   {703, 704},   {706, 707},
        {710, 712},   {901, 903},   {902, 904},   {2002, 2003}, {2004, 2005}, {2006, 2007}, {2008, 2009},
        {2011, 2012}, {20001, 20006}, {20002, 20007}, {20003, 20008}, {20004, 20009}, {20005, 20010},
        {20040, 20041}, {20042, 20043}, {20050, 20051}, {20052, 20053},
    };
    // Linear scan where the first match wins. For example, 23 gives 24, while 24 and any unlisted
    // type come back as they are.
    for (const auto& entry : kWorm)
        if (entry.from == type) return entry.to;
    return type;
}

}  // namespace

// ---- Single updates --------------------------------------------------------------------------------

MmStatus MMMediaDB::setSpareGroupId(int mediaId, int spareGroupId, DBtran* tran) {
    // Every formatted buffer in this file keeps one byte back from its size in the sprintf call.
    char where[4096];
    char set[4096];
    // IsInMediaGroup = 0 restricts the change to media outside any media group. Media in a group
    // matches no row and keeps its pool.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d AND IsInMediaGroup = 0", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "SpareGroupId", spareGroupId);
    return updateWhere(where, set, tran);
}

// Unlike setSpareGroupId, this writes the column whatever IsInMediaGroup holds.
MmStatus MMMediaDB::setSpareGroupIdOnly(int mediaId, int spareGroupId, DBtran* tran) {
    return setColumn(mediaId, "SpareGroupId", spareGroupId, tran);
}

MmStatus MMMediaDB::setSpareGroupIdForAssignedMedia(int mediaId, int spareGroupId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // Counterpart of setSpareGroupId: only media whose IsInMediaGroup is above zero is changed.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d AND IsInMediaGroup > 0", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "SpareGroupId", spareGroupId);
    return updateWhere(where, set, tran);
}

// Moves every media row of one pool to another in a single update. It ignores media-group
// membership and skips the side effects of moveBetweenPools, such as type change and deprecation.
MmStatus MMMediaDB::setSpareGroupIdBySpareGrp(int fromSpareGroupId, int toSpareGroupId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SpareGroupId = %d", fromSpareGroupId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "SpareGroupId", toSpareGroupId);
    return updateWhere(where, set, tran);
}

// Clears the remembered origin pool on every media row that remembers spareGroupId. Rows that
// remember other pools keep theirs.
MmStatus MMMediaDB::resetOrigSpareGrpId(int spareGroupId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "origSpareGroupId", spareGroupId);
    return updateWhere(where, "origSpareGroupId = 0", tran);
}

MmStatus MMMediaDB::setRecycleSpareGroup(int mediaId, int spareGroupId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // The subquery admits the media only when the pool is of type 1 or 2 and, for type 1, the
    // media's type equals the pool's. Type 2 pools take any media type. For example, media of type
    // 21 aimed at a type-1 pool of type 25 matches no row and is not moved.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId IN (\t\t SELECT M.MediaId \t\t FROM MMMedia AS M, MMSpareGroup AS SG \t\t WHERE "
                      "SG.SpareGroupId = %d AND SG.SpareGroupType IN (%d,%d) AND M.MediaId = %d AND (M.MediaTypeId = "
                      "SG.MediaTypeId OR SG.SpareGroupType = %d)\t\t )",
                      spareGroupId, 1, 2, mediaId, 2);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "SpareGroupId = %d", spareGroupId);
    return updateWhere(where, set, tran);
}

MmStatus MMMediaDB::preventMediaReuse(int mediaId, int spareGroupId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // The row changes only when the pool is of type 64, the pool's media type equals the media's,
    // and the media is in a media group.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId IN (\t\t SELECT M.MediaId \t\t FROM MMMedia AS M, MMSpareGroup AS SG \t\t WHERE "
                      "SG.SpareGroupId = %d AND SG.SpareGroupType = %d AND M.MediaId = %d AND M.MediaTypeId = "
                      "SG.MediaTypeId AND \t\t M.IsInMediaGroup  > 0 \t\t )",
                      spareGroupId, 64, mediaId);
    // The pool the media leaves is remembered, unless it remembers one already (the CASE reads
    // the row as it was before the update).
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "SpareGroupId = %d, origSpareGroupId = (case when origSpareGroupId = 0 then SpareGroupId else "
                      "origSpareGroupId end)",
                      spareGroupId);
    return updateWhere(where, set, tran);
}

MmStatus MMMediaDB::resetSpareGroup(int mediaId, DBtran* tran) {
    // Only SpareGroupId goes to 0; origSpareGroupId keeps whatever origin was recorded.
    return setColumnOwn(mediaId, "SpareGroupId", 0, tran);
}

MmStatus MMMediaDB::recordOldSpareGroup(int mediaId, int spareGroupId, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "origSpareGroupId", spareGroupId);
    // Writes only origSpareGroupId; the media's current SpareGroupId is left as it is.
    return runInTransaction(tran, [&](DBtran* use) { return updateMedia(mediaId, set, use); });
}

MmStatus MMMediaDB::setMediaTypeAsWORM(int mediaId, int mediaTypeId, DBtran* tran) {
    MMMedia_t row;
    // The row is read even when a type is given, so a media id with no row fails with -1 in either
    // case.
    if (getInfo(mediaId, row, nullptr) != 0) return -1;
    // -1 asks for the write-once counterpart of the current type, and any other value is written
    // as given. For example, current type 23 with -1 writes 24, and current 24 with -1 writes 24
    // again.
    const int type = mediaTypeId == -1 ? wormTypeOf(row.MediaTypeId) : mediaTypeId;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "MediaTypeId = %d", type);
    return updateMedia(mediaId, set, tran);
}

// ---- Procedures ------------------------------------------------------------------------------------

MmStatus MMMediaDB::getCountersInSpare(int spareGroupId, int& outsideCount, int& stuckCount, DBtran*) {
    // Zeroed first, so a pool with no counter row returns 0 with both counts 0.
    outsideCount = 0;
    stuckCount = 0;
    MMS2GetCountersInSpare call(nullptr);
    call.setIsolationType(4);
    call.setValues(spareGroupId);
    const int rc = getOneRow(call, false, -1, 0);
    // No row is not an error; the counters stay zero.
    if (rc == mmdb::db::kNoData) return 0;
    if (rc != 0) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    outsideCount = call.getDataPtr()->OutSideMediaCount;
    stuckCount = call.getDataPtr()->StuckMediaCount;
    return 0;
}

MmStatus MMMediaDB::runBarcodePattern(bool nonSpare, int libraryId, DBtran* tran) {
    // Generic lambda shared by both procedure classes. Each gets the same two arguments, and
    // failures are logged under the public method's name with the procedure's error text.
    auto run = [&](auto& call, const char* function) {
        call.setValues(2, libraryId);
        const int rc = getOneRow(call, false, -1, 0);
        // Any non-zero result, kNoData included, is logged and returned as -1.
        if (rc == 0) return 0;
        getLogger()->Debug(function, "Failed to redistribute media on barcode patterns for library [%d] with error "
                                     "[%d]: %s",
                           libraryId, rc, call.getErrorStr(rc));
        return -1;
    };
    if (nonSpare) {
        MMS2RunBarcodePatternForNonSpareMedia call(tran);
        return run(call, "distributeNonSpareMediaOnBarcodePatterns");
    }
    MMS2RunBarcodePattern call(tran);
    return run(call, "distributeMediaOnBarcodePatterns");
}

MmStatus MMMediaDB::distributeMediaOnBarcodePatterns(int libraryId, DBtran* tran) {
    return runBarcodePattern(false, libraryId, tran);
}

MmStatus MMMediaDB::distributeNonSpareMediaOnBarcodePatterns(int libraryId, DBtran* tran) {
    return runBarcodePattern(true, libraryId, tran);
}

MmStatus MMMediaDB::changeMediaTypeForMedia(int mediaId, int libraryId, int spareGroupId, int mediaTypeId,
                                            DBtran* tran) {
    // A media id of 0 returns success without touching the database.
    if (mediaId == 0) return 0;
    OwnTransaction work(*this, tran);
    // After begin, every exit goes through work.fail or work.commit.
    if (work.begin() != 0) return -1;
    MMS2ChangeMediaTypeForMedia call(work.get());
    call.setValues(mediaId, libraryId, spareGroupId, mediaTypeId);
    const int rc = getOneRow(call, false, -1, 0);
    if (rc == 0) {
        // The procedure's own errorCode is stored first. A value of 0 leaves it stored and
        // commits. A value of 1 or more is replaced by MM_STATUS_UPDATE_FAILED and the work fails,
        // for example errorCode 3 becomes MM_STATUS_UPDATE_FAILED.
        setErrorCode(call.getDataPtr()->errorCode);
        if (call.getDataPtr()->errorCode >= 1) {
            setErrorCode(MM_STATUS_UPDATE_FAILED);
            return work.fail();
        }
    } else if (rc != mmdb::db::kNoData) {
        setErrorCode(MM_STATUS_UPDATE_FAILED);
        return work.fail();
    }
    return work.commit();
}

// ---- Moves -----------------------------------------------------------------------------------------

MmStatus MMMediaDB::moveFromSpareGrpToSpareGrp(int mediaId, int fromSpareGroupId, int toSpareGroupId,
                                               bool notInMediaGroupOnly, DBtran* tran) {
    // The public single-media move always raises alerts when the move deprecates the media.
    return moveBetweenPools(mediaId, fromSpareGroupId, toSpareGroupId, notInMediaGroupOnly, tran, Alert::Raise);
}

MmStatus MMMediaDB::moveBetweenPools(int mediaId, int fromSpareGroupId, int toSpareGroupId, bool notInMediaGroupOnly,
                                     DBtran* tran, Alert alert) {
    // Logs carry the public method's name even when this is reached directly.
    static constexpr const char* kFunction = "MMMediaDB::moveFromSpareGrpToSpareGrp";
    char where[4096];
    char set[4096];
    // The media must sit in fromSpareGroupId to match. With notInMediaGroupOnly, media in a media
    // group is also excluded.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      notInMediaGroupOnly ? "MediaId = %d AND SpareGroupId = %d AND IsInMediaGroup = 0"
                                          : "MediaId = %d AND SpareGroupId = %d",
                      mediaId, fromSpareGroupId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "SpareGroupId = %d", toSpareGroupId);
    // The pool changes first. The lookups and side effects below run afterwards on the same tran,
    // so a later -1 comes after the row has already been updated within it.
    if (updateWhere(where, set, tran) != 0) return -1;

    MMSpareGroupDB pools(*getLogger());
    MMSpareGroup_t from;
    MMSpareGroup_t to;
    if (pools.getInfo(fromSpareGroupId, from, nullptr) != 0 || pools.getInfo(toSpareGroupId, to, nullptr) != 0) {
        getErrCodeAndString(pools);
        return -1;
    }
    // Pool types are compared, not the media's own type. A target pool with MediaTypeId 0 takes
    // the media as it is. For example, moving from a pool of type 21 to one of type 25 calls the
    // procedure with 25.
    if (to.MediaTypeId > 0 && to.MediaTypeId != from.MediaTypeId &&
        changeMediaTypeForMedia(mediaId, to.LibraryId, to.SpareGroupId, to.MediaTypeId, tran) != 0)
        return -1;

    MMVolumeDB volumes(*getLogger());
    MMMedia_t row;
    if (to.SpareGroupType == kPoolDeprecated) {
        // The usage-threshold reason is the default. Media already flagged bad or deprecated keeps
        // its recorded reason. A failed read just keeps the default.
        MediaStatusReason reason = MEDIA_STATUS_REASON_USAGE_THRESHOLD;
        if (getInfo(mediaId, row, nullptr) == 0 &&
            (row.MediaFlags == MEDIA_FLAG_BAD || row.MediaFlags == MEDIA_FLAG_DEPRECATED))
            reason = static_cast<MediaStatusReason>(row.MediaStatusReason);
        // Volumes are flagged bad before the media is deprecated. If the volume update fails, the
        // media flags are not touched.
        if (volumes.setVolumeFlagsByMediaId(mediaId, VOLUME_FLAG_BAD, tran) != 0) {
            getLogger()->Debug(kFunction, "Failed to update volume flags to bad for media [%d]", mediaId);
            return -1;
        }
        if (setMediaDeprecated(mediaId, reason, tran, alert) != 0) {
            getLogger()->Debug(kFunction, "Failed to update media flags to bad for media [%d]", mediaId);
            return -1;
        }
    } else if (from.SpareGroupType == kPoolDeprecated) {
        if (getInfo(mediaId, row, nullptr) != 0) {
            getLogger()->Debug(kFunction, "Failed to get media info for media [%d]", mediaId);
            return -1;
        }
        // Volumes of media still in a media group become full; otherwise they become idle.
        const VolumeFlags flags = row.IsInMediaGroup != 0 ? VOLUME_FLAG_FULL : VOLUME_FLAG_IDLE;
        if (volumes.setVolumeFlagsByMediaId(mediaId, flags, tran) != 0) {
            getLogger()->Debug(kFunction, "Failed to update volume flags to good for media [%d]", mediaId);
            return -1;
        }
        if (setMediaGood(mediaId, tran) != 0) {
            getLogger()->Debug(kFunction, "Failed to update media flags to good for media [%d]", mediaId);
            return -1;
        }
    }
    return 0;
}

MmStatus MMMediaDB::moveBetWeenSpares(int count, int fromSpareGroupId, int toSpareGroupId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMMedia_t* list = nullptr;
    int listed = 0;
    if (getListInSpareGrp(fromSpareGroupId, list, listed, nullptr) != 0) return work.fail();
    // A negative count means every listed media, for example -1 with 5 listed moves 5.
    if (count < 0) count = listed;
    MmStatus answer = 0;
    // Asking for more than the pool lists moves nothing, but the list is still freed and the
    // failing status is handed to finish.
    if (count > listed) {
        setError(kStatusTooFewMedia);
        answer = -1;
    }
    // The first count entries of the list are moved in order, stopping at the first failure. Each
    // move passes true, so listed media that is in a media group does not match the pool update.
    for (int i = 0; answer == 0 && i < count; ++i)
        answer = moveFromSpareGrpToSpareGrp(list[i].MediaId, fromSpareGroupId, toSpareGroupId, true, work.get());
    DeleteList(list, __FILE__, __LINE__);
    return work.finish(answer);
}

MmStatus MMMediaDB::moveFromSpareGrpToSpareGrp(int fromSpareGroupId, int toSpareGroupId, DBtran* tran) {
    return moveBetWeenSpares(-1, fromSpareGroupId, toSpareGroupId, tran);
}

MmStatus MMMediaDB::moveFromMedGrpToSpareGrp(int mediaId, int, int spareGroupId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    MMSpareGroupDB pools(*getLogger());
    bool outside = false;
    // Refuses pools of the outside-group types before any row changes.
    if (pools.isSpareGrpOfType(spareGroupId, kPoolsOutsideGroups, outside, nullptr) != 0) {
        getErrCodeAndString(pools);
        return work.fail();
    }
    if (outside) {
        setError(kStatusPoolType);
        return work.fail();
    }
    char where[4096];
    char set[4096];
    // Only media in a media group matches. One update takes it out of the group, places it in the
    // pool and clears its aged mark.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d AND IsInMediaGroup > 0", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "SpareGroupId = %d, IsInMediaGroup = 0, IsAged = 0",
                      spareGroupId);
    return work.finish(updateWhere(where, set, work.get()));
}

MmStatus MMMediaDB::moveFromSpareGrpToMedGrp(int mediaId, int spareGroupId, int mediaGroupId, DBtran* tran) {
    // No transaction wrapper here. The volume update and then the media flag both run on tran as
    // given, volumes first.
    MMSpareGroupDB pools(*getLogger());
    bool outside = false;
    if (pools.isSpareGrpOfType(spareGroupId, kPoolsOutsideGroups, outside, nullptr) != 0) {
        getErrCodeAndString(pools);
        return -1;
    }
    if (outside) {
        setError(kStatusPoolType);
        return -1;
    }
    MMVolumeDB volumes(*getLogger());
    if (volumes.setMediaGroupIdByMid(mediaId, mediaGroupId, true, tran) != 0) {
        getErrCodeAndString(volumes);
        return -1;
    }
    return setMediaInMediaGroup(mediaId, tran);
}

MmStatus MMMediaDB::moveToCleaningGrp(int mediaId, int fromSpareGroupId, int cleaningSpareGroupId, DBtran* tran) {
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    // Every check comes before the first write: the pool type, the media row, the library, the
    // cleaning types and the pool row.
    MMSpareGroupDB pools(*getLogger());
    bool cleaning = false;
    if (pools.isSpareGrpOfType(cleaningSpareGroupId, kPoolCleaning, cleaning, nullptr) != 0) {
        getErrCodeAndString(pools);
        return work.fail();
    }
    if (!cleaning) {
        setError(kStatusPoolType);
        return work.fail();
    }
    MMMedia_t row;
    if (getInfo(mediaId, row, nullptr) != 0) return work.fail();
    MMLibraryDB libraries(*getLogger());
    MMLibrary_t library;
    if (libraries.getInfoByMediaId(mediaId, library, nullptr) != 0) {
        getErrCodeAndString(libraries);
        return work.fail();
    }
    MMMediaTypeDB types(*getLogger());
    MMMediaType_t* cleaningTypes = nullptr;
    int count = 0;
    // Frees the cleaning-type list on every failure path that follows.
    auto fail = [&] {
        types.DeleteList(cleaningTypes, __FILE__, __LINE__);
        return work.fail();
    };
    if (library.LibraryTypeId != kLibraryTypeWithoutCleaning) {
        if (types.getCleaningTypesForLib(row.LibraryId, cleaningTypes, count, nullptr) != 0) {
            getErrCodeAndString(types);
            return fail();
        }
        // Only the first entry is checked; an empty list or a non-positive id there is refused.
        if (count == 0 || cleaningTypes[0].MediaTypeId <= 0) {
            setError(kStatusNoCleaningType);
            return fail();
        }
    }
    MMSpareGroup_t pool;
    if (pools.getInfo(cleaningSpareGroupId, pool, nullptr) != 0) {
        getErrCodeAndString(pools);
        return fail();
    }
    // The media takes the cleaning pool's media type, not one from the cleaning-type list, which
    // only serves as a check.
    if (changeMediaTypeForMedia(mediaId, pool.LibraryId, pool.SpareGroupId, pool.MediaTypeId, work.get()) != 0 ||
        resetMediaIsAged(mediaId, work.get()) != 0)
        return fail();
    // row was read before any change, so this tests group membership as it stood when the move
    // began.
    if (row.IsInMediaGroup > 0 && markMediaFull(mediaId, true, kReasonCleaning, 0, true, work.get()) != 0)
        return fail();
    // The nested move repeats changeMediaTypeForMedia when the two pools' media types differ. It
    // also applies the Deprecated-pool rules of moveBetweenPools.
    if (moveFromSpareGrpToSpareGrp(mediaId, fromSpareGroupId, cleaningSpareGroupId, true, work.get()) != 0 ||
        setMediaIdle(mediaId, work.get()) != 0)
        return fail();
    // The list is freed on success as well before committing.
    types.DeleteList(cleaningTypes, __FILE__, __LINE__);
    return work.commit();
}
