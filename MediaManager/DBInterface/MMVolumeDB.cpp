// MMVolumeDB: the record, look-ups, lists, one-column updates and attribute bits.
#include "MediaManager/DBInterface/MMVolumeDB.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Db/Proc/MMS2GetCurrentVolForMG.h"
#include "Db/Proc/MMS2SetVolumeFull.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMMediaTypeDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Util/LongSplit.h"

namespace {

constexpr const char* kWhereVolume = "%s = %d";
constexpr const char* kSetInt = "%s = %d";

// Pairs each volume flag with its display text and an event code. findFlag walks the table in
// order and takes the first match.
struct FlagEntry {
    VolumeFlags flag;
    const char* text;
    int eventCode;
};

constexpr FlagEntry kFlagTable[] = {
    {VOLUME_FLAG_INVALID, "Invalid Volume Flag", 0x230003A5},
    {VOLUME_FLAG_ACTIVE, "Active", 0x230003A6},
    {VOLUME_FLAG_FULL, "Full", 0x230003A7},
    {VOLUME_FLAG_READ_ONLY, "Read Only", 0x230003A8},
    {VOLUME_FLAG_BAD, "Bad", 0x230003A9},
    {VOLUME_FLAG_IDLE, "Idle", 0x230003AA},
    {VOLUME_FLAG_RECYCLE, "Recycle", 0x230003AB},
    {VOLUME_FLAG_APPENDABLE, "Appendable", 0x230003AC},
    {VOLUME_FLAG_ACTIVE_FOR_REFRESH, "Active for Refresh", 0x230005D7},
};

const FlagEntry* findFlag(VolumeFlags flag) {
    for (const FlagEntry& entry : kFlagTable)
        if (entry.flag == flag) return &entry;
    return nullptr;
}

}  // namespace

MMVolumeDB::MMVolumeDB(MMDebug& logger) { initBase(logger, "MMVolumeDB"); }

MMVolumeDB::~MMVolumeDB() = default;

// ---- Record ----------------------------------------------------------------------------------------

MmStatus MMVolumeDB::addVolume(MMVolume_t& record, int& volumeId, DBtran* tran) {
    // The spare status fields are forced to -1 and 0 before the insert, whatever the caller set.
    // volumeId is copied from record.VolumeId only after a successful insert and is left untouched
    // on failure.
    record.RMSpareStatus = -1;
    record.RMSpareStatusUpdateTime = 0;
    if (insertRow<MMVolume>(record, tran) != 0) return -1;
    volumeId = record.VolumeId;
    return 0;
}

MmStatus MMVolumeDB::removeVolume(int volumeId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "VolumeId = %d", volumeId);
    int returnCode = 0;
    if (deleteForQuery<MMVolume>(where, tran, &returnCode) == 0) return 0;
    // Only these three database codes (1011, lock timeout and deadlock) are turned into error 300.
    // Any other failure keeps the error left by deleteForQuery. A delete that succeeds returns 0
    // at once.
    if (returnCode == 1011 || returnCode == mmdb::db::kLockTimeout || returnCode == mmdb::db::kDeadlock)
        setErrorCode(300);
    return -1;
}

// The first parameter is not used; the row is found through the VolumeId inside record.
MmStatus MMVolumeDB::updateVolume(int, MMVolume_t& record, DBtran* tran) {
    return runInTransaction(tran, [&](DBtran* use) {
        MMVolume binding(use);
        binding.setValues(&record);
        // No SET text: every column of the bound record, addressed by VolumeId.
        const int returnCode = binding.rowUpdate(nullptr);
        // The database code goes into the error state first, and a failure then adds the
        // update-failed status on top of it.
        setDBError(returnCode);
        if (returnCode == mmdb::db::kOk) return 0;
        setError(MM_STATUS_UPDATE_FAILED);
        return -1;
    });
}

