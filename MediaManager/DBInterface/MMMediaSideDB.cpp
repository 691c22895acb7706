/*
 * Reads and writes media-side rows by formatting SQL where and set text into 4096-byte buffers
 * with MMCallMMDBsprintf and passing it to the base row templates. Single-side writes go through
 * updateSide, which adds the MediaSideId filter and calls executeUpdateQuery. List reads go
 * through listBy to GetListForQuery, and the caller frees those lists with DeleteList. The Own
 * variants route the same update through runInTransaction with the caller's transaction.
 */
#include "MediaManager/DBInterface/MMMediaSideDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/OwnTransaction.h"

namespace {

// Column name, then integer value; shared by the MediaSideId and MediaId filters.
constexpr const char* kWhereSide = "%s = %d";
// Matches the side that holds the given volume.
constexpr const char* kWhereByVolume = "MediaSideId IN (select MediaSideId from MMVolume where VolumeId = %d)";

}  // namespace

// Registers the logger and the class name with the base before any other call.
MMMediaSideDB::MMMediaSideDB(MMDebug& logger) { initBase(logger, "MMMediaSideDB"); }

MMMediaSideDB::~MMMediaSideDB() = default;

// ---- Frame -----------------------------------------------------------------------------------------

MmStatus MMMediaSideDB::checkString(const char* text, int maxLen) { return MMBaseDB::checkString(text, maxLen); }

// insertRow fills in the new row's MediaSideId, which is handed back; on failure mediaSideId is
// left unchanged.
MmStatus MMMediaSideDB::addSide(MMMediaSide_t& side, int& mediaSideId, DBtran* tran) {
    if (insertRow<MMMediaSide>(side, tran) != 0) return -1;
    mediaSideId = side.MediaSideId;
    return 0;
}

MmStatus MMMediaSideDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMMediaSide>(where, set, tran);
}

MmStatus MMMediaSideDB::GetListForQuery(char* where, char* orderBy, MMMediaSide_t*& list, int& count, DBtran* tran,
                                        const char* file, int line) {
    return listForQuery<MMMediaSide>(where, orderBy, list, count, tran, file, line);
}

void MMMediaSideDB::DeleteList(MMMediaSide_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// Maps a side flag to its display text through a fixed table; any other value yields the fallback
// text, never null.
const char* MMMediaSideDB::getStatusString(MediaSideFlags flag) {
    static constexpr struct {
        int value;
        const char* text;
    } kFlags[] = {{MEDIA_SIDE_GOOD, "Good"}, {MEDIA_SIDE_BAD, "Bad"}};
    for (const auto& entry : kFlags)
        if (entry.value == flag) return entry.text;
    return "Invalid Media side Flag";
}

MmStatus MMMediaSideDB::listBy(char* where, MMMediaSide_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

// Every single-side write passes through here, so its set text only ever touches the one row.
MmStatus MMMediaSideDB::updateSide(int mediaSideId, const char* set, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereSide, "MediaSideId", mediaSideId);
    // executeUpdateQuery takes a non-const buffer, hence the cast.
    return executeUpdateQuery(where, const_cast<char*>(set), tran);
}

MmStatus MMMediaSideDB::updateSideOwn(int mediaSideId, const char* set, DBtran* tran) {
    // updateSide runs on whatever transaction runInTransaction hands it, based on the caller's
    // tran.
    return runInTransaction(tran, [&](DBtran* use) { return updateSide(mediaSideId, set, use); });
}

// ---- Reads -----------------------------------------------------------------------------------------

MmStatus MMMediaSideDB::getInfo(int mediaSideId, MMMediaSide_t& side, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereSide, "MediaSideId", mediaSideId);
    // Reads the one row with this id into side.
    return rowForQuery<MMMediaSide>(where, side, tran);
}

MmStatus MMMediaSideDB::getInfoByVolId(int volumeId, MMMediaSide_t& side, DBtran* tran) {
    char where[4096];
    // The subquery maps the volume to its side before the row is read.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereByVolume, volumeId);
    return rowForQuery<MMMediaSide>(where, side, tran);
}

// Same filter as getListByMid; both list every side of one media.
MmStatus MMMediaSideDB::getSides(int mediaId, MMMediaSide_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereSide, "MediaId", mediaId);
    return listBy(where, list, count, tran);
}

MmStatus MMMediaSideDB::getListByMid(int mediaId, MMMediaSide_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    return listBy(where, list, count, tran);
}

MmStatus MMMediaSideDB::getListByVolId(int volumeId, MMMediaSide_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereByVolume, volumeId);
    return listBy(where, list, count, tran);
}

