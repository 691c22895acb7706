// MMMediaDB: the setters of a media's library, location, media group, label, attributes, export
// location, container and pin, and the two questions asked before some of them.
#include <cstring>
#include <string>
#include <vector>

#include "Db/Proc/MMS2SetDescription.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMContainerDB.h"
#include "MediaManager/DBInterface/MMExportLocationDB.h"
#include "MediaManager/DBInterface/MMMediaDB.h"
#include "MediaManager/DBInterface/OwnTransaction.h"
#include "Platform/Util/TimeSource.h"

namespace {

using namespace mmdb::media;

// One "column = value" fragment, used both as a SET clause and as a WHERE clause, such as "MediaId
// = 7".
constexpr const char* kColumnIs = "%s = %d";
// Exporting clears the exportable and pinned bits and the pin's expiry time.
constexpr const char* kSetExported = "%s = %d, %s = %d, %s = %d, Attributes = Attributes & ~%d, PinMediaExpireTime = 0";
// Same as kSetExported with one more "column = value" pair, filled with ContainerId so the media
// is also put in a container.
constexpr const char* kSetExportedToContainer =
    "%s = %d, %s = %d, %s = %d, %s = %d, Attributes = Attributes & ~%d, PinMediaExpireTime = 0";
// Matches every media row with an id above the given value (0 here) and a type other than the
// given one (the magnetic type here); the trailing space is harmless in the WHERE text.
constexpr const char* kWhereAllNonMagnetic = "%s > %d AND %s <> %d ";
// Clears the pinned bit and then ORs in either that bit or 0, so one statement both pins and
// unpins; with pin false and bit 8 the result is Attributes & ~8 | 0, with expiry 0.
constexpr const char* kSetPin = "Attributes = (Attributes & ~%d) | %d, PinMediaExpireTime = %d";
// Threshold in characters at which idBatches closes a batch; a batch may pass it by one id's
// digits plus the closing parenthesis.
constexpr std::size_t kBatchText = 3072;
// Error code set when a container already holds as many media as its Capacity.
constexpr int kContainerFull = 118;
// Error code set when a container's remaining room is below the number of media to be placed in
// it.
constexpr int kContainerTooSmall = 117;
// Error code set when resolving an export location produces a negative id.
constexpr int kBadExportLocation = 114;

// Current time in seconds, narrowed to int to match the integer time columns written below.
int now() { return static_cast<int>(mmdb::nowSeconds()); }

// The ids as "(a,b,...)" texts, each closed once it grows beyond 3,072 characters.
template <class Ids>
std::vector<std::string> idBatches(const Ids& ids) {
    // Example: ids {5, 7} give "(5", then "(5,7", and since left reaches 0 the batch "(5,7)" is
    // closed; an empty container gives no batches and so no update at all.
    std::vector<std::string> batches;
    std::string text;
    std::size_t left = ids.size();
    for (const auto& id : ids) {
        text += text.empty() ? "(" : ",";
        text += std::to_string(id);
        --left;
        // The left == 0 test closes the last, short batch; the size test alone would leave it
        // unsent.
        if (text.size() > kBatchText || left == 0) {
            batches.push_back(text + ")");
            text.clear();
        }
    }
    return batches;
}

}  // namespace

// ---- Shapes ----------------------------------------------------------------------------------------

MmStatus MMMediaDB::updateWhere(const char* where, const char* set, DBtran* tran) {
    // The database return code is not passed back; only the status is. const_cast is needed
    // because executeUpdateQuery takes non-const char pointers.
    int rc = 0;
    return executeUpdateQuery(const_cast<char*>(where), const_cast<char*>(set), rc, tran);
}

// Runs an update on one media row, selected by "MediaId = id", inside the caller's transaction.
MmStatus MMMediaDB::updateMedia(int mediaId, const char* set, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kColumnIs, "MediaId", mediaId);
    return updateWhere(where, set, tran);
}