// Builds the WHERE text "VolumeId = <id>" and hands the ready SET text to the generic update.
// setVolumeCClip and the attribute methods all go through here.
MmStatus MMVolumeDB::updateById(int volumeId, char* set, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereVolume, "VolumeId", volumeId);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMVolumeDB::getInfo(int volumeId, MMVolume_t& record, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereVolume, "VolumeId", volumeId);
    return getRowForQuery(where, record, tran);
}

MmStatus MMVolumeDB::getVolumeInfoBySide(int mediaSideId, MMVolume_t& record, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaSideId = %d", mediaSideId);
    return getRowForQuery(where, record, tran);
}

MmStatus MMVolumeDB::getInfoByOrigVolAndTRId(int origVolumeId, int origTarrovinId, MMVolume_t& record,
                                             DBtran* tran) {
    char where[4096];
    // Both conditions must hold. For example, 5 and 9 give "origTRvolumeID = 5 AND
    // origTRtarrovinID = 9".
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s = %d", "origTRvolumeID",
                      origVolumeId, "origTRtarrovinID", origTarrovinId);
    return getRowForQuery(where, record, tran);
}

MmStatus MMVolumeDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMVolume>(where, set, tran);
}

MmStatus MMVolumeDB::GetListForQuery(char* where, char* orderBy, MMVolume_t*& list, int& count, DBtran* tran,
                                     const char* file, int line) {
    return listForQuery<MMVolume>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMVolumeDB::getRowForQuery(char* where, MMVolume_t& record, DBtran* tran) {
    return rowForQuery<MMVolume>(where, record, tran);
}

void MMVolumeDB::DeleteList(MMVolume_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// ---- Lists -------------------------------------------------------------------------------------------

#define MMVOLUME_LIST_BY_ID(NAME, FORMAT, ...)                                                          \
    MmStatus MMVolumeDB::NAME(int id, MMVolume_t*& list, int& count, DBtran* tran) {                   \
        char where[4096];                                                                               \
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, FORMAT, id __VA_OPT__(, ) __VA_ARGS__); \
        return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);                  \
    }

// Each generated method puts its id into the first %d and the fixed values after it into the later
// ones, and lists without ORDER BY. For example, getListOfSpareUnReserveVolumeInSlot(4, ...) asks
// for library 4, location 1 and non-cleaning media whose MediaId has no MMResource row.
// getCleaningVolsExported reaches the library through the spare group and asks for location 3 and
// cleaning media.
MMVOLUME_LIST_BY_ID(getList,
                    "VolumeId in (select V.VolumeId from MMVolume as V, MMMedia as M where V.MediaId = M.MediaId "
                    "AND M.LibraryId = %d)")
MMVOLUME_LIST_BY_ID(getListOfSpareUnReserveVolumeInSlot,
                    "VolumeId in (select V.VolumeId from MMVolume as V, MMMedia as M, MMMediaType as MT where "
                    "V.MediaId = M.MediaId AND M.LibraryId = %d AND M.MediaLocation = %d AND M.MediaTypeId = "
                    "MT.MediaTypeId AND MT.IsCleaningMedia = %d AND M.MediaId NOT in (select R.MediaId from "
                    "MMResource as R))",
                    1, 0)
MMVOLUME_LIST_BY_ID(getListOfVolumeInLibrary,
                    "VolumeId in (select V.VolumeId from MMVolume as V, MMMedia as M, MMMediaType as MT where "
                    "V.MediaId = M.MediaId AND M.LibraryId = %d AND M.MediaTypeId = MT.MediaTypeId AND "
                    "MT.IsCleaningMedia = %d)",
                    0)
MMVOLUME_LIST_BY_ID(getCleaningVolsExported,
                    "VolumeId in (select V.VolumeId from MMVolume as V, MMMedia as M, MMMediaType as MT, "
                    "MMSpareGroup as S where V.MediaId = M.MediaId AND M.SpareGroupId = S.SpareGroupId AND "
                    "S.LibraryId = %d AND M.MediaLocation = %d AND M.MediaTypeId = MT.MediaTypeId AND "
                    "MT.IsCleaningMedia = %d)",
                    3, 1)
