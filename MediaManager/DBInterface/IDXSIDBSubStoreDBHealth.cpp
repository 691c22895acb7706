// IDXSIDBSubStoreDB: partition status, corruption and offline lists, flags, compaction and moves.

#include <string>
#include <vector>

#include "MediaManager/DBInterface/IDXSIDBStoreDB.h"
#include "MediaManager/DBInterface/IDXSIDBSubStoreDB.h"
#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Log/MMDebug.h"

namespace {

// Unit name passed to every MMCallMMDBsprintf in this file and printed in error texts.
constexpr const char* kSubStoreHealthUnit = "IDXSIDBSubStoreDB";
// Link flag bit of archCopySIDBStore that marks a store as tied to a copy, as in the backups file.
constexpr int kHealthActiveCopyLink = 4;
// MaxNumOfAFsInSecFile value that markCorruptSubstoresSecFileConverted picks out; rows it converts
// get 1.
constexpr int kUnconvertedAFsPerSecFile = 16;
// ExtendedFlags bit set on each row markCorruptSubstoresSecFileConverted converts.
constexpr int kExtendedFlagSecFileConverted = 4;

// The partitions matched by where, read without a transaction; rows handed to visit.
template <class Visit>
MmStatus visitSubStores(IDXSIDBSubStoreDB& owner, char* where, Visit&& visit) {
    // visit answers false to stop early; the list is freed either way once read. If the read
    // fails, -1 comes back and visit is never called.
    IdxSIDBSubStore_t* list = nullptr;
    int count = 0;
    if (owner.GetListForQuery(where, nullptr, list, count, nullptr, __FILE__, __LINE__) != 0) return -1;
    for (int i = 0; i < count; ++i)
        if (!visit(list[i])) break;
    owner.DeleteList(list, __FILE__, __LINE__);
    return 0;
}

}  // namespace

MmStatus IDXSIDBSubStoreDB::updateSubStoreStatus(int status, std::vector<int> subStoreIds, DBtran* tran) {
    constexpr const char* label = "IDXSIDBSubStoreDB::updateSubStoreStatus";
    if (subStoreIds.empty()) return 0;  // "IN ()" is no statement to run
    MMDebug& log = *getLogger();
    OwnTransaction work(*this, tran);
    if (work.begin() != 0) {
        setErrorCode(MM_STATUS_START_TRAN_FAILED);
        log.Error(label, "Failed to start database transaction update of status for substores.");
        return -1;
    }
    // For {4, 9} this gives "SubStoreId in (4, 9)".
    std::string ids;
    for (int id : subStoreIds) {
        if (!ids.empty()) ids += ", ";
        ids += std::to_string(id);
    }
    std::string where = MMDBsprintfSized("SubStoreId in (%s)", ids.c_str());
    // Status 0 does more than set the status: it clears both flag bits and resets ReconLevel and
    // CorruptionTime to 0. Any other status writes only Status.
    std::string set = status == 0 ? MMDBsprintfSized("%s = %d ,Flags = Flags & (~(%d|%d)), ReconLevel = 0, "
                                                     "CorruptionTime = 0",
                                                     "Status", 0, kSIDBStoreInMaintenance, kSIDBStoreNoResyncCheck)
                                  : MMDBsprintfSized("%s = %d", "Status", status);
    if (executeUpdateQuery(where.data(), set.data(), work.get()) != 0) {
        log.Error(label, ":%s:%d: Failed to update the status for the substores[%s]", kSubStoreHealthUnit, __LINE__,
                  ids.c_str());
        return work.fail();
    }
    if (work.commit() != 0) {
        setErrorCode(MM_STATUS_COMMIT_FAILED);
        log.Error(label, "Failed to commit database transaction for status of substores.");
        return -1;
    }
    log.Debug(label, "Successfully updated status of these substores [%s] to %d", ids.c_str(), status);
    return 0;
}

