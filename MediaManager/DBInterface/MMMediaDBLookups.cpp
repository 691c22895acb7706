// MMMediaDB: one media by a key, lists of media, the state texts and the hardware-encryption key.
#include <cstring>
#include <string>
#include <vector>

#include "Db/Proc/MMS2GetMediaListByMediaGroup.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/MMSpareGroupDB.h"

namespace {

// The unit name the list reads hand to the allocation log.
constexpr const char* kListSource = "MMMEdiaDB";

// The text form quotes its value, so UniqueId "A1" gives "UniqueId = 'A1'".
constexpr const char* kWhereColumnIs = "%s = %d";
constexpr const char* kWhereColumnIsText = "%s = '%s'";
constexpr const char* kWhereByVolume = "MediaId IN (SELECT MediaId from MMVolume where VolumeId = %d)";
// The second column must be zero; callers pass IsInMediaGroup, so only media outside any media
// group match.
constexpr const char* kWhereSpareMedia = "%s = %d AND %s  = 0";
constexpr const char* kWhereExported = "LibraryId = %d AND MediaLocation = %d";
// Oldest LastBackupTime first, then fewer reuses, then the higher MediaId on full ties.
constexpr const char* kOrderOldestWritten = "LastBackupTime, NumberOfReUses, MediaId DESC";

// Pairs a media flag with its display text and event id; getStatusString and getStatusEvEventCode
// scan the table below linearly.
struct FlagText {
    int value;
    const char* text;
    int eventId;
};

constexpr FlagText flagAndString[] = {
    {MEDIA_FLAG_GOOD, "Good", 0x230003A2},
    {MEDIA_FLAG_BAD, "Bad", 0x230003A3},
    {MEDIA_FLAG_DEPRECATED, "Deprecated", 0x230003A4},
};

// Pool attribute bit: reuse the least reused spare media first.
constexpr int kPoolLeastReusedFirst = 16;

}  // namespace

// Every list read funnels here so the allocation log gets kListSource and the caller's line;
// orderBy may be null and is passed through as is.
MmStatus MMMediaDB::listBy(char* where, const char* orderBy, MMMedia_t*& list, int& count, DBtran* tran, int line) {
    return GetListForQuery(where, const_cast<char*>(orderBy), list, count, tran, kListSource, line);
}

// ---- One media -------------------------------------------------------------------------------------

MmStatus MMMediaDB::getInfo(int mediaId, MMMedia_t& media, DBtran* tran) {
    // E.g. media 42 gives "MediaId = 42" and reads a single row into media.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnIs, "MediaId", mediaId);
    return getRowForQuery(where, media, tran);
}

MmStatus MMMediaDB::getInfo(const char* uniqueId, MMMedia_t& media, DBtran* tran) {
    if (uniqueId == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnIsText, "UniqueId", uniqueId);
    return getRowForQuery(where, media, tran);
}

MmStatus MMMediaDB::getInfoByGUID(const char* guid, MMMedia_t& media, DBtran* tran) {
    if (guid == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // GUIDs longer than 33 characters are rejected before any query is built.
    if (std::strlen(guid) > 33) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnIsText, "ExternalGUID", guid);
    return getRowForQuery(where, media, tran);
}

MmStatus MMMediaDB::getInfoByMountPathId(int mountPathId, MMMedia_t& media, DBtran* tran) {
    char where[4096];
    // Resolves mount path to media side to media through a scalar subquery.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId = (select MS.MediaId from MMMediaSide as MS, MMMountPath as MP where MS.MediaSideId = "
                      "MP.MediaSideId AND MP.MountPathId = %d)",
                      mountPathId);
    return getRowForQuery(where, media, tran);
}

MmStatus MMMediaDB::getInfoBySlotId(int slotId, MMMedia_t& media, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId = (select SL.MediaId from MMSlot as SL where SL.SlotId = %d)", slotId);
    return getRowForQuery(where, media, tran);
}