// Media id 0 counts as success and touches nothing; any other id runs through runInTransaction,
// which supplies the transaction used.
MmStatus MMMediaDB::updateMediaOwn(int mediaId, const char* set, DBtran* tran) {
    if (mediaId == 0) return 0;
    return runInTransaction(tran, [&](DBtran* use) { return updateMedia(mediaId, set, use); });
}

// Writes one integer column of one media row in the caller's transaction; setColumnOwn below is
// the same but goes through updateMediaOwn.
MmStatus MMMediaDB::setColumn(int mediaId, const char* column, int value, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kColumnIs, column, value);
    return updateMedia(mediaId, set, tran);
}

MmStatus MMMediaDB::setColumnOwn(int mediaId, const char* column, int value, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kColumnIs, column, value);
    return updateMediaOwn(mediaId, set, tran);
}

// Rewrites the column on every media row holding the old value, e.g. ContainerId 4 to 0 detaches
// every media in container 4.
MmStatus MMMediaDB::replaceColumnValue(const char* column, int from, int to, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kColumnIs, column, from);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kColumnIs, column, to);
    return updateWhere(where, set, tran);
}

// The binding is built on the transaction, while the count itself goes through baseGetRowsInTable;
// its database return code is dropped.
MmStatus MMMediaDB::countMedia(const char* where, int& count, DBtran* tran) {
    MMMedia binding(tran);
    int rc = 0;
    return baseGetRowsInTable(binding, const_cast<char*>(where), count, rc);
}

// Each batch becomes "MediaId IN (a,b,...)"; the buffer adds 32 bytes, enough for the 11-character
// prefix and the terminator.
MmStatus MMMediaDB::updateBatches(const std::vector<std::string>& batches, const char* set, DBtran* tran,
                                  bool ownPerBatch) {
    for (const std::string& batch : batches) {
        std::vector<char> where(batch.size() + 32);
        MMCallMMDBsprintf(__FILE__, __LINE__, where.data(), where.size() - 1, "MediaId IN %s", batch.c_str());
        // Shared mode: every batch runs in the caller's transaction and the first failure returns
        // -1, leaving earlier batches to the caller's commit or rollback.
        if (!ownPerBatch) {
            if (updateWhere(where.data(), set, tran) != 0) return -1;
            continue;
        }
        // Own mode: each batch gets an OwnTransaction that finish closes according to the update's
        // result, so batches already finished stay written when a later one fails.
        OwnTransaction work(*this, tran);
        if (work.begin() != 0) return -1;
        if (work.finish(updateWhere(where.data(), set, work.get())) != 0) return -1;
    }
    return 0;
}

// Turns a location name into its ExportLocationId, creating the location when the look-up fails.
// Null and names over 256 characters are refused; an empty name is accepted and looked up like any
// other.
MmStatus MMMediaDB::resolveExportLocation(const char* location, int& exportLocationId, DBtran* tran) {
    if (location == nullptr) {
        setError(MM_STATUS_NULL_ARGUMENT);
        return -1;
    }
    // Tested before the look-up, so a refused name adds no location.
    if (std::strlen(location) > 256) {
        setError(MM_STATUS_STRING_TOO_LONG);
        return -1;
    }
    MMExportLocationDB locations(*getLogger());
    MMExportLocation_t row;
    if (locations.getInfoByLocation(location, row, tran) == 0) {
        exportLocationId = row.ExportLocationId;
    } else if (locations.addExportLocation(location, exportLocationId, tran) != 0) {
        return -1;
    }
    // A negative id from either the look-up or the add is treated as failure with error code 114.
    if (exportLocationId < 0) {
        setError(kBadExportLocation);
        return -1;
    }
    return 0;
}

// ---- Library and location --------------------------------------------------------------------------

MmStatus MMMediaDB::resetLibraryId(int mediaId, DBtran* tran) {
    // Detaches the media from its library by writing LibraryId 0, in a transaction of its own when
    // needed.
    return setColumnOwn(mediaId, "LibraryId", 0, tran);
}

MmStatus MMMediaDB::setMediaSwitched(int mediaId, DBtran* tran) {
    return setColumn(mediaId, "MediaLocation", kLocationSwitched, tran);
}