MmStatus IDXSIDBSubStoreDB::getCorruptedSubStoreForStore(int storeId, IdxSIDBSubStore_t*& list, int& count,
                                                         DBtran* tran) {
    char where[4096];
    // Corrupt partitions of one store; getCorruptedSubStoreByHostClientId below asks the same by
    // host.
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d and Status = %d",
                      storeId, kSubStoreCorrupt);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus IDXSIDBSubStoreDB::getCorruptedSubStoreByHostClientId(int clientId, IdxSIDBSubStore_t*& list, int& count,
                                                               DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1, "ClientId = %d and Status = %d", clientId,
                      kSubStoreCorrupt);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus IDXSIDBSubStoreDB::getOfflineSubStoresListFromTime(int time, IdxSIDBSubStore_t*& list, int& count,
                                                            DBtran* tran) {
    char where[4096];
    // Partitions with a state history entry after time whose store has a link row carrying
    // kHealthActiveCopyLink; both subqueries read with NOLOCK.
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1,
                      "SubStoreId IN (SELECT Distinct SubStoreId FROM IdxSIDBSubStoreStateHistory WITH (NOLOCK) WHERE "
                      "Time > %d)AND SIDBStoreId IN (SELECT Distinct SIDBStoreId from archCopySIDBStore WITH (NOLOCK) "
                      "WHERE (Flags & %d)>0)",
                      time, kHealthActiveCopyLink);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus IDXSIDBSubStoreDB::getOfflineSubStoreCount(int storeId, int& count, DBtran* tran) {
    char where[4096];
    // Partitions of the store with TarrovinId 2 that are offline in any of four ways: status 1,
    // host soft state or enabled 0, index cache disabled or soft state 0, access path disabled or
    // soft state 0. The tabs are only whitespace.
    MMCallMMDBsprintf(
        kSubStoreHealthUnit, __LINE__, where, sizeof where - 1,
        "SubStoreId IN (SELECT idxss.SubStoreId FROM MMHost host with(READUNCOMMITTED), IdxCache idxc "
        "with(READUNCOMMITTED),IdxAccessPath idxa with(READUNCOMMITTED), IdxSIDBSubStore idxss with(READUNCOMMITTED) "
        "WHERE\t\tidxss.SIDBStoreId = %d AND\t\tidxss.TarrovinId = %d AND\t\tidxss.ClientId = host.ClientId "
        "AND\t\tidxss.IdxCacheId = idxc.IdxCacheId AND\t\tidxss.IdxAccessPathId = idxa.IdxAccessPathId AND "
        "\t\t(\t\t\t(idxss.Status = 1)\t\t\tOR(host.mmhostsoftstate = 0 OR host.mmhostenabled = 0)\t\t\tOR "
        "(idxc.Enabled = 0 OR idxc.SoftState = 0)\t\t\tOR (idxa.Enabled = 0 OR idxa.SoftState = 0)\t\t))",
        storeId, 2);
    // Only count is kept; the fetched rows are freed at once.
    IdxSIDBSubStore_t* list = nullptr;
    const MmStatus answer = GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
    DeleteList(list, __FILE__, __LINE__);
    return answer;
}

MmStatus IDXSIDBSubStoreDB::getSubStoreListToBeUpgraded(int storeId, int version, bool all, IdxSIDBSubStore_t*& list,
                                                        int& count, DBtran* tran) {
    char where[4096];
    // AND binds before OR, so the test is Version < version, or the upgrade flag clear when all is
    // true. With version 5 and all false, only rows below 5 qualify.
    if (version != 0)
        MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1,
                          "SIDBStoreId = %d and (Version < %d OR (((flags & %d) = 0)) AND 1 = %d) ", storeId, version,
                          kSubStoreUpgradeNeeded, all ? 1 : 0);
    else
        MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1,
                          " SIDBStoreId = %d and  (Version = ISNULL((SELECT ST.Version FROM IDXSIDBStore ST  WHERE "
                          "ST.SIDBStoreId = %d and EXISTS (SELECT 1 FROM IdxSIDBSubStore SS  WHERE SS.SIDBStoreId = "
                          "ST.SIDBStoreId AND SS.Version > ST.Version)), 0)  OR  flags & %d = 0 and EXISTS(SELECT 1 FROM "
                          "IdxSIDBSubStore SS  WHERE SS.SIDBStoreId = IdxSIDBSubStore.SIDBStoreId AND SS.flags & %d <> "
                          "0)) ",
                          storeId, storeId, kSubStoreUpgradeNeeded, kSubStoreUpgradeNeeded);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus IDXSIDBSubStoreDB::getPercentCorruptedSubStoresForStore(int storeId, int& corrupted) {
    char where[4096];
    int total = 0;
    int corrupt = 0;
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId  = %d", storeId);
    // Both visitors return true for each row, so every row is counted: first all partitions of the
    // store, then the corrupt ones. corrupted receives the corrupt count; a failed read answers -1
    // and leaves it unchanged.
    MmStatus answer = visitSubStores(*this, where, [&](const IdxSIDBSubStore_t&) { return ++total > 0; });
    if (answer == 0) {
        MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId  = %d and Status = %d",
                          storeId, kSubStoreCorrupt);
        answer = visitSubStores(*this, where, [&](const IdxSIDBSubStore_t&) { return ++corrupt > 0; });
    }
    if (answer != 0) {
        getLogger()->Error("IDXSIDBSubStoreDB::getPercentCorruptedSubStoresForStore",
                           "Error occurred while getting list of substores for this SIDBStoreId[%d] as DDB backup job",
                           storeId);
        return -1;
    }
    corrupted = corrupt;
    return 0;
}

