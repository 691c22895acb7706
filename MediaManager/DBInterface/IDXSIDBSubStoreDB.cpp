/*
 * Reads and writes the partition rows of table IdxSIDBSubStore. Each operation formats its WHERE
 * and SET text into 4096-byte buffers with MMCallMMDBsprintf and hands it to the base class's row
 * templates (rowForQuery, listForQuery, deleteForQuery, updateForQuery, insertRow,
 * wholeRowUpdate), all instantiated on IdxSIDBSubStore. List readers hand back an array that the
 * caller releases with DeleteList; getListBySIDBStoreId and getSIDBStoreIdListForAHost release it
 * themselves on the paths where they consume or reject it. Single-column setters go through
 * setIntValueForField or setLongLongValueForField, which check the column name before building
 * SQL, while the mask update joins chosen column groups into one SET clause. Failures return -1
 * and leave the reason in the object's error state, and most also log through getLogger().
 */
#include "MediaManager/DBInterface/IDXSIDBSubStoreDB.h"

#include <string>

#include "Db/Tbl/IdxAccessPath.h"
#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Log/MMDebug.h"
#include "Platform/Util/TimeSource.h"

namespace {
// Passed with __LINE__ to every MMCallMMDBsprintf call here and printed by the %s of the error
// messages, so both name this unit rather than the caller.
constexpr const char* kSubStoreRecordsUnit = "IDXSIDBSubStoreDB";
}  // namespace

IDXSIDBSubStoreDB::IDXSIDBSubStoreDB(MMDebug& logger) { initBase(logger, "IDXSIDBSubStoreDB"); }

IDXSIDBSubStoreDB::~IDXSIDBSubStoreDB() = default;

// ---- Wrappers of the generic row operations ---------------------------------------------------------

MmStatus IDXSIDBSubStoreDB::getRowForQuery(char* where, IdxSIDBSubStore_t& row, DBtran* tran) {
    // where is raw SQL condition text; both the row contents and the error state come from the
    // base template.
    return rowForQuery<IdxSIDBSubStore>(where, row, tran);
}

MmStatus IDXSIDBSubStoreDB::GetListForQuery(char* where, char* orderBy, IdxSIDBSubStore_t*& list, int& count,
                                            DBtran* tran, const char* file, int line) {
    return listForQuery<IdxSIDBSubStore>(where, orderBy, list, count, tran, file, line);
}

MmStatus IDXSIDBSubStoreDB::GetListForQuerySerializable(char* where, char* orderBy, IdxSIDBSubStore_t*& list,
                                                        int& count, DBtran* tran, const char* file, int line) {
    // The trailing 3 is the only difference from GetListForQuery; there, listForQuery uses its own
    // default for that argument.
    return listForQuery<IdxSIDBSubStore>(where, orderBy, list, count, tran, file, line, 3);
}

MmStatus IDXSIDBSubStoreDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<IdxSIDBSubStore>(where, tran);
}

MmStatus IDXSIDBSubStoreDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<IdxSIDBSubStore>(where, set, tran);
}

void IDXSIDBSubStoreDB::DeleteList(IdxSIDBSubStore_t*& list, const char*, int) {
    // The allocation log names this unit, not the caller.
    BaseDeleteList(list, __FILE__, __LINE__);
}

// ---- Reads ------------------------------------------------------------------------------------------

MmStatus IDXSIDBSubStoreDB::getInfo(int storeId, int subStoreId, int tarrovinId, IdxSIDBSubStore_t& row,
                                    DBtran* tran) {
    // The formatter is given sizeof where - 1, which is 4095, so one byte of the array is always
    // left beyond the limit.
    char where[4096];
    // With a store id of 0 or below, the condition leaves out SIDBStoreId. For example,
    // getAccessPathForSubStore passes 0, 7 and 2 and gets "SubStoreId = 7 and tarrovinId = 2".
    if (storeId < 1)
        MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1,
                          "SubStoreId = %d and tarrovinId = %d", subStoreId, tarrovinId);
    else
        MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1,
                          "SIDBStoreId = %d and SubStoreId = %d and tarrovinId = %d", storeId, subStoreId, tarrovinId);
    return getRowForQuery(where, row, tran);
}