// Only media of this library whose location is switched are changed: they become outside, lose the
// exportable and pinned bits and get expiry 0.
MmStatus MMMediaDB::setMediaLocationSwitchedToExported(int libraryId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryId = %d AND MediaLocation = %d ", libraryId,
                      kLocationSwitched);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "%s = %d, Attributes = Attributes & ~%d, PinMediaExpireTime = 0", "MediaLocation",
                      kLocationOutside, kAttrExportableAndPinned);
    return updateWhere(where, set, tran);
}

MmStatus MMMediaDB::setMediaWrittenLibraryId(int mediaId, int libraryId, DBtran* tran) {
    return setColumnOwn(mediaId, "LastWriteLibraryId", libraryId, tran);
}

// Library 0 is skipped: replacing 0 with 0 would rewrite every row that already holds 0.
MmStatus MMMediaDB::resetLastWriteLibrary(int libraryId, DBtran* tran) {
    if (libraryId == 0) return 0;
    return runInTransaction(tran, [&](DBtran* use) { return replaceColumnValue("LastWriteLibraryId", libraryId, 0, use); });
}

// Selects media holding volumes in a media group that belongs to a stream of the given archive
// group copy.
MmStatus MMMediaDB::setMedWriteLibIdByCopyId(int copyId, int libraryId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId in(select MediaId from MMVolume where MediaGroupId in(SELECT mediaGroupId FROM "
                      "archStream WHERE archGroupCopyId= %d))",
                      copyId);
    // A library without a Default pool leaves the pool 0: the empty sub-select would write NULL.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "%s = %d, LibraryId = (case when LibraryId = 0 then %d else LibraryId end),spareGroupId = (case "
                      "when spareGroupId = 0 and LibraryId = 0 then coalesce((select spareGroupId from MMSpareGroup SG "
                      "where SG.libraryId = %d and SpareGroupType = 2), 0) else spareGroupId end)",
                      "LastWriteLibraryId", libraryId, libraryId, libraryId);
    return runInTransaction(tran, [&](DBtran* use) { return updateWhere(where, set, use); });
}

MmStatus MMMediaDB::resetLibraryAndSpareGrp(int mediaId, int libraryId, int spareGroupId, DBtran* tran) {
    // The three values are written; joined with AND they would be one boolean for LibraryId.
    char set[4096];
    // All three columns go to one row by MediaId in the caller's transaction, with
    // LastWriteLibraryId taking the same value as LibraryId.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d, %s = %d", "LibraryId", libraryId,
                      "SpareGroupId", spareGroupId, "LastWriteLibraryId", libraryId);
    return updateMedia(mediaId, set, tran);
}

// ---- Media group, aging, label, copies -------------------------------------------------------------

MmStatus MMMediaDB::setMediaInMediaGroup(int mediaId, DBtran* tran) {
    // The set and reset pair below write 1 and 0 to IsInMediaGroup, each skipping media id 0.
    return setColumnOwn(mediaId, "IsInMediaGroup", 1, tran);
}

MmStatus MMMediaDB::resetMediaInMediaGroup(int mediaId, DBtran* tran) {
    return setColumnOwn(mediaId, "IsInMediaGroup", 0, tran);
}

MmStatus MMMediaDB::setMediaIsAged(int mediaId, DBtran* tran) {
    return setColumnOwn(mediaId, "IsAged", 1, tran);
}

// Clearing IsAged also empties HwEncKey in the same statement, so both change together or not at
// all.
MmStatus MMMediaDB::resetMediaIsAged(int mediaId, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, HwEncKey = ''", "IsAged", 0);
    return updateMediaOwn(mediaId, set, tran);
}

// The enum is stored as its integer value.
MmStatus MMMediaDB::setOMLWrittenState(int mediaId, OMLStateFlags state, DBtran* tran) {
    return setColumn(mediaId, "IsOMLWritten", static_cast<int>(state), tran);
}

