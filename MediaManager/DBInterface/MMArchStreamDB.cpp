/*
 * Reads rows of the archStream table by copy, stream, media group or active volume, and lists a
 * copy's free streams. Each lookup formats its integer keys into a 4096-byte WHERE buffer with
 * MMCallMMDBsprintf. It then passes that text through GetRowForQuery or GetListForQuery to the
 * generic row helpers of MMBaseDBRowOps. getActiveStreamList instead fetches a stored procedure's
 * rows and copies them into a list from allocateDBList. Lists from either path are released with
 * DeleteList.
 */
#include "MediaManager/DBInterface/MMArchStreamDB.h"

#include <vector>

#include "Db/Proc/ArchCopyGetActiveStreamOnDataSize.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

namespace {

// The three %d take copyId, the isActive value and copyId again. A stream counts as free only when
// no MMResource row of the same copy names it in streamId.
constexpr const char* kWhereFreeStreams =
    "archGroupCopyId = %d AND isActive = %d AND stream NOT IN (SELECT streamId from MMResource where copyId = %d)";

}  // namespace

MMArchStreamDB::MMArchStreamDB(MMDebug& logger) { initBase(logger, "MMArchStreamDB"); }

MMArchStreamDB::~MMArchStreamDB() = default;

// The table layer's code is dropped here, so callers of the lookups see only the status.
MmStatus MMArchStreamDB::rowWhere(char* where, ArchStream_t& row, DBtran* tran) {
    int returnCode = 0;
    return GetRowForQuery(where, row, returnCode, tran);
}

MmStatus MMArchStreamDB::getInfo(int copyId, int stream, ArchStream_t& row, DBtran* tran) {
    char where[4096];
    // The capacity is one less than the array so that, on overflow, MMCallMMDBsprintf can still
    // put its terminator at buffer[capacity] inside the array.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "archGroupCopyId = %d AND Stream = %d", copyId,
                      stream);
    return rowWhere(where, row, tran);
}

MmStatus MMArchStreamDB::getInfoByCopyAndMedGrp(int copyId, int mediaGroupId, ArchStream_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "archGroupCopyId = %d AND MediaGroupId = %d",
                      copyId, mediaGroupId);
    return rowWhere(where, row, tran);
}

MmStatus MMArchStreamDB::getInfoByMedGrpId(int mediaGroupId, ArchStream_t& row, DBtran* tran) {
    char where[4096];
    // TOP 1 picks a single copy that writes to the group. When several copies share a media group,
    // only rows of that one copy can match. The group id is passed twice because the text has two
    // %d.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "MediaGroupId = %d AND archGroupCopyId = (SELECT TOP 1 archGroupCopyId FROM archStream WHERE "
                      "MediaGroupId = %d)",
                      mediaGroupId, mediaGroupId);
    return rowWhere(where, row, tran);
}

MmStatus MMArchStreamDB::getInfoByCopyAndActiveVol(int copyId, int volumeId, ArchStream_t& row, DBtran* tran) {
    char where[4096];
    // The literal 1 fills the VolumeFlags placeholder. Only a media group whose volume row carries
    // that flag value links the copy's stream.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "archGroupCopyId = %d AND mediaGroupId IN (Select MediaGroupId from MMVolume where VolumeId = "
                      "%d AND VolumeFlags = %d)",
                      copyId, volumeId, 1);
    return rowWhere(where, row, tran);
}

MmStatus MMArchStreamDB::getActiveStreamsNotReserved(int copyId, ArchStream_t*& list, int& count, DBtran* tran) {
    char where[4096];
    // The same WHERE as the ordered variant below. A null ORDER BY leaves the order to the list
    // helper.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereFreeStreams, copyId, 1, copyId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMArchStreamDB::getActiveStreamsNotReservedRandom(int copyId, ArchStream_t*& list, int& count,
                                                           DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereFreeStreams, copyId, 1, copyId);
    // NEWID() gives each row a fresh random key, so two calls can return the same free streams in
    // different orders. The array is writable because GetListForQuery takes char*.
    char order[] = "NEWID()";
    return GetListForQuery(where, order, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMArchStreamDB::getActiveStreamsNotReserved(int copyId, int stream, ArchStream_t*& list, int& count,
                                                     DBtran* tran) {
    char where[4096];
    // There is no isActive test here, so a named stream that is not held is returned even when
    // inactive. The list holds at most the rows of that stream number.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "archGroupCopyId = %d AND stream = %d AND stream NOT IN (SELECT streamId from MMResource where "
                      "copyId = %d)",
                      copyId, stream, copyId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMArchStreamDB::GetRowForQuery(char* where, ArchStream_t& row, int& returnCode, DBtran* tran) {
    return rowForQuery<ArchStream>(where, row, tran, &returnCode);
}

MmStatus MMArchStreamDB::GetListForQuery(char* where, char* orderBy, ArchStream_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<ArchStream>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMArchStreamDB::executeUpdateQuery(char* where, char* set, int& returnCode, DBtran* tran) {
    return updateForQuery<ArchStream>(where, set, tran, &returnCode);
}

void MMArchStreamDB::DeleteList(ArchStream_t*& list, const char*, int) { BaseDeleteList(list, __FILE__, __LINE__); }

MmStatus MMArchStreamDB::getActiveStreamList(int first, int second, ArchStream_t*& list, int& count, DBtran* tran) {
    // The outputs are reset first so that every early return, failed or empty, leaves a null list
    // and a count of 0.
    list = nullptr;
    count = 0;
    ArchCopyGetActiveStreamOnDataSize call(tran);
    // Without a caller's transaction the procedure runs at isolation type 4, the same rule
    // baseGetRowsInTable applies.
    if (tran == nullptr) call.setIsolationType(4);
    call.setValues(first, second);
    std::vector<ArchCopyGetActiveStreamOnDataSize_t> rows;
    int state = 0;
    // Rows are copied out of the call's buffer on each kOk, because the next fetch overwrites it.
    int returnCode = 0;
    while ((returnCode = getNextRow(call, &state, -1, 0)) == mmdb::db::kOk) rows.push_back(*call.getDataPtr());
    // The last fetch code is recorded even on success. kNoData is the normal end of the loop; any
    // other code ends it as MM_STATUS_FETCH_FAILED.
    setDBError(returnCode);
    if (returnCode != mmdb::db::kNoData) {
        setFailure(MM_STATUS_FETCH_FAILED, call, returnCode);
        return -1;
    }
    // An empty result returns 0 without allocating, so list stays null.
    if (rows.empty()) return 0;
    if (allocateDBList(list, static_cast<int>(rows.size()), __FILE__, __LINE__) != 0) return -1;
    // Only these six columns are filled; every other field of each entry stays as allocateDBList
    // left it.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        list[i].archGroupId = rows[i].o_ArchGroupId;
        list[i].archGroupCopyId = rows[i].o_ArchGroupCopyId;
        list[i].stream = rows[i].o_StreamId;
        list[i].mediaGroupId = rows[i].o_MediaGroupId;
        list[i].isActive = rows[i].o_IsActive;
        list[i].lastUsedTime = rows[i].o_LastUsedTime;
    }
    // The count is set only after every entry is filled, so a failed allocation still reports 0.
    count = static_cast<int>(rows.size());
    return 0;
}
