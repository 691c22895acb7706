// MMDeletedAFDB: the rows that wait to be pruned, the recycle markers and the content-index
// selection.
#include "MediaManager/DBInterface/MMDeletedAFDB.h"

#include <cstring>

#include "Db/Proc/ArchFileSubStoreRemove.h"
#include "Db/Proc/MMCleanDeletedAF.h"
#include "Db/Proc/MMGetContentIndexedAFilesToPrune.h"
#include "Db/Proc/MMHasPrunableMagData.h"
#include "Db/Proc/RecycleVolumesInDeletedAF.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/MMVolumeDB.h"
#include "Platform/Config/ZKPlatformInfo.h"
#include "Platform/DB/DBtran.h"
#include "Platform/Log/MMDebug.h"

// Process-wide lock taken by both content-index selections; each returns early, with no error code
// set, when it cannot enter.
ZkCriticalSection CIPruningCS;

namespace {

// Fields appear in the order VolumeId, archFileId, ArchChunkId, so callers pass volume before
// archive file even when their own parameters run the other way.
constexpr const char* kWhereEntry = "VolumeId = %d AND archFileId = %d AND ArchChunkId = %lld";
constexpr const char* kModule = "DELETEAF";
constexpr const char* kSelectFunction = "MLMDeletedAF::getContentIndexedAFilesToPrune";
constexpr const char* kRePickFunction = "MLMDeletedAF::getRePickedCIAFilesToPruneByArchGroup";

// Used only to shorten __FILE__ in log lines; a path without a slash is returned whole.
const char* baseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Copies the five selected fields; reserved keeps its default 0.
_PruneElem toElem(const MMGetContentIndexedAFilesToPrune_t& row) {
    _PruneElem elem;
    elem.TarrovinNumber = row.o_TarrovinNumber;
    elem.AFileId = row.o_AFileId;
    elem.CloudId = row.o_CloudId;
    elem.AppId = row.o_AppId;
    elem.PruneType = row.o_PruneType;
    return elem;
}

enum class Destination { First, Vma, None };

// Routes a selected row: PruneType 1 needs CloudId and AFileId above 0, types 2 and 3 need AppId
// above 0, type 7 always goes to the VMA list, and anything else is dropped. Example: type 1 with
// CloudId 0 gives None and is only logged.
Destination destinationOf(const MMGetContentIndexedAFilesToPrune_t& row) {
    switch (row.o_PruneType) {
        case 1: return row.o_CloudId > 0 && row.o_AFileId > 0 ? Destination::First : Destination::None;
        case 2:
        case 3: return row.o_AppId > 0 ? Destination::First : Destination::None;
        case 7: return Destination::Vma;
        default: return Destination::None;
    }
}

}  // namespace

MMDeletedAFDB::MMDeletedAFDB(MMDebug& logger) { initBase(logger, "MMDeletedAFDB"); }

MMDeletedAFDB::~MMDeletedAFDB() = default;

// ---- Trusted-SQL entries ------------------------------------------------------------------------

MmStatus MMDeletedAFDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    // Both the WHERE and SET texts go to the table layer unchanged.
    return updateForQuery<MMDeletedAF>(where, set, tran);
}

MmStatus MMDeletedAFDB::getRowForQuery(char* where, MMDeletedAF_t& row, DBtran* tran) {
    return rowForQuery<MMDeletedAF>(where, row, tran);
}

MmStatus MMDeletedAFDB::GetListForQuery(char* where, char* orderBy, MMDeletedAF_t*& list, int& count, DBtran* tran,
                                        const char* file, int line) {
    return listForQuery<MMDeletedAF>(where, orderBy, list, count, tran, file, line);
}

void MMDeletedAFDB::DeleteList(MMDeletedAF_t*& list, const char* file, int line) { BaseDeleteList(list, file, line); }

// ---- Reads --------------------------------------------------------------------------------------