MMVOLUME_LIST_BY_ID(getListByMid, "MediaId = %d")
MMVOLUME_LIST_BY_ID(getActiveVolListByMid, "MediaId = %d and VolumeFlags in (%d,%d)", VOLUME_FLAG_APPENDABLE,
                    VOLUME_FLAG_ACTIVE)
MMVOLUME_LIST_BY_ID(getListByMidOfNonIdleVolumes, "MediaId = %d and VolumeFlags <> %d", VOLUME_FLAG_IDLE)
MMVOLUME_LIST_BY_ID(getListByMediaSideId, "MediaSideId = %d")

#undef MMVOLUME_LIST_BY_ID

MmStatus MMVolumeDB::getAppendableVolList(MMVolume_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // The order text is a writable array because GetListForQuery takes char*. Appendable volumes
    // come in ascending VolumeId.
    char order[] = "VolumeId";
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "VolumeFlags", VOLUME_FLAG_APPENDABLE);
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMVolumeDB::getAppendableVolListByMediaGrp(int mediaGroupId, MMVolume_t*& list, int& count, DBtran* tran) {
    char where[4096];
    char order[] = "VolumeId";
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "VolumeFlags = %d AND MediaGroupId = %d",
                      VOLUME_FLAG_APPENDABLE, mediaGroupId);
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMVolumeDB::getAppendableVolListByMediaSideAndGrp(int mediaSideId, int mediaGroupId, MMVolume_t*& list,
                                                          int& count, DBtran* tran) {
    char where[4096];
    char order[] = "VolumeId";
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "VolumeFlags = %d AND MediaSideId = %d AND MediaGroupId = %d", VOLUME_FLAG_APPENDABLE,
                      mediaSideId, mediaGroupId);
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMVolumeDB::getMagneticVolListToRecycle(MMVolume_t*& list, int& count, DBtran* tran) {
    char where[4096];
    char order[] = "VolumeId";
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "VolumeFlags", VOLUME_FLAG_RECYCLE);
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

