/*
 * Reads, writes and removes rows of IdxSIDBStore, one row per deduplication store, on top of
 * MMBaseDB. Each public method formats a WHERE or SET text into a 4096-byte buffer and hands it to
 * the generic wrappers at the end of the file, which call rowForQuery, listForQuery,
 * deleteForQuery and updateForQuery on IdxSIDBStore. The column setters funnel into two checked
 * generic setters. Removal works across archCopySIDBStore, IdxSIDBStore and ArchFileSIDBKeys in a
 * fixed order.
 */
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"

#include "Db/Tbl/ArchCopySIDBStore.h"
#include "Db/Tbl/ArchFileSIDBKeys.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/DB/DBtable.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {
// Unit name written into the prefix of the removal error messages.
constexpr const char* kStoreRecordsUnit = "IDXSIDBStoreDB";
// Selects one store by its number; formatted with the storeId argument.
constexpr const char* kByStoreWhere = "SIDBStoreId = %d";
}  // namespace

IDXSIDBStoreDB::IDXSIDBStoreDB(MMDebug& logger) { initBase(logger, "IdxSIDBStoreDB"); }

IDXSIDBStoreDB::~IDXSIDBStoreDB() = default;

// ---- Reads ------------------------------------------------------------------------------------------

MmStatus IDXSIDBStoreDB::getInfoByStoreIdAndTarrovinId(int storeId, int, IdxSIDBStore_t& row, DBtran* tran) {
    // The tarrovinId argument is ignored, so a store is found by its number in any domain.
    return getInfo(storeId, row, tran);
}

MmStatus IDXSIDBStoreDB::getInfo(int storeId, IdxSIDBStore_t& row, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kByStoreWhere, storeId);
    return getRowForQuery(where, row, tran);
}

MmStatus IDXSIDBStoreDB::getList(IdxSIDBStore_t*& list, int& count, DBtran* tran) {
    // A null WHERE reads every store and a null order keeps the order by SIDBStoreId.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

namespace {
// The stores whose integer column equals the value.
MmStatus storesByColumn(IDXSIDBStoreDB& stores, const char* format, int value, IdxSIDBStore_t*& list, int& count,
                        DBtran* tran) {
    char where[4096];
    stores.MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, format, value);
    // Passes this helper's own file and line, so the allocation log names this unit rather than
    // the public caller.
    return stores.GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}
}  // namespace

MmStatus IDXSIDBStoreDB::getListByTarrovinId(int tarrovinId, IdxSIDBStore_t*& list, int& count, DBtran* tran) {
    return storesByColumn(*this, "TarrovinId = %d", tarrovinId, list, count, tran);
}

MmStatus IDXSIDBStoreDB::getListByIdxCacheId(int idxCacheId, IdxSIDBStore_t*& list, int& count, DBtran* tran) {
    return storesByColumn(*this, "IdxCacheId = %d", idxCacheId, list, count, tran);
}

MmStatus IDXSIDBStoreDB::getListByIdxAccessPathId(int accessPathId, IdxSIDBStore_t*& list, int& count,
                                                  DBtran* tran) {
    return storesByColumn(*this, "IdxAccessPathId = %d", accessPathId, list, count, tran);
}

MmStatus IDXSIDBStoreDB::getListByHostClientId(int clientId, IdxSIDBStore_t*& list, int& count, DBtran* tran) {
    return storesByColumn(*this, "ClientId = %d", clientId, list, count, tran);
}

MmStatus IDXSIDBStoreDB::isOrphanStore(int storeId, int tarrovinId, IdxSIDBStore_t& row, bool& isOrphan,
                                       DBtran* tran) {
    // Cleared first, so every failure path leaves the answer false.
    isOrphan = false;
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d AND NOT EXISTS (SELECT CopyId FROM archCopySIDBStore WHERE SIDBStoreId = %d)",
                      storeId, storeId);
    int code = 0;
    // A row here means the store exists and no copy link names it. kNoData means either the store
    // is missing or at least one link exists, so a plain read tells the two apart. For example,
    // store 7 with one link in archCopySIDBStore yields no data here, then getInfo finds it and
    // the method answers 0 with isOrphan false.
    if (rowForQuery<IdxSIDBStore>(where, row, tran, &code) == 0) {
        isOrphan = true;
        return 0;
    }
    if (code == mmdb::db::kNoData) return getInfoByStoreIdAndTarrovinId(storeId, tarrovinId, row, tran);
    // Any other database code is a failed fetch, and the row is not read again.
    setErrorCode(MM_STATUS_FETCH_FAILED);
    return -1;
}

