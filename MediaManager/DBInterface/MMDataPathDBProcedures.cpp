// MMDataPathDB: the look-ups answered by the database's data-path procedures.
#include "Db/Proc/MMS2AreCopyDatapathsSharingSameIndex.h"
#include "Db/Proc/MMS2GetActiveDataPathByJobId.h"
#include "Db/Proc/MMS2GetDataPathList.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMDataPathDB.h"
#include "Platform/Util/LongSplit.h"

namespace {

// The sixth input of MMS2GetDataPathList.
constexpr int kAllEnabledPaths = 1;
// Passed as the sixth input by both getListOfEnabledAndNotRsvdForSC overloads, while
// getListOfEnabledByCopyForSC passes kAllEnabledPaths; otherwise the three look-ups are the same
// read.
constexpr int kUnreservedPaths = 0;

// Reads MMS2GetDataPathList into a list of as many records as the first row with a positive
// o_NumRows announces. Rows before it are skipped; rows beyond the list are dropped. A stream
// that ends early leaves count at the rows filled, so no zeroed record passes for a path. A
// failed fetch answers -1 with the list as far as it was filled and count as announced.
MmStatus readPathList(MMDataPathDB& db, int copyId, int componentNameId, int dataType, int backupType, int selection,
                      MMDataPath_t*& list, int& count, DBtran* tran) {
    // Cleared first so an early return, such as a failed allocation, leaves no stale list or count
    // from the caller.
    list = nullptr;
    count = 0;
    MMS2GetDataPathList call(tran);
    // The fifth input is always 0 here; only the sixth varies between callers.
    call.setValues(copyId, componentNameId, dataType, backupType, 0, selection);
    int state = 0;
    int filled = 0;
    int rc = 0;
    // getNextRow keeps the cursor position in state; the loop runs until it answers anything but
    // 0, and only kNoData counts as a clean end.
    while ((rc = getNextRow(call, &state, -1, 0)) == 0) {
        const MMS2GetDataPathList_t& row = *call.getDataPtr();
        if (list == nullptr) {
            if (row.o_NumRows <= 0) continue;
            if (db.allocateDBList(list, row.o_NumRows, __FILE__, __LINE__) != 0) return -1;
            count = row.o_NumRows;
        }
        // Extra rows are read but not stored, so the cursor still drains to kNoData; with
        // o_NumRows 3 and five rows streamed, records 0 to 2 are filled and the last two are
        // skipped.
        if (filled == count) continue;
        MMDataPath_t& path = list[filled++];
        path.CopyId = row.o_CopyId;
        path.DrivePoolId = row.o_DrivePoolId;
        path.HostClientId = row.o_HostClientId;
        path.Flag = row.o_Flag;
        path.SpareGroupId = row.o_SpareGroupId;
        path.DataPathId = row.o_DataPathId;
        path.ReadinessFlag = row.o_ReadinessFlag;
        path.Priority = row.o_Priority;
        path.IsHardwareCompressed = row.o_IsHardwareCompressed;
        path.ChunkSizeMB = row.o_ChunkSizeMB;
        path.FlushBlockSizeKB = row.o_FlushBlockSizeKB;
        path.UseHardwareEncryption = row.o_UseHardwareEncryption;
    }
    if (rc != mmdb::db::kNoData) return -1;
    count = filled;
    // filled can be 0 here only while list is still null, because the row that allocates the list
    // is also the first one stored.
    if (count == 0) db.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

}  // namespace

MmStatus MMDataPathDB::getListOfEnabledByCopyForSC(int copyId, int componentNameId, int dataType, int backupType,
                                                   MMDataPath_t*& list, int& count, DBtran* tran) {
    return readPathList(*this, copyId, componentNameId, dataType, backupType, kAllEnabledPaths, list, count, tran);
}

MmStatus MMDataPathDB::getListOfEnabledAndNotRsvdForSC(int copyId, int componentNameId, int dataType, int backupType,
                                                       MMDataPath_t*& list, int& count, DBtran* tran) {
    return readPathList(*this, copyId, componentNameId, dataType, backupType, kUnreservedPaths, list, count, tran);
}

// The unnamed second argument is ignored; componentNameId is the third.
MmStatus MMDataPathDB::getListOfEnabledAndNotRsvdForSC(int copyId, int, int componentNameId, int dataType,
                                                       int backupType, MMDataPath_t*& list, int& count,
                                                       DBtran* tran) {
    return readPathList(*this, copyId, componentNameId, dataType, backupType, kUnreservedPaths, list, count, tran);
}

MmStatus MMDataPathDB::getActiveCandidateByJobId(int copyId, long long jobId, MMDataPath_t& row, DBtran* tran) {
    long high = 0;
    long low = 0;
    // The 64-bit job id travels as two halves; the procedure takes the low half first, then the
    // high half, then the copy.
    dLongToLongDB(jobId, &high, &low);
    MMS2GetActiveDataPathByJobId call(tran);
    // Isolation type 4 is set only when the caller gives no transaction.
    if (tran == nullptr) call.setIsolationType(4);
    call.setValues(static_cast<int>(low), static_cast<int>(high), copyId);
    if (getOneRow(call, false, -1, 0) != 0) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        return -1;
    }
    const MMS2GetActiveDataPathByJobId_t& answer = *call.getDataPtr();
    // The procedure reports its own failures in o_ErrorCodeVal, which becomes the error code as it
    // stands.
    if (answer.o_ErrorCodeVal != 0) {
        setErrorCode(answer.o_ErrorCodeVal);
        return -1;
    }
    // The full record comes from a second read by the path id the procedure chose, in the same
    // transaction.
    return getInfoByDataPathId(answer.o_DataPathId, row, tran);
}

MmStatus MMDataPathDB::areCopyDatapathsUsingSameIndexCache(int copyId, bool& same, DBtran* tran) {
    same = false;
    MMS2AreCopyDatapathsSharingSameIndex call(tran);
    call.setIsolationType(4);
    call.setValues(copyId);
    if (getOneRow(call, false, -1, 0) != 0) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        setErrorFlag(true);
        return -1;
    }
    // UniqueIndexCacheIDs decides the answer: 1 gives same true, 2 or more gives false, and 0 or
    // less is a failure with same left false.
    const int caches = call.getDataPtr()->UniqueIndexCacheIDs;
    if (caches <= 0) {
        setErrorCode(MM_STATUS_NO_INDEX_CACHE);
        setErrorFlag(true);
        return -1;
    }
    same = caches == 1;
    return 0;
}