// Conditional: only a media still marked as being written is set back to not written; any other
// state is left as it is.
MmStatus MMMediaDB::resetBeingWritten(int mediaId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d AND %s = %d", "MediaId", mediaId,
                      "IsOMLWritten", OML_BEING_WRITTEN);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kColumnIs, "IsOMLWritten", OML_NOT_WRITTEN);
    return updateWhere(where, set, tran);
}

// The job id is formatted with %lld, so values beyond int range are written whole.
MmStatus MMMediaDB::setOverwriteJobId(int mediaId, long long jobId, DBtran* tran) {
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %lld", "OverWriteJobId", jobId);
    return updateMedia(mediaId, set, tran);
}

MmStatus MMMediaDB::setOrigTarrovinId(int mediaId, int tarrovinId, DBtran* tran) {
    return setColumn(mediaId, "origTRtarrovinID", tarrovinId, tran);
}

MmStatus MMMediaDB::setOrigMediaId(int mediaId, int origMediaId, DBtran* tran) {
    return setColumn(mediaId, "origTRMediaId", origMediaId, tran);
}

// isnull keeps the target's own ScheduleRunId when the source row is missing or its value is NULL.
MmStatus MMMediaDB::transferScheduleRunIdFromMedia(int fromMediaId, int toMediaId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "mediaId = %d", toMediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "ScheduleRunId = isnull((select ScheduleRunId from MMMedia WHERE MediaId = %d), ScheduleRunId)",
                      fromMediaId);
    return updateWhere(where, set, tran);
}

// Clears first, then sets. Example: value 6, clearBits 4, setBits 1 gives (6 & ~4) | 1 = 3; a bit
// present in both ends up set.
MmStatus MMMediaDB::updateRMSpareStatus(int mediaId, int clearBits, int setBits, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "RMSpareStatus = (RMSpareStatus & ~%d) | %d",
                      clearBits, setBits);
    return updateWhere(where, set, tran);
}

// The read-modify-write setters read the media first (261 when it is missing) and compute the new
// value in the statement itself, so a concurrent writer's bits are never overwritten.
MmStatus MMMediaDB::setMediaExtAttributes(int mediaId, int bits, bool clear, DBtran* tran) {
    // getInfo serves only as an existence check; the row read is not used.
    MMMedia_t row;
    if (getInfo(mediaId, row, tran) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      clear ? "ExtendedAttributes = ExtendedAttributes & ~%d" : "ExtendedAttributes = ExtendedAttributes | %d",
                      bits);
    return updateMedia(mediaId, set, tran);
}

// Sets first and clears after, so a bit in both masks ends up cleared. Example: Attributes 0, set
// 3, clear 1 gives (0 | 3) & ~1 = 2.
MmStatus MMMediaDB::setMediaAttributes(int mediaId, int setBits, int clearBits, DBtran* tran) {
    MMMedia_t row;
    if (getInfo(mediaId, row, tran) != 0) return -1;
    // Only one extra column is reset: when both the schedule-run and the pinned bits are cleared,
    // ScheduleRunId is reset but PinMediaExpireTime is not.
    const char* also = (clearBits & kAttrScheduleRun)   ? ", ScheduleRunId = 0"
                       : (clearBits & kAttrPinned)      ? ", PinMediaExpireTime = 0"
                                                        : "";
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Attributes = (Attributes | %d) & ~%d%s", setBits,
                      clearBits, also);
    return updateMedia(mediaId, set, tran);
}

// The stored procedure takes the same text (empty when null) in all six text slots. The result is
// the call's own failure code, else the procedure's RetCode; any non-zero becomes -1.
MmStatus MMMediaDB::setDescription(int mediaId, const char* text, DBtran* tran) {
    MMS2SetDescription call(tran);
    const char* t = text ? text : "";
    call.setValues("MMMedia", mediaId, t, t, t, t, t, t);
    const int rc = getOneRow(call, false, -1, 0);
    const int result = rc == 0 ? call.getDataPtr()->RetCode : rc;
    return result == 0 ? 0 : -1;
}