// The int parameter is not used. Selection is by the full bit of Attributes, not by VolumeFlags,
// so the volume's flag does not matter.
MmStatus MMVolumeDB::getListOfNeedRecycleVolumes(int, MMVolume_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "(Attributes & %d) <> 0",
                      mmdb::volume::kAttributeFull);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMVolumeDB::getCleaningVolsInSlot(int libraryId, MMVolume_t*& list, int& count, DBtran* tran) {
    // The outputs are cleared first, so every failure path answers an empty list.
    list = nullptr;
    count = 0;
    DBtran own(false);
    int returnCode = 0;
    // A transaction of its own is started only when the caller gives none, and both are then
    // reached through use.
    if (tran == nullptr && startTransaction(&own, returnCode) != 0) return -1;
    DBtran* use = tran != nullptr ? tran : &own;
    MMDebug& log = *getLogger();
    // Copies the failing helper's error code and text into this object and yields -1, so the
    // failure surfaces here.
    auto copyFrom = [&](MMBaseDB& other) {
        getErrCodeAndString(other);
        return -1;
    };
    // Retires the worn-out cleaning media of the fewest-mounted volumes until a usable one comes;
    // firstUsable is the index of that volume, -1 when every volume was passed over.
    int firstUsable = -1;
    auto walk = [&]() -> MmStatus {
        char where[4096];
        char order[] = "NumberOfMounts";
        // Cleaning media in slot location 1 of the library whose spare group type has bit 32 set.
        // The list comes ordered by NumberOfMounts, fewest first.
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "VolumeId in (select V.VolumeId from MMVolume as V, MMMedia as M, MMMediaType as MT, "
                          "MMSpareGroup SG where V.MediaId = M.MediaId AND M.LibraryId = %d AND M.MediaLocation = %d "
                          "AND M.MediaTypeId = MT.MediaTypeId AND M.SpareGroupId = SG.SpareGroupId AND "
                          "(SG.SpareGroupType & %d > 0) AND MT.IsCleaningMedia = %d)",
                          libraryId, 1, 32, 1);
        // The list itself is read with no transaction, while the media checks and retirements
        // below run in use.
        if (GetListForQuery(where, order, list, count, nullptr, __FILE__, __LINE__) != 0) return -1;
        MMMediaDB mediaDB(log);
        MMSpareGroupDB pools(log);
        MMMediaTypeDB types(log);
        MMSpareGroup_t deprecatedPool;
        bool poolRead = false;
        bool lastRetired = false;
        for (int v = 0; v < count; ++v) {
            MMMedia_t* media = nullptr;
            int mediaCount = 0;
            if (mediaDB.getListByVolId(list[v].VolumeId, media, mediaCount, nullptr) != 0) return copyFrom(mediaDB);
            MmStatus failed = 0;
            for (int m = 0; m < mediaCount && failed == 0; ++m) {
                if (!poolRead) {
                    // The deprecated pool is looked up once, from the library of the first media
                    // examined, and reused for every later media.
                    if (pools.getDeprecatedGrp(media[m].LibraryId, deprecatedPool, use) != 0) {
                        failed = copyFrom(pools);
                        break;
                    }
                    poolRead = true;
                }
                bool wornOut = false;
                if (mediaDB.isMediaDeprecatable(media[m], wornOut, use) != 0) {
                    failed = copyFrom(mediaDB);
                    break;
                }
                MMMediaType_t type;
                // A zero threshold turns the mount test off. With threshold 50, a volume of 51
                // mounts is worn out and one of 50 is not.
                if (!wornOut && types.getInfo(media[m].MediaTypeId, type, use) == 0 &&
                    type.NumberOfReUsesThreshold > 0 && type.NumberOfReUsesThreshold < list[v].NumberOfMounts)
                    wornOut = true;  // a cleaning media is worn out after that many uses
                // lastRetired holds the verdict on the last media examined. The first media not
                // worn out ends the loop, so a volume's media before it may already have been
                // retired.
                lastRetired = wornOut;
                if (!wornOut) break;
                if (mediaDB.deprecateMedia(media[m], deprecatedPool, use) != 0) failed = copyFrom(mediaDB);
            }
            // The media list is freed before any return, on failure as well as on success.
            mediaDB.DeleteList(media, __FILE__, __LINE__);
            if (failed != 0) return -1;
            if (!lastRetired) {
                firstUsable = v;
                return 0;
            }
        }
        return 0;
    };
    MmStatus answer = walk();
    // Retirements already made stay: an own transaction is committed also after a failure.
    if (tran == nullptr && commitTransaction(&own, returnCode) != 0) answer = -1;
    // When the first usable volume is at index 0, the list is answered whole. For example, with
    // count 5 and firstUsable 2, a new list of 3 holds entries 2 to 4 and the old list is freed.
    if (answer == 0 && firstUsable > 0) {
        // Only the volumes from the first usable one on are answered.
        MMVolume_t* usable = nullptr;
        if (allocateDBList(usable, count - firstUsable, __FILE__, __LINE__) != 0) {
            answer = -1;
        } else {
            for (int i = firstUsable; i < count; ++i) usable[i - firstUsable] = list[i];
            DeleteList(list, __FILE__, __LINE__);
            list = usable;
            count -= firstUsable;
        }
    }
    // A failure, or a walk where every volume was retired, answers an empty list and count 0.
    if (answer != 0 || firstUsable < 0) {
        DeleteList(list, __FILE__, __LINE__);
        count = 0;
    }
    return answer;
}

// ---- Questions -----------------------------------------------------------------------------------------

MmStatus MMVolumeDB::isVolumeMagnetic(int volumeId, bool& magnetic, DBtran* tran) {
    // magnetic is cleared before the read, so it is false after any failure. isVolumeActive below
    // leaves active as it was when its read fails.
    magnetic = false;
    MMVolume_t volume;
    if (getInfo(volumeId, volume, tran) != 0) return -1;
    magnetic = volume.RecordingFormatId == mmdb::volume::kMagneticFormat;
    return 0;
}