namespace {
MmStatus changeSubStoreFlags(IDXSIDBSubStoreDB& owner, int storeId, int subStoreId, const char* setFormat, int bits,
                             DBtran* tran, const char* label) {
    char where[4096];
    char set[4096];
    // subStoreId 0 widens the change to every partition of the store.
    if (subStoreId != 0)
        owner.MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1,
                                "SIDBStoreId = %d and SubStoreId = %d", storeId, subStoreId);
    else
        owner.MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d", storeId);
    // setFormat holds one %d for bits: with bits 8, setSubStoreFlag writes "Flags = Flags | 8" and
    // unsetSubStoreFlag "Flags = Flags & ~8".
    owner.MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, set, sizeof set - 1, setFormat, bits);
    if (owner.executeUpdateQuery(where, set, tran) == 0) return 0;
    owner.getLogger()->Error(label, "Update SIDBStore[%d] SubStore[%d] failed due to dbErr[%d]. Error Message [%s]",
                             storeId, subStoreId, owner.getDBError(), owner.getLastErrorText());
    return -1;
}
}  // namespace

MmStatus IDXSIDBSubStoreDB::setSubStoreFlag(int storeId, int subStoreId, int bits, DBtran* tran) {
    return changeSubStoreFlags(*this, storeId, subStoreId, "Flags = Flags | %d", bits, tran,
                               "IDXSIDBSubStoreDB::setSubStoreFlag");
}

MmStatus IDXSIDBSubStoreDB::unsetSubStoreFlag(int storeId, int subStoreId, int bits, DBtran* tran) {
    return changeSubStoreFlags(*this, storeId, subStoreId, "Flags = Flags & ~%d", bits, tran,
                               "IDXSIDBSubStoreDB::unsetSubStoreFlag");
}

MmStatus IDXSIDBSubStoreDB::clearSuspendedFlagFromPartitionsNotBeingMoved(int storeId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // Only partitions without kSubStoreMoving lose kSubStoreSuspended; moving ones keep it.
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d and flags & %d = 0",
                      storeId, kSubStoreMoving);
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, set, sizeof set - 1, "Flags = Flags & ~%d", kSubStoreSuspended);
    if (executeUpdateQuery(where, set, tran) == 0) return 0;
    getLogger()->Error("IDXSIDBSubStoreDB::clearSuspendedFlagFromPartitionsNotBeingMoved",
                       "Update SIDBStore[%d] failed due to dbErr[%d]. Error Message [%s]", storeId, getDBError(),
                       getLastErrorText());
    return -1;
}

MmStatus IDXSIDBSubStoreDB::isDDBMoveJobRunningOnStore(int storeId, bool& running, DBtran*) {
    char where[4096];
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId  = %d", storeId);
    bool moving = false;
    // The walk stops at the first moving partition, so moving ends true when any is moving and
    // false for a store with no partitions. The transaction argument is not used.
    if (visitSubStores(*this, where, [&](const IdxSIDBSubStore_t& row) {
            moving = (row.flags & kSubStoreMoving) != 0;
            return !moving;
        }) != 0) {
        getLogger()->Error("IDXSIDBSubStoreDB::isDDBMoveJobRunningOnStore",
                           "Error occurred while getting list of substores for storeId[%d]", storeId);
        return -1;
    }
    running = moving;
    return 0;
}