// ---- Adding and writing -----------------------------------------------------------------------------

MmStatus IDXSIDBStoreDB::addIdxSIDBStoreRow(IdxSIDBStore_t& row, DBtran* tran) {
    // Whatever the caller put in these fields is overwritten: domain 2, creation time as whole
    // seconds narrowed to int, and SealedTime 0 for an unsealed store.
    row.TarrovinId = 2;
    row.CreatedTime = static_cast<int>(mmdb::nowSeconds());
    row.SealedTime = 0;
    return insertRow<IdxSIDBStore>(row, tran);
}

MmStatus IDXSIDBStoreDB::addIdxSIDBStore(IdxSIDBStore_t& row, int& storeId, DBtran* tran) {
    if (addIdxSIDBStoreRow(row, tran) != 0) return -1;
    // Reached only after a successful insert, so storeId keeps its old value on failure.
    storeId = row.SIDBStoreId;
    return 0;
}

MmStatus IDXSIDBStoreDB::setIntValueForField(int storeId, const char* column, int value, DBtran* tran) {
    // Only a name the table description declares as an integer column passes, and the declared
    // spelling is what goes into SET, so caller text never reaches the query. A null answer stops
    // the method before any statement runs.
    const char* declared = declaredIntegerColumn(IdxSIDBStore_t2::tableDesc(), column);
    if (declared == nullptr) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kByStoreWhere, storeId);
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", declared, value);
    // An update that matches no store still answers 0.
    return executeUpdateQuery(where, set, tran);
}

MmStatus IDXSIDBStoreDB::setLongLongValueForField(int storeId, const char* column, long long value, DBtran* tran) {
    const char* declared = declaredIntegerColumn(IdxSIDBStore_t2::tableDesc(), column);
    if (declared == nullptr) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    char where[4096];
    char set[4096];
    // The same store filter as kByStoreWhere, written out.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "%s = %d", "SIDBStoreId", storeId);
    // %lld keeps all 64 bits, which is why MinObjSizeKB goes through this setter.
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %lld", declared, value);
    return executeUpdateQuery(where, set, tran);
}

MmStatus IDXSIDBStoreDB::setTarrovinId(int storeId, int value, DBtran* tran) {
    // Each named setter routes a fixed column name through the checked generic setter.
    return setIntValueForField(storeId, "TarrovinId", value, tran);
}
MmStatus IDXSIDBStoreDB::setIdxCacheId(int storeId, int value, DBtran* tran) {
    return setIntValueForField(storeId, "IdxCacheId", value, tran);
}
MmStatus IDXSIDBStoreDB::setIdxAccessPathId(int storeId, int value, DBtran* tran) {
    return setIntValueForField(storeId, "IdxAccessPathId", value, tran);
}
MmStatus IDXSIDBStoreDB::setHostClientId(int storeId, int value, DBtran* tran) {
    return setIntValueForField(storeId, "ClientId", value, tran);
}
MmStatus IDXSIDBStoreDB::setFirstBackupTime(int storeId, int value, DBtran* tran) {
    return setIntValueForField(storeId, "FirstBackupTime", value, tran);
}
MmStatus IDXSIDBStoreDB::setMinObjSizeKB(int storeId, long long value, DBtran* tran) {
    return setLongLongValueForField(storeId, "MinObjSizeKB", value, tran);
}
MmStatus IDXSIDBStoreDB::setOldestEligibleObjArchiveTime(int storeId, int value, DBtran* tran) {
    return setIntValueForField(storeId, "oldestEligibleObjArchiveTime", value, tran);
}
MmStatus IDXSIDBStoreDB::setSignatureType(int storeId, int value, DBtran* tran) {
    return setIntValueForField(storeId, "SignatureType", value, tran);
}
MmStatus IDXSIDBStoreDB::setFlagsForSIDBStore(int storeId, int flags, DBtran* tran) {
    // Replaces the whole flags word; single bits go through setStoreFlag and unsetStoreFlag.
    return setIntValueForField(storeId, "flags", flags, tran);
}
MmStatus IDXSIDBStoreDB::setLastSnapTime(int storeId, int value, DBtran* tran) {
    return setIntValueForField(storeId, "LastSnapTime", value, tran);
}
MmStatus IDXSIDBStoreDB::setSIDBStatus(int storeId, int value, DBtran* tran) {
    return setIntValueForField(storeId, "Status", value, tran);
}

