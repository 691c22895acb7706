#include "MediaManager/DBInterface/MMCopyManagerDB.h"

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"
#include "MediaManager/DBInterface/StatementText.h"

MMCopyManagerDB::MMCopyManagerDB(MMDebug& logger) { initBase(logger, "MMCopyManagerDB"); }

MMCopyManagerDB::~MMCopyManagerDB() = default;

MmStatus MMCopyManagerDB::getInfo(int copyManagerId, MMCopyManager_t& row, DBtran* tran) {
    return getRowForQuery(StatementText(*this, kColumnIsInt, "CopyManagerId", copyManagerId), row, tran);
}

MmStatus MMCopyManagerDB::setConcurrencyCount(int copyManagerId, int count, DBtran* tran) {
    MMCopyManager_t row;
    if (getInfo(copyManagerId, row, tran) != 0) return -1;
    if (count < 0 || count > row.ConcurrencyLimit) {
        setError(MM_STATUS_CONCURRENCY_OUT_OF_RANGE);
        return -1;
    }
    return executeUpdateQuery(StatementText(*this, kColumnIsInt, "CopyManagerId", copyManagerId),
                              StatementText(*this, kColumnIsInt, "CurrentConcurrency", count), tran);
}

MmStatus MMCopyManagerDB::getRowForQuery(char* where, MMCopyManager_t& row, DBtran* tran) {
    return rowForQuery<MMCopyManager>(where, row, tran);
}

MmStatus MMCopyManagerDB::executeUpdateQuery(char* where, char* set, DBtran* tran) {
    return updateForQuery<MMCopyManager>(where, set, tran);
}
