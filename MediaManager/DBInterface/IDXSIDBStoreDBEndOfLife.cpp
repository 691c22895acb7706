// IDXSIDBStoreDB: unused, archived and aged stores.

#include <vector>

#include "Db/Proc/ArchDeleteSILOArchiveFiles.h"
#include "Db/Proc/MMGetUnusedSIDBStores.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/SafeString.h"

namespace {
// Lists stores through the MMGetUnusedSIDBStores procedure, deletes a store's SILO archive files
// through ArchDeleteSILOArchiveFiles and removes a store marked as aged. getUnusedSIDBStores and
// getArchivedSIDBs differ only in the mode they pass to listStoresByProcedure, 0 or 1, and both
// ignore their transaction argument. Error messages carry kStoreEndOfLifeUnit and the line.
constexpr const char* kStoreEndOfLifeUnit = "IDXSIDBStoreDB";
}  // namespace

MmStatus IDXSIDBStoreDB::getUnusedSIDBStores(int selector, IdxSIDBStore_t*& list, int& count, DBtran*) {
    return listStoresByProcedure(selector, 0, list, count);
}

MmStatus IDXSIDBStoreDB::getArchivedSIDBs(int selector, IdxSIDBStore_t*& list, int& count, DBtran*) {
    return listStoresByProcedure(selector, 1, list, count);
}

// Rows are first buffered in a vector inside their own scope, so the procedure call ends before
// allocateDBList runs. count is set before the empty check, so an empty result returns 0 with
// count 0 and list untouched.
MmStatus IDXSIDBStoreDB::listStoresByProcedure(int selector, int mode, IdxSIDBStore_t*& list, int& count) {
    std::vector<MMGetUnusedSIDBStores_t> rows;
    {
        MMGetUnusedSIDBStores call(nullptr);
        call.setIsolationType(4);
        call.setValues(selector, mode);
        int state = 0;
        int code = 0;
        while ((code = getNextRow(call, &state, -1, 0)) == 0) rows.push_back(*call.getDataPtr());
        setDBError(code);
        // Only kNoData ends the fetch normally; any other code returns -1 before a list is
        // allocated.
        if (code != mmdb::db::kNoData) {
            setFailure(MM_STATUS_FETCH_FAILED, call, code);
            return -1;
        }
    }
    count = static_cast<int>(rows.size());
    if (rows.empty()) return 0;
    if (allocateDBList(list, count, __FILE__, __LINE__) != 0) return -1;
    for (int i = 0; i < count; ++i) {
        const MMGetUnusedSIDBStores_t& row = rows[static_cast<std::size_t>(i)];
        IdxSIDBStore_t& store = list[i];
        store.SIDBStoreId = row.o_SIDBStoreId;
        // zkstrcpy is bounded by the destination field's size.
        zkstrcpy(store.SIDBStoreName, row.o_SIDBStoreName, sizeof store.SIDBStoreName);
        zkstrcpy(store.SIDBStoreAliasName, row.o_SIDBStoreAliasName, sizeof store.SIDBStoreAliasName);
        store.TarrovinId = row.o_TarrovinId;
        store.IdxCacheId = row.o_IdxCacheId;
        store.IdxAccessPathId = row.o_IdxAccessPathId;
        store.ClientId = row.o_ClientId;
        store.FirstBackupTime = row.o_FirstBackupTime;
        store.MinObjSizeKB = row.o_MinObjSizeKB;
        store.oldestEligibleObjArchiveTime = row.o_oldestEligibleObjArchiveTime;
        store.SignatureType = row.o_SignatureType;
        store.flags = row.o_flags;
        store.TotalDataSizeBytes = row.o_TotalDataSizeBytes;
        store.InstancedDataSizeBytes = row.o_InstancedDataSizeBytes;
        store.Status = row.o_Status;
        store.LastAccessTime = row.o_LastAccessTime;
    }
    return 0;
}

MmStatus IDXSIDBStoreDB::deleteSILOAFsForSIDBStore(int storeId, int tarrovinId, DBtran* tran) {
    constexpr const char* label = "IDXSIDBStoreDB::deleteSILOAFsForSIDBStore";
    ArchDeleteSILOArchiveFiles call(tran);
    call.setValues(storeId, tarrovinId, 0);
    const int code = getOneRow(call, false, -1, 0);
    // result is the procedure's retVal when the call returned a row, else the call's own code;
    // e.g. code 0 with retVal -3 gives -3, and a failed call gives its error code.
    const int result = code == 0 ? call.getDataPtr()->retVal : code;
    if (result == 0) return 0;
    // Only a procedure-reported result from -5 to -1 is logged with the procedure's retStr; every
    // other failure is logged with the call's error text for result.
    if (code == 0 && result >= -5 && result <= -1)
        getLogger()->Error(label, ":%s:%d: Could not delete SILO AFs for SIDBStoreId [%d], TRId [%d] due to error [%d, %s]",
                           kStoreEndOfLifeUnit, __LINE__, storeId, tarrovinId, result, call.getDataPtr()->retStr);
    else
        getLogger()->Error(label, ":%s:%d: Failed to delete SILO AFs for SIDBStoreId [%d], TRId [%d] due to error [%d, %s].",
                           kStoreEndOfLifeUnit, __LINE__, storeId, tarrovinId, result, call.getErrorStr(result));
    setError(MM_STATUS_FETCH_FAILED);
    return -1;
}

MmStatus IDXSIDBStoreDB::removeAgedIdxSIDBStore(int storeId, DBtran* tran) {
    constexpr const char* label = "IDXSIDBStoreDB::removeAgedIdxSIDBStore";
    // The checks and the removal run inside runInTransaction, which passes the transaction to use
    // into the lambda.
    return runInTransaction(tran, [&](DBtran* used) {
        IdxSIDBStore_t store;
        if (getInfo(storeId, store, used) != 0) {
            // A store that no longer exists counts as already removed.
            if (getDBError() == mmdb::db::kNoData) return 0;
            getLogger()->Error(label, ":%s:%d: Failed to fetch Store [%d] info from IdxSIDBStore table..",
                               kStoreEndOfLifeUnit, __LINE__, storeId);
            return -1;
        }
        // A store without the aged flag is left in place and the call still succeeds.
        if ((store.flags & kSIDBStoreAged) == 0) return 0;
        if (removeIdxSIDBStore(storeId, used) != 0) {
            getLogger()->Error(label, ":%s:%d: Failed to remove SIDBStore[%d] data from tables..", kStoreEndOfLifeUnit,
                               __LINE__, storeId);
            return -1;
        }
        return 0;
    });
}