// ---- Export and containers -------------------------------------------------------------------------

MmStatus MMMediaDB::setExportLocation(int mediaId, const char* location, DBtran* tran) {
    // An empty name means no change and succeeds; a null one reaches resolveExportLocation and
    // fails there.
    if (location != nullptr && location[0] == '\0') return 0;
    int id = 0;
    if (resolveExportLocation(location, id, tran) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "ExportLocationId = %d, Attributes = Attributes & ~%d, PinMediaExpireTime = 0 ", id,
                      kAttrExportableAndPinned);
    return updateMedia(mediaId, set, tran);
}

// With an empty name the location id is kept, but the bits are still cleared and LastExportTime is
// still stamped.
MmStatus MMMediaDB::setExportLocationAndLastExportTime(int mediaId, const char* location, DBtran* tran) {
    char set[4096];
    if (location != nullptr && location[0] == '\0') {
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                          "Attributes = Attributes & ~%d, LastExportTime = %d, PinMediaExpireTime = 0",
                          kAttrExportableAndPinned, now());
        return updateMedia(mediaId, set, tran);
    }
    int id = 0;
    if (resolveExportLocation(location, id, tran) != 0) return -1;
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "ExportLocationId = %d, Attributes = Attributes & ~%d, LastExportTime = %d, PinMediaExpireTime = 0",
                      id, kAttrExportableAndPinned, now());
    return updateMedia(mediaId, set, tran);
}

// Marks one media exported: location resolved or created, LastExportTime stamped, location
// outside, exportable and pinned bits cleared, expiry 0. An empty name changes nothing.
MmStatus MMMediaDB::setExported(int mediaId, const char* location, DBtran* tran) {
    if (location != nullptr && location[0] == '\0') return 0;
    int id = 0;
    if (resolveExportLocation(location, id, tran) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetExported, "ExportLocationId", id, "LastExportTime",
                      now(), "MediaLocation", kLocationOutside, kAttrExportableAndPinned);
    return updateMedia(mediaId, set, tran);
}

// The location must already exist; a failed getInfo returns -1 and leaves the media unchanged.
MmStatus MMMediaDB::setExportedById(int mediaId, int exportLocationId, DBtran* tran) {
    MMExportLocationDB locations(*getLogger());
    MMExportLocation_t row;
    if (locations.getInfo(exportLocationId, row, tran) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetExported, "ExportLocationId", exportLocationId,
                      "LastExportTime", now(), "MediaLocation", kLocationOutside, kAttrExportableAndPinned);
    return updateMedia(mediaId, set, tran);
}

// Keeps the media's current export location, and only when it is 0 resolves the empty name, which
// looks up or adds a location with that name.
MmStatus MMMediaDB::setExportedButNoLocation(int mediaId, DBtran* tran) {
    MMMedia_t row;
    if (getInfo(mediaId, row, tran) != 0) return -1;
    int id = row.ExportLocationId;
    if (id == 0 && resolveExportLocation("", id, tran) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                      "%s = %d, %s = %d, %s = %d, Attributes = Attributes & ~%d, PinMediaExpireTime = 0 ",
                      "LastExportTime", now(), "MediaLocation", kLocationOutside, "ExportLocationId", id,
                      kAttrExportableAndPinned);
    return updateMedia(mediaId, set, tran);
}