namespace {
// Shared by the list readers that filter on one integer. The format must hold exactly one %d
// because only value is passed. Being a free function, it reaches the object only through
// MMCallMMDBsprintf and the public GetListForQuery, with a null order.
MmStatus subStoresWhere(IDXSIDBSubStoreDB& partitions, const char* format, int value, IdxSIDBSubStore_t*& list,
                        int& count, DBtran* tran) {
    char where[4096];
    partitions.MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1, format, value);
    return partitions.GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}
}  // namespace

MmStatus IDXSIDBSubStoreDB::getListBySIDBStoreId(int storeId, int, IdxSIDBSubStore_t*& list, int& count,
                                                 DBtran* tran) {
    MMDebug storeLog;
    IDXSIDBStoreDB stores(storeLog);
    IdxSIDBStore_t store;
    // The parent store is read through a separate IDXSIDBStoreDB with its own MMDebug and no
    // transaction. A failure there returns -1 before any partition query and leaves this object's
    // error state as it was.
    if (stores.getInfo(storeId, store, nullptr) != 0) return -1;
    const MmStatus answer = subStoresWhere(*this, "SIDBStoreId = %d", storeId, list, count, tran);
    // The count check runs whatever answer was. For example, if the store says SubStoreCount 4 and
    // the query finds 3 rows, the list is freed, count goes to 0 and -1 comes back, so a caller
    // never receives a partial set.
    if (count != store.SubStoreCount) {
        getLogger()->Error("IDXSIDBSubStoreDB::getListBySIDBStoreId",
                           ":%s:%d: SubStore Information [SubStoreCount=%d] returned by database for SIDBStore [%d] "
                           "does not match the configuration [%d]..failing",
                           kSubStoreRecordsUnit, __LINE__, count, storeId, store.SubStoreCount);
        DeleteList(list, __FILE__, __LINE__);
        count = 0;
        return -1;
    }
    return answer;
}

MmStatus IDXSIDBSubStoreDB::getList(IdxSIDBSubStore_t*& list, int& count, DBtran* tran) {
    // A null condition reads every partition and a null order uses listForQuery's default.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus IDXSIDBSubStoreDB::getListByTarrovinId(int tarrovinId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran) {
    // The domain is tested on IdxSIDBStore through the subquery, so a partition matches through
    // its store's TarrovinId.
    return subStoresWhere(*this, "SIDBStoreId IN (Select SIDBStoreId from IdxSIDBStore where TarrovinId = %d)",
                          tarrovinId, list, count, tran);
}

MmStatus IDXSIDBSubStoreDB::getListByIdxCacheId(int idxCacheId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran) {
    return subStoresWhere(*this, "IdxCacheId = %d", idxCacheId, list, count, tran);
}

MmStatus IDXSIDBSubStoreDB::getListByIdxAccessPathId(int accessPathId, IdxSIDBSubStore_t*& list, int& count,
                                                     DBtran* tran) {
    return subStoresWhere(*this, "IdxAccessPathId = %d", accessPathId, list, count, tran);
}

MmStatus IDXSIDBSubStoreDB::getListByHostClientId(int clientId, IdxSIDBSubStore_t*& list, int& count, DBtran* tran) {
    return subStoresWhere(*this, "ClientId = %d", clientId, list, count, tran);
}