MmStatus MMMediaSideDB::getListByReservedVolIdForSide(int mediaSideId, MMMediaSide_t*& list, int& count,
                                                      DBtran* tran) {
    char where[4096];
    // Yields the side only if some volume on it has a resource row; otherwise the list is empty.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaSideId IN (select V.MediaSideId from MMVolume as V, MMResource as R where V.VolumeId = "
                      "R.VolumeId) and MediaSideId = %d",
                      mediaSideId);
    return listBy(where, list, count, tran);
}

MmStatus MMMediaSideDB::getListOfErasableSides(MMMediaSide_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // Erasable sides whose media are not outside the library and belong to no media group.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "%s = %d AND MediaId in (select MediaId from MMMedia where %s <> %d AND %s = %d)", "isErasable",
                      ERASE_STATE_ERASABLE, "MediaLocation", mmdb::media::kLocationOutside, "IsInMediaGroup", 0);
    return listBy(where, list, count, tran);
}

MmStatus MMMediaSideDB::getListOfErasableSides(int libraryId, MMMediaSide_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // Here the erasable, location and group tests are all applied to the MMMedia rows of the given
    // library.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId in (select MediaId from MMMedia where LibraryId = %d AND %s = %d AND %s <> %d AND %s = "
                      "%d)",
                      libraryId, "isErasable", ERASE_STATE_ERASABLE, "MediaLocation", mmdb::media::kLocationOutside,
                      "IsInMediaGroup", 0);
    return listBy(where, list, count, tran);
}

// ---- Single-statement writes -----------------------------------------------------------------------

MmStatus MMMediaSideDB::updateMounts(int mediaSideId, int count, DBtran* tran) {
    // A caller's transaction is required; null is refused with MM_STATUS_NULL_ARGUMENT.
    if (tran == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    char set[4096];
    // The count is added in SQL to the stored value, so a negative count lowers it.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "NumberOfMounts = NumberOfMounts + %d", count);
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::setOMLValid(int mediaSideId, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "IsOMLValid", 1);
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::setOMLInvalid(int mediaSideId, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "IsOMLValid", 0);
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::setOMLWrittenState(int mediaSideId, OMLStateFlags state, DBtran* tran) {
    char set[4096];
    // The OML state enum is stored as its integer value.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "IsOMLWritten", static_cast<int>(state));
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::resetBeingWritten(int mediaSideId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // Only a side still marked being written is reset; a side in any other state matches no row
    // and keeps its state.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s = %d", "MediaSideId", mediaSideId,
                      "IsOMLWritten", OML_BEING_WRITTEN);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "IsOMLWritten", OML_NOT_WRITTEN);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMMediaSideDB::setErasableState(int mediaSideId, EraseStateFlags state, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "isErasable", static_cast<int>(state));
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::unsetFailureReason(int mediaSideId, DBtran* tran) {
    char set[4096];
    // Clears the reason by writing an empty quoted string.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = '%s'", "FailureReason", "");
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::setFailureReason(int mediaSideId, const char* text, DBtran* tran) {
    if (text == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Text longer than checkString allows for 64 is refused before any update.
    if (checkString(text, 64) != 0) return -1;
    char set[4096];
    // The text is placed inside single quotes in the set clause.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = '%s'", "FailureReason", text);
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::setTotalSpaceMB(int mediaSideId, long long totalMB, DBtran* tran) {
    char set[4096];
    // The total size is written as a 64-bit MB value.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "TotalSpaceMB = %lld", totalMB);
    return updateSide(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::setDataMetrics(int mediaSideId, int uploadMB, int downloadMB, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaSideId = %d", mediaSideId);
    // Both metrics are written in one statement keyed directly by MediaSideId.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "UploadDataMB = %d, DownloadDataMB = %d", uploadMB,
                      downloadMB);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMMediaSideDB::setFreeBytesMB(int mediaSideId, long long freeMB, DBtran* tran) {
    char set[4096];
    // A negative free size is stored as 0, e.g. -12 becomes 0; the write goes through the
    // own-transaction path.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "FreeBytesMB = %lld", freeMB < 0 ? 0LL : freeMB);
    return updateSideOwn(mediaSideId, set, tran);
}

MmStatus MMMediaSideDB::resetSoftAndHardErrors(int mediaSideId, DBtran* tran) {
    char set[4096];
    // Both error counters go to 0 in one statement through the own-transaction path.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "NumberOfSoftErrors = %d, NumberOfHardErrors = %d", 0,
                      0);
    return updateSideOwn(mediaSideId, set, tran);
}
