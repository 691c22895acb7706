/*
 * Stores and reads performance rows for measured entities by formatting WHERE and SET texts and
 * passing them to the generic row templates of MMBaseDBRowOps (single row, list, update, delete)
 * bound to MMDiskPerfHistory. The three-number entity filter is shared by the newest-record read
 * and the entity list. setDiskPerfHistoryInfo first calls getLatestInfoForEntity in the caller's
 * transaction and then either inserts the row or rewrites that newest record, so which of the two
 * happens depends on that read.
 */
#include "MediaManager/DBInterface/MMDiskPerfHistoryDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "Platform/Util/TimeSource.h"

namespace {

// Holds only integer placeholders, so a filled text stays far below the 4,096-byte buffers: three
// values of at most 11 characters each plus the fixed words.
constexpr const char* kEntityWhere = "entityId = %d and entityType = %d and tarrovinId = %d";

}  // namespace

MMDiskPerfHistoryDB::MMDiskPerfHistoryDB(MMDebug& logger) { initBase(logger, "MMDiskPerfHistoryDB"); }

MMDiskPerfHistoryDB::~MMDiskPerfHistoryDB() = default;

MmStatus MMDiskPerfHistoryDB::getLatestInfoForEntity(int entityId, int entityType, int tarrovinId,
                                                     MMDiskPerfHistory_t& row, DBtran* tran) {
    char where[4096];
    // The size handed over is one below the buffer, so the formatter never reaches the buffer's
    // last byte.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kEntityWhere, entityId, entityType, tarrovinId);
    return getTopRowForQueryByModifiedTime(where, row, tran);
}

MmStatus MMDiskPerfHistoryDB::getListForEntity(int entityId, int entityType, int tarrovinId,
                                               MMDiskPerfHistory_t*& list, int& count, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, kEntityWhere, entityId, entityType, tarrovinId);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDiskPerfHistoryDB::getListForEntityType(int entityType, MMDiskPerfHistory_t*& list, int& count,
                                                   DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "entityType = %d", entityType);
    return GetListForQuery(where, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDiskPerfHistoryDB::getAllDiskPerfHistoryList(MMDiskPerfHistory_t*& list, int& count, DBtran* tran) {
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDiskPerfHistoryDB::setDiskPerfHistoryInfo(MMDiskPerfHistory_t& row, DBtran* tran) {
    // The seconds are narrowed to int, and this one value stamps either the insert or the update
    // below.
    const int now = static_cast<int>(mmdb::nowSeconds());
    MMDiskPerfHistory_t newest;
    // Any non-zero answer of the read leads to an insert, whether no record exists (261) or the
    // read itself failed.
    if (getLatestInfoForEntity(row.EntityId, row.EntityType, row.TarrovinId, newest, tran) != 0) {
        row.ModifiedTime = now;
        return insertRow<MMDiskPerfHistory>(row, tran);
    }
    // Only the newest record: should an entity have two (two first writes at once), giving both
    // the same time would collide on the key and fail every later write.
    char where[4096];
    // Worked example: entity 4 has records at ModifiedTime 100 and 200. The filter names 200, so
    // only that record is rewritten and the one at 100 keeps its figures.
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "EntityId = %d AND EntityType = %d AND TarrovinId = %d AND ModifiedTime = %d", row.EntityId,
                      row.EntityType, row.TarrovinId, newest.ModifiedTime);
    // A path of 2,048 characters with its quotes doubled outgrows a fixed buffer.
    std::string set = MMDBsprintfSized("ModifiedTime = %d, IOPS = %d, Capacity = %lld, VolumePath = N'%b'", now,
                                       row.IOPS, row.Capacity, row.VolumePath);
    // set.data() yields a writable char* (C++17), and the string outlives the call.
    return executeUpdateQuery(where, set.data(), tran);
}

MmStatus MMDiskPerfHistoryDB::removeDiskPerfHistoryInfo(int entityId, int entityType, int tarrovinId, DBtran* tran) {
    char where[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1,
                      "entityId = %d and entityType = %d and TarrovinId = %d", entityId, entityType, tarrovinId);
    return deleteRowForQuery(where, tran);
}

// iops is taken by reference but only read, and with no domain in the filter every installation
// domain's record changes.
MmStatus MMDiskPerfHistoryDB::setIOPSForEntity(int entityId, int entityType, int& iops, DBtran* tran) {
    char where[4096];
    char set[4096];
    MMCallMMDBsprintf(__FILE__, __LINE__, where, sizeof where - 1, "entityId = %d and entityType = %d", entityId,
                      entityType);
    // The column name goes in through %s, so the SET text reads "IOPS = <value>".
    MMCallMMDBsprintf(__FILE__, __LINE__, set, sizeof set - 1, "%s = %d", "IOPS", iops);
    return executeUpdateQuery(where, set, tran);
}

// setTop(1) together with ModifiedTime descending makes the single row fetched the newest one that
// matches.
MmStatus MMDiskPerfHistoryDB::getTopRowForQueryByModifiedTime(char* where, MMDiskPerfHistory_t& row, DBtran* tran) {
    MMDiskPerfHistory binding(tran);
    binding.setTop(1);
    binding.setOrderBy("ModifiedTime desc");
    int returnCode = 0;
    // The database code lands in returnCode and is dropped, so callers see only the status: 0, or
    // 261 when no row matched.
    return baseGetRowForQuery(row, binding, returnCode, where);
}

MmStatus MMDiskPerfHistoryDB::getRowForQuery(char* where, MMDiskPerfHistory_t& row, DBtran* tran) {
    return rowForQuery<MMDiskPerfHistory>(where, row, tran);
}

MmStatus MMDiskPerfHistoryDB::GetListForQuery(char* where, char* orderBy, MMDiskPerfHistory_t*& list, int& count,
                                              DBtran* tran, const char* file, int line) {
    return listForQuery<MMDiskPerfHistory>(where, orderBy, list, count, tran, file, line);
}

MmStatus MMDiskPerfHistoryDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMDiskPerfHistory>(where, set, tran);
}

MmStatus MMDiskPerfHistoryDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMDiskPerfHistory>(where, tran);
}

void MMDiskPerfHistoryDB::DeleteList(MMDiskPerfHistory_t*& list, const char* file, int line) {
    BaseDeleteList(list, file, line);
}