MmStatus IDXSIDBSubStoreDB::getActiveSubStoreListByHostClientId(int clientId, IdxSIDBSubStore_t*& list, int& count,
                                                                DBtran* tran) {
    char where[4096];
    // kSubStoreInactive is formatted in as a number, so the SQL always follows the constant's
    // value; FirstBackupTime of -1 marks a partition never backed up into.
    MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1,
                      "ClientId = %d AND FirstBackupTime<> -1 AND flags & %d = 0 AND SIDBStoreId IN (SELECT "
                      "SIDBStoreId FROM archCopySIDBStore)",
                      clientId, kSubStoreInactive);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus IDXSIDBSubStoreDB::getAccessPathForSubStore(int subStoreId, std::string& path, DBtran* tran) {
    constexpr const char* label = "IDXSIDBSubStoreDB::getAccessPathForSubStore";
    IdxSIDBSubStore_t row;
    // The partition is read by id and domain 2 alone with a null transaction; the caller's tran is
    // used only for the access-path read below.
    if (getInfo(0, subStoreId, 2, row, nullptr) != 0) {
        getLogger()->Error(label, ":%s:%d: Failed to get the SubStoreId Info for store[%d] due to error[%d, %s]",
                           kSubStoreRecordsUnit, __LINE__, subStoreId, getErrorCode(), getLastErrorText());
        return -1;
    }
    IdxAccessPath accessPath(tran);
    accessPath.setWhere("IdxAccessPathId = %d", row.IdxAccessPathId);
    // The access path row is located by the IdxAccessPathId taken from the partition row read
    // above.
    const int code = getOneRow(accessPath, false, -1, 0);
    // The table layer's code is stored before it is tested, so it is recorded even when it is 0.
    setDBError(code);
    if (code != 0) {
        // Only the table layer's text: the row carries the path's account.
        getLogger()->Error(label, ":%s:%d: Failed to get the AccessPath Info for accessPathId [%d] due to error [%s]",
                           kSubStoreRecordsUnit, __LINE__, row.IdxAccessPathId, accessPath.getErrorStr(code));
        // After the database code has been stored, the status is set to MM_STATUS_ROW_NOT_FOUND,
        // so callers see both values.
        setError(MM_STATUS_ROW_NOT_FOUND);
        return -1;
    }
    path = accessPath.getDataPtr()->Path;
    return 0;
}

MmStatus IDXSIDBSubStoreDB::getSIDBStoreIdListForAHost(int clientId, std::set<int>& stores, DBtran* tran) {
    IdxSIDBSubStore_t* list = nullptr;
    int count = 0;
    if (getListByHostClientId(clientId, list, count, tran) != 0) {
        getLogger()->Error("IDXSIDBSubStoreDB::getSIDBStoreIdListForAHost", "Failed to get substoreList by clientId[%d]",
                           clientId);
        return -1;
    }
    // The set is cleared only once the read has succeeded, so after a failure the caller's set is
    // untouched. Many partitions of one store collapse to one entry: partitions (5,1), (5,2) and
    // (9,1) give {5, 9}.
    stores.clear();
    for (int i = 0; i < count; ++i) stores.insert(list[i].SIDBStoreId);
    DeleteList(list, __FILE__, __LINE__);
    return 0;
}

// ---- Adding and removing ----------------------------------------------------------------------------

MmStatus IDXSIDBSubStoreDB::addIdxSIDBSubStoreRow(IdxSIDBSubStore_t& row, DBtran* tran) {
    // The caller's CreatedTime and SealedTime are always overwritten; the clock value is narrowed
    // to int.
    row.CreatedTime = static_cast<int>(mmdb::nowSeconds());
    row.SealedTime = 0;
    // addIdxSIDBSubStore reads row.SubStoreId after this call, so it relies on insertRow writing
    // the new id back into row.
    return insertRow<IdxSIDBSubStore>(row, tran);
}

MmStatus IDXSIDBSubStoreDB::addIdxSIDBSubStore(IdxSIDBSubStore_t& row, int& subStoreId, DBtran* tran) {
    if (addIdxSIDBSubStoreRow(row, tran) != 0) return -1;
    subStoreId = row.SubStoreId;
    return 0;
}

MmStatus IDXSIDBSubStoreDB::removeIdxSIDBSubStore(int storeId, int subStoreId, DBtran* tran) {
    char where[4096];
    // For example, removeIdxSIDBSubStore(12, 0) builds "SIDBStoreId = 12" and deletes all of store
    // 12's partitions in one statement.
    if (subStoreId == 0)
        MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", storeId);
    else
        MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1,
                          "SIDBStoreId = %d and SubStoreId = %d", storeId, subStoreId);
    if (deleteRowForQuery(where, tran) == 0) return 0;
    getLogger()->Error("IDXSIDBSubStoreDB::removeIdxSIDBSubStore", ":%s:%d: Failed to delete SubStore [%d] of Store [%d]..",
                       kSubStoreRecordsUnit, __LINE__, subStoreId, storeId);
    return -1;
}