MmStatus MMVolumeDB::isVolumeActive(int volumeId, bool& active, DBtran* tran) {
    MMVolume_t volume;
    if (getInfo(volumeId, volume, tran) != 0) return -1;
    active = volume.VolumeFlags == VOLUME_FLAG_ACTIVE;
    return 0;
}

void MMVolumeDB::isVolumeIdle(const MMVolume_t& record, bool& idle) { idle = record.VolumeFlags == VOLUME_FLAG_IDLE; }

const char* MMVolumeDB::getStatusString(VolumeFlags flag) {
    const FlagEntry* entry = findFlag(flag);
    // A flag missing from the table gets the same text as the invalid-flag entry.
    return entry ? entry->text : "Invalid Volume Flag";
}

int MMVolumeDB::getStatusEvEventCode(VolumeFlags flag) {
    const FlagEntry* entry = findFlag(flag);
    // A flag missing from the table answers event code 0.
    return entry ? entry->eventCode : 0;
}

MmStatus MMVolumeDB::getCurrentVolumeByMediaGroupId(int mediaGroupId, MMVolume_t& volume, long long value,
                                                    bool flagOne, bool flagTwo, DBtran* tran, long long lastValue) {
    MMS2GetCurrentVolForMG call(tran);
    // lastValue is cut to int for the procedure. The two flags go in as 1 or 0, and the last
    // argument is always 0.
    call.setValues(mediaGroupId, value, flagOne ? 1 : 0, flagTwo ? 1 : 0, static_cast<int>(lastValue), 0);
    const int returnCode = getOneRow(call, false, -1, 0);
    setDBError(returnCode);
    if (returnCode != mmdb::db::kOk) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    // A chosen id of 0 or less leaves volume as it was and still answers 0, so the caller cannot
    // tell that case from a found volume by the status alone.
    const int chosen = call.getDataPtr()->r_volumeId;
    if (chosen > 0) getInfo(chosen, volume, tran);  // a failed read leaves volume and answers 0
    return 0;
}