// The location is resolved before the container check, so a refused container can still leave a
// newly added location behind.
MmStatus MMMediaDB::exportAll(const char* where, int libraryId, const char* location, int containerId, DBtran* tran) {
    int id = 0;
    if (resolveExportLocation(location, id, tran) != 0) return -1;
    char set[4096];
    // A container id below 1 means export without a container.
    if (containerId < 1) {
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetExported, "ExportLocationId", id,
                          "LastExportTime", now(), "MediaLocation", kLocationOutside, kAttrExportableAndPinned);
    } else {
        int waiting = 0;
        // The count and the capacity are read without the caller's transaction. Example: 12 media
        // waiting and room for 10 gives error 117 and no update.
        if (getNumMediaToAssignContainer(libraryId, waiting, nullptr) != 0) {
            setErrorCode(MM_STATUS_GET_ROWS_FAILED);
            return -1;
        }
        MMContainerDB containers(*getLogger());
        int room = 0;
        if (containers.getContainerRemainingCapacity(containerId, room, nullptr) != 0) {
            setErrorCode(MM_STATUS_ROW_NOT_FOUND);
            return -1;
        }
        if (waiting > room) {
            setErrorCode(kContainerTooSmall);
            return -1;
        }
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetExportedToContainer, "ExportLocationId", id,
                          "LastExportTime", now(), "MediaLocation", kLocationOutside, "ContainerId", containerId,
                          kAttrExportableAndPinned);
    }
    return updateWhere(where, set, tran);
}

// Media already outside are left out, so their LastExportTime is not rewritten.
MmStatus MMMediaDB::setMediainLibraryExported(int libraryId, const char* location, int containerId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d and MediaLocation <> %d", "LibraryId",
                      libraryId, kLocationOutside);
    return exportAll(where, libraryId, location, containerId, tran);
}

// Passing library 0 makes the container check count every non-magnetic media, whatever container
// it is in.
MmStatus MMMediaDB::setAllMediaExported(const char* location, int containerId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereAllNonMagnetic, "MediaId", 0, "MediaTypeId",
                      kMagneticMediaType);
    return exportAll(where, 0, location, containerId, tran);
}

// Stamps the current time on an existing media; a missing media fails in getInfo.
MmStatus MMMediaDB::setLastExportTime(int mediaId, DBtran* tran) {
    MMMedia_t row;
    if (getInfo(mediaId, row, tran) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "LastExportTime = %d", now());
    return updateMedia(mediaId, set, tran);
}

// Every media at the old location moves to the new one, in the caller's transaction.
MmStatus MMMediaDB::replaceExportLocation(int oldExportLocationId, int newExportLocationId, DBtran* tran) {
    return replaceColumnValue("ExportLocationId", oldExportLocationId, newExportLocationId, tran);
}

// Clears the exportable and pinned bits and the expiry on every media listed in MMMediaExport for
// the request.
MmStatus MMMediaDB::resetExportFlagsByExportRequestId(int requestId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId in (select MediaId from MMMediaExport where %s = %d)", "MmRequestId", requestId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Attributes = Attributes & ~%d, PinMediaExpireTime = 0",
                      kAttrExportableAndPinned);
    return updateWhere(where, set, tran);
}

MmStatus MMMediaDB::labelMediaExportable(std::list<int> mediaIds, int exportLocationId, int containerId,
                                         DBtran* tran) {
    // An empty list succeeds without reading or writing anything.
    if (mediaIds.empty()) return 0;
    if (containerId > 0) {
        MMContainerDB containers(*getLogger());
        int room = 0;
        if (containers.getContainerRemainingCapacity(containerId, room, nullptr) != 0) {
            setErrorCode(MM_STATUS_ROW_NOT_FOUND);
            return -1;
        }
        // The whole list must fit in the container's remaining room. Example: 3 ids with room 2
        // gives error 117 and nothing is written.
        if (static_cast<long long>(mediaIds.size()) > room) {
            setErrorCode(kContainerTooSmall);
            return -1;
        }
    }
    char set[4096];
    // Ids and container are written only when above 0, so a zero or negative value keeps the
    // media's current one; the exportable bit is set in every case.
    if (exportLocationId > 0 && containerId > 0)
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                          "ExportLocationId = %d, Attributes = Attributes | %d, ContainerId = %d", exportLocationId,
                          kAttrExportable, containerId);
    else if (containerId > 0)
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "ContainerId = %d, Attributes = Attributes | %d",
                          containerId, kAttrExportable);
    else if (exportLocationId > 0)
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                          "ExportLocationId = %d, Attributes = Attributes | %d", exportLocationId, kAttrExportable);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Attributes = Attributes | %d", kAttrExportable);
    return updateBatches(idBatches(mediaIds), set, tran, false);
}