MmStatus IDXSIDBSubStoreDB::removeAllOrphanSubStoresForStore(int storeId, DBtran* tran) {
    char where[4096];
    // storeId is passed twice because the format holds two %d. The NOT EXISTS test does not depend
    // on the row, so either every partition of the store is deleted or none is.
    MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d AND NOT EXISTS (SELECT CopyId FROM archCopySIDBStore WHERE SIDBStoreId = %d)",
                      storeId, storeId);
    return deleteRowForQuery(where, tran);
}

MmStatus IDXSIDBSubStoreDB::removeAgedSubStoresForStore(int storeId, DBtran* tran) {
    char where[4096];
    // kSIDBStoreAged is tested on the parent store's flags in IdxSIDBStore, not on the partition's
    // own flags; as with the orphan removal, it is all partitions of the store or none.
    MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d AND EXISTS (SELECT SIDBStoreId FROM IdxSIDBStore WHERE SIDBStoreId = %d AND "
                      "(flags & %d) > 0)",
                      storeId, storeId, kSIDBStoreAged);
    return deleteRowForQuery(where, tran);
}

// ---- One column -------------------------------------------------------------------------------------

namespace {
// Taking a reference to a 4096-char array keeps sizeof where at 4096; a plain char pointer would
// make sizeof give the pointer's size. A partition id of 0 widens the key to the whole store.
void subStoreKeyWhere(IDXSIDBSubStoreDB& partitions, char (&where)[4096], int storeId, int subStoreId) {
    if (subStoreId != 0)
        partitions.MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1,
                                     "SIDBStoreId = %d and SubStoreId = %d", storeId, subStoreId);
    else
        partitions.MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d",
                                     storeId);
}
}  // namespace

MmStatus IDXSIDBSubStoreDB::setIntValueForField(int storeId, int subStoreId, const char* column, int value,
                                                DBtran* tran) {
    // The name written into SET is the one declaredIntegerColumn returns, not the caller's string.
    // A null result means the name was not accepted for this table description.
    const char* declared = declaredIntegerColumn(IdxSIDBSubStore_t2::tableDesc(), column);
    if (declared == nullptr) {
        // Rejection happens before any SQL is formatted, so no statement runs.
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    char where[4096];
    char set[4096];
    subStoreKeyWhere(*this, where, storeId, subStoreId);
    MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, set, sizeof set - 1, "%s = %d", declared, value);
    return executeUpdateQuery(where, set, tran);
}

MmStatus IDXSIDBSubStoreDB::setLongLongValueForField(int storeId, int subStoreId, const char* column,
                                                     long long value, DBtran* tran) {
    const char* declared = declaredIntegerColumn(IdxSIDBSubStore_t2::tableDesc(), column);
    if (declared == nullptr) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    char where[4096];
    char set[4096];
    subStoreKeyWhere(*this, where, storeId, subStoreId);
    // Identical to the int form apart from %lld, which keeps 64-bit values whole.
    MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, set, sizeof set - 1, "%s = %lld", declared, value);
    return executeUpdateQuery(where, set, tran);
}

MmStatus IDXSIDBSubStoreDB::setIdxCacheId(int storeId, int subStoreId, int value, DBtran* tran) {
    return setIntValueForField(storeId, subStoreId, "IdxCacheId", value, tran);
}
MmStatus IDXSIDBSubStoreDB::setIdxAccessPathId(int storeId, int subStoreId, int value, DBtran* tran) {
    return setIntValueForField(storeId, subStoreId, "IdxAccessPathId", value, tran);
}
MmStatus IDXSIDBSubStoreDB::setHostClientId(int storeId, int subStoreId, int value, DBtran* tran) {
    return setIntValueForField(storeId, subStoreId, "ClientId", value, tran);
}
MmStatus IDXSIDBSubStoreDB::setFirstBackupTime(int storeId, int subStoreId, int value, DBtran* tran) {
    return setIntValueForField(storeId, subStoreId, "FirstBackupTime", value, tran);
}
MmStatus IDXSIDBSubStoreDB::setSignatureType(int storeId, int subStoreId, int value, DBtran* tran) {
    // Written by its fixed name: callers of servers whose table has the column rely on it.
    char where[4096];
    char set[4096];
    subStoreKeyWhere(*this, where, storeId, subStoreId);
    MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, set, sizeof set - 1, "%s = %d", "SignatureType", value);
    return executeUpdateQuery(where, set, tran);
}
MmStatus IDXSIDBSubStoreDB::setFlagsForSIDBSubStore(int storeId, int subStoreId, int flags, DBtran* tran) {
    // The whole flags column is replaced here, whereas the mask update keeps the stored 0x400 bit.
    return setIntValueForField(storeId, subStoreId, "flags", flags, tran);
}
MmStatus IDXSIDBSubStoreDB::setLastSnapTime(int storeId, int subStoreId, int value, DBtran* tran) {
    return setIntValueForField(storeId, subStoreId, "LastSnapTime", value, tran);
}