MmStatus MMVolumeDB::getNextVolSuffix(int mediaSideId, int& suffix, DBtran*) {
    char where[4096];
    char order[] = "VolumeId DESC";
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaSideId = %d", mediaSideId);
    MMVolume_t* list = nullptr;
    int count = 0;
    // The newest volume alone: a side's volumes grow with its life.
    MMVolume newestFirst(nullptr);
    // setTop(1) limits the read to one row. With "VolumeId DESC", that row is the highest VolumeId
    // on the side.
    newestFirst.setTop(1);
    if (BaseGetListForQuery(newestFirst, where, order, list, count, __FILE__, __LINE__) != 0) return -1;
    // Unparsable names, and a "V" with no digit after it, start again at 1: the caller's value
    // is never taken as the base.
    suffix = 1;
    if (count > 0) {
        // Takes the text after the last underscore and skips one leading V. "Disk_V12" gives 13,
        // "Disk_7" gives 8, and "Disk" or "Disk_Vx" give 1. No volume on the side also gives 1.
        const char* separator = std::strrchr(list[0].VolumeName, '_');
        if (separator != nullptr) {
            const char* text = separator + 1;
            if (*text == 'V') ++text;
            if (std::isdigit(static_cast<unsigned char>(*text))) suffix = std::atoi(text) + 1;
        }
    }
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// ---- One-column updates -----------------------------------------------------------------------------------

namespace {

// WHERE "<column> = <id>" and SET "<column> = <value>" for the one-column updates.
struct OneColumn {
    char where[4096];
    char set[4096];
};

}  // namespace

// Each generated method writes "<KEY> = <id>" as WHERE and "<COLUMN> = <value>" as SET, then runs
// one update. changeMediaGroup uses MediaGroupId as both key and column, so it moves every volume
// of the old group to the new one.
#define MMVOLUME_SET_COLUMN(NAME, PARAMS, KEY, KEYVALUE, COLUMN, VALUE)                                         \
    MmStatus MMVolumeDB::NAME PARAMS {                                                                          \
        OneColumn text;                                                                                         \
        MMCallMMDBsprintf(__FILE__, __LINE__, text.where, sizeof text.where - 1, kWhereVolume, KEY, KEYVALUE); \
        MMCallMMDBsprintf(__FILE__, __LINE__, text.set, sizeof text.set - 1, kSetInt, COLUMN, VALUE);          \
        return executeUpdateQuery(text.where, text.set, tran);                                                 \
    }

MMVOLUME_SET_COLUMN(setVolumeInitialized, (int volumeId, DBtran* tran), "VolumeId", volumeId, "VolumeInitialized", 1)
MMVOLUME_SET_COLUMN(setVolumeState, (int volumeId, VolumeState state, DBtran* tran), "VolumeId", volumeId,
                    "VolumeState", static_cast<int>(state))
MMVOLUME_SET_COLUMN(setVolumeFlagsByMediaId, (int mediaId, VolumeFlags flags, DBtran* tran), "MediaId", mediaId,
                    "VolumeFlags", static_cast<int>(flags))
MMVOLUME_SET_COLUMN(setVolumeBlockSize, (int volumeId, int blockSizeKB, DBtran* tran), "VolumeId", volumeId,
                    "FlushBlockSizeKB", blockSizeKB)
MMVOLUME_SET_COLUMN(setMediaGroup, (int volumeId, int mediaGroupId, DBtran* tran), "VolumeId", volumeId,
                    "MediaGroupId", mediaGroupId)
MMVOLUME_SET_COLUMN(changeMediaGroup, (int oldMediaGroupId, int newMediaGroupId, DBtran* tran), "MediaGroupId",
                    oldMediaGroupId, "MediaGroupId", newMediaGroupId)
MMVOLUME_SET_COLUMN(setOrigTarrovinId, (int volumeId, int tarrovinId, DBtran* tran), "VolumeId", volumeId,
                    "OrigTRTarrovinId", tarrovinId)
MMVOLUME_SET_COLUMN(setOrigVolumeId, (int volumeId, int origVolumeId, DBtran* tran), "VolumeId", volumeId,
                    "origTRVolumeId", origVolumeId)
MMVOLUME_SET_COLUMN(setErrorCode, (int volumeId, int failureCode, DBtran* tran), "VolumeId", volumeId,
                    "FailureErrorCode", failureCode)

#undef MMVOLUME_SET_COLUMN

MmStatus MMVolumeDB::setVolumeCClip(int volumeId, const char* clipId, DBtran* tran) {
    if (clipId == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // The limit comes from the size of the VolumeName field less its terminator. The object in
    // sizeof is never built, because sizeof does not evaluate its operand.
    if (std::strlen(clipId) > sizeof(MMVolume_t{}.VolumeName) - 1) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    OneColumn text;
    // The clip id is a literal of the format: its quotes are doubled, so it stays data.
    MMCallMMDBsprintf(__FILE__, __LINE__, text.set, sizeof text.set - 1, "%s = '%s'", "VolumeName", clipId);
    return updateById(volumeId, text.set, tran);
}

MmStatus MMVolumeDB::setMediaGroupIdByMid(int mediaId, int mediaGroupId, bool all, DBtran* tran) {
    OneColumn text;
    // With all false, only the media's volumes that still have MediaGroupId 0 are moved into the
    // group.
    if (all)
        MMCallMMDBsprintf(__FILE__, __LINE__, text.where, sizeof text.where - 1, "%s = %d", "MediaId", mediaId);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, text.where, sizeof text.where - 1, "%s = %d AND %s = %d", "MediaId",
                          mediaId, "MediaGroupId", 0);
    MMCallMMDBsprintf(__FILE__, __LINE__, text.set, sizeof text.set - 1, kSetInt, "MediaGroupId", mediaGroupId);
    MMVolume* selector = nullptr;
    int returnCode = 0;
    // This goes to baseExecuteUpdateQuery directly, with a null MMVolume pointer and a local
    // returnCode that is not read afterwards.
    return baseExecuteUpdateQuery(selector, text.where, text.set, returnCode, tran);
}

// ---- Attribute bits ---------------------------------------------------------------------------------------------

MmStatus MMVolumeDB::setVolumeAttribute(int volumeId, int bits, DBtran* tran) {
    MMVolume_t volume;
    // The read runs outside the caller's transaction and only checks that the volume exists. A
    // missing volume answers -1 before any update. The bits are ORed into Attributes.
    if (getInfo(volumeId, volume, nullptr) != 0) return -1;
    OneColumn text;
    MMCallMMDBsprintf(__FILE__, __LINE__, text.set, sizeof text.set - 1, "Attributes = (Attributes | %d)", bits);
    return updateById(volumeId, text.set, tran);
}

MmStatus MMVolumeDB::resetVolumeAttribute(int volumeId, int mask, DBtran* tran) {
    MMVolume_t volume;
    if (getInfo(volumeId, volume, nullptr) != 0) return -1;
    OneColumn text;
    // The value is ANDed in, so it names the bits to keep. To clear bit 8, pass ~8: Attributes 13
    // then becomes 5.
    MMCallMMDBsprintf(__FILE__, __LINE__, text.set, sizeof text.set - 1, "Attributes = (Attributes & %d)", mask);
    return updateById(volumeId, text.set, tran);
}

MmStatus MMVolumeDB::setOrResetVolumeAttributes(std::vector<unsigned long>& mediaIds, int bits, bool set,
                                                DBtran* tran) {
    // An empty id list answers 0 without touching the database.
    if (mediaIds.empty()) return 0;
    // The id list is built whole; the statement buffer is sized to it, so no id and no condition
    // is ever cut off.
    std::string ids;
    // For example, ids 3, 7 and 12 become "3,7,12".
    for (unsigned long id : mediaIds) {
        if (!ids.empty()) ids += ',';
        ids += std::to_string(id);
    }
    char setText[128];
    MMCallMMDBsprintf(__FILE__, __LINE__, setText, sizeof setText - 1,
                      set ? "Attributes = (Attributes | %d)" : "Attributes = (Attributes & ~%d)", bits);
    // Setting a group of bits that includes 8 touches only volumes whose flag is Full. Clearing
    // touches every volume of the listed media.
    const bool onlyFull = set && (bits & 8) != 0;
    std::string where(ids.size() + 64, '\0');
    if (onlyFull)
        MMCallMMDBsprintf(__FILE__, __LINE__, where.data(), where.size() - 1, "MediaId IN (%s) AND VolumeFlags = %d",
                          ids.c_str(), VOLUME_FLAG_FULL);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, where.data(), where.size() - 1, "MediaId IN (%s)", ids.c_str());

    // Opens a transaction of its own when the caller gives none.
    return runInTransaction(tran, [&](DBtran* use) { return executeUpdateQuery(where.data(), setText, use); });
}

// ---- Full marking ----------------------------------------------------------------------------------------------

MmStatus MMVolumeDB::setVolFullNoEvent(int volumeId, bool& logEvent, int reason, long long jobId, DBtran* tran) {
    MMS2SetVolumeFull call(tran);
    long high = 0;
    long low = 0;
    // The 64-bit job id is split into high and low halves, and the low half is passed before the
    // high one, each cut to int.
    dLongToLongDB(jobId, &high, &low);
    call.setValues(volumeId, logEvent ? 1 : 0, reason, static_cast<int>(low), static_cast<int>(high), 1);
    const int returnCode = getOneRow(call, false, -1, 0);
    setDBError(returnCode);
    // A procedure return code other than 0 fails the call just as a failed fetch does. logEvent is
    // updated only on success.
    if (returnCode != mmdb::db::kOk || call.getDataPtr()->i_RetCode != 0) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    logEvent = call.getDataPtr()->o_LogEvent > 0;
    return 0;
}