// Bit 1 of what writes the export location; bit 2 adds LastExportTime only together with bit 1.
// Example: what 3 writes both, 1 only the location, and 2 or 0 take the last branch, which writes
// the time.
MmStatus MMMediaDB::setExportLocationAndLastExportTimeForMedList(std::list<int>& mediaIds, char* location,
                                                                 DBtran* tran, int what, bool clearExportable) {
    if (mediaIds.empty()) return 0;
    const bool writeLocation = (what & 1) != 0;
    int id = 0;
    if (writeLocation) {
        // With bit 1 set, an empty name changes nothing and succeeds.
        if (location != nullptr && location[0] == '\0') return 0;
        if (resolveExportLocation(location, id, tran) != 0) return -1;
    }
    // clearExportable picks which bits are cleared: exportable and pinned, or pinned alone.
    const int mask = clearExportable ? kAttrExportableAndPinned : kAttrPinned;
    for (const std::string& batch : idBatches(mediaIds)) {
        char set[4096];
        if (writeLocation && (what & 2) != 0)
            MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                              "ExportLocationId = %d, Attributes = Attributes & ~%d, LastExportTime = %d, "
                              "PinMediaExpireTime = 0",
                              id, mask, now());
        else if (writeLocation)
            MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                              "ExportLocationId = %d, Attributes = Attributes & ~%d, PinMediaExpireTime = 0", id, mask);
        else
            MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1,
                              "Attributes = Attributes & ~%d, LastExportTime = %d, PinMediaExpireTime = 0", mask, now());
        // Each batch is updated on its own in the caller's transaction; a failure stops the loop
        // with earlier batches already applied.
        if (updateBatches({batch}, set, tran, false) != 0) return -1;
    }
    return 0;
}

// Clears the exportable bit on every non-magnetic media with id above 0 that has it; rows without
// the bit are not touched.
MmStatus MMMediaDB::resetExportableFlagsForAllMedia(DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId > 0 AND MediaTypeId != %d AND Attributes & %d = %d", kMagneticMediaType,
                      kAttrExportable, kAttrExportable);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Attributes = Attributes & ~%d", kAttrExportable);
    return updateWhere(where, set, tran);
}

// Same as above, limited to one library.
MmStatus MMMediaDB::resetExportableFlagsForAllMediaInLib(int libraryId, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId > 0 AND MediaTypeId != %d AND LibraryId = %d AND Attributes & %d = %d",
                      kMagneticMediaType, libraryId, kAttrExportable, kAttrExportable);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "Attributes = Attributes & ~%d", kAttrExportable);
    return updateWhere(where, set, tran);
}

MmStatus MMMediaDB::resetAttributesForCancelExport(std::list<unsigned long> mediaIds, int bits, DBtran* tran) {
    // All ids share one transaction: the first failed update rolls back through fail, otherwise
    // all commit together; an empty list commits nothing.
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, " Attributes = ( Attributes &  (~ %d ) ) ", bits);
    for (unsigned long id : mediaIds) {
        char where[4096];
        // An id beyond the int range matches no media rather than another one.
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, " MediaID = %lu ", id);
        if (updateWhere(where, set, work.get()) != 0) return work.fail();
    }
    return work.commit();
}

MmStatus MMMediaDB::setContainerForMedia(int mediaId, int containerId, DBtran* tran) {
    // Container ids below 1 are written as they are with no check, so 0 detaches the media.
    if (containerId >= 1) {
        MMContainerDB containers(*getLogger());
        MMContainer_t container;
        // Existence, current count and capacity are read without the caller's transaction.
        // Example: capacity 10 with 10 media already in it gives error 118.
        if (containers.getInfo(containerId, container, nullptr) != 0) return -1;
        MMMedia_t* list = nullptr;
        int count = 0;
        if (getListInContainer(containerId, list, count, nullptr) != 0) return -1;
        // The list is read only for its count and is freed right away.
        DeleteList(list, __FILE__, __LINE__);
        if (count >= container.Capacity) {
            setErrorCode(kContainerFull);
            return -1;
        }
    }
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kColumnIs, "ContainerId", containerId);
    return updateMedia(mediaId, set, tran);
}