MmStatus IDXSIDBSubStoreDB::isDDBMoveJobRunningOnCopy(int copyId, bool& running, DBtran* tran) {
    IdxSIDBSubStore partitions(tran);
    partitions.setWhere(
        "SIDBStoreId IN (SELECT SIDBStoreId FROM archCopySIDBStore WITH(READUNCOMMITTED) WHERE copyId = %d AND flags & "
        "%d > 0) AND flags & %d > 0",
        copyId, kHealthActiveCopyLink, kSubStoreMoving);
    // One matching row is enough; kNoData means none is moving and is success.
    partitions.setTop(1);
    const int code = getOneRow(partitions, false, -1, 0);
    setDBError(code);
    if (code == 0 || code == mmdb::db::kNoData) {
        running = code == 0;
        return 0;
    }
    setFailure(MM_STATUS_GET_ROWS_FAILED, partitions, code);
    getLogger()->Error("IDXSIDBSubStoreDB::isDDBMoveJobRunningOnCopy",
                       "Error while getting the sub store info for copyId [%d], error (%d : %s)", copyId, code,
                       partitions.getErrorStr(code));
    return -1;
}

MmStatus IDXSIDBSubStoreDB::markCorruptSubstoresSecFileConverted(int storeId, DBtran* tran) {
    char where[4096];
    char set[4096];
    // storeId -1 covers corrupt unconverted partitions of every store; any other id qualifies only
    // when that store has kSIDBStoreInMaintenance set.
    if (storeId != -1)
        MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1,
                          "SIDBStoreId = %d AND Status = %d AND MaxNumOfAFsInSecFile = %d AND EXISTS (SELECT * FROM "
                          "IDXSIDBStore WHERE SIDBStoreId = %d AND (Flags & %u) = %u)",
                          storeId, kSubStoreCorrupt, kUnconvertedAFsPerSecFile, storeId,
                          static_cast<unsigned>(kSIDBStoreInMaintenance), static_cast<unsigned>(kSIDBStoreInMaintenance));
    else
        MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1,
                          "Status = %d AND MaxNumOfAFsInSecFile = %d", kSubStoreCorrupt, kUnconvertedAFsPerSecFile);
    // Converted rows get 1, the value isAllPartitionsCompacted counts as compacted.
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, set, sizeof set - 1, "MaxNumOfAFsInSecFile = 1, ExtendedFlags |= %d ",
                      kExtendedFlagSecFileConverted);
    return executeUpdateQuery(where, set, tran);
}

MmStatus IDXSIDBSubStoreDB::isAllPartitionsCompacted(int storeId, bool& all, DBtran*) {
    char where[4096];
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId  = %d", storeId);
    bool compacted = true;
    // Compacted means MaxNumOfAFsInSecFile == 1; the first other partition is logged and stops the
    // walk. A store with no partitions answers true.
    if (visitSubStores(*this, where, [&](const IdxSIDBSubStore_t& row) {
            if (row.MaxNumOfAFsInSecFile == 1) return true;
            getLogger()->Error("IDXSIDBSubStoreDB::isAllPartitionsCompacted", "Partition[%d] is not compacted",
                               row.SubStoreId);
            compacted = false;
            return false;
        }) != 0) {
        getLogger()->Error("IDXSIDBSubStoreDB::isAllPartitionsCompacted",
                           "Error occurred while getting list of substores for storeId[%d]", storeId);
        return -1;
    }
    all = compacted;
    return 0;
}

MmStatus IDXSIDBSubStoreDB::IsAnyDDBPartitionTrackingPrimaryId(int storeId, bool& any, DBtran*) {
    any = false;
    char where[4096];
    MMCallMMDBsprintf(kSubStoreHealthUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d AND PrimaryId > 0",
                      storeId);
    bool found = false;
    // The assignment sets found and the negation returns false, so the walk stops at the first
    // partition with PrimaryId > 0. Because any is cleared first, a failed read leaves it false.
    const MmStatus answer = visitSubStores(*this, where, [&](const IdxSIDBSubStore_t&) { return !(found = true); });
    any = found;
    return answer;
}