MmStatus MMDeletedAFDB::getInfo(int archFileId, int volumeId, long long chunkId, MMDeletedAF_t& row, DBtran* tran) {
    // Cleared so a miss leaves a default record rather than the caller's old values.
    row = MMDeletedAF_t();
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "archFileId = %d AND VolumeId = %d AND ArchChunkId = %lld ", archFileId, volumeId, chunkId);
    return getRowForQuery(where, row, tran);
}

MmStatus MMDeletedAFDB::getList(int archFileId, int volumeId, long long chunkId, MMDeletedAF_t*& list, int& count,
                                DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "archFileId = %d AND VolumeId = %d AND ArchChunkId = %lld ", archFileId, volumeId, chunkId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDeletedAFDB::getList(MMDeletedAF_t*& list, int& count, DBtran* tran) {
    // A writable array because GetListForQuery takes char*; with no WHERE text every row is read.
    char order[] = "VolumeId";
    return GetListForQuery(nullptr, order, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDeletedAFDB::GetRowsInTableForSIDBStore(int storeId, int& count) {
    // The count runs on its own binding without a transaction, with isolation type 4.
    MMDeletedAF binding(nullptr);
    binding.setIsolationType(4);
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", storeId);
    int returnCode = 0;
    if (baseGetRowsInTable(binding, where, count, returnCode) == 0) return 0;
    // A failure whose code is kNoData is treated as an empty store; any other code answers -1.
    return returnCode == mmdb::db::kNoData ? 0 : -1;
}

// ---- Updates ------------------------------------------------------------------------------------

MmStatus MMDeletedAFDB::updateDeletedAF(MMDeletedAF_t row, int status, int retryIncrement, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereEntry, row.VolumeId, row.archFileId,
                      row.ArchChunkId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d, %s = %d", "Status", status, "Retry",
                      row.Retry + retryIncrement);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMDeletedAFDB::setErrorCode(int archFileId, int volumeId, long long chunkId, int failureCode, DBtran* tran) {
    char where[4096];
    char set[4096];
    // Arguments follow kWhereEntry's order, volume first, unlike this method's parameters.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereEntry, volumeId, archFileId, chunkId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "FailureErrorCode", failureCode);
    return executeUpdateQuery(where, set, tran);
}

MmStatus MMDeletedAFDB::updateDeletedAFSidbBits(int, int volumeId, long long chunkId, int subStoreBits,
                                                int pruningFlags, DBtran* tran) {
    char where[4096];
    char set[4096];
    // A positive chunk selects by chunk alone, on every volume; the archive file argument is never
    // used.
    if (chunkId >= 1) {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "ArchChunkId = %lld", chunkId);
    } else if (chunkId == 0 && volumeId >= 1) {
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "volumeId = %d and archChunkId = 0", volumeId);
    } else {
        // No selection for these arguments: an update without one would reach every row.
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    // The bits are ORed into the stored values, so bits already set are never cleared here.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "subStoreBitField |= %d, sidbPruningFlag |= %d",
                      subStoreBits, pruningFlags);
    return executeUpdateQuery(where, set, tran);
}

// ---- Removal ------------------------------------------------------------------------------------

MmStatus MMDeletedAFDB::removeRows(int archFileId, int volumeId, int mountPathId, char* where, DBtran* tran) {
    // The local transaction is used only when the caller passes none; a caller's transaction is
    // neither committed nor rolled back here.
    DBtran local(false);
    DBtran* use = tran;
    int returnCode = 0;
    if (use == nullptr) {
        if (startTransaction(&local, returnCode) != 0) return -1;
        use = &local;
    }
    // Rolls back only the local transaction, leaving the caller's for the caller to end, and
    // answers -1.
    auto fail = [&] {
        if (use == &local) rollbackTransaction(&local);
        return -1;
    };
    {
        ArchFileSubStoreRemove call(use);
        // The partition references go first, in the same transaction as the row removal, so a
        // failed removal rolls both back when the transaction is local.
        call.setValues(archFileId, volumeId, 0, mountPathId);
        returnCode = getOneRow(call, false, -1, 0);
        // No row leaves the result zeroed: the removal goes on.
        if ((returnCode != mmdb::db::kOk && returnCode != mmdb::db::kNoData) || call.getDataPtr()->o_ErrorCode < 0)
            return fail();
    }
    if (deleteForQuery<MMDeletedAF>(where, use) != 0) return fail();
    // Commit happens only for the local transaction; a failed commit tries a rollback too.
    if (use == &local && commitTransaction(&local, returnCode) != 0) return fail();
    return 0;
}

MmStatus MMDeletedAFDB::removeDeletedAF(MMDeletedAF_t row, DBtran* tran) {
    char where[4096];
    if (row.VolumeId > 0)
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kWhereEntry, row.VolumeId, row.archFileId,
                          row.ArchChunkId);
    else
        MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "archFileId = %d AND ArchChunkId = %lld",
                          row.archFileId, row.ArchChunkId);
    // The mount path argument is 0 for a single-row removal.
    return removeRows(row.archFileId, row.VolumeId, 0, where, tran);
}

