/*
 * Implements the vendor catalogue by forwarding each operation to the shared row templates of
 * MMBaseDBRowOps, instantiated for table MMCopyMgrVendorInfo. getInfo builds a WHERE text from
 * vendor and model and reads through GetRowForQuery; getList goes through GetListForQuery, and the
 * add validates and then calls insertRow. The object keeps nothing of its own beyond what it hands
 * to initBase.
 */
#include "MediaManager/DBInterface/MMCopyMgrVendorInfoDB.h"

#include <string>

#include "MediaManager/DBInterface/MMBaseDBRowOps.h"

MMCopyMgrVendorInfoDB::MMCopyMgrVendorInfoDB(MMDebug& logger) { initBase(logger, "MMCopyMgrVendorInfoDB"); }

MMCopyMgrVendorInfoDB::~MMCopyMgrVendorInfoDB() = default;

MmStatus MMCopyMgrVendorInfoDB::GetRowForQuery(char* where, MMCopyMgrVendorInfo_t& row, int& dbCode, DBtran* tran) {
    // dbCode is passed by address so the row template can report the table layer's code; getInfo
    // reads it into a local and drops it.
    return rowForQuery<MMCopyMgrVendorInfo>(where, row, tran, &dbCode);
}

MmStatus MMCopyMgrVendorInfoDB::GetListForQuery(char* where, char* orderBy, MMCopyMgrVendorInfo_t*& list, int& count,
                                                DBtran* tran, const char* file, int line) {
    return listForQuery<MMCopyMgrVendorInfo>(where, orderBy, list, count, tran, file, line);
}

// Accepts every row, so the check in addMMS2CopyMgrVendorInfo never stops an insert.
MmStatus MMCopyMgrVendorInfoDB::checkValues(const MMCopyMgrVendorInfo_t&) { return 0; }

MmStatus MMCopyMgrVendorInfoDB::deleteRowForQuery(char* where, DBtran* tran) {
    return deleteForQuery<MMCopyMgrVendorInfo>(where, tran);
}

MmStatus MMCopyMgrVendorInfoDB::executeUpdateQuery(char* where, char* set, int& dbCode, DBtran* tran) {
    return updateForQuery<MMCopyMgrVendorInfo>(where, set, tran, &dbCode);
}

void MMCopyMgrVendorInfoDB::DeleteList(MMCopyMgrVendorInfo_t*& list, const char*, int) {
    // The caller's file and line are ignored; the release is reported with this source file's own
    // location.
    BaseDeleteList(list, __FILE__, __LINE__);
}

MmStatus MMCopyMgrVendorInfoDB::getInfo(const char* vendor, const char* model, MMCopyMgrVendorInfo_t& row,
                                        DBtran* tran) {
    // A null vendor or model becomes an empty text rather than being dereferenced, e.g.
    // getInfo(nullptr, "X", …) gives Vendor = '' AND Model = 'X'.
    std::string where = MMDBsprintfSized("Vendor = '%s' AND Model = '%s'", vendor ? vendor : "", model ? model : "");
    int dbCode = 0;
    return GetRowForQuery(where.data(), row, dbCode, tran);
}

MmStatus MMCopyMgrVendorInfoDB::getList(MMCopyMgrVendorInfo_t*& list, int& count, DBtran* tran) {
    // Null WHERE and order texts leave the selection and the ordering to listForQuery's defaults.
    return GetListForQuery(nullptr, nullptr, list, count, tran, __FILE__, __LINE__);
}

MmStatus MMCopyMgrVendorInfoDB::addMMS2CopyMgrVendorInfo(MMCopyMgrVendorInfo_t& row, DBtran* tran) {
    // Validation comes first so a rejected row never reaches the insert.
    if (checkValues(row) != 0) return -1;
    return insertRow<MMCopyMgrVendorInfo>(row, tran);
}
