#pragma once

// Usage samples of deduplication partitions: table IdxSIDBUsageHistory, one row per
// (store, partition, installation domain, history type) and local clock hour.
//
//   MMDebug log;
//   IDXSIDBUsageHistoryDB history(log);
//   IdxSIDBUsageHistory_t sample; /* keys, HistoryType and figures */
//   history.add(sample, tran);   // a new row for the hour, or the hour's row updated
//
// No operation opens a transaction: without one each statement runs alone (isolation type 4),
// so the read of the newest row and the write after it are atomic only in the caller's
// transaction. One object is used by one thread at a time.

#include "Db/Tbl/IdxSIDBUsageHistory.h"
#include "MediaManager/DBInterface/MMBaseDB.h"

// Figures a masked merge overwrites whatever their value.
enum UsageHistoryMask : int {
    kUsageMaskPrimaryEntries = 0x1,
    kUsageMaskSecondaryEntries = 0x2,
    kUsageMaskAvgQITime = 0x4,
    kUsageMaskAvgQITimeSampleCount = 0x8,
    kUsageMaskZeroRefCount = 0x10,
    kUsageMaskDataSizeToPrune = 0x20,
    kUsageMaskReserveField1 = 0x80,
};

class IDXSIDBUsageHistoryDB : public MMBaseDB {
public:
    explicit IDXSIDBUsageHistoryDB(MMDebug& logger);
    ~IDXSIDBUsageHistoryDB() override;

    // ---- Reads -------------------------------------------------------------------------------------
    // The partition's newest row of any history type; 261 when none.
    MmStatus getLatestInfoForSubStore(int storeId, int subStoreId, int tarrovinId, IdxSIDBUsageHistory_t& row,
                                      DBtran* tran);
    // Lists in key order, freed with DeleteList; on failure null and 0 (283, 262, 259, 105).
    MmStatus getListForSubStore(int storeId, int subStoreId, int tarrovinId, IdxSIDBUsageHistory_t*& list,
                                int& count, DBtran* tran);
    MmStatus getListForSIDBStore(int storeId, int tarrovinId, IdxSIDBUsageHistory_t*& list, int& count,
                                 DBtran* tran);
    MmStatus getAllSIDBUsageHistoryList(IdxSIDBUsageHistory_t*& list, int& count, DBtran* tran);
    void DeleteList(IdxSIDBUsageHistory_t*& list, const char* file, int line);

    // ---- Writes ------------------------------------------------------------------------------------
    // Merges a sample: within the local clock hour of the newest row of the same history type
    // that row is updated (ModifiedTime now, and each figure the sample gives above 0, or that
    // the mask names); otherwise the sample is inserted with ModifiedTime now and copied back.
    // NumOfConnections, PrimaryDataSize, ReserveField3 and ReserveFieldStr are only inserted.
    // 264 or 288 (insert), 289 (update).
    MmStatus setIdxSIDBUsageHistoryInfo(IdxSIDBUsageHistory_t& row, DBtran* tran);
    MmStatus setIdxSIDBUsageHistoryInfo(IdxSIDBUsageHistory_t& row, int fieldMask, DBtran* tran);
    // Stamps the sample now and merges it.
    MmStatus add(IdxSIDBUsageHistory_t& row, DBtran* tran);
    // Inserts the row as given, ModifiedTime included; 264 or 288.
    MmStatus addIdxSIDBUsageHistory(IdxSIDBUsageHistory_t& row, DBtran* tran);
    // Every row of the partition; none is no failure. 287.
    MmStatus removeIdxSIDBUsageHistoryInfo(int storeId, int subStoreId, int tarrovinId, DBtran* tran);
    // Rows older than days (0 or more) of every store; 103 for negative days. 287.
    MmStatus prune(int days, DBtran* tran);

    // ---- Wrappers of the generic row operations ----------------------------------------------------
    MmStatus executeUpdateQuery(char* where, char* set, DBtran* tran);
    MmStatus GetListForQuery(char* where, char* orderBy, IdxSIDBUsageHistory_t*& list, int& count, DBtran* tran,
                             const char* file, int line);
    // The newest matching row (ModifiedTime desc).
    MmStatus getTopRowForQueryByModifiedTime(char* where, IdxSIDBUsageHistory_t& row, DBtran* tran);
    MmStatus getRowForQuery(char* where, IdxSIDBUsageHistory_t& row, DBtran* tran);
    MmStatus deleteRowForQuery(char* where, DBtran* tran);

private:
    MmStatus merge(IdxSIDBUsageHistory_t& row, const int* fieldMask, DBtran* tran);
};