MmStatus MMDeletedAFDB::removeDeletedAF(int mountPathId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "MountPathId = %d", mountPathId);
    // Archive file and volume are 0 when removing by mount path.
    return removeRows(0, 0, mountPathId, where, tran);
}

// ---- Recycling ----------------------------------------------------------------------------------

MmStatus MMDeletedAFDB::AddVolumeForRecycle(int volumeId, DBtran* tran) {
    MMVolumeDB volumes(*getLogger());
    volumes.deleteInvalidChunks(volumeId, tran, 0);  // its answer does not matter here

    // Read without the caller's transaction; the same thread's uncommitted rows are seen.
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "VolumeId = %d", volumeId);
    MMDeletedAF_t* list = nullptr;
    int count = 0;
    // The list is fetched only for its count and freed straight away; a failed read answers -1
    // before any marker is added.
    if (GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__) != 0) return -1;
    DeleteList(list, __FILE__, __LINE__);
    if (count > 0) return 0;
    // The marker carries only VolumeId; every other field keeps its default.
    MMDeletedAF_t marker;
    marker.VolumeId = volumeId;
    return insertRow<MMDeletedAF>(marker, tran);
}

MmStatus MMDeletedAFDB::RecycleVolume(MMVolume_t* volumes, int count, int& mediaRecycled, long long value,
                                      DBtran* tran) {
    for (int i = 0; i < count; ++i)
        if (AddVolumeForRecycle(volumes[i].VolumeId, tran) != 0) return -1;
    // value reaches cleanDeletedAF, which ignores it.
    return cleanDeletedAF(mediaRecycled, value, tran);
}

MmStatus MMDeletedAFDB::cleanDeletedAF(int& mediaRecycled, long long, DBtran* tran) {
    // Reset first, so a failure or a result of no row reports 0 media recycled.
    mediaRecycled = 0;
    RecycleVolumesInDeletedAF call(tran);
    call.setValues(0, 0, 0);
    const int returnCode = getOneRow(call, false, -1, 0);
    if (returnCode == mmdb::db::kOk) {
        if (call.getDataPtr()->numMediaRecycled != 0) mediaRecycled = call.getDataPtr()->numMediaRecycled;
        return 0;
    }
    if (returnCode == mmdb::db::kNoData) return 0;
    setErrorCode(MM_STATUS_DELETE_FAILED);
    setErrorText(call.getErrorStr(returnCode));
    return -1;
}

MmStatus MMDeletedAFDB::hasMagneticDataToPrune(bool& hasData, DBtran* tran) {
    hasData = false;
    MMHasPrunableMagData call(tran);
    call.setValues(0);
    const int returnCode = getOneRow(call, false, -1, 0);
    int value = 0;
    MmStatus answer = 0;
    if (returnCode == mmdb::db::kOk) {
        value = call.getDataPtr()->o_hasMagData;
    } else if (returnCode != mmdb::db::kNoData) {
        setErrorCode(MM_STATUS_FETCH_FAILED);
        answer = -1;
    }
    // Set on every path: after a failure value is still 0, so hasData is false.
    hasData = value > 0;
    return answer;
}