// ---- Updates ----------------------------------------------------------------------------------------

MmStatus IDXSIDBSubStoreDB::updateSIDBSubStoreRow(IdxSIDBSubStore_t& row, DBtran* tran) {
    // The lambda receives the transaction to use and its 0 or -1 becomes the result; whether a
    // transaction is opened or committed is decided inside runInTransaction.
    return runInTransaction(tran, [&](DBtran* used) {
        int code = 0;
        // code receives the database error; it is stored before answer is tested, so the logged
        // code and the stored one match.
        const MmStatus answer = wholeRowUpdate<IdxSIDBSubStore>(row, used, nullptr, nullptr, 0, &code);
        setDBError(code);
        if (answer == 0) return 0;
        getLogger()->Error("IDXSIDBSubStoreDB::updateSIDBSubStoreRow",
                           "Update SIDBStore[%d] SubStore[%d] failed due to dbErr[%d]. Error Message [%s]",
                           row.SIDBStoreId, row.SubStoreId, code, DBtable("", 0, nullptr).getErrorStr(code));
        return -1;
    });
}

MmStatus IDXSIDBSubStoreDB::updateSIDBSubStore(char* where, char* set, DBtran* tran) {
    // Both fragments are logged at debug level 2 through sqlForLog before the statement runs.
    getLogger()->mmDebug(2, 0, "IDXSIDBSubStoreDB::updateSIDBSubStore", "Update query [%s] where [%s]",
                         sqlForLog(set).c_str(), sqlForLog(where).c_str());
    return executeUpdateQuery(where, set, tran);
}