MmStatus MMMediaDB::getInfoByVolId(int volumeId, MMMedia_t& media, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereByVolume, volumeId);
    return getRowForQuery(where, media, tran);
}

// ---- Lists -----------------------------------------------------------------------------------------

MmStatus MMMediaDB::getList(int libraryId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnIs, "LibraryId", libraryId);
    // Same filter as getSortedList below; only the order differs (MediaId here, BarCode there).
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getSortedList(int libraryId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnIs, "LibraryId", libraryId);
    return listBy(where, "BarCode", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getListByBarcode(const char* barCode, MMMedia_t*& list, int& count, DBtran* tran) {
    // The outputs are reset first, so even the null-argument failure leaves an empty list.
    list = nullptr;
    count = 0;
    if (barCode == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnIsText, "BarCode", barCode);
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getListByVolId(int volumeId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereByVolume, volumeId);
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

// Only spares not yet in a media group; getAllMediaInSpareGrp below drops that condition.
MmStatus MMMediaDB::getListInSpareGrp(int spareGroupId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereSpareMedia, "SpareGroupId", spareGroupId,
                      "IsInMediaGroup");
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getAllMediaInSpareGrp(int spareGroupId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnIs, "SpareGroupId", spareGroupId);
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getSortedListInSpareGrp(int spareGroupId, MMMedia_t*& list, int& count, DBtran* tran) {
    // The pool row is read first because its Attributes choose the reuse order; a failed read
    // copies the pool reader's error.
    MMSpareGroupDB pools(*getLogger());
    MMSpareGroup_t pool;
    if (pools.getInfo(spareGroupId, pool, tran) != 0) {
        getErrCodeAndString(pools);
        return -1;
    }
    char where[4096];
    char order[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereSpareMedia, "SpareGroupId", spareGroupId,
                      "IsInMediaGroup");
    // E.g. with pool bit 16 set: "(Attributes & 1) ASC, NumberOfReUses ASC, BarCode", so media
    // with Attributes bit 0 clear come first, least reused first.
    MMCallMMDBsprintf(__FILE__, __LINE__, order, sizeof order - 1, "%s, %s, %s", "(Attributes & 1) ASC",
                      (pool.Attributes & kPoolLeastReusedFirst) ? "NumberOfReUses ASC" : "NumberOfReUses DESC",
                      "BarCode");
    return listBy(where, order, list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getOldestWrittenMedia(int libraryId, long time, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // The cutoff time is narrowed to int for the format. A media must be in a slot of this
    // library, belong to a media group and have slot ConfidenceLevel 2.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId in (select M.MediaId from MMMedia as M, MMSlot as S where M.MediaId = S.MediaId AND "
                      "M.LibraryId = %d AND M.LastBackupTime < %d AND M.MediaLocation = %d AND IsInMediaGroup  > 0 AND "
                      "S.ConfidenceLevel = %d)",
                      libraryId, static_cast<int>(time), mmdb::media::kLocationSlot, 2);
    return listBy(where, kOrderOldestWritten, list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getOldestWrittenMediaNotReserved(int libraryId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "LibraryId = %d AND MediaId NOT IN(SELECT MediaId FROM MMResource)", libraryId);
    return listBy(where, kOrderOldestWritten, list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getListInMediaGrp(int mediaGroupId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId IN (SELECT MediaId FROM MMVolume WHERE %s = %d)", "MediaGroupId", mediaGroupId);
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getExportedList(int libraryId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereExported, libraryId,
                      mmdb::media::kLocationOutside);
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getSortedExportedList(int libraryId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereExported, libraryId,
                      mmdb::media::kLocationOutside);
    return listBy(where, "BarCode", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getAllMediaWithBarcode(MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s <> %s and MediaTypeId != %d", "BarCode", "''",
                      mmdb::media::kMagneticMediaType);
    return listBy(where, "BarCode", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getListByExportLocation(int exportLocationId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnIs, "ExportLocationId",
                      exportLocationId);
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getListInContainer(int containerId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereColumnIs, "ContainerId", containerId);
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getAppendableMedListByMediaGrp(int mediaGroupId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // Media with a volume whose VolumeFlags equal 7 and that is linked to the group through
    // MMS2VolumeToMediaGroup.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId in(select MediaId from MMVolume where VolumeFlags = %d AND VolumeId IN (Select VolumeId "
                      "from MMS2VolumeToMediaGroup where MediaGroupId = %d))",
                      7, mediaGroupId);
    return listBy(where, "MediaId", list, count, tran, __LINE__);
}

MmStatus MMMediaDB::getListInSpareGroupOfLibrary(int libraryId, MMMedia_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SpareGroupId IN(Select SpareGroupId from MMSpareGroup where LibraryId = %d)", libraryId);
    // Covers every spare pool of the library, grouped by pool id.
    return listBy(where, "SpareGroupId ASC", list, count, tran, __LINE__);
}

// The tran argument is unnamed and never used.
MmStatus MMMediaDB::getUsedListInMediaGrp(int mediaGroupId, MMMedia_t*& list, int& count, DBtran*) {
    list = nullptr;
    count = 0;
    // Never the caller's transaction: the procedure reads what every writer has written so far.
    MMS2GetMediaListByMediaGroup binding(nullptr);
    // Isolation type 4 is set before any fetch.
    binding.setIsolationType(4);
    binding.setValues(mediaGroupId, 0, 0, 0);
    std::vector<MMS2GetMediaListByMediaGroup_t> rows;
    int state = 0;
    int rc = 0;
    while ((rc = getNextRow(binding, &state, -1, 0)) == 0) rows.push_back(*binding.getDataPtr());
    if (rc != mmdb::db::kNoData) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    // No rows is success with a null list and count 0.
    if (rows.empty()) return 0;
    if (allocateDBList(list, static_cast<int>(rows.size()), kListSource, __LINE__) != 0) return -1;
    // count is set only after allocation succeeds, so a failed allocation leaves count at 0.
    count = static_cast<int>(rows.size());
    for (int i = 0; i < count; ++i) {
        const MMS2GetMediaListByMediaGroup_t& from = rows[static_cast<std::size_t>(i)];
        MMMedia_t& to = list[i];
        to.MediaId = from.o_MediaId;
        // String columns go through zkstrcpy bounded by the destination field size.
        zkstrcpy(to.UniqueId, from.o_UniqueId, sizeof to.UniqueId);
        zkstrcpy(to.BarCode, from.o_Barcode, sizeof to.BarCode);
        to.MediaTypeId = from.o_MediaTypeId;
        to.CreationTime = from.o_CreationTime;
        to.NumberOfReUses = from.o_NumberofReuses;
        to.LastRestoreTime = from.o_LastRestoreTime;
        to.LastBackupTime = from.o_lastBackupTime;
        to.LibraryId = from.o_LibraryId;
        to.SpareGroupId = from.o_SpareGroupId;
        to.LastExportTime = from.o_LastExportTime;
        to.MediaLocation = from.o_MediaLocation;
        zkstrcpy(to.ExternalGUID, from.o_ExternalGUID, sizeof to.ExternalGUID);
        to.MediaFlags = from.o_MediaFlags;
        to.IsOMLWritten = from.o_IsOMLWritten;
        to.MediaStatusReason = from.o_MediaStatusReason;
        to.ExportLocationId = from.o_ExportLocationID;
        to.LastWriteLibraryId = from.o_LastWriteLibraryId;
        to.Attributes = from.o_Attributes;
        to.ContainerId = from.o_ContainerId;
        to.OverWriteJobId = from.o_OverWriteJobId;
        to.origTRtarrovinID = from.o_OrigTRTarrovinId;
        to.origTRmediaID = from.o_origTRMediaId;
    }
    return 0;
}

// ---- Other reads -----------------------------------------------------------------------------------

MmStatus MMMediaDB::getDiscoveredMedia(int libraryId, int& count, DBtran* tran) {
    // Counts the library's media rows through the count helper; rc is filled but not checked here.
    MMMedia binding(tran);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryId = %d", libraryId);
    int rc = 0;
    return baseGetRowsInTable(binding, where, count, rc);
}

// A value missing from the table yields "Invalid Media Flag".
const char* MMMediaDB::getStatusString(MediaFlags flags) {
    for (const FlagText& entry : flagAndString)
        if (entry.value == flags) return entry.text;
    return "Invalid Media Flag";
}

// A value missing from the table yields event id 0.
int MMMediaDB::getStatusEvEventCode(MediaFlags flags) {
    for (const FlagText& entry : flagAndString)
        if (entry.value == flags) return entry.eventId;
    return 0;
}

void MMMediaDB::isMediaInLib(const MMMedia_t& media, int libraryId, bool& inLibrary) {
    // Media outside any library never count; neither does a media whose LibraryId names another
    // library.
    inLibrary = media.MediaLocation != mmdb::media::kLocationOutside && media.LibraryId == libraryId;
}

MmStatus MMMediaDB::getStringOfBarcodes(std::vector<unsigned long>& mediaIds, std::string& barcodes, DBtran* tran) {
    // An empty IN list is not SQL: nothing to look up, nothing to append.
    if (mediaIds.empty()) return 0;
    std::string ids;
    // Joins ids with commas, e.g. {3, 17} gives "3,17".
    for (unsigned long id : mediaIds) {
        if (!ids.empty()) ids += ',';
        ids += std::to_string(id);
    }
    // Sized to the id text, so a long list is never cut.
    std::vector<char> where(ids.size() + 32);
    // The 32 spare bytes hold "MediaId IN (", ")" and the terminator.
    MMCallMMDBsprintf(__FILE__, __LINE__, where.data(), where.size() - 1, "MediaId IN (%s)", ids.c_str());
    MMMedia_t* list = nullptr;
    int count = 0;
    // On failure barcodes is left as it was. Ids with no row are skipped, and the order follows
    // the query, not mediaIds.
    if (listBy(where.data(), nullptr, list, count, tran, __LINE__) != 0) return -1;
    for (int i = 0; i < count; ++i) {
        // New barcodes are appended to what barcodes already holds, with commas only between
        // entries from this call.
        if (i > 0) barcodes += ',';
        barcodes += list[i].BarCode;
    }
    DeleteList(list, kListSource, __LINE__);
    return 0;
}

MmStatus MMMediaDB::updateHwEncKey(int mediaId, char* key, DBtran* tran) {
    // A null or empty key is a successful no-op, so an existing key is never blanked here.
    if (key == nullptr || key[0] == '\0') return 0;
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "HwEncKey = '%s'", key);
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "mediaId = %d", mediaId);
    int rc = 0;
    return executeUpdateQuery(where, set, rc, tran);
}

MmStatus MMMediaDB::getHwEncKey(int mediaId, int volumeId, std::string& key, DBtran* tran) {
    char where[4096];
    // A valid media id takes precedence over the volume id. When neither is at least 1, key is
    // cleared and the call succeeds.
    if (mediaId >= 1) {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    } else if (volumeId >= 1) {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                          "MediaId in (SELECT MediaId FROM MMVolume with (NOLOCK) WHERE VolumeId = %d)", volumeId);
    } else {
        key.clear();
        return 0;
    }
    MMMedia_t* list = nullptr;
    int count = 0;
    if (listBy(where, nullptr, list, count, tran, __LINE__) != 0) return -1;
    // Only the first row's key is used; no matching row gives an empty key.
    key = count > 0 ? list[0].HwEncKey : "";
    DeleteList(list, kListSource, __LINE__);
    return 0;
}