MmStatus MMDeletedAFDB::cleanupDAF(DBtran* tran) {
    MMCleanDeletedAF call(tran);
    call.setValues(0);
    int returnCode = getOneRow(call, false, -1, 0);
    // A non-zero code from the procedure replaces the fetch result, so it fails the call and its
    // text is looked up through getErrorStr.
    if (returnCode == mmdb::db::kOk && call.getDataPtr()->errorCode != 0) returnCode = call.getDataPtr()->errorCode;
    if (returnCode == mmdb::db::kOk || returnCode == mmdb::db::kNoData) return 0;
    setErrorCode(MM_STATUS_DELETE_FAILED);
    setErrorText(call.getErrorStr(returnCode));
    return -1;
}

// ---- Content-index selection ----------------------------------------------------------------------

void MMDeletedAFDB::getContentIndexedAFilesToPrune(std::vector<_PruneElem>& first, std::vector<_PruneElem>& vma) {
    DBtran local(false);
    // The transaction is driven by a separate MMBaseDB object, while the rows are fetched through
    // this one.
    MMBaseDB transactions;  // starts, commits and rolls back the selection's own transaction
    MMDebug* log = getLogger();
    // When the lock is not obtained the outputs are left untouched and no error code is set; only
    // a log line tells of it.
    if (!CIPruningCS.enter(false)) {
        if (log)
            log->DebugMM(1, 0, kModule, -1, -1,
                         ":%s:%d: Failed to acquire Content Index Pruning Lock and hence failing the prune request now.",
                         baseName(__FILE__), __LINE__);
        return;
    }
    int returnCode = 0;
    // The lock is released before returning, so a failed start does not block the next selection.
    if (transactions.startTransaction(&local, returnCode) != 0) {
        CIPruningCS.leave();
        setErrorCode(MM_STATUS_START_TRAN_FAILED);
        setErrorFlag(true);
        if (log) log->Error(kSelectFunction, ":%s:%d: Could not start transaction... ", baseName(__FILE__), __LINE__);
        return;
    }
    MMGetContentIndexedAFilesToPrune call(&local);
    std::vector<MMGetContentIndexedAFilesToPrune_t> rows;

    unsigned long fastOnly = 0;
    if (ZKPlatformInfo(getLogger()).getNumber("MediaManager", "MMCIPruneFastOnly", &fastOnly)) {
        if (log)
            log->DebugMM(1, 0, kModule, -1, -1,
                         "MediaManager/MMCIPruneFastOnly reg key has value [%d]. Valid values are 0 or 1",
                         static_cast<int>(fastOnly));
        // Values other than 0 and 1 count as 1: a key of 5 selects fast-only pruning.
        if (fastOnly != 0 && fastOnly != 1) fastOnly = 1;
    } else {
        fastOnly = 0;
        if (log)
            log->DebugMM(1, 0, kModule, -1, -1,
                         "MediaManager/MMCIPruneFastOnly reg key not defined. Both Solr and Fast clouds will be "
                         "pruned.");
    }
    if (log)
        log->DebugMM(1, 0, kModule, -1, -1, "%s",
                     fastOnly != 0 ? "New style pruning is active. Only Fast clouds will be pruned."
                                   : "Old style pruning is active. Both Fast and Solr clouds will be pruned.");

    // The first input is 0 here; the re-pick selection passes a storage policy id there instead.
    call.setValues(0, static_cast<int>(fastOnly));
    int state = 0;
    while ((returnCode = getNextRow(call, &state, -1, 0)) == mmdb::db::kOk) rows.push_back(*call.getDataPtr());
    call.closeCursor();

    for (const MMGetContentIndexedAFilesToPrune_t& row : rows) {
        const Destination destination = destinationOf(row);
        const char* format = destination == Destination::First
                                 ? "Adding AFile [%d], TarrovinNum [%d], CloudId [%d], AppId [%d], PruneType [%d] for "
                                   "pruning.. "
                             : destination == Destination::Vma
                                 ? "Adding VMA AFile [%d], TarrovinNum [%d], CloudId [%d], AppId [%d], PruneType [%d] "
                                   "for pruning.. "
                                 : "Did NOT add AFile [%d], TarrovinNum [%d], CloudId [%d], AppId [%d], PruneType "
                                   "[%d] for pruning.. ";
        if (log)
            log->DebugMM(3, 0, kModule, -1, -1, format, row.o_AFileId, row.o_TarrovinNumber, row.o_CloudId,
                         row.o_AppId, row.o_PruneType);
        if (destination == Destination::First) first.push_back(toElem(row));
        if (destination == Destination::Vma) vma.push_back(toElem(row));
    }

    // A clean end or any fetched row commits; the rollback path is reached only with no rows, so
    // nothing was appended to either output then.
    if (returnCode == mmdb::db::kNoData || !rows.empty()) {
        // A fetch failure after some rows keeps them: they are valid, the rest comes next time.
        if (transactions.commitTransaction(&local, returnCode) != 0) {
            // A failed commit still keeps the elements already appended to the outputs.
            setErrorCode(MM_STATUS_COMMIT_FAILED);
            setErrorFlag(true);
            if (log)
                log->Error(kSelectFunction, ":%s:%d: Could not commit transaction... ", baseName(__FILE__), __LINE__);
        }
        rows.clear();
        CIPruningCS.leave();
        return;
    }
    // Here the fetch failed before any row: the lock is released, then the transaction is rolled
    // back.
    CIPruningCS.leave();
    setErrorCode(MM_STATUS_GET_ROWS_FAILED);
    if (log) log->Error(kSelectFunction, ":%s:%d: Retrieving CI AFiles failed... ", baseName(__FILE__), __LINE__);
    transactions.rollbackTransaction(&local);
}