MmStatus MMMediaDB::resetContainerByContainerId(int containerId, DBtran* tran) {
    // Detaches every media in the container by writing ContainerId 0.
    return replaceColumnValue("ContainerId", containerId, 0, tran);
}

MmStatus MMMediaDB::moveMeidaBetweenContainers(int fromContainerId, int toContainerId, DBtran* tran) {
    // Moves every media from one container to the other without checking the target's capacity.
    return replaceColumnValue("ContainerId", fromContainerId, toContainerId, tran);
}

MmStatus MMMediaDB::getNumMediaToAssignContainer(int libraryId, int& count, DBtran* tran) {
    char where[4096];
    // With a library, counts its media in no container; otherwise counts every non-magnetic media
    // with id above 0, in or out of containers.
    if (libraryId >= 1)
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "LibraryId = %d AND ContainerId = 0", libraryId);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereAllNonMagnetic, "MediaId", 0,
                          "MediaTypeId", kMagneticMediaType);
    return countMedia(where, count, tran);
}

// ---- Pinning ---------------------------------------------------------------------------------------

MmStatus MMMediaDB::setMediaPinned(int mediaId, bool pin, int expireTime, DBtran* tran) {
    // Unpinning resets the expiry to 0 whatever expireTime is given; no existence check, so a
    // missing media simply matches no row.
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MediaId = %d", mediaId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetPin, kAttrPinned, pin ? kAttrPinned : 0,
                      pin ? expireTime : 0);
    return updateWhere(where, set, tran);
}

// Pins one existing media and writes the given expiry.
MmStatus MMMediaDB::setMediaPinned(int mediaId, int expireTime, DBtran* tran) {
    MMMedia_t row;
    if (getInfo(mediaId, row, tran) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = Attributes | %d, %s = %d", "Attributes",
                      kAttrPinned, "PinMediaExpireTime", expireTime);
    return updateMedia(mediaId, set, tran);
}

MmStatus MMMediaDB::setMediaUnPinned(int mediaId, DBtran* tran) {
    MMMedia_t row;
    if (getInfo(mediaId, row, tran) != 0) return -1;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = Attributes & ~%d, %s = %d", "Attributes",
                      kAttrPinned, "PinMediaExpireTime", 0);
    return updateMedia(mediaId, set, tran);
}

// Each batch of ids runs in a transaction of its own, so a failure leaves earlier batches pinned
// or unpinned.
MmStatus MMMediaDB::setMediaPinned(std::vector<unsigned long> mediaIds, bool pin, int expireTime, DBtran* tran) {
    if (mediaIds.empty()) return 0;
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, kSetPin, kAttrPinned, pin ? kAttrPinned : 0,
                      pin ? expireTime : 0);
    return updateBatches(idBatches(mediaIds), set, tran, true);
}

// ---- Questions -------------------------------------------------------------------------------------

MmStatus MMMediaDB::IsMediaInPendingAction(int mediaId, bool& pending, DBtran* tran) {
    // pending is cleared first, so a caller reading it after a failed count sees false.
    pending = false;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "%s IN (SELECT MediaId FROM KQActionMedia WHERE MediaId = %d)", "MediaId", mediaId);
    int count = 0;
    if (countMedia(where, count, tran) != 0) return -1;
    pending = count > 0;
    return 0;
}

// Counts the media's own row only when some MMSlot row holds it with SlotType 2 or 3, so the count
// is 0 or 1.
MmStatus MMMediaDB::isMediaInIEPort(int mediaId, bool& inPort, DBtran* tran) {
    inPort = false;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaId = %d AND exists (select mediaid from MMSlot where mediaid = %d AND SlotType in (%d, %d))",
                      mediaId, mediaId, 2, 3);
    int count = 0;
    if (countMedia(where, count, tran) != 0) return -1;
    inPort = count != 0;
    return 0;
}