MmStatus IDXSIDBStoreDB::updateSIDBStoreRow(IdxSIDBStore_t& row, DBtran* tran) {
    // runInTransaction runs the lambda in the caller's transaction or in its own, and the lambda's
    // answer decides whether its own transaction commits or rolls back.
    return runInTransaction(tran, [&](DBtran* used) {
        int code = 0;
        const MmStatus answer = wholeRowUpdate<IdxSIDBStore>(row, used, nullptr, nullptr, 0, &code);
        // The database code is recorded on success as well, so getDBError reflects this update.
        setDBError(code);
        if (answer == 0) return 0;
        getLogger()->Error("IDXSIDBStoreDB::updateSIDBStoreRow",
                           "Update SIDBStore[%d] failed due to dbErr[%d]. Error Message [%s]", row.SIDBStoreId, code,
                           DBtable("", 0, nullptr).getErrorStr(code));
        return -1;
    });
}

// ---- Removal ----------------------------------------------------------------------------------------

MmStatus IDXSIDBStoreDB::removeIdxSIDBStore(int storeId, DBtran* tran) {
    // The order matters. Copy links go first, and if they cannot be deleted nothing else is
    // touched. Then the store row goes, and the key entries go last.
    constexpr const char* label = "IDXSIDBStoreDB::removeIdxSIDBStore";
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kByStoreWhere, storeId);
    int code = 0;
    // The same WHERE text serves archCopySIDBStore because that table also has a SIDBStoreId
    // column.
    if (deleteForQuery<ArchCopySIDBStore>(where, tran, &code) != 0) {
        setError(MM_STATUS_DELETE_FAILED);
        setErrorFlag(true);
        getLogger()->Error(label, ":%s:%d: Failed to delete archCopySIDBStore row for SIDBStoreId [%d]..",
                           kStoreRecordsUnit, __LINE__, storeId);
        return -1;
    }
    if (deleteRowForQuery(where, tran) != 0) {
        getLogger()->Error(label, ":%s:%d: Failed to delete Store [%d] ..", kStoreRecordsUnit, __LINE__, storeId);
        return -1;
    }
    // The key entries are only logged on failure: the store row is gone already.
    ArchFileSIDBKeys keys(tran);
    // Without a caller transaction, the key-entry delete gets isolation type 4 set explicitly.
    if (tran == nullptr) keys.setIsolationType(4);
    keys.setWhere(where);
    code = keys.rowDelete();
    // No key entries to delete (kNoData) is not reported. Other failures are logged, and the
    // method still answers 0.
    if (code != 0 && code != mmdb::db::kNoData)
        getLogger()->Error(label, ":%s:%d: Failed to delete archFileSIDBKeys rows for SIDBStoreId [%d] error [%d]..",
                           kStoreRecordsUnit, __LINE__, storeId, code);
    return 0;
}

MmStatus IDXSIDBStoreDB::removeOrphanIdxSIDBStore(int storeId, DBtran* tran) {
    char where[4096];
    // The two NOT EXISTS tests keep any store that a copy link or a substore refers to. The delete
    // then matches no row, which counts as success.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d AND NOT EXISTS (SELECT CopyId FROM archCopySIDBStore WHERE SIDBStoreId = %d)"
                      "         AND NOT EXISTS (SELECT * FROM IdxSIDBSubStore WHERE SIDBStoreId = %d)",
                      storeId, storeId, storeId);
    return deleteRowForQuery(where, tran);
}

// ---- Wrappers of the generic row operations ---------------------------------------------------------

MmStatus IDXSIDBStoreDB::getRowForQuery(char* where, IdxSIDBStore_t& row, DBtran* tran) {
    return rowForQuery<IdxSIDBStore>(where, row, tran);
}

MmStatus IDXSIDBStoreDB::GetListForQuery(char* where, char* orderBy, IdxSIDBStore_t*& list, int& count, DBtran* tran,
                                         const char* file, int line) {
    return listForQuery<IdxSIDBStore>(where, orderBy, list, count, tran, file, line);
}

// Deleting no row is success.
MmStatus IDXSIDBStoreDB::deleteRowForQuery(char* where, DBtran* tran) { return deleteForQuery<IdxSIDBStore>(where, tran); }

MmStatus IDXSIDBStoreDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<IdxSIDBStore>(where, set, tran);
}

// The caller's file and line are ignored.
void IDXSIDBStoreDB::DeleteList(IdxSIDBStore_t*& list, const char*, int) {
    // The allocation log names this unit, not the caller.
    BaseDeleteList(list, __FILE__, __LINE__);
}