void MMDeletedAFDB::getRePickedCIAFilesToPruneByArchGroup(int storagePolicyId, std::vector<_PruneElem>& list) {
    MMDebug* log = getLogger();
    if (!CIPruningCS.enter(false)) {
        if (log)
            log->DebugMM(1, 0, kModule, -1, -1,
                         ":%s:%d: Failed to acquire Content Index Pruning Lock and hence failing the prune request now.",
                         baseName(__FILE__), __LINE__);
        return;
    }
    // No transaction and no isolation setting here, unlike the main selection.
    MMGetContentIndexedAFilesToPrune call(nullptr);
    call.setValues(storagePolicyId, 0);
    int state = 0;
    int fetched = 0;
    int returnCode = 0;
    while ((returnCode = getNextRow(call, &state, -1, 0)) == mmdb::db::kOk) {
        ++fetched;
        const MMGetContentIndexedAFilesToPrune_t& row = *call.getDataPtr();
        // Only prune type 1 with CloudId and AFileId above 0 is taken; types 2, 3 and 7 are logged
        // as not added.
        const bool take = row.o_CloudId > 0 && row.o_PruneType == 1 && row.o_AFileId > 0;
        if (log)
            log->DebugMM(3, 0, kModule, -1, -1,
                         take ? "Adding AFile [%d], TarrovinNum [%d], CloudId [%d], AppId [%d], PruneType [%d] for "
                                "pruning.. "
                              : "Did NOT add AFile [%d], TarrovinNum [%d], CloudId [%d], AppId [%d], PruneType [%d] "
                                "for pruning.. ",
                         row.o_AFileId, row.o_TarrovinNumber, row.o_CloudId, row.o_AppId, row.o_PruneType);
        if (take) list.push_back(toElem(row));
    }
    // A failure is reported only when no row came; a fetch that fails after some rows keeps them
    // and sets no error code.
    if (returnCode != mmdb::db::kNoData && fetched == 0) {
        setErrorCode(MM_STATUS_GET_ROWS_FAILED);
        if (log) log->Error(kRePickFunction, ":%s:%d: Retrieving CI AFiles failed... ", baseName(__FILE__), __LINE__);
    }
    CIPruningCS.leave();
}
