/*
 * Binds the generic row templates to the disk-array vendor catalogue table. The lookups and the
 * removal build a WHERE text from vendor, model and provider, and treat a null argument as empty
 * text. Every call goes straight to rowForQuery, listForQuery, insertRow, updateForQuery or
 * deleteForQuery with the caller's transaction.
 */
#include "MediaManager/DBInterface/MMDiskArrayVendorInfoDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMDiskArrayVendorInfoDB::MMDiskArrayVendorInfoDB(MMDebug& logger) { initBase(logger, "MMDiskArrayVendorInfoDB"); }

MMDiskArrayVendorInfoDB::~MMDiskArrayVendorInfoDB() = default;

MmStatus MMDiskArrayVendorInfoDB::GetRowForQuery(char* where, MMDiskArrayVendorInfo_t& row, int& dbCode, DBtran* tran) {
    return rowForQuery<MMDiskArrayVendorInfo>(where, row, tran, &dbCode);
}

MmStatus MMDiskArrayVendorInfoDB::GetListForQuery(char* where, char* orderBy, MMDiskArrayVendorInfo_t*& list,
                                                  int& count, DBtran* tran, const char* file, int line) {
    return listForQuery<MMDiskArrayVendorInfo>(where, orderBy, list, count, tran, file, line);
}

// Accepts every row, so addRow never stops an insert at this check.
MmStatus MMDiskArrayVendorInfoDB::checkValues(const MMDiskArrayVendorInfo_t&) { return 0; }

MmStatus MMDiskArrayVendorInfoDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMDiskArrayVendorInfo>(where, tran);
}

MmStatus MMDiskArrayVendorInfoDB::executeUpdateQuery(char* where, char* set, int& dbCode, DBtran* tran) {
    return updateForQuery<MMDiskArrayVendorInfo>(where, set, tran, &dbCode);
}

// Ignores the caller's file and line and reports this file's own location to BaseDeleteList.
void MMDiskArrayVendorInfoDB::DeleteList(MMDiskArrayVendorInfo_t*& list, const char*, int) {
    BaseDeleteList(list, __FILE__, __LINE__);
}

MmStatus MMDiskArrayVendorInfoDB::getInfo(const char* vendor, const char* model, MMDiskArrayVendorInfo_t& row,
                                          DBtran* tran) {
    // Example: getInfo with vendor "X" and a null model matches rows whose Model is empty text.
    std::string where = MMDBsprintfSized("Vendor = '%s' AND Model = '%s'", vendor ? vendor : "", model ? model : "");
    int dbCode = 0;
    // The database code is discarded, so a caller sees only the status and the recorded error.
    return GetRowForQuery(where.data(), row, dbCode, tran);
}

MmStatus MMDiskArrayVendorInfoDB::getList(MMDiskArrayVendorInfo_t*& list, int& count, DBtran* tran) {
    // A null WHERE and a null order read every row in the database's order.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMDiskArrayVendorInfoDB::addRow(MMDiskArrayVendorInfo_t& row, DBtran* tran) {
    if (checkValues(row) != 0) return -1;
    return insertRow<MMDiskArrayVendorInfo>(row, tran);
}

MmStatus MMDiskArrayVendorInfoDB::removeMMDiskArrayVendorInfo(const char* vendor, const char* model,
                                                              const char* providerName, DBtran* tran) {
    std::string where = MMDBsprintfSized("Vendor = '%s' AND Model = '%s' AND VDSProviderName = '%s'",
                                         vendor ? vendor : "", model ? model : "", providerName ? providerName : "");
    return deleteRowForQuery(where.data(), tran);
}
