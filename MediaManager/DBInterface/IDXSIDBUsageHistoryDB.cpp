/*
 * Keeps hourly usage samples per store, partition, TarrovinId and history type in table
 * IdxSIDBUsageHistory. Each public read formats a WHERE text and hands it to a generic row
 * template from MMBaseDBRowOps through the wrappers at the end. Each sample write goes through
 * merge. merge first reads the newest row of the sample's own type. It then either inserts the
 * sample or updates that row, keyed by the row's old ModifiedTime. Errors are recorded in the base
 * object, which the constructor must initialise through initBase before any call.
 */
#include "MediaManager/DBInterface/IDXSIDBUsageHistoryDB.h"

#include <ctime>
#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Util/TimeSource.h"

namespace {

constexpr const char* kUsageHistoryUnit = "IDXSIDBUsageHistoryDB";

// The start of the local clock hour of a time.
std::time_t usageHourStart(std::time_t time) {
    // Truncates to the hour in local time. For example, 14:37:12 becomes 14:00:00 of the same day.
    // tm_isdst = -1 lets mktime decide daylight saving again for the rebuilt time, instead of
    // reusing the flag of the original minute.
    std::tm local{};
    localtime_r(&time, &local);
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

}  // namespace

IDXSIDBUsageHistoryDB::IDXSIDBUsageHistoryDB(MMDebug& logger) { initBase(logger, "IDXSIDBUsageHistoryDB"); }

IDXSIDBUsageHistoryDB::~IDXSIDBUsageHistoryDB() = default;

// ---- Reads ------------------------------------------------------------------------------------------

MmStatus IDXSIDBUsageHistoryDB::getLatestInfoForSubStore(int storeId, int subStoreId, int tarrovinId,
                                                         IdxSIDBUsageHistory_t& row, DBtran* tran) {
    char where[4096];
    // The size passed is one less than the buffer, so the formatted text always leaves a byte
    // spare.
    MMCallMMDBsprintf(kUsageHistoryUnit, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d and SubStoreId = %d and TarrovinId = %d", storeId, subStoreId, tarrovinId);
    // HistoryType is not in the filter, so the newest row of any type wins.
    return getTopRowForQueryByModifiedTime(where, row, tran);
}

MmStatus IDXSIDBUsageHistoryDB::getListForSubStore(int storeId, int subStoreId, int tarrovinId,
                                                   IdxSIDBUsageHistory_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(kUsageHistoryUnit, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d and SubStoreId = %d and TarrovinId = %d", storeId, subStoreId, tarrovinId);
    // A null orderBy leaves the ordering to the generic list query.
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus IDXSIDBUsageHistoryDB::getListForSIDBStore(int storeId, int tarrovinId, IdxSIDBUsageHistory_t*& list,
                                                    int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(kUsageHistoryUnit, __LINE__, where, sizeof where - 1, "SIDBStoreId = %d and TarrovinId = %d",
                      storeId, tarrovinId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus IDXSIDBUsageHistoryDB::getAllSIDBUsageHistoryList(IdxSIDBUsageHistory_t*& list, int& count, DBtran* tran) {
    // A null WHERE lists every row of the table.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

void IDXSIDBUsageHistoryDB::DeleteList(IdxSIDBUsageHistory_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}

// ---- Writes -----------------------------------------------------------------------------------------

MmStatus IDXSIDBUsageHistoryDB::setIdxSIDBUsageHistoryInfo(IdxSIDBUsageHistory_t& row, DBtran* tran) {
    // A null mask makes merge write only the figures that are above 0.
    return merge(row, nullptr, tran);
}

MmStatus IDXSIDBUsageHistoryDB::setIdxSIDBUsageHistoryInfo(IdxSIDBUsageHistory_t& row, int fieldMask, DBtran* tran) {
    return merge(row, &fieldMask, tran);
}

MmStatus IDXSIDBUsageHistoryDB::merge(IdxSIDBUsageHistory_t& row, const int* fieldMask, DBtran* tran) {
    // The current time is narrowed to int because ModifiedTime is compared and stored as an int.
    const int now = static_cast<int>(mmdb::nowSeconds());
    // The hour's row is the newest of the sample's own history type: a sample of another type
    // must start its own row, never update nothing and be lost.
    IdxSIDBUsageHistory_t newest;
    char where[4096];
    MMCallMMDBsprintf(kUsageHistoryUnit, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d and SubStoreId = %d and TarrovinId = %d and HistoryType = %d", row.SIDBStoreId,
                      row.SubStoreId, row.TarrovinId, row.HistoryType);
    // Any failure of the lookup, whether no row or an error, leads to an insert. The short-circuit
    // keeps the unset newest.ModifiedTime from being used. For example, a newest row at 10:59 and
    // now at 11:02 fall in different hours, so a new row is inserted.
    if (getTopRowForQueryByModifiedTime(where, newest, tran) != 0 ||
        usageHourStart(now) != usageHourStart(newest.ModifiedTime)) {
        // row is a reference, so the caller sees the stamped time after the insert.
        row.ModifiedTime = now;
        return addIdxSIDBUsageHistory(row, tran);
    }

    const bool masked = fieldMask != nullptr;
    const int mask = masked ? *fieldMask : 0;
    // The SET text always starts with ModifiedTime, so the update is never empty even when no
    // figure qualifies.
    std::string set = MMDBsprintfSized("ModifiedTime = %d", now);
    auto item = [&](bool write, const std::string& text) {
        if (write) set += text;
    };
    // With a mask, only the mask bit decides, so a named figure is written even when it is 0 and
    // an unnamed one is skipped even when positive. For example, mask 0x5 writes PrimaryEntries
    // and AvgQITime only. Without a mask, a figure is written only when it is above 0.
    item(masked ? (mask & kUsageMaskPrimaryEntries) != 0 : row.PrimaryEntries > 0,
         MMDBsprintfSized(", PrimaryEntries = %lld", row.PrimaryEntries));
    item(masked ? (mask & kUsageMaskSecondaryEntries) != 0 : row.SecondaryEntries > 0,
         MMDBsprintfSized(", SecondaryEntries = %lld", row.SecondaryEntries));
    item(masked ? (mask & kUsageMaskAvgQITime) != 0 : row.AvgQITime > 0,
         MMDBsprintfSized(", AvgQITime = %lld", row.AvgQITime));
    item(masked ? (mask & kUsageMaskAvgQITimeSampleCount) != 0 : row.AvgQITimeSampleCount > 0,
         MMDBsprintfSized(", AvgQITimeSampleCount = %d", row.AvgQITimeSampleCount));
    item(masked ? (mask & kUsageMaskZeroRefCount) != 0 : row.ZeroRefCount > 0,
         MMDBsprintfSized(", ZeroRefCount = %lld", row.ZeroRefCount));
    item(masked ? (mask & kUsageMaskDataSizeToPrune) != 0 : row.DataSizeToPrune > 0,
         MMDBsprintfSized(", DataSizeToPrune = %lld", row.DataSizeToPrune));
    // These three figures ignore the mask and are written whenever they are positive.
    item(row.SizeOccupied > 0, MMDBsprintfSized(", SizeOccupied = %lld", row.SizeOccupied));
    item(row.DeleteChunkCount > 0, MMDBsprintfSized(", DeleteChunkCount = %lld", row.DeleteChunkCount));
    item(row.DDBManagedSize > 0, MMDBsprintfSized(", DDBManagedSize = %lld", row.DDBManagedSize));
    // Unmasked, ReserveField1 is written when it is non-zero, so negative values count too.
    item(masked ? (mask & kUsageMaskReserveField1) != 0 : row.ReserveField1 != 0,
         MMDBsprintfSized(", ReserveField1 = %d", row.ReserveField1));

    // The same buffer is reused for the target. The key plus the ModifiedTime read above addresses
    // exactly the row found, not a newer one.
    MMCallMMDBsprintf(kUsageHistoryUnit, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d AND SubStoreId = %d AND TarrovinId = %d AND HistoryType = %d AND "
                      "modifiedTime = %d",
                      row.SIDBStoreId, row.SubStoreId, row.TarrovinId, row.HistoryType, newest.ModifiedTime);
    return executeUpdateQuery(where, set.data(), tran);
}

MmStatus IDXSIDBUsageHistoryDB::add(IdxSIDBUsageHistory_t& row, DBtran* tran) {
    row.ModifiedTime = static_cast<int>(mmdb::nowSeconds());
    // Any non-zero status from the merge is collapsed to -1.
    return setIdxSIDBUsageHistoryInfo(row, tran) == 0 ? 0 : -1;
}

MmStatus IDXSIDBUsageHistoryDB::addIdxSIDBUsageHistory(IdxSIDBUsageHistory_t& row, DBtran* tran) {
    // Unlike merge, this keeps the caller's ModifiedTime and does no hour check.
    return insertRow<IdxSIDBUsageHistory>(row, tran);
}

MmStatus IDXSIDBUsageHistoryDB::removeIdxSIDBUsageHistoryInfo(int storeId, int subStoreId, int tarrovinId,
                                                              DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(kUsageHistoryUnit, __LINE__, where, sizeof where - 1,
                      "SIDBStoreId = %d and SubStoreId = %d and TarrovinId = %d", storeId, subStoreId, tarrovinId);
    // History type is not filtered, so rows of every type for the partition go.
    return deleteRowForQuery(where, tran);
}

MmStatus IDXSIDBUsageHistoryDB::prune(int days, DBtran* tran) {
    if (days < 0) {
        setError(MM_STATUS_INVALID_ARGUMENT);
        return -1;
    }
    // In 64 bits: days × 86,400 outgrows 32 bits beyond 24,855 days.
    const long long cutoff = static_cast<long long>(static_cast<int>(mmdb::nowSeconds())) - days * 86400LL;
    if (cutoff < -2147483648LL) return 0;  // older than any 32-bit time: nothing to delete
    char where[4096];
    MMCallMMDBsprintf(kUsageHistoryUnit, __LINE__, where, sizeof where - 1, "ModifiedTime < %d",
                      static_cast<int>(cutoff));
    return deleteRowForQuery(where, tran);
}

// ---- Wrappers of the generic row operations ---------------------------------------------------------

MmStatus IDXSIDBUsageHistoryDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<IdxSIDBUsageHistory>(where, set, tran);
}

MmStatus IDXSIDBUsageHistoryDB::GetListForQuery(char* where, char* orderBy, IdxSIDBUsageHistory_t*& list, int& count,
                                                DBtran* tran, const char* file, int line) {
    return listForQuery<IdxSIDBUsageHistory>(where, orderBy, list, count, tran, file, line);
}

MmStatus IDXSIDBUsageHistoryDB::getTopRowForQueryByModifiedTime(char* where, IdxSIDBUsageHistory_t& row,
                                                                DBtran* tran) {
    // The binding limits the result to one row, ordered newest first. That is how the single row
    // returned is the latest.
    IdxSIDBUsageHistory binding(tran);
    binding.setTop(1);
    binding.setOrderBy("ModifiedTime desc");
    // code only receives the status detail from the base call and is not read here.
    int code = 0;
    return baseGetRowForQuery(row, binding, code, where);
}

MmStatus IDXSIDBUsageHistoryDB::getRowForQuery(char* where, IdxSIDBUsageHistory_t& row, DBtran* tran) {
    return rowForQuery<IdxSIDBUsageHistory>(where, row, tran);
}

MmStatus IDXSIDBUsageHistoryDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<IdxSIDBUsageHistory>(where, tran);
}