MmStatus IDXSIDBSubStoreDB::updateSIDBSubStore(IdxSIDBSubStore_t& row, int mask, DBtran* tran) {
    // A zero in any of the three key values fails before any SQL is built, with invalid-argument
    // status and the error flag set.
    if (row.SIDBStoreId == 0 || row.tarrovinId == 0 || row.SubStoreId == 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        setErrorFlag(true);
        return -1;
    }
    // Each clause is sized to its text, so a long path or sequence is written whole.
    std::string set;
    // A clause is added only when its bit is set in mask, joined with ", " after the first one.
    auto add = [&](int bit, const std::string& clause) {
        if ((mask & bit) <= 0) return;
        if (!set.empty()) set += ", ";
        set += clause;
    };
    // For example, with stored flags 0x440 and row.flags 0x001, keptFlags is 0x001 and the SQL
    // gives (0x440|0x001)&(0x001|0x400) = 0x401: bit 0x40 is cleared, 0x1 is set and 0x400 keeps
    // its stored value. With stored 0x040 and row.flags 0x400, the result is 0x040&0x400 = 0, so
    // 0x400 is not set from the row.
    const int keptFlags = row.flags & ~kSubStoreMoving;
    add(kSubStoreMaskFirstBackupTime, MMDBsprintfSized("FirstBackupTime = %d", static_cast<int>(row.FirstBackupTime)));
    add(kSubStoreMaskFlags, MMDBsprintfSized("flags = (flags|%d)&(%d)", keptFlags, row.flags | kSubStoreMoving));
    add(kSubStoreMaskTotalDataSize, MMDBsprintfSized("TotalDataSizeBytes = %lld", row.TotalDataSizeBytes));
    add(kSubStoreMaskInstancedDataSize, MMDBsprintfSized("InstancedDataSizeBytes = %lld", row.InstancedDataSizeBytes));
    add(kSubStoreMaskStatus, MMDBsprintfSized("Status = %d, ReconLevel = %d, MemDbTimeStamp = %d, CorruptionTime = %d",
                                              row.Status, row.ReconLevel, row.MemDbTimeStamp, row.CorruptionTime));
    add(kSubStoreMaskLastAccessTime, MMDBsprintfSized("LastAccessTime = %d", row.LastAccessTime));
    add(kSubStoreMaskVersion, MMDBsprintfSized("Version = %d", row.Version));
    add(kSubStoreMaskTarrovinId, MMDBsprintfSized("TarrovinId = %d", row.tarrovinId));
    add(kSubStoreMaskIdxCacheId, MMDBsprintfSized("IdxCacheId = %d", row.IdxCacheId));
    add(kSubStoreMaskAccessPathId, MMDBsprintfSized("IdxAccessPathId = %d", row.IdxAccessPathId));
    add(kSubStoreMaskGroupNumber, MMDBsprintfSized("GroupNumber = %d", row.GroupNumber));
    add(kSubStoreMaskClientId, MMDBsprintfSized("ClientId = %d", row.ClientId));
    add(kSubStoreMaskLastSnapJobId, MMDBsprintfSized("LastSnapJobId = %d", row.LastSnapJobId));
    add(kSubStoreMaskLastSnapTime, MMDBsprintfSized("LastSnapTime = %d", row.LastSnapTime));
    add(kSubStoreMaskSnapPath, MMDBsprintfSized("SIDBSnapPath = '%s'", row.SIDBSnapPath));
    add(kSubStoreMaskQWGUID, MMDBsprintfSized("DDBBackupQWGUID = N'%s'", row.DDBBackupQWGUID));
    add(kSubStoreMaskPageSize, MMDBsprintfSized("PageSize = %d", row.PageSize));
    // The sequences group assigns ExtendedFlags whole, so the OR form is added only without that
    // bit; with mask 0x8000000|0x2000000, only the whole assignment is written and the column is
    // never set twice in one statement.
    if ((mask & kSubStoreMaskSequences) == 0)
        add(kSubStoreMaskOrExtendedFlags,
            MMDBsprintfSized("ExtendedFlags = (ExtendedFlags|%d)", static_cast<int>(row.ExtendedFlags)));
    add(kSubStoreMaskSequences,
        MMDBsprintfSized("StartLogSequence = '%s', EndLogSequence = '%s', SnapLogSequence = '%s', PrimaryId = %lld, "
                         "ExtendedFlags = %lld, MaxNumOfAFsInSecFile = %d, ZeroRefBatchSeq = %lld",
                         row.StartLogSequence, row.EndLogSequence, row.SnapLogSequence, row.PrimaryId,
                         row.ExtendedFlags, row.MaxNumOfAFsInSecFile, row.ZeroRefBatchSeq));
    // When no known bit is set, the method returns 0 without a statement and without touching the
    // error state.
    if (set.empty()) return 0;

    char where[4096];
    MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d AND SubStoreId = %d AND tarrovinId = %d", row.SIDBStoreId, row.SubStoreId,
                      row.tarrovinId);
    // set.data() gives the char* the parameter takes; set outlives the call, so the pointer stays
    // valid throughout.
    if (executeUpdateQuery(where, set.data(), tran) == 0) return 0;
    getLogger()->Error("IDXSIDBSubStoreDB::updateSIDBSubStore",
                       "Update SIDBStore[%d] SubStore[%d] failed due to dbErr[%d]. Error Message [%s]", row.SIDBStoreId,
                       row.SubStoreId, getDBError(), getLastErrorText());
    // The status is replaced with MM_STATUS_UPDATE_FAILED only after the database error and its
    // text have been logged.
    setErrorCode(MM_STATUS_UPDATE_FAILED);
    return -1;
}

MmStatus IDXSIDBSubStoreDB::updateSIDBSubStoreSubClientAssociation(int oldSubClientId, int newSubClientId,
                                                                   DBtran* tran) {
    char where[4096];
    char set[4096];
    // Every partition carrying the old DDBSubClientId is moved to the new one; going through
    // updateSIDBSubStore also logs both fragments at debug level.
    MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, where, sizeof where - 1, "%s = %d", "DDBSubClientId",
                      oldSubClientId);
    MMCallMMDBsprintf(kSubStoreRecordsUnit, __LINE__, set, sizeof set - 1, "%s = %d", "DDBSubClientId",
                      newSubClientId);
    return updateSIDBSubStore(where, set, tran);
}
